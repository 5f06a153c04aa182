/*
 * Resolves a typed country to its ISO code and uses that to choose the order of city and postcode.
 * The lookup table is built on first use from ICU's names in several languages plus hand-written
 * short forms. Its keys and the text looked up go through the same normalization, so a change
 * there affects both sides alike.
 */
#include "locale/address_order.h"

#include <QHash>
#include <QStringList>

#include <unicode/uloc.h>

namespace {

// Case, accents and dots aside: "Nemačka" is "nemacka", "U.S.A." is "usa".
QString normalized(const QString& text)
{
    // Form D splits "č" into "c" and a combining mark, which the filter drops. Spaces go too, so
    // "EE. UU." and "EEUU" share the key "eeuu".
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.isLetterOrNumber() && c.category() != QChar::Mark_NonSpacing)
            out += c.toCaseFolded();
    return out;
}

QString display_country(const char* code, const char* in_locale)
{
    UErrorCode status = U_ZERO_ERROR;
    UChar name[128];
    const QByteArray locale = QByteArray("und_") + code;
    const int32_t length = uloc_getDisplayCountry(locale.constData(), in_locale, name, 128, &status);
    // The default warning does not count as a failure, so it is tested by name: ICU then had no
    // proper name in that language. A name too long for the buffer is a failure and also gives an
    // empty result.
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING)
        return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(name), length);
}

const QHash<QString, QString>& names()
{
    // A later insert replaces an earlier one with the same key, so the short forms below win over
    // ICU's names.
    static const QHash<QString, QString> all = [] {
        QHash<QString, QString> map;
        for (const char* const* code = uloc_getISOCountries(); *code; ++code) {
            const QString iso = QString::fromLatin1(*code);
            map.insert(normalized(iso), iso);
            for (const char* language : {"en", "de", "sr_Latn", "sr", "es", "zh"})
                if (const QString name = display_country(*code, language); !name.isEmpty())
                    map.insert(normalized(name), iso);
        }
        // Short forms people type.
        for (const char* us : {"USA", "United States of America", "America", "EE. UU.", "EEUU", "SAD", "美國"})
            map.insert(normalized(QString::fromUtf8(us)), QStringLiteral("US"));
        for (const char* gb : {"UK", "Great Britain", "England", "Scotland", "Wales", "Northern Ireland",
                 "Großbritannien", "Velika Britanija", "Engleska", "Inglaterra", "Gran Bretaña", "英格兰"})
            map.insert(normalized(QString::fromUtf8(gb)), QStringLiteral("GB"));
        map.insert(normalized(QStringLiteral("Srbija")), QStringLiteral("RS"));
        return map;
    }();
    return all;
}

} // namespace

QString country_code(const QString& country)
{
    // Text with no letters or digits, such as "--", ends up empty and counts as unknown.
    const QString key = normalized(country);
    return key.isEmpty() ? QString() : names().value(key);
}

QString city_line(const QString& city, const QString& postcode, const QString& country, const QString& language)
{
    static const QStringList city_first{"US", "GB", "CA", "AU", "NZ", "IE"};
    const QString code = country_code(country);
    // The language decides only when the country is not recognised: an English document to Germany
    // still gets "50667 Köln".
    const bool postcode_after = code.isEmpty() ? language == QLatin1String("en") : city_first.contains(code);
    const QString a = postcode_after ? city.trimmed() : postcode.trimmed();
    const QString b = postcode_after ? postcode.trimmed() : city.trimmed();
    // With one part empty, the other stands alone without a stray space.
    return a.isEmpty() || b.isEmpty() ? a + b : a + ' ' + b;
}
