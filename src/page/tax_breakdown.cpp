/*
 * Lays out the tax table of a page: one header row, then a row for each group the invoice's lines
 * yield, with its base, percentage and tax. The wording of a group's ground is composed
 * separately, from the category's fixed text and the reason and code given, and joined to the rate
 * label only when there is any. Amounts stay on one line, while the label may wrap between words.
 */
#include "page/tax_breakdown.h"

#include "locale/simple_translator.h"

#include <algorithm>

namespace proforma {

namespace {

pdf::Cell header_cell(const QString& text, pdf::Align align)
{
    pdf::Cell c = cell(text, 9, true, align);
    c.background = header_grey;
    c.wrap = pdf::Wrap::None; // a header is one line, set smaller where narrow
    c.pad_top = c.pad_bottom = 2;
    return c;
}

pdf::Cell amount_cell(const QString& text)
{
    pdf::Cell c = cell(text, 9, false, pdf::Align::Right);
    c.wrap = pdf::Wrap::None;
    c.pad_top = c.pad_bottom = 2;
    return c;
}

// The code EN 16931's code list gives the category itself.
bool is_own_code(const QString& category, const QString& code)
{
    // Category and code must match as a pair: a "K" group given VATEX-EU-AE still has that code
    // printed.
    return (category == QLatin1String("AE") && code == QLatin1String("VATEX-EU-AE"))
           || (category == QLatin1String("K") && code == QLatin1String("VATEX-EU-IC"));
}

} // namespace

QString ground_text(const Translate& tr, const TaxGroup& group)
{
    // The standard category ends here even if the group carries a reason or code.
    if (group.category == QLatin1String("S"))
        return {};
    QStringList parts;
    if (group.category == QLatin1String("AE"))
        parts << text_of_key(tr, "pdf.reverse_charge");
    else if (group.category == QLatin1String("K"))
        parts << text_of_key(tr, "pdf.intra_eu_supply");
    QString given = group.reason;
    // Reason "Export" with code "X1" becomes "Export (X1)"; the code alone becomes "(X1)".
    if (!group.reason_code.isEmpty() && !is_own_code(group.category, group.reason_code))
        given += (given.isEmpty() ? QString() : QStringLiteral(" ")) + '(' + group.reason_code + ')';
    if (!given.isEmpty())
        parts << given;
    return parts.join(QStringLiteral(" – "));
}

void tax_breakdown(const Sheet& s)
{
    pdf::Table rates;
    // Millimetres, adding up to the table's 180.
    rates.columns = {105, 30, 20, 25};
    rates.header_rows = 1;
    rates.grid = 0.5;
    rates.grid_color = black;
    rates.rows.push_back({header_cell(s.t("pdf.tax_rates"), pdf::Align::Left),
        header_cell(s.t("pdf.base"), pdf::Align::Center), header_cell(s.t("pdf.vat_percent"), pdf::Align::Center),
        header_cell(s.t("pdf.value"), pdf::Align::Center)});
    for (const TaxGroup& group : tax_grounds(s.invoice.lines, s.money)) {
        QString label = fill(s.t("pdf.tax_rate_row"), {s.numbers.rate(group.rate)});
        if (const QString why = ground_text(s.tr, group); !why.isEmpty())
            label = fill(s.t("pdf.tax_ground_row"), {label, why});
        pdf::Cell name = cell(label, 9, false, pdf::Align::Left);
        name.wrap = pdf::Wrap::Words;
        name.pad_top = name.pad_bottom = 2;
        rates.rows.push_back({name, amount_cell(s.amount(group.base)), amount_cell(s.numbers.percent(group.rate)),
            amount_cell(s.amount(group.tax))});
    }
    for (const int column : {3, 1})
        widen(s.doc, rates, column, 0, 50);
    s.doc.table(rates);
}

} // namespace proforma
