/*
 * Sums up the saved documents of a period by currency: VAT by rate or ground, net revenue by
 * client, open items by age, and a journal with a row for each readable document dated in the
 * period. period_report makes one pass over the documents, using the standings computed beforehand
 * and an index of advance invoices, and gathers totals in maps keyed by currency. A second pass
 * over those maps orders the tax rows and clients and moves each currency into the report. Amounts
 * of different currencies are never added together.
 */
#include "reports/period_report.h"

#include "invoice/document_kind.h"
#include "invoice/invoice_totals.h"
#include "invoice/ledger.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

// The VAT groups of one document, with the sign it counts with.
struct Counted {
    const std::vector<TaxGroup>* groups;
    int sign = 1;
};

// Without figures the shared empty vector is returned; it is static because Counted keeps a
// pointer to the result.
const std::vector<TaxGroup>& groups_of(const SavedInvoice& d)
{
    static const std::vector<TaxGroup> none;
    return d.figures ? d.figures->tax : none;
}

// The row of `g` among a currency's few: a rate, or a ground of 0 % by its
// category, code and reason.
ReportTaxRow& row_of(std::vector<ReportTaxRow>& rows, const TaxGroup& g)
{
    // A ground is matched without regard to its rate, and its row stores 0 as the rate.
    const bool ground = g.category != QLatin1String("S");
    for (ReportTaxRow& r : rows)
        if (r.category == g.category
            && (ground ? r.reason_code == g.reason_code && r.reason == g.reason : r.rate == g.rate))
            return r;
    rows.push_back({g.category, ground ? 0 : g.rate, ground ? g.reason : QString(), ground ? g.reason_code : QString(),
                    0, 0});
    // The reference holds only until the next call, since another push_back may move the rows.
    return rows.back();
}

// The rates ascending, then the grounds by category, code and reason: the
// same whatever order the documents were gone over in.
void order_rows(std::vector<ReportTaxRow>& rows)
{
    std::sort(rows.begin(), rows.end(), [](const ReportTaxRow& a, const ReportTaxRow& b) {
        const bool ga = a.category != QLatin1String("S"), gb = b.category != QLatin1String("S");
        // When just one of the two is a ground, the rate goes first.
        if (ga != gb)
            return gb;
        if (!ga)
            return a.rate < b.rate;
        return std::tie(a.category, a.reason_code, a.reason) < std::tie(b.category, b.reason_code, b.reason);
    });
}

// Upper bounds are inclusive: 30 days falls in bracket 0, 31 in 1, 90 in 2 and 91 in 3.
int bracket(qint64 days_past_due)
{
    if (days_past_due <= 30)
        return 0;
    if (days_past_due <= 60)
        return 1;
    return days_past_due <= 90 ? 2 : 3;
}

} // namespace

PeriodReport period_report(const std::vector<SavedInvoice>& saved, const QDate& from, const QDate& to,
                           const QDate& today)
{
    PeriodReport report;
    report.from = from;
    report.to = to;
    const std::vector<Standing> standing = standings(saved, today);
    // Built over all saved documents, not just the period's, so that an advance invoiced earlier
    // is still found. The pointers lead into `saved`; of two advances with one number the later
    // entry wins.
    QHash<QString, const SavedInvoice*> advance_invoices;
    for (const SavedInvoice& d : saved)
        if (d.readable && d.kind == DocumentKind::AdvanceInvoice)
            advance_invoices.insert(d.number, &d);

    QMap<QString, CurrencyReport> by_currency;
    std::map<QString, QHash<QString, long long>> revenue;
    for (size_t i = 0; i < saved.size(); ++i) {
        const SavedInvoice& d = saved[i];
        if (!d.readable)
            continue;
        // Relies on `standings` giving one entry per document in the order of `saved`.
        const Standing& s = standing[i];
        // The open items at the period's end: every invoice issued by then still asking.
        const bool open = s.owes && s.due > 0 && d.invoice_date.isValid() && d.invoice_date <= to;
        const bool in_period = d.invoice_date.isValid() && d.invoice_date >= from && d.invoice_date <= to;
        // An invoice from before the period passes while it is open: it counts in the age brackets
        // but gets no journal row.
        if (!open && !in_period)
            continue;
        CurrencyReport& r = by_currency[d.currency];
        r.currency = d.currency;
        r.places = money_places(d.currency);
        if (open) {
            // Aged at the period's end, or today for a period that has not ended.
            const QDate as_of = std::min(to, today);
            // With no due date, or one still ahead, the age is 0 and the first bracket takes it.
            // Due 1 March with the period ending 10 April gives 40 days, bracket 1, however much
            // later today is.
            const int b = bracket(d.due_date.isValid() ? std::max<qint64>(0, d.due_date.daysTo(as_of)) : 0);
            r.open[size_t(b)] += s.due;
            ++r.open_count[size_t(b)];
        }
        if (!in_period)
            continue;
        ++r.documents[size_t(d.kind)];
        // The five amounts start at zero and stay so for a document that is not a tax document.
        JournalRow row{d.invoice_date, d.number, d.kind, d.client, d.currency, r.places, 0, 0, 0, 0, 0,
                       d.due_date, d.file_name};
        if (is_tax_document(d.kind)) {
            // A final invoice's own figures are the sale less the advances it deducts.
            std::vector<Counted> counted{{&groups_of(d), d.kind == DocumentKind::CreditNote ? -1 : 1}};
            // A sale of 1000 with an advance of 200 adds 1000 and then -200, leaving 800 net; each
            // part goes to the row of its own rate or ground.
            if (d.figures)
                for (const QString& number : d.figures->advances_deducted)
                    if (const SavedInvoice* advance = advance_invoices.value(number);
                        advance && advance->currency == d.currency)
                        counted.push_back({&groups_of(*advance), -1});
            for (const Counted& c : counted)
                for (const TaxGroup& g : *c.groups) {
                    ReportTaxRow& t = row_of(r.taxes, g);
                    t.base += c.sign * g.base;
                    t.tax += c.sign * g.tax;
                    row.net += c.sign * g.base;
                    row.tax += c.sign * g.tax;
                }
            row.gross = row.net + row.tax;
            row.paid = to_minor(d.paid, r.places);
            // An overpaid invoice owes 0 here, so it does not lower the currency's total owed.
            row.owed = s.owes ? std::max(0LL, s.due) : 0;
            r.net += row.net;
            r.tax += row.tax;
            r.gross += row.gross;
            r.paid += row.paid;
            r.owed += row.owed;
            revenue[d.currency][d.client] += row.net;
        }
        report.journal.push_back(std::move(row));
    }
    for (auto it = by_currency.begin(); it != by_currency.end(); ++it) {
        CurrencyReport& r = it.value();
        order_rows(r.taxes);
        // The hash yields clients in no fixed order; the sort below, with the name breaking ties,
        // makes the list repeatable.
        for (auto c = revenue[r.currency].cbegin(); c != revenue[r.currency].cend(); ++c)
            r.clients.push_back({c.key(), c.value()});
        std::sort(r.clients.begin(), r.clients.end(), [](const ClientRevenue& a, const ClientRevenue& b) {
            return a.net != b.net ? a.net > b.net : a.client < b.client;
        });
        // Comes last in the loop because the move empties `r`, whose currency is the key into
        // `revenue`.
        report.currencies.push_back(std::move(r));
    }
    // Numbers on the same date compare as text, so "10" stands before "9".
    std::sort(report.journal.begin(), report.journal.end(), [](const JournalRow& a, const JournalRow& b) {
        return a.date != b.date ? a.date < b.date : a.number < b.number;
    });
    return report;
}
