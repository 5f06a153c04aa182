#include "invoice/invoice_texts.h"

#include "locale/currency_helpers.h"
#include "locale/i18n.h"
#include "locale/simple_translator.h"
#include "core/decimal.h"

namespace invoice_texts {

namespace {
QString tr(const QString& text) { return translator().tr(text); }
} // namespace

Box clear_question() { return {tr("Confirm Clear"), tr("Are you sure you want to clear the invoice?")}; }

Box clear_all_question()
{
    // Asked by its key: the English text runs over eight lines.
    return {tr("Confirm Clear All Data"), tr("confirm.clear_all_text")};
}

Box cleared_all() { return {tr("Success"), tr("All data has been cleared successfully!")}; }

Box clear_all_failed(const QString& reason) { return {tr("Error"), fill(tr("err.clear_data"), {reason})}; }

QString tax_row_label(std::optional<double> common_rate)
{
    if (!common_rate)
        return tr("Tax:");
    if (*common_rate == 8.0)
        return tr("Tax (8%):");
    // The rate as the interface language writes a number: 7,7 in German.
    QString rate = QString::fromStdString(decimal::fixed_half_even(*common_rate, 2));
    while (rate.contains('.') && (rate.endsWith('0') || rate.endsWith('.')))
        rate.chop(1);
    const QString language = QString::fromStdString(i18n().current_lang());
    return fill(tr("invoice.tax_rate"), {format_decimal_text(rate, locale_for_language(language))});
}

} // namespace invoice_texts
