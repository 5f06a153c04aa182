#pragma once
// Texts of the Invoice tab's questions and results, in the interface language
// of the process-wide translator at the moment they are asked for.
#include <QString>
#include <optional>

namespace invoice_texts {

struct Box {
    QString title;
    QString text;
};

// Clear: "Confirm Clear", "Are you sure you want to clear the invoice?"
Box clear_question();
// Clear All Data: "Confirm Clear All Data" and the lines naming what goes.
Box clear_all_question();
// Clear All Data done: "Success", "All data has been cleared successfully!"
Box cleared_all();
// Clear All Data failed: "Error", "Failed to clear data: " and the reason.
Box clear_all_failed(const QString& reason);

// The label of the totals' tax row for the rate all lines share ("Tax (8%):",
// "Tax (20%):", "Steuer (7,7%):"), or the plain tax label when the rates differ
// (no rate).
QString tax_row_label(std::optional<double> common_rate);

} // namespace invoice_texts
