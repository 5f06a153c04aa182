#pragma once
// Form rows whose labels are set apart from building them, so that a tab can
// relabel every row after a language change.

class QFormLayout;
class QLabel;
class QString;
class QWidget;

// Adds a row with `field` and an empty label to `form`; the label's text is
// set later with set_row_label.
QLabel* add_row(QFormLayout* form, QWidget* field);

// Sets the label of the form row that holds `field`; false when no form row
// under the field's parent holds it.
bool set_row_label(QWidget* field, const QString& text);

// Shows or hides the form row that holds `field`, its label with it.
void set_row_visible(QWidget* field, bool visible);
