#include "invoice/advance_settlement.h"

#include "core/decimal.h"

#include <cstdlib>

namespace {

long long tenths_of(double percent) { return decimal::scaled(percent, 1).value_or(0); }

// The group of the supply a part at `category` and `rate` is deducted from:
// the same category and rate, or the first of the rate when the part names
// no category; `groups.size()` when none is.
size_t group_of(const std::vector<TaxGroup>& groups, const QString& category, double rate)
{
    for (size_t i = 0; i < groups.size(); ++i)
        if (tenths_of(groups[i].rate) == tenths_of(rate) && (category.isEmpty() || groups[i].category == category))
            return i;
    return groups.size();
}

// The net amount in `gross` minor units at `rate`, rounded half away from zero.
long long net_of(long long gross, double rate)
{
    const long long per_mille = 1000 + tenths_of(rate);
    const long long doubled = gross * 2000 / per_mille;
    return doubled >= 0 ? (doubled + 1) / 2 : -((-doubled + 1) / 2);
}

} // namespace

std::vector<AdvancePart> advance_parts(const Invoice& advance_invoice)
{
    const MoneyTotals money = money_totals(advance_invoice);
    std::vector<AdvancePart> parts;
    for (const TaxGroup& group : tax_groups(advance_invoice.lines, money))
        parts.push_back({group.category, group.rate, money.money(group.base).value(), money.money(group.tax).value()});
    return parts;
}

Settlement advance_settlement(const Invoice& invoice, const MoneyTotals& money)
{
    Settlement s;
    s.supply = tax_groups(invoice.lines, money);
    s.base = money.subtotal;
    s.tax = money.tax;
    s.total = money.total;
    if (invoice.advances.empty())
        return s;
    std::vector<DeductedPart> deducted;
    for (size_t a = 0; a < invoice.advances.size(); ++a) {
        const AdvanceDeduction& advance = invoice.advances[a];
        const long long gross = to_minor(advance.amount, money.places);
        if (advance.parts.empty()) {
            // Saved before the parts were kept: one rate tells them.
            if (s.supply.size() != 1)
                return s;
            const long long base = net_of(gross, s.supply[0].rate);
            deducted.push_back({a, 0, base, gross - base});
            continue;
        }
        long long parts_gross = 0;
        for (const AdvancePart& part : advance.parts) {
            size_t group = group_of(s.supply, part.category, part.rate);
            if (group == s.supply.size()) {
                // A rate the supply no longer has: a group of the advance alone.
                s.supply.push_back({part.category, part.rate, 0, 0, {}, {}});
            }
            const long long base = to_minor(part.base, money.places);
            const long long tax = to_minor(part.tax, money.places);
            parts_gross += base + tax;
            deducted.push_back({a, group, base, tax});
        }
        // Parts that do not make up what was received are no breakdown of it.
        if (parts_gross != gross)
            return Settlement{false, tax_groups(invoice.lines, money), {}, {}, money.subtotal, money.tax, money.total};
    }
    s.itemised = true;
    s.deducted = std::move(deducted);
    s.remaining = s.supply;
    for (const DeductedPart& part : s.deducted) {
        s.remaining[part.group].base -= part.base;
        s.remaining[part.group].tax -= part.tax;
        s.base -= part.base;
        s.tax -= part.tax;
    }
    s.total = s.base + s.tax;
    return s;
}
