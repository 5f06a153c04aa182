#pragma once
// The proforma invoice as an A4 PDF: lays the page out from the invoice record,
// the company record, a currency code and a key look-up alone; it reads no
// widget, file or setting of its own. Needs a QGuiApplication; GUI thread only.
//
// invoice: invoice_number, invoice_date, transaction_date, valid_until (texts),
//   buyer {name, address, city, vat, swift}, items [invoice item records],
//   notes, legal_clauses. Missing texts read as empty, a missing buyer as {},
//   missing items as [].
// company: name, address, city, zip_code, country, phone, email, tax_id,
//   registration_number.

#include "json_io.h"
#include "status.h"

#include <QString>
#include <functional>

namespace proforma_classic {

// Turns a dotted key ("pdf.invoice_title") into the text to print.
using Translate = std::function<QString(const QString& key)>;

// Writes the PDF to `filename`. Without `tr` the keys print as they are. The
// file is replaced only by a complete document: on failure (the reason in the
// Status) no partial file is left and an existing file keeps its content.
Status build(const json::Value& invoice, const json::Value& company, const QString& filename,
             const QString& currency = QStringLiteral("RSD"), const Translate& tr = {});

// The same document as bytes, for callers that store it themselves.
Status render(const json::Value& invoice, const json::Value& company, QByteArray& pdf,
              const QString& currency = QStringLiteral("RSD"), const Translate& tr = {});

// Fixed-point text of the printed page: `places` decimals, a full stop, no
// grouping, the exact double rounded ties to even (2.675 -> "2.67").
QString fixed(double value, int places);

} // namespace proforma_classic
