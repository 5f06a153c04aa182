#pragma once
// The proforma invoice as an A4 PDF, laid out from the invoice, the seller and a
// key look-up alone; it reads no widget, file or setting of its own. On any
// thread, one page at a time.

#include "invoice/invoice.h"
#include "json/json_io.h"
#include "page/proforma_blocks.h"
#include "core/status.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace proforma_classic {

// Turns a dotted key ("pdf.invoice_title") into the text to print.
using Translate = proforma::Translate;
using Progress = proforma::Progress;

// Reads every font file a page may need, so that a caller can do it while the
// user is still choosing where to save.
void prepare();

// Writes the PDF to `filename`. Without `tr` the keys print as they are. The
// file is replaced only by a complete document: on failure (the reason in the
// Status) no partial file is left and an existing file keeps its content.
// `language` ("de") is the one `tr` speaks; empty where it is not known.
Status build(const Invoice& invoice, const Party& seller, const QString& filename, const Translate& tr = {},
             const QString& language = {}, const Progress& progress = {});

// The same document as bytes.
Status render(const Invoice& invoice, const Party& seller, QByteArray& pdf, const Translate& tr = {},
              const QString& language = {});
// The same written into `sink` page by page as it is laid out, telling
// `progress` how far it got (0 to 1) as it goes.
Status render(const Invoice& invoice, const Party& seller, const pdf::Sink& sink, const Translate& tr,
              const QString& language, const Progress& progress = {});

// The page from two records, as earlier callers hand them over:
// invoice: invoice_number, invoice_date, transaction_date, valid_until ("dd.MM.yyyy"),
//   buyer {name, address, city, vat, swift}, items [invoice item records], notes,
//   legal_clauses; company: name, address, city, zip_code, country, phone, email,
//   tax_id, registration_number, bank_account. Missing texts read as empty. An
//   item value in a numeric column that is not a number fails the build.
Status build(const json::Value& invoice, const json::Value& company, const QString& filename,
             const QString& currency = QStringLiteral("RSD"), const Translate& tr = {});

// Fixed-point text of the printed page: `places` decimals, a full stop, no
// grouping, the exact double rounded ties to even (2.675 -> "2.67").
QString fixed(double value, int places);

} // namespace proforma_classic
