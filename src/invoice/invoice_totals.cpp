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

namespace {

long long tenths_of_percent(double rate) { return decimal::scaled(rate, 1).value_or(0); }

// The line's VAT alone, rounded: base × tenths / 1000.
long long own_tax(const LineMoney& line)
{
    return decimal::divide_half_away(static_cast<__int128>(line.base) * tenths_of_percent(line.rate), 1000);
}

// The VAT of one rate worked out again, and shared out over the rate's lines:
// each line its own VAT rounded, then the minor units those shares miss (or
// pass) given (taken) one each to (from) the lines whose own VAT was rounded
// furthest the other way: the largest remainders get the units.
void settle_rate(MoneyTotals& totals, RateMoney& rate)
{
    const long long tenths = tenths_of_percent(rate.rate);
    std::vector<size_t> members;
    long long shares = 0;
    for (size_t i = 0; i < totals.lines.size(); ++i) {
        LineMoney& line = totals.lines[i];
        if (line.rate != rate.rate)
            continue;
        line.tax = own_tax(line);
        shares += line.tax;
        members.push_back(i);
    }
    rate.tax = totals.rounding == TaxRounding::PerLine
                   ? shares
                   : decimal::divide_half_away(static_cast<__int128>(rate.base) * tenths, 1000);
    const long long gap = rate.tax - shares;
    if (gap != 0) {
        // What rounding took from each line, in thousandths of a minor unit.
        auto rest = [&](size_t i) {
            const LineMoney& line = totals.lines[i];
            return static_cast<__int128>(line.base) * tenths - static_cast<__int128>(line.tax) * 1000;
        };
        // Among equals the earlier line keeps the larger share.
        std::sort(members.begin(), members.end(), [&](size_t a, size_t b) {
            const __int128 ra = rest(a), rb = rest(b);
            if (ra != rb)
                return gap > 0 ? ra > rb : ra < rb;
            return gap > 0 ? a < b : a > b;
        });
        const long long step = gap > 0 ? 1 : -1;
        for (long long n = 0; n < gap * step && n < static_cast<long long>(members.size()); ++n)
            totals.lines[members[static_cast<size_t>(n)]].tax += step;
    }
    for (const size_t i : members)
        totals.lines[i].total = totals.lines[i].base + totals.lines[i].tax;
}

void sum_rates(MoneyTotals& totals)
{
    totals.tax = 0;
    for (const RateMoney& rate : totals.rates)
        totals.tax += rate.tax;
    totals.total = totals.subtotal + totals.tax;
}

// The line's base counted into its rate; the rate, when new, in its place.
RateMoney& count_line(MoneyTotals& totals, const InvoiceLine& line)
{
    LineMoney money = line_money(line, totals.places);
    totals.subtotal += money.base;
    auto rate = std::lower_bound(totals.rates.begin(), totals.rates.end(), line.tax,
                                 [](const RateMoney& r, double tax) { return r.rate < tax; });
    if (rate == totals.rates.end() || rate->rate != line.tax)
        rate = totals.rates.insert(rate, RateMoney{line.tax, 0, 0});
    rate->base += money.base;
    totals.lines.push_back(money);
    return *rate;
}

} // namespace

LineMoney line_money(const InvoiceLine& line, int places)
{
    using decimal::scaled;
    // The readers hold every number to its decimals, so these are the digits typed.
    const __int128 quantity = scaled(line.quantity, 3).value_or(0);
    const __int128 price = scaled(line.price, 2).value_or(0);
    const __int128 kept = 1000 - scaled(line.discount, 1).value_or(0); // tenths of a percent
    LineMoney money;
    money.rate = line.tax;
    // q × p × kept is in 10^-3 × 10^-2 × 10^-3 of a unit.
    money.base = decimal::divide_half_away(quantity * price * kept * decimal::power_of_ten(places),
                                           decimal::power_of_ten(8));
    money.tax = own_tax(money);
    money.total = money.base + money.tax;
    return money;
}

long long rate_tax(long long base, double rate)
{
    return decimal::divide_half_away(static_cast<__int128>(base) * tenths_of_percent(rate), 1000);
}

MoneyTotals money_totals(const std::vector<InvoiceLine>& lines, const QString& currency, TaxRounding rounding)
{
    MoneyTotals totals;
    totals.places = money_places(currency);
    totals.rounding = rounding;
    totals.lines.reserve(lines.size());
    for (const InvoiceLine& line : lines)
        count_line(totals, line);
    for (RateMoney& rate : totals.rates)
        settle_rate(totals, rate);
    sum_rates(totals);
    return totals;
}

MoneyTotals money_totals(const Invoice& invoice)
{
    return money_totals(invoice.lines, invoice.currency, invoice.tax_rounding);
}

void add_line_money(MoneyTotals& totals, const InvoiceLine& line)
{
    settle_rate(totals, count_line(totals, line));
    sum_rates(totals);
}

void refresh_line_totals(std::vector<InvoiceLine>& lines, const QString& currency, TaxRounding rounding)
{
    set_line_totals(lines, money_totals(lines, currency, rounding));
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
