/*
 * Tells VAT numbers from national tax numbers by their written shape alone; no check digits are
 * computed. Each id is first reduced to bare capitals and digits, and the tests and the returned
 * number use that form. An id with its own prefix is settled by is_vat_id; a bare one is held
 * against the form table of the party's country. The label key follows from that same result, so
 * label and number agree.
 */
#include "invoice/tax_ids.h"

#include "locale/country_names.h"

#include <QHash>
#include <QRegularExpression>

namespace {

QString compact(const QString& id)
{
    QString text = id.toUpper();
    text.remove(QRegularExpression(QStringLiteral("[\\s.\\-/]")));
    return text;
}

// The number after the prefix, as each country of the EU (and the UK, Serbia,
// Switzerland) writes its VAT numbers (VIES's forms).
const QHash<QString, QRegularExpression>& vat_forms()
{
    static const QHash<QString, QRegularExpression> forms = [] {
        const std::pair<const char*, const char*> table[] = {
            {"AT", "U\\d{8}"},         {"BE", "[01]\\d{9}"},      {"BG", "\\d{9,10}"},     {"CY", "\\d{8}[A-Z]"},
            {"CZ", "\\d{8,10}"},       {"DE", "\\d{9}"},          {"DK", "\\d{8}"},        {"EE", "\\d{9}"},
            {"EL", "\\d{9}"},          {"ES", "[0-9A-Z]\\d{7}[0-9A-Z]"}, {"FI", "\\d{8}"},  {"FR", "[0-9A-Z]{2}\\d{9}"},
            {"GB", "\\d{9}|\\d{12}"},  {"HR", "\\d{11}"},         {"HU", "\\d{8}"},        {"IE", "\\d[0-9A-Z]\\d{5}[A-Z]{1,2}"},
            {"IT", "\\d{11}"},         {"LT", "\\d{9}|\\d{12}"},  {"LU", "\\d{8}"},        {"LV", "\\d{11}"},
            {"MT", "\\d{8}"},          {"NL", "\\d{9}B\\d{2}"},   {"PL", "\\d{10}"},       {"PT", "\\d{9}"},
            {"RO", "\\d{2,10}"},       {"SE", "\\d{12}"},         {"SI", "\\d{8}"},        {"SK", "\\d{10}"},
            {"RS", "\\d{9}"},          {"CH", "E\\d{9}(MWST|TVA|IVA)?"}, {"XI", "\\d{9}|\\d{12}"},
        };
        QHash<QString, QRegularExpression> map;
        // The group keeps alternatives inside both anchors: without it, "\d{9}|\d{12}" would
        // accept any text that merely starts with nine digits.
        for (const auto& [country, form] : table)
            map.insert(QString::fromLatin1(country),
                       QRegularExpression(QStringLiteral("^(?:%1)$").arg(QLatin1String(form))));
        return map;
    }();
    return forms;
}

QString prefix_of_country(const QString& country_code)
{
    // The table and VAT numbers use EL for Greece, so " gr" becomes "EL".
    const QString country = country_code.trimmed().toUpper();
    return country == QLatin1String("GR") ? QStringLiteral("EL") : country;
}

} // namespace

bool is_vat_id(const QString& id)
{
    static const QRegularExpression prefixed(QStringLiteral("^([A-Z]{2})[0-9A-Z]{2,13}$"));
    const QString text = compact(id);
    const auto match = prefixed.match(text);
    // The digit is required because a plain word can fit the pattern: "DEUTSCHLAND" is DE and nine
    // letters.
    if (!match.hasMatch() || !text.contains(QRegularExpression(QStringLiteral("[0-9]"))))
        return false;
    const QString prefix = match.captured(1);
    // ISO's list of codes, not the countries' names: no names of every country made for this.
    return prefix == QLatin1String("EL") || prefix == QLatin1String("XI") || is_country_code(prefix);
}

QString vat_id_of(const QString& id, const QString& country_code)
{
    const QString text = compact(id);
    if (text.isEmpty())
        return {};
    // Tested before the country, so the id's own prefix wins: "ATU12345678" stays Austrian for a
    // German party.
    if (is_vat_id(text))
        return text;
    // A bare number is the VAT number of its country only in that country's form.
    const QString prefix = prefix_of_country(country_code);
    // A Steuernummer "214/5678/1234" compacts to eleven digits, misses Germany's nine and gives
    // empty, as does a country not in the table.
    const auto form = vat_forms().find(prefix);
    if (form == vat_forms().end() || !form->match(text).hasMatch())
        return {};
    return prefix + text;
}

const char* tax_id_label_key(const QString& id, const QString& country_code)
{
    return vat_id_of(id, country_code).isEmpty() ? "pdf.tax_number" : "pdf.vat_id";
}
