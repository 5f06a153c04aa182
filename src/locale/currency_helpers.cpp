#include "locale/currency_helpers.h"
#include "core/decimal.h"
#include "core/minor_units.h"

#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/ucurr.h>
#include <unicode/uloc.h>

#include <QHash>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <memory>
#include <cstring>

using icu::number::LocalizedNumberFormatter;
using icu::number::NumberFormatter;
using currency_helpers::_formatter_available;
using currency_helpers::_minor_units;
using currency_helpers::_round_amount;

QString locale_for_language(const QString& language)
{
    if (language == "sr") return "sr_RS";
    if (language == "de") return "de_DE";
    if (language == "es") return "es_ES";
    if (language == "zh") return "zh_CN";
    return "en_US";
}

namespace {

const char16_t* u16(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

// Copies out at once: a temporary string aliases its FormattedNumber's buffer.
QString to_qstring(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The shortest text that reads back as `value` ("2.675", "0.30000000000000004").
std::string shortest_text(double value)
{
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// ---- ICU --------------------------------------------------------------------

// Whether ICU has data for a language and country ("sr", "RS" for sr_Cyrl_RS
// too). ICU answers for any identifier by falling back to its root data, so
// its list of locales is what tells a real locale from an invented one. The
// list is read as names: making a Locale of each of its entries costs far more
// than all the formatting at start.
bool has_locale_data(const char* language, const char* country)
{
    thread_local QHash<QByteArray, bool> known;
    const QByteArray key = QByteArray(language) + '_' + country;
    auto it = known.constFind(key);
    if (it != known.constEnd()) return *it;
    bool found = false;
    for (int32_t i = 0, count = uloc_countAvailable(); i < count && !found; ++i) {
        const char* name = uloc_getAvailable(i);
        char lang[ULOC_LANG_CAPACITY] = {}, ctry[ULOC_COUNTRY_CAPACITY] = {};
        UErrorCode status = U_ZERO_ERROR;
        uloc_getLanguage(name, lang, sizeof lang, &status);
        uloc_getCountry(name, ctry, sizeof ctry, &status);
        found = U_SUCCESS(status) && std::strcmp(lang, language) == 0 && std::strcmp(ctry, country) == 0;
    }
    return *known.insert(key, found);
}

std::optional<icu::Locale> known_locale(const QString& name)
{
    if (name.isEmpty()) return std::nullopt;
    icu::Locale locale(name.toUtf8().constData());
    if (locale.isBogus() || !has_locale_data(locale.getLanguage(), locale.getCountry())) return std::nullopt;
    return locale;
}

// Checks once that ICU's currency precision, currency formatting and decimal
// formatting all answer.
bool probe_formatter()
{
    UErrorCode status = U_ZERO_ERROR;
    ucurr_getDefaultFractionDigits(u"USD", &status);
    const icu::Locale root = icu::Locale::getRoot();
    const icu::CurrencyUnit usd(u"USD", status);
    NumberFormatter::withLocale(root).unit(usd).formatDecimal("1.5", status).toTempString(status);
    NumberFormatter::withLocale(root).formatDouble(1.5, status).toTempString(status);
    return U_SUCCESS(status) && uloc_countAvailable() > 0;
}

using Formatter = std::optional<LocalizedNumberFormatter>;  // empty: use the plain form

Formatter build_currency_formatter(const QString& currency, const QString& locale_name)
{
    // Only an ISO 4217 code as written: ICU would fold "jpy" to yen, while the
    // minor units are looked up for the code as given.
    static const QRegularExpression iso_code("^[A-Z]{3}$");
    const auto locale = known_locale(locale_name);
    if (!locale || !iso_code.match(currency).hasMatch()) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const icu::CurrencyUnit unit(u16(currency), status);
    if (U_FAILURE(status)) return std::nullopt;
    // The amount comes rounded; showing exactly its decimals keeps ICU from rounding again.
    return NumberFormatter::withLocale(*locale).unit(unit).precision(
        icu::number::Precision::fixedFraction(_minor_units(currency)));
}

// Built once per (currency, locale): building costs far more than formatting.
const Formatter& currency_formatter(const QString& currency, const QString& locale)
{
    thread_local QHash<QString, QHash<QString, Formatter>> cache;
    auto& by_locale = cache[currency];
    auto it = by_locale.constFind(locale);
    if (it == by_locale.constEnd()) it = by_locale.insert(locale, build_currency_formatter(currency, locale));
    return *it;
}

Formatter build_decimal_formatter(const QString& locale_name)
{
    const auto locale = known_locale(locale_name);
    if (!locale) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> legacy(icu::NumberFormat::createInstance(*locale, UNUM_DECIMAL, status));
    const auto* decimal = dynamic_cast<const icu::DecimalFormat*>(legacy.get());
    if (U_FAILURE(status) || !decimal) return std::nullopt;
    const LocalizedNumberFormatter* formatter = decimal->toNumberFormatter(status);
    if (U_FAILURE(status) || !formatter) return std::nullopt;
    return *formatter;
}

const Formatter& decimal_formatter(const QString& locale)
{
    thread_local QHash<QString, Formatter> cache;
    auto it = cache.constFind(locale);
    if (it == cache.constEnd()) it = cache.insert(locale, build_decimal_formatter(locale));
    return *it;
}

QString plain_form(const std::string& rounded, const QString& currency)
{
    return QString::fromLatin1(rounded.data(), static_cast<int>(rounded.size())) + ' ' + currency;
}

QString format_rounded(const std::string& rounded, const QString& currency, const QString& locale, bool as_symbol)
{
    if (!as_symbol || !_formatter_available()) return plain_form(rounded, currency);
    const Formatter& formatter = currency_formatter(currency, locale);
    if (!formatter) return plain_form(rounded, currency);
    UErrorCode status = U_ZERO_ERROR;
    const auto formatted = formatter->formatDecimal({rounded.data(), static_cast<int32_t>(rounded.size())}, status);
    const QString text = to_qstring(formatted.toTempString(status));
    return U_SUCCESS(status) ? text : plain_form(rounded, currency);
}

template <typename Number>
QString format_with_decimal_formatter(Number value, const QString& locale, const QString& plain)
{
    if (locale.isEmpty() || !_formatter_available()) return plain;
    const Formatter& formatter = decimal_formatter(locale);
    if (!formatter) return plain;
    UErrorCode status = U_ZERO_ERROR;
    const auto formatted = [&] {
        if constexpr (std::is_same_v<Number, double>)
            return formatter->formatDouble(value, status);
        else
            return formatter->formatInt(value, status);
    }();
    const QString text = to_qstring(formatted.toTempString(status));
    return U_SUCCESS(status) ? text : plain;
}

// The locale's decimal formatter showing exactly `places` decimals.
const Formatter& fixed_formatter(const QString& locale, int places)
{
    thread_local QHash<QString, Formatter> cache;
    const QString key = locale + '/' + QString::number(places);
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) {
        // Straight from the locale, so that its grouping rules hold (Spanish groups from five digits).
        const auto known = known_locale(locale);
        Formatter formatter;
        if (known)
            formatter = NumberFormatter::withLocale(*known).precision(icu::number::Precision::fixedFraction(places));
        it = cache.insert(key, formatter);
    }
    return *it;
}

}  // namespace

QString format_decimal_text(const QString& plain, const QString& locale)
{
    if (locale.isEmpty() || !_formatter_available()) return plain;
    const int point = plain.indexOf('.');
    const Formatter& formatter = fixed_formatter(locale, point < 0 ? 0 : plain.size() - point - 1);
    if (!formatter) return plain;
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray digits = plain.toLatin1();
    const auto formatted = formatter->formatDecimal({digits.constData(), digits.size()}, status);
    const QString text = to_qstring(formatted.toTempString(status));
    return U_SUCCESS(status) ? text : plain;
}

namespace currency_helpers {

bool _formatter_available()
{
    static const bool available = probe_formatter();
    return available;
}

int _minor_units(const QString& currency, bool)
{
    // The invoice's own table, with or without ICU: the screen shows the figures
    // the page prints and the code encodes (RSD with paras, though CLDR says 0).
    return minor_units(currency);
}

int _minor_units(const QString& currency) { return minor_units(currency); }

std::optional<std::string> _round_amount(double amount, const QString& currency)
{
    if (!std::isfinite(amount)) return std::nullopt;
    return decimal::round_half_away_text(amount, _minor_units(currency));
}

std::optional<std::string> _round_amount(long long amount, const QString& currency)
{
    return decimal::round_half_away_text(amount, _minor_units(currency));
}

}  // namespace currency_helpers

QString format_amount(double amount, const QString& currency, const QString& locale, bool as_symbol)
{
    const auto rounded = _round_amount(amount, currency);
    if (!rounded) {
        // No money value to show; say plainly what the amount is rather than fail.
        const QString what = std::isnan(amount) ? QStringLiteral("NaN")
                             : amount < 0       ? QStringLiteral("-\u221E")
                                                : QStringLiteral("\u221E");
        return what + ' ' + currency;
    }
    return format_rounded(*rounded, currency, locale, as_symbol);
}

QString format_amount(long long amount, const QString& currency, const QString& locale, bool as_symbol)
{
    return format_rounded(*_round_amount(amount, currency), currency, locale, as_symbol);
}

QString format_number(double value, const QString& locale)
{
    std::string plain = shortest_text(value);
    if (std::isfinite(value) && plain.find_first_of(".e") == std::string::npos) plain += ".0";
    return format_with_decimal_formatter(value, locale, QString::fromStdString(plain));
}

QString format_number(long long value, const QString& locale)
{
    return format_with_decimal_formatter(value, locale, QString::number(value));
}

QString format_percent_text(const QString& plain, const QString& locale)
{
    const QString fallback = plain + '%';
    const auto known = _formatter_available() ? known_locale(locale) : std::nullopt;
    if (!known) return fallback;
    const int point = plain.indexOf('.');
    const int places = point < 0 ? 0 : plain.size() - point - 1;
    // The percent unit only adds the sign in the locale's place; it does not scale.
    thread_local QHash<QString, Formatter> cache;
    const QString key = locale + '/' + QString::number(places);
    auto it = cache.constFind(key);
    if (it == cache.constEnd())
        it = cache.insert(key, NumberFormatter::withLocale(*known).unit(icu::NoUnit::percent()).precision(
                                   icu::number::Precision::fixedFraction(places)));
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray digits = plain.toLatin1();
    const auto formatted = (*it)->formatDecimal({digits.constData(), digits.size()}, status);
    const QString text = to_qstring(formatted.toTempString(status));
    return U_SUCCESS(status) ? text : fallback;
}
