#include "gui/widgets/number_box.h"

#include "locale/currency_helpers.h"
#include "locale/typed_numbers.h"
#include "settings/config.h"

QString number_box_locale() { return locale_for_language(config().language()); }

NumberBox::NumberBox(QWidget* parent, const QString& locale, int decimals, double low, double high, bool trim)
    : QDoubleSpinBox(parent), shown_locale(locale.isEmpty() ? number_box_locale() : locale), trim(trim)
{
    setDecimals(decimals);
    setRange(low, high);
    // Stepping and the shown text go through textFromValue; Qt's own locale plays no part.
    setGroupSeparatorShown(false);
}

QString NumberBox::bare(const QString& text) const
{
    QString typed = text;
    if (!prefix().isEmpty() && typed.startsWith(prefix()))
        typed.remove(0, prefix().size());
    if (!suffix().isEmpty() && typed.endsWith(suffix()))
        typed.chop(suffix().size());
    return typed.trimmed();
}

QValidator::State NumberBox::validate(QString& text, int&) const
{
    const QString typed = bare(text);
    switch (typed_state(typed, shown_locale)) {
    case TypedState::Refused: return QValidator::Invalid;
    case TypedState::Partial: return QValidator::Intermediate;
    case TypedState::Number: break;
    }
    const double value = *read_typed_number(typed, shown_locale);
    // More decimals than the box holds, or past its top, cannot be typed;
    // below its bottom may still grow into a number ("0" on the way to "0,5").
    if (typed_decimals(typed, shown_locale) > decimals() || (value < 0 && minimum() >= 0))
        return QValidator::Invalid;
    if (value > maximum())
        return value >= 0 ? QValidator::Invalid : QValidator::Intermediate;
    if (value < minimum())
        return QValidator::Intermediate;
    return QValidator::Acceptable;
}

double NumberBox::valueFromText(const QString& text) const
{
    return read_typed_number(bare(text), shown_locale).value_or(value());
}

QString NumberBox::textFromValue(double number) const
{
    return typed_number_text(number, decimals(), shown_locale, trim);
}

void NumberBox::fixup(QString& text) const
{
    // What does not read goes back to the value held.
    if (!read_typed_number(bare(text), shown_locale))
        text = prefix() + textFromValue(value()) + suffix();
}
