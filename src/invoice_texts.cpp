#include "invoice_texts.h"

#include "simple_translator.h"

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

Box clear_all_failed(const QString& reason) { return {tr("Error"), fill(tr("Failed to clear data: {}"), {reason})}; }

QString tax_row_label() { return tr("Tax (8%):"); }

} // namespace invoice_texts
