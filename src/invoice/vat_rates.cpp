/*
 * Picks the starting VAT rate by falling through its sources: the stored setting, the company's
 * country, the interface language and finally a fixed 20.
 */
#include "invoice/vat_rates.h"

#include "locale/address_order.h"
#include "settings/config.h"

#include <QHash>

std::optional<double> standard_vat_rate(const QString& country_code)
{
    static const QHash<QString, double> rates{{"RS", 20}, {"DE", 19}, {"ES", 21}, {"GB", 20}, {"CN", 13}};
    const auto found = rates.constFind(country_code.trimmed().toUpper());
    if (found == rates.constEnd())
        return std::nullopt;
    return *found;
}

double proposed_vat_rate(const QString& country_code, const QString& language)
{
    // A country outside the table falls through to the language: "FR" with "de" gives 19.
    if (const auto rate = standard_vat_rate(country_code))
        return *rate;
    static const QHash<QString, QString> home{{"en", "GB"}, {"sr", "RS"}, {"de", "DE"}, {"es", "ES"}, {"zh", "CN"}};
    return standard_vat_rate(home.value(language, QStringLiteral("GB"))).value_or(20);
}

double new_line_vat_rate(const Config& config)
{
    const json::Value& stored = config.get(standard_rate_key);
    // A stored 0 counts as a real choice; a text, or a number such as 120, is passed over.
    if (stored.IsNumber() && stored.GetDouble() >= 0 && stored.GetDouble() <= 100)
        return stored.GetDouble();
    const json::Value& company = config.get_company_info();
    QString code = QString::fromStdString(json::string_member(company, "country_code"));
    // The country's name is consulted only when no code is stored, not when the code is unknown.
    if (code.isEmpty())
        code = country_code(QString::fromStdString(json::string_member(company, "country")));
    return proposed_vat_rate(code, config.language());
}
