/*
 * Fills a combo with the unit codes, each kept as its entry's item data, and makes it searchable;
 * choosing and reading go by that data, so the language of the shown names plays no part.
 */
#include "gui/widgets/unit_code_picker.h"

#include "gui/widgets/combo_search.h"
#include "gui/widgets/widget_style.h"
#include "locale/unit_codes.h"
#include "settings/config.h"

#include <QComboBox>

QComboBox* make_unit_code_combo(QWidget* parent, const QString& none_text)
{
    auto* combo = new QComboBox(parent);
    widget_style::apply_long_list(combo);
    const QString language = config().language();
    combo->addItem(none_text, QString());
    for (const QString& code : unit_codes()) {
        const QString name = unit_code_name(code, language);
        combo->addItem(name.isEmpty() ? code : code + QStringLiteral(" – ") + name, code);
    }
    // Found by its code, its names in every language and the words users type.
    new ComboSearch(combo, [combo](SearchIndex& index) {
        index.reserve(size_t(combo->count()), size_t(combo->count()) * 24);
        // Row 0 has no code, so only its text goes in; skipping it would shift each later index
        // entry off its combo row.
        index.append(combo->itemText(0));
        for (int row = 1; row < combo->count(); ++row) {
            const QString code = combo->itemData(row).toString();
            index.append((QStringList{code, combo->itemText(row)} + unit_code_words(code)).join('\n'));
        }
    });
    return combo;
}

void choose_unit_code(QComboBox* combo, const QString& code)
{
    const QString wanted = code.trimmed().toUpper();
    int row = combo->findData(wanted);
    // If unlisted, " zzzz " is added once as "ZZZZ"; choosing it a second time finds that entry.
    if (row < 0) {
        combo->addItem(wanted, wanted);
        row = combo->count() - 1;
    }
    combo->setCurrentIndex(wanted.isEmpty() ? 0 : row);
}

QString chosen_unit_code(const QComboBox* combo) { return combo->currentData().toString(); }
