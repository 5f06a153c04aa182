/*
 * Labels start empty and are later reached through their field: both setters search the form
 * layouts below the field's parent for the row that holds it.
 */
#include "gui/widgets/form_rows.h"

#include <QFormLayout>
#include <QLabel>

QLabel* add_row(QFormLayout* form, QWidget* field)
{
    auto* label = new QLabel(form->parentWidget());
    label->setBuddy(field);
    form->addRow(label, field);
    return label;
}

bool set_row_label(QWidget* field, const QString& text)
{
    QWidget* parent = field->parentWidget();
    if (!parent)
        return false;
    // A form that does not hold the field gives a null label, and the search goes on to the next
    // one.
    for (QFormLayout* form : parent->findChildren<QFormLayout*>())
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(field))) {
            label->setText(text);
            return true;
        }
    return false;
}

void set_row_visible(QWidget* field, bool visible)
{
    field->setVisible(visible);
    if (QWidget* parent = field->parentWidget())
        for (QFormLayout* form : parent->findChildren<QFormLayout*>())
            if (QWidget* label = form->labelForField(field))
                label->setVisible(visible);
}
