#include "invoice/document_flow.h"

#include "core/decimal.h"
#include "invoice/advance_settlement.h"
#include "invoice/document_money.h"
#include "invoice/invoice_items.h"
#include "invoice/invoice_totals.h"
#include "locale/currency_helpers.h"
#include "locale/date_display.h"
#include "locale/simple_translator.h"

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
    made.based_on_quote = source.kind == DocumentKind::Quote;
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

// What `lines` come to by the one money rule, in minor units.
long long gross_of(const std::vector<InvoiceLine>& lines, const QString& currency, TaxRounding rounding)
{
    return money_totals(lines, currency, rounding).total;
}

// A line of quantity 1 at `rate` priced `steps` price steps (cents, or whole
// units in a currency without minor units): the price written with its exact
// decimals, never a binary tail (46.3, not 46.300000000000004).
InvoiceLine advance_line(const QString& name, double rate, long long steps, int price_places)
{
    InvoiceLine line;
    line.name = name;
    line.quantity = 1;
    line.tax = rate;
    line.price = Money{steps, price_places}.value();
    return line;
}

// Lines at `rate` whose money is exactly `gross` minor units: one line when a
// price gives it, else one more of a few steps for the rest (a price's tax
// rounds, so not every gross is a price's). Empty when no three lines can.
std::vector<InvoiceLine> advance_lines(const QString& name, double rate, long long gross, const QString& currency,
                                       TaxRounding rounding)
{
    const int places = money_places(currency);
    // The price has two decimals at most (the item rule); in a currency of fewer
    // minor units it has those.
    const int price_places = std::min(places, 2);
    const long long per_step = decimal::power_of_ten(places - price_places); // minor units in one price step
    const auto one = [&](long long steps) { return std::vector<InvoiceLine>{advance_line(name, rate, steps, price_places)}; };
    const long long estimate = std::llround(double(gross) / per_step / (1 + rate / 100));
    // The greatest price whose line stays at or below the gross, near the estimate.
    long long below = -1;
    for (long long steps = estimate + 3; steps >= std::max(0LL, estimate - 3); --steps) {
        const long long got = gross_of(one(steps), currency, rounding);
        if (got == gross)
            return one(steps);
        if (got < gross && below < 0)
            below = steps;
    }
    // The rest as a quantity of the smallest price: one minor unit of base a
    // thousandth, tenth or whole unit of quantity, as the currency's decimals
    // ask; where that line's tax skips the rest, one more line of one unit.
    const auto rest_line = [&](long long units) {
        InvoiceLine line = advance_line(name, rate, 1, price_places);
        line.quantity = double(units) / double(per_step);
        return line;
    };
    for (long long first = below; first >= 0 && first > below - 10; --first) {
        for (int extra = 0; extra < 2; ++extra) {
            std::vector<InvoiceLine> lines = one(first);
            if (extra)
                lines.push_back(rest_line(1));
            const long long rest = gross - gross_of(lines, currency, rounding);
            for (long long units = 1; units <= rest; ++units) {
                lines.push_back(rest_line(units));
                if (gross_of(lines, currency, rounding) == gross)
                    return lines;
                lines.pop_back();
            }
        }
    }
    return {};
}

} // namespace

Invoice invoice_from_proforma(const Invoice& proforma, const QDate& today, const QDate& delivery,
                              const std::vector<Invoice>& advance_invoices)
{
    Invoice invoice = made_from(proforma, DocumentKind::Invoice, today);
    invoice.transaction_date = delivery.isValid() ? delivery : today;
    for (const Invoice& advance : advance_invoices) {
        const DocumentMoney money = document_money(advance);
        invoice.advances.push_back(
            {advance.number, advance.invoice_date, money.money(money.totals.total).value(), advance_parts(advance)});
    }
    return invoice;
}

namespace {

// The advance with its VAT counted by `rounding`; without lines when what was
// received cannot be written exactly so.
Invoice advance_counted(const Invoice& proforma, double received, const QDate& today, const QString& line_name,
                        const QString& line_description, const QString& language, TaxRounding rounding)
{
    Invoice advance = made_from(proforma, DocumentKind::AdvanceInvoice, today);
    advance.tax_rounding = rounding;
    advance.lines.clear();
    const MoneyTotals totals = money_totals(proforma);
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
        if (share <= 0)
            continue;
        const std::vector<InvoiceLine> lines = advance_lines(line_name, rate.rate, share, proforma.currency, rounding);
        if (lines.empty()) {
            advance.lines.clear(); // what was received cannot be written exactly: nothing is made
            return advance;
        }
        advance.lines.insert(advance.lines.end(), lines.begin(), lines.end());
    }
    for (InvoiceLine& line : advance.lines)
        line.description = advance_description(line_description, proforma, line.tax, language);
    refresh_line_totals(advance.lines, advance.currency, advance.tax_rounding);
    // It documents money already received, to the cent: paid on the day it was.
    advance.payments = {{today, Money{target, totals.places}.value(), {}}};
    return advance;
}

} // namespace

QString advance_description(const QString& text, const Invoice& proforma, double rate, const QString& language)
{
    if (!text.contains(QLatin1String("{}")))
        return text;
    const QString locale = page_locale(language, {});
    const auto tenths = [](double percent) { return decimal::scaled(percent, 1).value_or(0); };
    QStringList goods;
    for (const InvoiceLine& line : proforma.lines) {
        if (tenths(line.tax) != tenths(rate) || line.name.trimmed().isEmpty())
            continue;
        QString good = line.name.simplified() + ' ' + format_decimal_text(quantity_text(line.quantity), locale);
        if (!line.unit.trimmed().isEmpty())
            good += ' ' + line.unit.trimmed();
        goods << good;
    }
    const auto filled = [&](const QStringList& named) {
        return fill(text, {proforma.number, named.join(QStringLiteral(", "))}).trimmed();
    };
    // As many as a line's description holds, the rest told.
    QStringList named;
    for (int i = 0; i < goods.size(); ++i) {
        QStringList more = named;
        more << goods[i];
        if (i + 1 < goods.size())
            more << QStringLiteral("…");
        if (filled(more).toUcs4().size() > item_limits::max_description) {
            named << QStringLiteral("…");
            break;
        }
        named << goods[i];
    }
    return cut_text(filled(named), item_limits::max_description);
}

Invoice advance_invoice_from_proforma(const Invoice& proforma, double received, const QDate& today,
                                      const QString& line_name, const QString& line_description,
                                      const QString& language)
{
    Invoice advance =
        advance_counted(proforma, received, today, line_name, line_description, language, TaxRounding::PerRate);
    // A rate's VAT rounded once skips some sums (at 20 %, 0.03 is no net amount
    // plus its VAT): such an advance counts each line's VAT, as EN 16931 allows
    // within a unit (BR-CO-17), and its record says so.
    if (advance.lines.empty())
        advance =
            advance_counted(proforma, received, today, line_name, line_description, language, TaxRounding::PerLine);
    return advance;
}

Invoice proforma_from_quote(const Invoice& quote, const QDate& today)
{
    return made_from(quote, DocumentKind::Proforma, today);
}

Invoice credit_note_for(const Invoice& invoice, const QDate& today)
{
    Invoice note = made_from(invoice, DocumentKind::CreditNote, today);
    // The seller and buyer records are not among the fields made_from copies, so they are carried
    // over here.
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

QDate received_on(const Invoice& advance)
{
    QDate first;
    for (const Payment& payment : advance.payments)
        if (payment.date.isValid() && (!first.isValid() || payment.date < first))
            first = payment.date;
    return first.isValid() ? first : advance.transaction_date;
}
