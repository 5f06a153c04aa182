#include "invoice/invoice_texts.h"

#include "locale/simple_translator.h"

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
    QString label = tr("invoice.tax_rate");
    return label.replace(label.indexOf(QLatin1String("{}")), 2, QString::number(*common_rate));
}

} // namespace invoice_texts
