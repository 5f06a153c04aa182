#include "invoice/document_flow.h"

#include "invoice/document_money.h"
#include "invoice/invoice_totals.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The fields every made document takes from the one it comes from.
Invoice made_from(const Invoice& source, DocumentKind kind, const QDate& today)
{
    Invoice made = Invoice::blank(today);
    made.kind = kind;
    made.based_on = source.number;
    made.based_on_date = source.invoice_date;
    made.client = source.client;
    made.swift = source.swift;
    made.buyer = source.buyer;
    made.lines = source.lines;
    made.legal_clauses = source.legal_clauses;
    made.notes = source.notes;
    made.currency = source.currency;
    made.format = source.format;
    made.document_language = source.document_language;
    if (source.invoice_date.isValid() && source.due_date.isValid())
        made.due_date = today.addDays(std::max<qint64>(0, source.invoice_date.daysTo(source.due_date)));
    return made;
}

// A line of quantity 1 at `rate` whose total is `gross` minor units, or the
// nearest the money rule allows.
InvoiceLine advance_line(const QString& name, double rate, long long gross, int places)
{
    InvoiceLine line;
    line.name = name;
    line.quantity = 1;
    line.tax = rate;
    const double unit = std::pow(10.0, -places);
    // The price has two decimals at most (the item rule); in a currency of fewer
    // minor units the amount is rounded to those.
    const int price_places = std::min(places, 2);
    const double step = std::pow(10.0, -price_places);
    const double net = gross * unit / (1 + rate / 100);
    long long best_gap = -1;
    for (int offset = -3; offset <= 3; ++offset) {
        InvoiceLine tried = line;
        tried.price = std::round(net / step + offset) * step;
        if (tried.price < 0)
            continue;
        const long long gap = std::llabs(line_money(tried, places).total - gross);
        if (best_gap < 0 || gap < best_gap) {
            best_gap = gap;
            line.price = tried.price;
        }
    }
    line.total = line_money(line, places).total * unit;
    return line;
}

} // namespace

Invoice invoice_from_proforma(const Invoice& proforma, const QDate& today, const QDate& delivery,
                              const std::vector<Invoice>& advance_invoices)
{
    Invoice invoice = made_from(proforma, DocumentKind::Invoice, today);
    invoice.transaction_date = delivery.isValid() ? delivery : today;
    for (const Invoice& advance : advance_invoices) {
        const DocumentMoney money = document_money(advance);
        invoice.advances.push_back({advance.number, advance.invoice_date, money.money(money.totals.total).value()});
    }
    return invoice;
}

Invoice advance_invoice_from_proforma(const Invoice& proforma, double received, const QDate& today,
                                      const QString& line_name, const QString& line_description)
{
    Invoice advance = made_from(proforma, DocumentKind::AdvanceInvoice, today);
    advance.lines.clear();
    const MoneyTotals totals = money_totals(proforma.lines, proforma.currency);
    const long long target = to_minor(received, totals.places);
    if (target <= 0 || totals.rates.empty())
        return advance;
    long long shared = 0;
    for (size_t i = 0; i < totals.rates.size(); ++i) {
        const RateMoney& rate = totals.rates[i];
        const long long gross = rate.base + rate.tax;
        // Each rate's share of what was received; the last takes what is left.
        const long long share = i + 1 == totals.rates.size() || totals.total == 0
                                    ? target - shared
                                    : static_cast<long long>(std::llround(double(target) * gross / totals.total));
        shared += share;
        if (share > 0) {
            advance.lines.push_back(advance_line(line_name, rate.rate, share, totals.places));
            advance.lines.back().description = line_description;
        }
    }
    // It documents money already received: paid on the day it was.
    const DocumentMoney money = document_money(advance);
    advance.payments = {{today, money.money(money.totals.total).value(), {}}};
    return advance;
}

Invoice credit_note_for(const Invoice& invoice, const QDate& today)
{
    Invoice note = made_from(invoice, DocumentKind::CreditNote, today);
    note.seller_record = invoice.seller_record;
    note.buyer_record = invoice.buyer_record;
    note.due_date = today;
    return note;
}

double received_amount(const Invoice& document)
{
    const DocumentMoney money = document_money(document);
    return money.money(money.paid).value();
}
