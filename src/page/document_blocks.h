#pragma once
// What a page says of its document beyond its lines, the same in both formats:
// its title by kind, where it was issued and what it is based on, the advance
// invoices it deducts, and whether it is paid or what is still due.

#include "invoice/document_money.h"
#include "invoice/invoice.h"
#include "page/proforma_blocks.h"
#include "pdf/pdf_layout.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace document_blocks {

using Translate = proforma::Translate;
using DateText = std::function<QString(const QDate&)>;
using AmountText = std::function<QString(long long minor)>;
using Row = std::pair<QString, QString>;

// The key of a kind's title: a proforma keeps "pdf.proforma_title", an invoice
// "pdf.invoice_title".
const char* title_key(DocumentKind kind);
QString title(const Translate& tr, DocumentKind kind);

// The label key of a kind's number: "Broj predračuna", "Rechnungsnummer",
// "Broj avansnog računa", "Credit Note Number".
const char* number_key(DocumentKind kind);

// The details, each a label and its value: the number labelled by kind, the
// date (an invoice's and an advance invoice's "Invoice Date"), the place of
// issue when the seller has one, the date of supply (none on a proforma: an
// offer has supplied nothing) and due date, then the document this one is
// based on (the invoice a credit note corrects, the proforma an invoice or an
// advance invoice comes from) with its date when known. `first_layout` keeps
// a proforma's labels as the classic page always had them.
std::vector<Row> details(const Translate& tr, const Invoice& invoice, const Party& seller, const DateText& date,
                         bool first_layout = false);

// A credit note's reason, "Grund der Korrektur: …", a paragraph across the
// text area (art. 15 RD 1619/2012; VAT Notice 700, 18.2.4); none without one.
std::optional<pdf::Paragraph> correction_reason(const Translate& tr, const Invoice& invoice);

// Paid: nothing is left due and something was received (a document of no
// amount is not paid by that).
bool is_paid(const DocumentMoney& money);
// Whether the page asks to be paid: not a credit note (it owes the buyer), and
// not once paid.
bool asks_for_payment(const Invoice& invoice, const DocumentMoney& money);

// Each advance invoice deducted (its number, date and amount, less), then the
// amount due (total − advances), 150 and 30 mm against the right margin; none
// without advances.
std::optional<pdf::Table> advances(const Translate& tr, const Invoice& invoice, const DocumentMoney& money,
                                   const AmountText& amount, const DateText& date);

// "PAID on <date>" (the date the last payment settled it, or the last advance
// when advances alone did) in a framed box against the right margin; none
// unless paid.
std::optional<pdf::Table> paid_mark(const Translate& tr, const Invoice& invoice, const DocumentMoney& money,
                                    const DateText& date);

} // namespace document_blocks
