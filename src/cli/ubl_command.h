#pragma once
// tillory ubl RECORD.json [--profile en16931|xrechnung|sef|peppol] [-o OUT.xml]:
// a saved document written as an e-invoice, without a window.
#include <QStringList>

// `args` are the words after "ubl". The profile is the Settings' one unless
// given; the file goes beside the record as invoice_<number>.xml unless -o
// names one. 0 only when the file was written; otherwise what is missing or
// wrong goes to standard error: 1 for a document that cannot be written, 2
// for words that do not make a command.
int run_ubl_command(const QStringList& args);

// tillory cii RECORD.json [--profile en16931|xrechnung] [-o OUT.xml]: the same
// document as a Cross Industry Invoice (D16B), by the same checks, beside the
// record as invoice_<number>.cii.xml unless -o names a file.
int run_cii_command(const QStringList& args);
