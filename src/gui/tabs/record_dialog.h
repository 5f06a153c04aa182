#pragma once
// A modal form that edits one record: one row per key, OK and Cancel below.
// The record kinds differ only in their title, size and rows.

#include "json/json_io.h"

#include <QDialog>
#include <QString>
#include <vector>

class QComboBox;
class QWidget;

// Fills `combo` with "(none)" and every country in the interface language,
// each holding its ISO 3166 code; selects `code`.
void fill_country_combo(QComboBox* combo, const QString& code);
// The code of the chosen country; empty for "(none)".
QString chosen_country(const QComboBox* combo);
// Typing into `combo` (filled as above) narrows it to the countries whose code
// or name in any of the five languages holds the typed text.
void search_countries(QComboBox* combo);

class RecordDialog : public QDialog {
    Q_OBJECT
public:
    // Country: a choice of countries by name, stored as the ISO code; UnitCode:
    // a UN/ECE Rec. 20 code, typed or chosen from the common ones.
    enum class Field { Line, Text, Price, Country, UnitCode };
    struct Row {
        const char* label; // English text or key, shown in the interface language
        const char* key;
        Field field;
        bool only_when_given = false; // kept out of the record while empty, as records before it had no such key
    };

    // Sets every field from `record`; an absent key leaves its field empty (a price at 0).
    void load_data(const json::Value& record);
    // A new record holding the fields' values, keys in row order, no id.
    json::Document get_data() const;

protected:
    // `title` is an English text or a key, shown in the interface language.
    RecordDialog(QWidget* parent, const QString& title, int width, int height, std::vector<Row> rows,
                 const json::Value* record);

private:
    std::vector<Row> rows;
    std::vector<QWidget*> fields; // one per row
};
