#pragma once
// The money of an invoice, worked out once for the screen, the printed page and
// the payment code: every line's amount after discount and its tax are rounded
// to the currency's minor units (half away from zero, as the screen rounds), and
// every sum is a sum of those rounded figures, so what is printed adds up.
//
// The records keep the figures unrounded, as they always have: the lines'
// `total` and a saved invoice's subtotal, tax and total (`record_totals`).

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

// `value` rounded half away from zero to `places` decimals, in minor units.
long long to_minor(double value, int places);

struct LineMoney {
    long long base = 0; // quantity × price less the discount
    long long tax = 0;
    long long total = 0;
};

// The lines at one tax rate.
struct RateMoney {
    double rate = 0;
    long long base = 0;
    long long tax = 0;
};

struct MoneyTotals {
    int places = 2;
    std::vector<LineMoney> lines; // one per line, in order
    std::vector<RateMoney> rates; // one per rate used, ascending
    long long subtotal = 0;
    long long tax = 0;
    long long total = 0;
    Money money(long long minor) const { return {minor, places}; }
};

MoneyTotals money_totals(const std::vector<InvoiceLine>& lines, const QString& currency);

// The records' unrounded figures: per line, after discount = q × p − q × p × d/100,
// tax = that × t/100; summed in order.
struct InvoiceTotals {
    double subtotal = 0; // after discount, before tax
    double tax = 0;
    double total = 0;
};
InvoiceTotals record_totals(const std::vector<InvoiceLine>& lines);

// Sets every line's `total` to its unrounded after-discount amount plus tax.
void refresh_line_totals(std::vector<InvoiceLine>& lines);

// The one tax rate all lines share (8 without lines), or nothing when they differ.
std::optional<double> common_tax_rate(const std::vector<InvoiceLine>& lines);
