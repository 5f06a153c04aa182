#pragma once
// A box for an amount, a quantity or a percentage: it reads and shows numbers
// in the interface language's form (locale/typed_numbers), the grouping too
// ("1.250,50" in German), and takes a plain "24.90" where it cannot be misread.

#include <QDoubleSpinBox>
#include <QString>

class NumberBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    // `locale` as locale_for_language gives it (empty: the configured language's);
    // with `trim`, no trailing zeros are shown ("1,5", "2").
    NumberBox(QWidget* parent, const QString& locale, int decimals, double low, double high, bool trim = false);

    const QString& number_locale() const { return shown_locale; }

    QValidator::State validate(QString& text, int& position) const override;
    double valueFromText(const QString& text) const override;
    QString textFromValue(double value) const override;
    void fixup(QString& text) const override;

private:
    // The typed number without the prefix and suffix.
    QString bare(const QString& text) const;

    QString shown_locale;
    bool trim;
};

// The locale in which the boxes of the moment read numbers: the configured language's.
QString number_box_locale();
