#pragma once
// The choice of a unit code from the whole UN/ECE list (Recommendations 20
// and 21): "H87 – piece" in the interface language, found by typing the code
// or a name in any of the five languages (pcs, Std., kg, 小时).
#include <QString>

class QComboBox;
class QWidget;

// A combo of every code after a first entry `none_text` (its code empty).
QComboBox* make_unit_code_combo(QWidget* parent, const QString& none_text);

// Chooses `code`; one not on the list is added at the end as it is, so that
// what a record holds is shown and kept until another is chosen.
void choose_unit_code(QComboBox* combo, const QString& code);
// The code chosen, empty for the first entry.
QString chosen_unit_code(const QComboBox* combo);
