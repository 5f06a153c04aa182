/*
 * Builds the parts of a page that depend on the document's kind and on what has been paid, as
 * rows, paragraphs and tables that the caller places. Nothing is kept between calls: texts come
 * through the translator, dates and amounts through the caller's own formatters, so one content
 * can be printed in differing styles. is_paid is the shared test behind paid_mark and
 * asks_for_payment, so a page that bears the mark does not ask for money as well. A block with
 * nothing to say comes back as an empty optional.
 */
#include "page/document_blocks.h"

#include "invoice/document_flow.h"
#include "locale/simple_translator.h"

#include <algorithm>

namespace document_blocks {

using proforma::cell;
using proforma::text_of_key;

const char* title_key(DocumentKind kind)
{
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when a kind is added. Proforma leaves the switch and takes the return below it.
    switch (kind) {
    case DocumentKind::Invoice: return "pdf.invoice_title";
    case DocumentKind::AdvanceInvoice: return "pdf.advance_invoice_title";
    case DocumentKind::CreditNote: return "pdf.credit_note_title";
    case DocumentKind::Reminder: return "pdf.reminder_title";
    case DocumentKind::Quote: return "pdf.quote_title";
    case DocumentKind::Proforma: break;
    }
    return "pdf.proforma_title";
}

QString title(const Translate& tr, DocumentKind kind) { return text_of_key(tr, title_key(kind)); }

const char* number_key(DocumentKind kind)
{
    // Built like title_key; a new kind needs a case in both, or its number is labelled as a
    // proforma's.
    switch (kind) {
    case DocumentKind::Invoice: return "pdf.invoice_number";
    case DocumentKind::AdvanceInvoice: return "pdf.advance_invoice_number";
    case DocumentKind::CreditNote: return "pdf.credit_note_number";
    case DocumentKind::Reminder: return "pdf.reminder_number";
    case DocumentKind::Quote: return "pdf.quote_number";
    case DocumentKind::Proforma: break;
    }
    return "pdf.proforma_number";
}

// Rows come back in printing order, and apart from the place of issue and the source document they
// are not checked for empty values; classic_issued filters them afterwards. first_layout matters
// for a proforma alone: it then takes the invoice's number and date labels and also gets a date of
// supply row, because the flag named proforma below is false.
std::vector<Row> details(const Translate& tr, const Invoice& invoice, const Party& seller, const DateText& date,
                         bool first_layout)
{
    auto t = [&tr](const char* key) { return text_of_key(tr, key); };
    // The classic proforma keeps the labels it always had.
    const bool proforma = invoice.kind == DocumentKind::Proforma && !first_layout;
    const bool reminder = invoice.kind == DocumentKind::Reminder;
    const bool quote = invoice.kind == DocumentKind::Quote;
    const bool invoice_like = invoice.kind == DocumentKind::Invoice || invoice.kind == DocumentKind::AdvanceInvoice;
    std::vector<Row> rows{{t(first_layout && invoice.kind == DocumentKind::Proforma ? "pdf.invoice_number"
                                                                                    : number_key(invoice.kind)),
                           invoice.number},
                          {t(invoice_like || (first_layout && invoice.kind == DocumentKind::Proforma) ? "pdf.invoice_date"
                                                                                            : "pdf.document_date"),
                           date(invoice.invoice_date)}};
    if (!seller.place_of_issue.trimmed().isEmpty())
        rows.emplace_back(t("pdf.place_of_issue"), seller.place_of_issue);
    // A British seller's date of supply is its tax point (HMRC VAT Notice 700,
    // 16.3); an offer has supplied nothing yet.
    const bool british = seller.country_code.compare(QLatin1String("GB"), Qt::CaseInsensitive) == 0;
    // An advance invoice states the day its money came, no date of supply (§ 14
    // (4) Nr. 6 UStG; čl. 42 ZPDV): for a British seller that day is its tax
    // point (VAT Notice 700, 14.2).
    if (invoice.kind == DocumentKind::AdvanceInvoice)
        rows.emplace_back(t(british ? "pdf.tax_point" : "pdf.payment_received"), date(received_on(invoice)));
    else if (!proforma && !reminder && !quote)
        rows.emplace_back(t(british ? "pdf.tax_point" : "pdf.transaction_date"), date(invoice.transaction_date));
    // A reminder's due date is its new deadline, a quote's the day its offer
    // ends; a credit note owes the buyer and has none.
    if (invoice.kind != DocumentKind::CreditNote)
        rows.emplace_back(t(reminder ? "pdf.pay_by" : quote ? "pdf.valid_until" : "pdf.due_date"), date(invoice.due_date));
    // A proforma names its source only when that is a quote. Other kinds name whatever based_on
    // holds.
    if (!invoice.based_on.isEmpty() && (invoice.kind != DocumentKind::Proforma || invoice.based_on_quote)) {
        const QString source = invoice.based_on_date.isValid()
                                   ? fill(t("pdf.number_of_date"), {invoice.based_on, date(invoice.based_on_date)})
                                   : invoice.based_on;
        // The order of the tests matters: a credit note or a reminder names the invoice it
        // concerns even when based_on_quote is set, so the quote label is left to the remaining
        // kinds.
        rows.emplace_back(t(invoice.kind == DocumentKind::CreditNote ? "pdf.corrected_invoice"
                            : reminder                               ? "pdf.reminded_invoice"
                            : invoice.based_on_quote                 ? "pdf.quote_reference"
                                                                     : "pdf.proforma_reference"),
                          source);
    }
    return rows;
}

std::optional<pdf::Paragraph> correction_reason(const Translate& tr, const Invoice& invoice)
{
    if (invoice.kind != DocumentKind::CreditNote || invoice.correction_reason.trimmed().isEmpty())
        return std::nullopt;
    pdf::Paragraph reason;
    // A label ending in the full-width colon (U+FF1A) carries its own spacing, so no space is
    // added after it. simplified() turns line breaks and runs of spaces in the reason into single
    // spaces, which keeps it one flowing paragraph.
    reason.bold(text_of_key(tr, "pdf.correction_reason"))
        .text((text_of_key(tr, "pdf.correction_reason").endsWith(QChar(0xFF1A)) ? QString() : QStringLiteral(" "))
              + invoice.correction_reason.simplified());
    return reason;
}

// An amount due of zero is not enough. An invoice of 100 with 100 received is paid, and so is one
// overpaid to -5, but a document of 0 with no payment and no advance is not.
bool is_paid(const DocumentMoney& money) { return money.due <= 0 && (money.paid > 0 || money.advances > 0); }

bool asks_for_payment(const Invoice& invoice, const DocumentMoney& money)
{
    // A quote offers: it asks for nothing yet.
    return invoice.kind != DocumentKind::CreditNote && invoice.kind != DocumentKind::Quote && !is_paid(money);
}

std::optional<pdf::Table> advances(const Translate& tr, const Invoice& invoice, const DocumentMoney& money,
                                   const AmountText& amount, const DateText& date)
{
    if (invoice.advances.empty())
        return std::nullopt;
    auto amount_cell = [](const QString& text, bool bold) {
        pdf::Cell c = cell(text, 10, bold, pdf::Align::Right);
        c.wrap = pdf::Wrap::None; // an amount and its currency stay on one line
        return c;
    };
    pdf::Table table;
    table.columns = {150, 30};
    table.place = pdf::Align::Right;
    for (const AdvanceDeduction& advance : invoice.advances) {
        // The advance is brought to the currency's minor units before its sign is turned: 120.50
        // with two places becomes 12050 and is handed to the formatter as -12050.
        const long long minor = to_minor(advance.amount, money.totals.places);
        table.rows.push_back({cell(fill(text_of_key(tr, "pdf.advance_deducted"), {advance.number, date(advance.date)}),
                                   10, false, pdf::Align::Right),
                              amount_cell(amount(-minor), false)});
    }
    // Prints payable(), the total less the advances. Payments are not taken off here;
    // payment_block states them separately and prints due instead.
    table.rows.push_back({cell(text_of_key(tr, "pdf.amount_due"), 10, true, pdf::Align::Right),
                          amount_cell(amount(money.payable()), true)});
    return table;
}

std::optional<pdf::Table> paid_mark(const Translate& tr, const Invoice& invoice, const DocumentMoney& money,
                                    const DateText& date)
{
    if (!is_paid(money))
        return std::nullopt;
    QDate on = paid_on(invoice);
    // Without a settling payment date the latest advance counts: advances of 3 and 20 March give
    // 20 March. An invalid QDate sorts before any valid one, so it is a sound start for the
    // maximum. If no advance has a valid date either, the mark is printed without one.
    if (!on.isValid())
        for (const AdvanceDeduction& advance : invoice.advances)
            on = std::max(on, advance.date);
    static const QColor paid_green(0x1B, 0x7F, 0x3B);
    pdf::Cell mark = cell(on.isValid() ? fill(text_of_key(tr, "pdf.paid_on"), {date(on)}) : text_of_key(tr, "pdf.paid"),
                          14, true, pdf::Align::Center);
    mark.color = paid_green;
    // The wording comes from the translation and the date style, so it may wrap inside the fixed
    // 80 mm box.
    mark.wrap = pdf::Wrap::Words;
    pdf::Table table;
    table.columns = {80};
    table.place = pdf::Align::Right;
    table.grid = 1.5;
    table.grid_color = paid_green;
    table.rows = {{mark}};
    return table;
}

} // namespace document_blocks
