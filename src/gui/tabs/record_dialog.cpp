/*
 * Builds an editing dialog from a list of rows, each naming a JSON key, a label and a kind of
 * field, and turns JSON records into field contents and back. The constructor makes one widget per
 * row, then loads the given record if it has members; get_data later reads the same widgets into a
 * new document. Rows and widgets are matched by position alone, and the row's kind decides which
 * type a widget is cast to. The country helpers fill, search and read a combo whose items carry
 * the country code as data, apart from the shown name.
 */
#include "gui/tabs/record_dialog.h"

#include "gui/widgets/number_box.h"
#include "json/record_values.h"
#include "locale/country_names.h"
#include "locale/i18n.h"
#include "gui/widgets/combo_search.h"
#include "locale/simple_translator.h"
#include "gui/widgets/unit_code_picker.h"
#include "settings/config.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <utility>

// Selects `code` after filling the list if its words have changed. The dialog calls it twice for a
// record, first with no code and then with the stored one, and the second call finds the list
// filled.
void fill_country_combo(QComboBox* combo, const QString& code)
{
    // Filled already in these words (Settings fills at each change of texts):
    // only the choice moves, without naming and sorting every country again.
    // The words of the interface as it is now, not as last saved.
    const QString language = QString::fromStdString(i18n().current_lang());
    const QString none = translator().tr(QStringLiteral("country.none"));
    // Both the language and the text of the empty choice are in the mark, so a change in either
    // one fills the list again.
    const QString filled_in = language + QLatin1Char('\n') + none;
    if (combo->property("countries_in").toString() != filled_in) {
        combo->clear();
        combo->addItem(none, QString());
        for (const auto& [iso, name] : country_choices(language))
            combo->addItem(name, iso);
        combo->setProperty("countries_in", filled_in);
    }
    // Spaces and case are ignored, so " rs " selects "RS". A code not in the list gives -1, which
    // becomes row 0, the empty choice; clear() also drops the old selection, so this runs after a
    // refill too.
    combo->setCurrentIndex(std::max(0, combo->findData(code.trimmed().toUpper())));
}

QString chosen_country(const QComboBox* combo) { return combo->currentData().toString(); }

void search_countries(QComboBox* combo)
{
    // Each country found by its code and by its name in any of the five
    // languages: "Deutschland" is Germany, "Srbija" Serbia, in every interface.
    new ComboSearch(combo, [combo](SearchIndex& index) {
        static const char* const languages[] = {"en", "sr", "de", "es", "zh"};
        for (int row = 0; row < combo->count(); ++row) {
            const QString iso = combo->itemData(row).toString();
            QStringList names{combo->itemText(row)};
            // The empty choice has no code, so it is found by its shown text alone.
            if (!iso.isEmpty()) {
                names << iso;
                for (const char* language : languages)
                    names << country_display_name(iso, QLatin1String(language));
            }
            // One entry is added for each combo row, in row order, with its names on separate
            // lines.
            index.append(names.join('\n'));
        }
    });
}

namespace {
// The casts are unchecked: `kind` must be the one the widget was built for. A price gives an empty
// text here, since get_data reads it as a number before coming this far.
QString field_text(const QWidget* field, RecordDialog::Field kind)
{
    switch (kind) {
    case RecordDialog::Field::Line: return static_cast<const QLineEdit*>(field)->text();
    case RecordDialog::Field::Text: return static_cast<const QPlainTextEdit*>(field)->toPlainText();
    case RecordDialog::Field::Country: return chosen_country(static_cast<const QComboBox*>(field));
    case RecordDialog::Field::UnitCode: return chosen_unit_code(static_cast<const QComboBox*>(field));
    case RecordDialog::Field::Price: break;
    }
    return {};
}
} // namespace

RecordDialog::RecordDialog(QWidget* parent, const QString& title, int width, int height, std::vector<Row> rows_,
                           const json::Value* record)
    : QDialog(parent), rows(std::move(rows_))
{
    // Built anew for every use, so in the language of the moment.
    setWindowTitle(translator().tr(title));
    resize(width, height);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Each pass adds exactly one entry to `fields`, so fields[i] belongs to rows[i]. A new kind of
    // field needs a case here, in load_data and in field_text (or its own branch in get_data, as
    // Price has).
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
            // In the interface language's form: "24,90" in German is 24.90, never 2,490.00.
            auto* price = new NumberBox(this, number_box_locale(), 2, 0, 999999.99);
            price->setSingleStep(1);
            field = price;
            break;
        }
        case Field::Country: {
            auto* countries = new QComboBox(this);
            fill_country_combo(countries, {});
            search_countries(countries);
            field = countries;
            break;
        }
        case Field::UnitCode: field = make_unit_code_combo(this, translator().tr(QStringLiteral("unit.none"))); break;
        }
        form->addRow(translator().tr(QString::fromUtf8(row.label)), field);
        fields.push_back(field);
    }
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Loading comes last because it needs every widget in place. With a null or empty record the
    // fields keep their initial state, as for a new entry.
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
        // The spin box rounds to its decimals and keeps to its range, so get_data may return a
        // slightly different number from the one stored.
        case Field::Price: static_cast<QDoubleSpinBox*>(fields[i])->setValue(record_number(value)); break;
        case Field::Country: fill_country_combo(static_cast<QComboBox*>(fields[i]), record_text(value)); break;
        case Field::UnitCode: choose_unit_code(static_cast<QComboBox*>(fields[i]), record_text(value)); break;
        }
    }
}

// Starts from an empty object, so the result has only the keys of the rows; other members of the
// loaded record are not carried over.
json::Document RecordDialog::get_data() const
{
    json::Document record;
    record.SetObject();
    auto& alloc = record.GetAllocator();
    for (size_t i = 0; i < rows.size(); ++i) {
        // The key's characters are referred to, not copied, so they must outlive the returned
        // document, which may itself outlive the dialog.
        json::Value key(rapidjson::StringRef(rows[i].key));
        if (rows[i].field == Field::Price) {
            record.AddMember(key, json::Value(static_cast<QDoubleSpinBox*>(fields[i])->value()), alloc);
            continue;
        }
        const QString text = field_text(fields[i], rows[i].field);
        // An empty optional field leaves its key out altogether, while any other empty field is
        // written as "". The text is not trimmed, so a single space counts as given.
        if (!rows[i].only_when_given || !text.isEmpty())
            record.AddMember(key, json::string(text.toStdString(), alloc), alloc);
    }
    return record;
}
