/*
 * Turns invoice lines into whole minor units and adds those up. line_money rounds one line's
 * discounted amount and then its tax; add_line_money puts that result into the running sums and
 * the per-rate table, and money_totals does this for a whole invoice. Money turns the integers
 * back into a double or into text.
 */
#include "invoice/invoice_totals.h"

#include "core/decimal.h"
#include "core/minor_units.h"

#include <algorithm>
#include <climits>
#include <cmath>

int money_places(const QString& currency) { return minor_units(currency); }

double Money::value() const
{
    // One correctly rounded division: 7928 cents is the double nearest 79.28.
    return static_cast<double>(minor) / static_cast<double>(decimal::power_of_ten(places));
}

QString Money::fixed(int shown) const
{
    const long long scale = decimal::power_of_ten(places);
    // Negated as unsigned, because the magnitude of LLONG_MIN does not fit a long long.
    const unsigned long long magnitude =
        minor < 0 ? 0ULL - static_cast<unsigned long long>(minor) : static_cast<unsigned long long>(minor);
    QString text = QString::number(magnitude / static_cast<unsigned long long>(scale));
    if (shown > 0) {
        QString fraction = QString::number(magnitude % static_cast<unsigned long long>(scale));
        // Zeros go in on the left first: 5 of 100 cents is "05". With `places` 0 the left() leaves
        // nothing, so 1500 shown with 2 decimals becomes "1500.00".
        fraction = fraction.rightJustified(places, '0').left(places);
        text += '.' + fraction.leftJustified(shown, '0');
    }
    // The sign is taken from `minor`, since the whole part of -5 cents is 0 and carries none.
    return minor < 0 ? '-' + text : text;
}

long long to_minor(double value, int places)
{
    if (const std::optional<long long> minor = decimal::scaled(value, places))
        return *minor;
    if (!std::isfinite(value))
        return 0;
    // A finite value too large to count in minor units is held at the end of the range.
    return value < 0 ? -LLONG_MAX : LLONG_MAX;
}

// 2.5 × 19.99 less 10 % at 20 % tax, 2 places: 2500 × 1999 × 900 × 100 / 10^8 = 4497.75, so base
// 4498; 4498 × 200 / 1000 = 899.6, so tax 900 and total 5398.
LineMoney line_money(const InvoiceLine& line, int places)
{
    using decimal::scaled;
    // The readers hold every number to its decimals, so these are the digits typed.
    const __int128 quantity = scaled(line.quantity, 3).value_or(0);
    const __int128 price = scaled(line.price, 2).value_or(0);
    const __int128 kept = 1000 - scaled(line.discount, 1).value_or(0); // tenths of a percent
    const __int128 rate = scaled(line.tax, 1).value_or(0);
    LineMoney money;
    // q × p × kept is in 10^-3 × 10^-2 × 10^-3 of a unit.
    money.base = decimal::divide_half_away(quantity * price * kept * decimal::power_of_ten(places),
                                           decimal::power_of_ten(8));
    // The tax of the printed base, so that each rate's tax follows from its base.
    money.tax = decimal::divide_half_away(static_cast<__int128>(money.base) * rate, 1000);
    money.total = money.base + money.tax;
    return money;
}

MoneyTotals money_totals(const std::vector<InvoiceLine>& lines, const QString& currency)
{
    MoneyTotals totals;
    // Must be set before the loop: add_line_money rounds to `totals.places`.
    totals.places = money_places(currency);
    totals.lines.reserve(lines.size());
    for (const InvoiceLine& line : lines)
        add_line_money(totals, line);
    return totals;
}

void add_line_money(MoneyTotals& totals, const InvoiceLine& line)
{
    const LineMoney money = line_money(line, totals.places);
    totals.subtotal += money.base;
    totals.tax += money.tax;
    totals.total = totals.subtotal + totals.tax;
    // Finds the rate's place in ascending order, so inserting there keeps `rates` sorted for the
    // next search.
    auto rate = std::lower_bound(totals.rates.begin(), totals.rates.end(), line.tax,
                                 [](const RateMoney& r, double tax) { return r.rate < tax; });
    if (rate == totals.rates.end() || rate->rate != line.tax)
        rate = totals.rates.insert(rate, RateMoney{line.tax, 0, 0});
    rate->base += money.base;
    rate->tax += money.tax;
    totals.lines.push_back(money);
}

void refresh_line_totals(std::vector<InvoiceLine>& lines, const QString& currency)
{
    set_line_totals(lines, money_totals(lines, currency));
}

void set_line_totals(std::vector<InvoiceLine>& lines, const MoneyTotals& money)
{
    // Lines and amounts are paired by index; lines beyond the amounts keep their old total.
    for (size_t i = 0; i < lines.size() && i < money.lines.size(); ++i)
        lines[i].total = money.money(money.lines[i].total).value();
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
