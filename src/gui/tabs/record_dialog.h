#pragma once
// A modal form that edits one record: one row per key, OK and Cancel below.
// The record kinds differ only in their title, size and rows.

#include "json/json_io.h"

#include <QDialog>
#include <QString>
#include <vector>

class QWidget;

class RecordDialog : public QDialog {
    Q_OBJECT
public:
    enum class Field { Line, Text, Price };
    struct Row {
        const char* label; // English text or key, shown in the interface language
        const char* key;
        Field field;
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
