#pragma once
// A saved document's files as they leave the program, each named by the
// document's number: its PDF (invoice_<number>.pdf) and, for an issued
// document where the Settings write one, its e-invoice (invoice_<number>.xml).
// What an e-mail attaches and what the bookkeeper's folder holds.

#include "core/status.h"
#include "invoice/invoice.h"
#include "page/proforma_blocks.h"

#include <QString>
#include <QStringList>

struct DocumentFiles {
    QString pdf;             // written
    QString einvoice;        // written; empty when none is
    QStringList not_written; // why the e-invoice asked for was not written (what the document lacks)
    QStringList all() const { return einvoice.isEmpty() ? QStringList{pdf} : QStringList{pdf, einvoice}; }
};

// invoice_<number>.pdf, the number made safe as the saved record's is.
QString document_pdf_name(const QString& number);

// Writes the PDF of `document` (in its format, `language` and the texts of
// `tr`) into `folder`, and its e-invoice in `profile` when `profile` is not
// empty and the document is issued. Fails only when the PDF is not written;
// an e-invoice the document cannot give is told in `files.not_written`.
Status write_document_files(const Invoice& document, const Party& seller, const Party& buyer, const QString& folder,
                            const proforma::Translate& tr, const QString& language, const QString& profile,
                            DocumentFiles& files);
