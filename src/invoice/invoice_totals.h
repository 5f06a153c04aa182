#pragma once
// The money of an invoice, worked out once for the screen, the item dialog, the
// files, the printed page and the payment code, from the digits typed (never
// through a binary product): every line's amount after discount is rounded half
// away from zero to the currency's minor units (ISO 4217: RSD 2, JPY 0); each
// rate's VAT is the rate applied to the sum of its lines' amounts, rounded once
// the same way. That VAT is shared out over the rate's lines, each line's
// share its own VAT rounded, moved by one minor unit on the lines nearest the
// other way where the rounded shares would not add up (largest remainder), so
// that the lines' totals add up to the document's total. What is shown, saved,
// printed and encoded adds up.

#include "invoice/invoice.h"

#include <QString>
#include <optional>
#include <vector>

// Decimals of the currency's minor unit in ISO 4217 (JPY 0, BHD 3, most 2).
int money_places(const QString& currency);

// An amount in minor units (cents) of a currency with `places` decimals.
struct Money {
    long long minor = 0;
    int places = 2;
    double value() const;
    // Plain text with `shown` decimals (at least `places`): "1500.00", "-3.10".
    QString fixed(int shown) const;
    QString fixed() const { return fixed(places); }
};

// `value` rounded half away from zero (on its shortest text) to `places` decimals, in minor units.
long long to_minor(double value, int places);

struct LineMoney {
    long long base = 0; // quantity × price less the discount
    long long tax = 0;  // its share of its rate's VAT
    long long total = 0;
    double rate = 0;    // the line's tax rate, percent
};

// One line's money alone, in minor units of a currency with `places` decimals:
// the quantity (3 decimals), price (2), discount and tax (1 each) taken as the
// decimals they hold; q × p × (1 − d/100) rounded, then that × t/100 rounded.
// Within a document, a line's VAT is its share of its rate's (money_totals).
LineMoney line_money(const InvoiceLine& line, int places);

// The lines at one tax rate.
struct RateMoney {
    double rate = 0;
    long long base = 0;
    long long tax = 0;
};

struct MoneyTotals {
    int places = 2;
    TaxRounding rounding = TaxRounding::PerRate;
    std::vector<LineMoney> lines; // one per line, in order
    std::vector<RateMoney> rates; // one per rate used, ascending
    long long subtotal = 0;
    long long tax = 0;
    long long total = 0;
    Money money(long long minor) const { return {minor, places}; }
};

MoneyTotals money_totals(const std::vector<InvoiceLine>& lines, const QString& currency,
                         TaxRounding rounding = TaxRounding::PerRate);
// The document's own lines, currency and rounding.
MoneyTotals money_totals(const Invoice& invoice);
// Adds one more line to `totals`, as money_totals would have counted it: the
// VAT of its rate is worked out again and shared out over that rate's lines.
void add_line_money(MoneyTotals& totals, const InvoiceLine& line);

// The VAT of `base` minor units at `rate` percent, rounded half away from zero.
long long rate_tax(long long base, double rate);

// Sets every line's `total` to its printed total in `currency`.
void refresh_line_totals(std::vector<InvoiceLine>& lines, const QString& currency,
                         TaxRounding rounding = TaxRounding::PerRate);
// The same from `money`, worked out for these lines already.
void set_line_totals(std::vector<InvoiceLine>& lines, const MoneyTotals& money);

// The one tax rate all lines share (8 without lines), or nothing when they differ.
std::optional<double> common_tax_rate(const std::vector<InvoiceLine>& lines);
