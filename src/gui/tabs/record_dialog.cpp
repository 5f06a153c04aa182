#include "gui/tabs/record_dialog.h"

#include "json/record_values.h"
#include "locale/simple_translator.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <utility>

RecordDialog::RecordDialog(QWidget* parent, const QString& title, int width, int height, std::vector<Row> rows_,
                           const json::Value* record)
    : QDialog(parent), rows(std::move(rows_))
{
    // Built anew for every use, so in the language of the moment.
    setWindowTitle(translator().tr(title));
    resize(width, height);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    for (const Row& row : rows) {
        QWidget* field = nullptr;
        switch (row.field) {
        case Field::Line: field = new QLineEdit(this); break;
        case Field::Text: {
            auto* text = new QPlainTextEdit(this);
            text->setMaximumHeight(80);
            field = text;
            break;
        }
        case Field::Price: {
            auto* price = new QDoubleSpinBox(this);
            price->setRange(0, 999999.99);
            price->setDecimals(2);
            price->setSingleStep(1);
            field = price;
            break;
        }
        }
        form->addRow(translator().tr(QString::fromUtf8(row.label)), field);
        fields.push_back(field);
    }
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    if (record && record->IsObject() && record->MemberCount() > 0)
        load_data(*record);
}

void RecordDialog::load_data(const json::Value& record)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        const json::Value* value = json::member(record, rows[i].key);
        switch (rows[i].field) {
        case Field::Line: static_cast<QLineEdit*>(fields[i])->setText(record_text(value)); break;
        case Field::Text: static_cast<QPlainTextEdit*>(fields[i])->setPlainText(record_text(value)); break;
        case Field::Price: static_cast<QDoubleSpinBox*>(fields[i])->setValue(record_number(value)); break;
        }
    }
}

json::Document RecordDialog::get_data() const
{
    json::Document record;
    record.SetObject();
    auto& alloc = record.GetAllocator();
    for (size_t i = 0; i < rows.size(); ++i) {
        json::Value key(rapidjson::StringRef(rows[i].key));
        switch (rows[i].field) {
        case Field::Line:
            record.AddMember(key, json::string(static_cast<QLineEdit*>(fields[i])->text().toStdString(), alloc),
                             alloc);
            break;
        case Field::Text:
            record.AddMember(
                key, json::string(static_cast<QPlainTextEdit*>(fields[i])->toPlainText().toStdString(), alloc),
                alloc);
            break;
        case Field::Price:
            record.AddMember(key, json::Value(static_cast<QDoubleSpinBox*>(fields[i])->value()), alloc);
            break;
        }
    }
    return record;
}
