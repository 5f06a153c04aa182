/*
 * Builds the table that sets advances off against the supply, tax group by tax group. The
 * settlement gives three lists, and the rows follow them: the whole supply, the parts deducted,
 * what remains, then the amount due. Groups are handled by their index in the supply, which ties
 * the lists together; without itemised advances there is no table.
 */
#include "page/advance_deductions.h"

#include "invoice/advance_settlement.h"
#include "locale/simple_translator.h"
#include "page/tax_breakdown.h"

#include <algorithm>
#include <numeric>

namespace proforma {

namespace {

pdf::Cell header_cell(const QString& text, pdf::Align align)
{
    pdf::Cell c = cell(text, 9, true, align);
    c.background = header_grey;
    c.wrap = pdf::Wrap::None;
    c.pad_top = c.pad_bottom = 2;
    return c;
}

pdf::Cell row_cell(const QString& text, bool bold, pdf::Align align)
{
    pdf::Cell c = cell(text, 9, bold, align);
    c.wrap = align == pdf::Align::Left ? pdf::Wrap::Words : pdf::Wrap::None; // an amount stays on one line
    c.pad_top = c.pad_bottom = 2;
    return c;
}

} // namespace

bool deducts_advances_itemised(const Invoice& invoice, const MoneyTotals& money)
{
    // The same two conditions as in advance_deductions, and they must stay alike, so that this
    // says yes exactly when that one gives a table.
    return !invoice.advances.empty() && advance_settlement(invoice, money).itemised;
}

std::optional<pdf::Table> advance_deductions(const Sheet& s)
{
    if (s.invoice.advances.empty())
        return std::nullopt;
    const Settlement settled = advance_settlement(s.invoice, s.money);
    if (!settled.itemised)
        return std::nullopt;
    // The groups as the tax breakdown orders them: the rates ascending, then each ground of 0 %.
    std::vector<size_t> order(settled.supply.size());
    // Sorts indexes and leaves the settlement as it is: supply and remaining are both read through
    // them, and part.group refers to the unsorted positions.
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const double ra = settled.supply[a].rate, rb = settled.supply[b].rate;
        // Rates of 0, 20, 10 and 0 give the order 2, 1, 0, 3. Two groups at 0 compare as equal,
        // and the stable sort keeps them as the settlement lists them.
        if ((ra > 0) != (rb > 0))
            return ra > 0;
        return ra > 0 && ra < rb;
    });
    const auto rate_label = [&](const TaxGroup& group) {
        const QString label = fill(s.t("pdf.tax_rate_row"), {s.numbers.rate(group.rate)});
        const QString why = ground_text(s.tr, group);
        return why.isEmpty() ? label : fill(s.t("pdf.tax_ground_row"), {label, why});
    };
    const auto labelled = [&](const QString& what, const TaxGroup& group) {
        return fill(s.t("pdf.settlement_row"), {what, rate_label(group)});
    };

    pdf::Table table;
    table.columns = {105, 25, 25, 25};
    table.header_rows = 1;
    table.grid = 0.5;
    table.grid_color = black;
    table.rows.push_back({header_cell(s.t("pdf.settlement_title"), pdf::Align::Left),
                          header_cell(s.t("pdf.base"), pdf::Align::Center),
                          header_cell(s.t("pdf.vat_amount"), pdf::Align::Center),
                          header_cell(s.t("common.total"), pdf::Align::Center)});
    // The total is added from the whole-number base and tax of the same row: -100 and -20 give
    // -120.
    const auto row = [&](const QString& label, long long base, long long tax, bool bold) {
        table.rows.push_back({row_cell(label, bold, pdf::Align::Left), row_cell(s.amount(base), bold, pdf::Align::Right),
                              row_cell(s.amount(tax), bold, pdf::Align::Right),
                              row_cell(s.amount(base + tax), bold, pdf::Align::Right)});
    };
    for (const size_t g : order)
        row(labelled(s.t("pdf.settlement_supply"), settled.supply[g]), settled.supply[g].base, settled.supply[g].tax,
            false);
    // One row per part, in the settlement's order and not the sorted one; the minus shows the
    // stored amounts as deductions, and the label takes the rate of the supply group.
    for (const DeductedPart& part : settled.deducted) {
        const AdvanceDeduction& advance = s.invoice.advances[part.advance];
        const QString which = fill(s.t("pdf.advance_deducted"), {advance.number, s.date(advance.date)});
        row(labelled(which, settled.supply[part.group]), -part.base, -part.tax, false);
    }
    for (const size_t g : order)
        row(labelled(s.t("pdf.settlement_remaining"), settled.remaining[g]), settled.remaining[g].base,
            settled.remaining[g].tax, true);
    // Taken from what the sheet says is owed, not summed from the rows above; base and tax stay
    // empty, but their cells fill the four columns.
    table.rows.push_back({row_cell(s.t("pdf.amount_due"), true, pdf::Align::Left), row_cell({}, true, pdf::Align::Right),
                          row_cell({}, true, pdf::Align::Right),
                          row_cell(s.amount(s.owed.payable()), true, pdf::Align::Right)});
    for (const int column : {3, 1, 2})
        widen(s.doc, table, column, 0, 60);
    return table;
}

} // namespace proforma
