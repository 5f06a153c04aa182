/*
 * Turns an invoice's stored values into the texts a UBL e-invoice carries. Prices and discounts
 * pass through whole-number arithmetic, in cents and tenths of a percent, so that net price, gross
 * price and discount agree to the last digit; scaled_text then puts the decimal point back. The
 * identifier functions trim what was typed and give an empty text, or no endpoint, when it lacks
 * the needed form, which lets the writers leave the element out.
 */
#include "einvoice/ubl_figures.h"

#include "core/decimal.h"
#include "invoice/tax_ids.h"
#include "locale/i18n.h"
#include "locale/simple_translator.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

// `value` counted in 10^-places, written with at least two decimals.
QString scaled_text(long long value, int places)
{
    const bool negative = value < 0;
    // Padding to places + 1 digits guarantees one digit before the point: 5 with two places
    // becomes "005", then "0.05".
    QString digits = QString::number(negative ? -value : value).rightJustified(places + 1, '0');
    QString text = digits.left(digits.size() - places) + '.' + digits.right(places);
    // Drops trailing zeros but stops at two decimals: 899100 with five places is "8.99100" and
    // ends as "8.991", while "9.50" stays.
    while (text.endsWith('0') && text.size() - text.indexOf('.') > 3)
        text.chop(1);
    return (negative ? "-" : "") + text;
}

// Where decimal::scaled gives no value, the price or percentage counts as 0.
long long cents_of(double price) { return decimal::scaled(price, 2).value_or(0); }
long long tenths_of(double percent) { return decimal::scaled(percent, 1).value_or(0); }

} // namespace

QString percent_text(double rate)
{
    // Rounded to one decimal first, so 19 gives "19.0" and loses the ".0", while 7.5 keeps its
    // decimal.
    QString text = QString::fromStdString(decimal::round_half_away_text(rate, 1));
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}

// price × (1 − d/100) in 10^-5: cents × (1000 − tenths of a percent).
QString net_price_text(const InvoiceLine& line)
{
    // 9.99 less 10 % is 999 × (1000 − 100) = 899100, written "8.991".
    return scaled_text(cents_of(line.price) * (1000 - tenths_of(line.discount)), 5);
}

QString gross_price_text(const InvoiceLine& line) { return scaled_text(cents_of(line.price), 2); }

QString price_discount_text(const InvoiceLine& line)
{
    // Same scale as the net price, so gross minus discount is exactly net: 999 × 100 = 99900 is
    // "0.999", and 9.99 − 0.999 = 8.991.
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
    // Blank lines are skipped, so the joined text has no empty piece between two commas.
    for (const QString& line : address.split('\n'))
        if (!line.trimmed().isEmpty())
            parts << line.trimmed();
    return parts.join(QStringLiteral(", "));
}

QString advance_line_name(const Invoice& invoice, const AdvanceDeduction& advance)
{
    // The document's own language wins over the program's current one, so the line name matches
    // the rest of the invoice.
    const std::string language =
        invoice.document_language.isEmpty() ? i18n().current_lang() : invoice.document_language.toStdString();
    return fill(i18n().texts_of(language)(QStringLiteral("einvoice.advance_line")),
                {advance.number, advance.date.isValid() ? advance.date.toString(Qt::ISODate) : QString()})
        .trimmed();
}

QString legal_name_of(const Party& party)
{
    return party.legal_name.trimmed().isEmpty() ? party.name.trimmed() : party.legal_name.trimmed();
}

QString vat_identifier(const QString& tax_id, const QString& country_code) { return vat_id_of(tax_id, country_code); }

QString tax_registration_of(const Party& party)
{
    // A tax ID that is no VAT number is the tax number; a tax number typed beside it, itself.
    if (!party.tax_number.trimmed().isEmpty())
        return party.tax_number.trimmed();
    return vat_id_of(party.tax_id, party.country_code).isEmpty() ? party.tax_id.trimmed() : QString();
}

std::optional<PeppolEndpoint> peppol_endpoint(const Party& party)
{
    // The EAS codes of VAT numbers, by the identifier's country prefix (Greece's EL).
    static const QHash<QString, QString> schemes{
        {"AD", "9922"}, {"AL", "9923"}, {"AT", "9914"}, {"BA", "9924"}, {"BE", "9925"}, {"BG", "9926"},
        {"CH", "9927"}, {"CY", "9928"}, {"CZ", "9929"}, {"DE", "9930"}, {"DK", "0198"}, {"EE", "9931"},
        {"EL", "9933"}, {"ES", "9920"}, {"FI", "0213"}, {"FR", "9957"}, {"GB", "9932"}, {"HR", "9934"},
        {"HU", "9910"}, {"IE", "9935"}, {"IT", "0211"}, {"LI", "9936"}, {"LT", "9937"}, {"LU", "9938"},
        {"LV", "9939"}, {"MC", "9940"}, {"ME", "9941"}, {"MK", "9942"}, {"MT", "9943"}, {"NL", "9944"},
        {"PL", "9945"}, {"PT", "9946"}, {"RO", "9947"}, {"RS", "9948"}, {"SI", "9949"}, {"SK", "9950"},
        {"SM", "9951"}, {"TR", "9952"}, {"VA", "9953"},
    };
    const QString id = vat_identifier(party.tax_id, party.country_code);
    // The prefix of the identifier picks the scheme, not the party's country code; an unlisted
    // prefix gives an empty scheme and so no endpoint.
    const QString scheme = schemes.value(id.left(2).toUpper());
    if (id.size() < 4 || scheme.isEmpty())
        return std::nullopt;
    // Serbia's scheme takes the PIB without its prefix, as SEF does.
    return PeppolEndpoint{scheme, scheme == QLatin1String("9948") ? id.mid(2) : id};
}

bool peppol_german_rules(const Party& seller) { return seller.country_code.trimmed().toUpper() == QLatin1String("DE"); }

QString serbian_pib(const QString& tax_id)
{
    QString id = tax_id.trimmed();
    // Inner spaces go before the prefix test, so "RS 123 456 789" and "123456789" give the same
    // PIB. The form alone is tested, not the PIB's own check digit.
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
    // Works digit by digit because twenty digits overflow a 64-bit integer; the remainder stays
    // below 97. "2027-001" becomes 2027001, then 202700100 with the two zeros, which leaves 73.
    int remainder = 0;
    for (const QChar c : digits + QStringLiteral("00"))
        remainder = (remainder * 10 + c.digitValue()) % 97;
    // 98 − 73 = 25 gives "252027001": the check digits are computed as if they stood last but are
    // written first. The result runs from 2 to 98, hence the padding to two digits.
    return QStringLiteral("%1").arg(98 - remainder, 2, 10, QChar('0')) + digits;
}

bool has_intra_community_supply(const std::vector<InvoiceLine>& lines)
{
    return std::any_of(lines.begin(), lines.end(),
                       [](const InvoiceLine& line) { return vat_category(line) == QLatin1String("K"); });
}
