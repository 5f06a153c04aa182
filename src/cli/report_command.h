#pragma once
// tillory report --from DATE --to DATE [--csv] [-o OUT]: the period's report of
// the saved documents in the current folder, without a window: a PDF in the
// Settings' language, or CSV for a spreadsheet.
#include <QStringList>

// `args` are the words after "report". 0 when written; 1 when it could not
// be; 2 for words that do not make a command.
int run_report_command(const QStringList& args);
