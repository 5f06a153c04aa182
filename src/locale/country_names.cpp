/*
 * Supplies country names and the sorted list of choices from ICU's data. The choices and the code
 * check walk the same ISO list, so a code offered to the user also passes is_country_code.
 */
#include "locale/country_names.h"

#include <QCollator>
#include <QLocale>

#include <unicode/uloc.h>

#include <algorithm>

namespace {
// Serbian names in Latin letters, as the interface writes Serbian.
QByteArray icu_language(const QString& language)
{
    // Plain "sr" means Cyrillic to ICU.
    return language == QLatin1String("sr") ? QByteArrayLiteral("sr_Latn") : language.toLatin1();
}
} // namespace

QString country_display_name(const QString& code, const QString& language)
{
    UErrorCode status = U_ZERO_ERROR;
    UChar name[128];
    // ICU takes a locale, not a bare country, so "RS" becomes "und_RS", with the language left
    // undetermined.
    const QByteArray locale = "und_" + code.toLatin1();
    const int32_t length
        = uloc_getDisplayCountry(locale.constData(), icu_language(language).constData(), name, 128, &status);
    if (U_FAILURE(status) || length <= 0)
        return code;
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(name), length);
}

bool is_country_code(const QString& code)
{
    // ICU ends the list with a null pointer. The comparison is exact, so "rs" is not found.
    for (const char* const* iso = uloc_getISOCountries(); *iso; ++iso)
        if (code == QLatin1String(*iso))
            return true;
    return false;
}

std::vector<std::pair<QString, QString>> country_choices(const QString& language)
{
    std::vector<std::pair<QString, QString>> all;
    for (const char* const* code = uloc_getISOCountries(); *code; ++code) {
        const QString iso = QString::fromLatin1(*code);
        all.emplace_back(iso, country_display_name(iso, language));
    }
    // Sorting by character value would put accented initials after Z; the collator follows the
    // language's alphabet. An empty language sorts as English.
    QCollator collator{QLocale(language.isEmpty() ? QStringLiteral("en") : language)};
    std::sort(
        all.begin(), all.end(), [&](const auto& a, const auto& b) { return collator.compare(a.second, b.second) < 0; });
    return all;
}
