#include "invoice/invoice_totals.h"

#include "core/decimal.h"

#include <QSet>

#include <algorithm>

#include <climits>
#include <cmath>
#include <map>

namespace {

long long power_of_ten(int places)
{
    long long p = 1;
    for (int i = 0; i < places; ++i)
        p *= 10;
    return p;
}

// quantity × price less the discount, as the records have always worked it out.
double after_discount(const InvoiceLine& line)
{
    const double amount = static_cast<double>(line.quantity) * line.price;
    return amount - amount * line.discount / 100;
}

} // namespace

int money_places(const QString& currency)
{
    static const QSet<QString> none{"BIF", "CLP", "DJF", "GNF", "ISK", "JPY", "KMF", "KRW", "PYG",
                                    "RWF", "UGX", "UYI", "VND", "VUV", "XAF", "XOF", "XPF"};
    static const QSet<QString> three{"BHD", "IQD", "JOD", "KWD", "LYD", "OMR", "TND"};
    if (none.contains(currency))
        return 0;
    if (three.contains(currency))
        return 3;
    if (currency == "CLF" || currency == "UYW")
        return 4;
    return 2;
}

double Money::value() const { return static_cast<double>(minor) / static_cast<double>(power_of_ten(places)); }

QString Money::fixed(int shown) const
{
    const long long scale = power_of_ten(places);
    const unsigned long long magnitude =
        minor < 0 ? 0ULL - static_cast<unsigned long long>(minor) : static_cast<unsigned long long>(minor);
    QString text = QString::number(magnitude / static_cast<unsigned long long>(scale));
    if (shown > 0) {
        QString fraction = QString::number(magnitude % static_cast<unsigned long long>(scale));
        fraction = fraction.rightJustified(places, '0').left(places);
        text += '.' + fraction.leftJustified(shown, '0');
    }
    return minor < 0 ? '-' + text : text;
}

long long to_minor(double value, int places)
{
    if (!std::isfinite(value))
        return 0;
    const double limit = 9.0e18 / static_cast<double>(power_of_ten(places));
    if (std::fabs(value) >= limit)
        return value < 0 ? -LLONG_MAX : LLONG_MAX;
    std::string text = decimal::round_half_away_text(value, places);
    text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
    return std::stoll(text);
}

MoneyTotals money_totals(const std::vector<InvoiceLine>& lines, const QString& currency)
{
    MoneyTotals totals;
    totals.places = money_places(currency);
    const double scale = static_cast<double>(power_of_ten(totals.places));
    std::map<double, RateMoney> rates;
    totals.lines.reserve(lines.size());
    for (const InvoiceLine& line : lines) {
        LineMoney money;
        money.base = to_minor(after_discount(line), totals.places);
        // The tax of the printed base, so that each rate's tax follows from its base.
        money.tax = to_minor(static_cast<double>(money.base) / scale * line.tax / 100, totals.places);
        money.total = money.base + money.tax;
        totals.subtotal += money.base;
        totals.tax += money.tax;
        RateMoney& rate = rates[line.tax];
        rate.rate = line.tax;
        rate.base += money.base;
        rate.tax += money.tax;
        totals.lines.push_back(money);
    }
    totals.total = totals.subtotal + totals.tax;
    for (const auto& entry : rates)
        totals.rates.push_back(entry.second);
    return totals;
}

InvoiceTotals record_totals(const std::vector<InvoiceLine>& lines)
{
    InvoiceTotals totals;
    for (const InvoiceLine& line : lines) {
        const double after = after_discount(line);
        totals.subtotal += after;
        totals.tax += after * line.tax / 100;
    }
    totals.total = totals.subtotal + totals.tax;
    return totals;
}

void refresh_line_totals(std::vector<InvoiceLine>& lines)
{
    for (InvoiceLine& line : lines) {
        const double after = after_discount(line);
        line.total = after + after * line.tax / 100;
    }
}

std::optional<double> common_tax_rate(const std::vector<InvoiceLine>& lines)
{
    if (lines.empty())
        return 8.0;
    for (const InvoiceLine& line : lines)
        if (line.tax != lines.front().tax)
            return std::nullopt;
    return lines.front().tax;
}
