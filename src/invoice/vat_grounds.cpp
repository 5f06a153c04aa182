/*
 * Derives a VAT category for each invoice line and sums the line amounts held in MoneyTotals by
 * group. Rates are compared through tenths_of, so one decimal place decides whether a line is
 * taxed and whether two rates match. tax_groups and tax_grounds share the single pass in grouped
 * and differ in the test that joins a line to a group; tax_grounds then sorts the result.
 */
#include "invoice/vat_grounds.h"

#include "core/decimal.h"

#include <QStringList>

#include <algorithm>

namespace {
// A rate that decimal::scaled gives no value for counts as 0, so its line is handled as untaxed.
long long tenths_of(double percent) { return decimal::scaled(percent, 1).value_or(0); }
} // namespace

QString vat_category(const InvoiceLine& line)
{
    // The rate outranks the user's choice: a line at 19 % marked "E" is still S.
    if (tenths_of(line.tax) > 0)
        return QStringLiteral("S");
    const QString chosen = line.vat_category.trimmed().toUpper();
    static const QStringList zero_rated{"Z", "E", "AE", "K", "O"};
    return zero_rated.contains(chosen) ? chosen : QString();
}

bool needs_exemption_reason(const QString& category)
{
    return category == QLatin1String("E") || category == QLatin1String("AE") || category == QLatin1String("K")
           || category == QLatin1String("O");
}

bool has_legal_wording(const QString& category)
{
    return category == QLatin1String("AE") || category == QLatin1String("K");
}

QString missing_vat_ground(const InvoiceLine& line)
{
    if (tenths_of(line.tax) > 0)
        return {};
    const QString category = vat_category(line);
    if (category.isEmpty())
        return QStringLiteral("warn.vat_ground");
    // Reverse charge and intra-EU supplies carry the law's own wording.
    if (needs_exemption_reason(category) && !has_legal_wording(category) && line.exemption_reason.trimmed().isEmpty()
        && line.exemption_code.trimmed().isEmpty())
        return QStringLiteral("warn.exemption_reason");
    return {};
}

namespace {

template <typename Same>
std::vector<TaxGroup> grouped(const std::vector<InvoiceLine>& lines, const MoneyTotals& money, Same same)
{
    std::vector<TaxGroup> groups;
    // Lines and their amounts are paired by index, so the shorter list ends the pass.
    for (size_t i = 0; i < lines.size() && i < money.lines.size(); ++i) {
        const InvoiceLine& line = lines[i];
        TaxGroup candidate{vat_category(line), line.tax, 0, 0, line.exemption_reason.trimmed(),
            line.exemption_code.trimmed()};
        auto group = std::find_if(groups.begin(), groups.end(), [&](const TaxGroup& g) { return same(g, candidate); });
        if (group == groups.end()) {
            groups.push_back(candidate);
            // push_back may have moved the elements, so the iterator is taken anew.
            group = groups.end() - 1;
        }
        group->base += money.lines[i].base;
        group->tax += money.lines[i].tax;
        // Reason and code are adopted as a pair from one line, never mixed from two. With reasons
        // "", "a", "b" in one group, "a" stays.
        if (group->reason.isEmpty() && group->reason_code.isEmpty()) {
            group->reason = candidate.reason;
            group->reason_code = candidate.reason_code;
        }
    }
    return groups;
}

bool same_rate(const TaxGroup& a, const TaxGroup& b)
{
    return a.category == b.category && tenths_of(a.rate) == tenths_of(b.rate);
}

} // namespace

std::vector<TaxGroup> tax_groups(const std::vector<InvoiceLine>& lines, const MoneyTotals& money)
{
    return grouped(lines, money, same_rate);
}

std::vector<TaxGroup> tax_grounds(const std::vector<InvoiceLine>& lines, const MoneyTotals& money)
{
    std::vector<TaxGroup> groups = grouped(lines, money, [](const TaxGroup& a, const TaxGroup& b) {
        if (!same_rate(a, b))
            return false;
        // A standard rate is one row; at 0 % each reason is a ground of its own.
        return a.category == QLatin1String("S") || (a.reason == b.reason && a.reason_code == b.reason_code);
    });
    std::stable_sort(groups.begin(), groups.end(), [](const TaxGroup& a, const TaxGroup& b) {
        const bool a_rate = tenths_of(a.rate) > 0;
        const bool b_rate = tenths_of(b.rate) > 0;
        if (a_rate != b_rate)
            return a_rate;
        // Two grounds at 0 % compare as equal, and the stable sort then keeps their order: 19, E,
        // 7, AE becomes 7, 19, E, AE.
        return a_rate && tenths_of(a.rate) < tenths_of(b.rate);
    });
    return groups;
}
