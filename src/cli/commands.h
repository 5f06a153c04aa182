#pragma once
// The commands of the command line, each given the arguments after its name
// and returning the process's exit code: 0 done, 1 failed, 2 used wrongly.

#include <QStringList>

// tillory pdf RECORD.json [-o OUT.pdf]
int run_pdf_command(const QStringList& args);
// tillory ubl RECORD.json ...: run_ubl_command in cli/ubl_command.h
