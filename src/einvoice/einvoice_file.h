#pragma once
// An issued document written as an e-invoice file, beside its PDF or where
// the user asks: checked first, then written whole in one step.
#include "core/status.h"
#include "invoice/invoice.h"

#include <QString>
#include <QStringList>

// "invoice_<number>.xml", the number made safe as the saved record's is.
QString einvoice_file_name(const QString& number);

// The e-invoice's file beside a document's PDF: its folder, einvoice_file_name.
QString einvoice_beside(const QString& pdf_path, const QString& number);

// The Settings' choices: the profile ("en16931" when none or an unknown one is
// stored), and whether every issued document's PDF gets its e-invoice beside it.
QString chosen_einvoice_profile();
bool einvoice_beside_pdf();

// Writes `invoice` in `profile` ("en16931", "xrechnung", "sef") to `path`.
// When the profile needs what the document lacks, nothing is written, the
// status fails and `missing` (when given) lists it in the interface language;
// a proforma and an unknown profile are refused the same way.
Status write_einvoice(const Invoice& invoice, const Party& seller, const Party& buyer, const QString& profile,
    const QString& path, QStringList* missing);
