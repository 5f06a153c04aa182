#include "einvoice/ubl_figures.h"

#include "core/decimal.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// `value` counted in 10^-places, written with at least two decimals.
QString scaled_text(long long value, int places)
{
    const bool negative = value < 0;
    QString digits = QString::number(negative ? -value : value).rightJustified(places + 1, '0');
    QString text = digits.left(digits.size() - places) + '.' + digits.right(places);
    while (text.endsWith('0') && text.size() - text.indexOf('.') > 3)
        text.chop(1);
    return (negative ? "-" : "") + text;
}

long long cents_of(double price) { return decimal::scaled(price, 2).value_or(0); }
long long tenths_of(double percent) { return decimal::scaled(percent, 1).value_or(0); }

} // namespace

QString percent_text(double rate)
{
    QString text = QString::fromStdString(decimal::round_half_away_text(rate, 1));
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}

// price × (1 − d/100) in 10^-5: cents × (1000 − tenths of a percent).
QString net_price_text(const InvoiceLine& line)
{
    return scaled_text(cents_of(line.price) * (1000 - tenths_of(line.discount)), 5);
}

QString gross_price_text(const InvoiceLine& line) { return scaled_text(cents_of(line.price), 2); }

QString price_discount_text(const InvoiceLine& line)
{
    return scaled_text(cents_of(line.price) * tenths_of(line.discount), 5);
}

QString line_unit_code(const InvoiceLine& line)
{
    const QString code = line.unit_code.trimmed().toUpper();
    return code.isEmpty() ? QStringLiteral("C62") : code;
}

QString address_line(const QString& address)
{
    QStringList parts;
    for (const QString& line : address.split('\n'))
        if (!line.trimmed().isEmpty())
            parts << line.trimmed();
    return parts.join(QStringLiteral(", "));
}

QString legal_name_of(const Party& party)
{
    return party.legal_name.trimmed().isEmpty() ? party.name.trimmed() : party.legal_name.trimmed();
}

QString vat_identifier(const QString& tax_id, const QString& country_code)
{
    QString id = tax_id;
    id.remove(QRegularExpression(QStringLiteral("[\\s.\\-/]")));
    if (id.isEmpty())
        return {};
    if (id.size() > 2 && id.at(0).isLetter() && id.at(1).isLetter())
        return id.left(2).toUpper() + id.mid(2);
    const QString country = country_code.toUpper();
    return (country == QLatin1String("GR") ? QStringLiteral("EL") : country) + id;
}

QString serbian_pib(const QString& tax_id)
{
    QString id = tax_id.trimmed();
    id.remove(' ');
    if (id.startsWith(QLatin1String("RS"), Qt::CaseInsensitive))
        id = id.mid(2);
    static const QRegularExpression nine_digits(QStringLiteral("^\\d{9}$"));
    return nine_digits.match(id).hasMatch() ? id : QString();
}

QString model97_reference(const QString& number)
{
    QString digits = number;
    digits.remove(QRegularExpression(QStringLiteral("[\\s\\-/.]")));
    static const QRegularExpression only_digits(QStringLiteral("^\\d{1,20}$"));
    if (!only_digits.match(digits).hasMatch())
        return {};
    int remainder = 0;
    for (const QChar c : digits + QStringLiteral("00"))
        remainder = (remainder * 10 + c.digitValue()) % 97;
    return QStringLiteral("%1").arg(98 - remainder, 2, 10, QChar('0')) + digits;
}
