#pragma once
// tillory verify [FOLDER]: every series of the folder's issued records checked
// against their seals (invoice/record_seal.h), each file read now, past any
// index. 0 when every series holds; 1, each fault on standard error, when a
// record no longer fits its seal or one is missing from its series; 2 for
// words that do not make a command. Records saved before seals are listed as
// unsealed and break nothing.
#include <QStringList>

int run_verify_command(const QStringList& args);
