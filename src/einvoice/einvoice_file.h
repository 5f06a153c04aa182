#pragma once
// An issued document written as an e-invoice file, beside its PDF or where
// the user asks: checked first, then written whole in one step.
#include "core/status.h"
#include "invoice/invoice.h"

#include <QString>
#include <QByteArray>
#include <QStringList>

#include <optional>

// "invoice_<number>.xml", the number made safe as the saved record's is.
QString einvoice_file_name(const QString& number);

// The e-invoice's file beside a document's PDF: its folder, einvoice_file_name.
QString einvoice_beside(const QString& pdf_path, const QString& number);

// The formats Settings offer: the UBL profiles, then "facturx" (the printed
// PDF with its CII inside).
const QStringList& einvoice_formats();
// The Settings' choices: the format ("en16931" when none or an unknown one is
// stored); the UBL profile of an export ("en16931" for Factur-X as well);
// whether Print PDF of an issued document writes Factur-X; and whether every
// issued document's PDF gets its e-invoice beside it.
QString chosen_einvoice_format();
QString chosen_einvoice_profile();
bool facturx_chosen();
bool einvoice_beside_pdf();

// The two syntaxes an EN 16931 invoice is written in: UBL 2.1, and the
// UN/CEFACT Cross Industry Invoice (D16B) of Factur-X / ZUGFeRD.
enum class EinvoiceSyntax { Ubl, Cii };

// The XML of `invoice` in `profile` ("en16931", "xrechnung", "sef" for UBL;
// "en16931", "xrechnung" for CII). When the profile needs what the document
// lacks, nothing, and `missing` (when given) lists it in the interface
// language; a proforma and an unknown profile are refused the same way.
std::optional<QByteArray> einvoice_xml(const Invoice& invoice, const Party& seller, const Party& buyer,
    const QString& profile, EinvoiceSyntax syntax, QStringList* missing);

// The same XML written to `path` in one step; the status fails, writing
// nothing, where einvoice_xml gives none.
Status write_einvoice(const Invoice& invoice, const Party& seller, const Party& buyer, const QString& profile,
    const QString& path, QStringList* missing, EinvoiceSyntax syntax = EinvoiceSyntax::Ubl);
