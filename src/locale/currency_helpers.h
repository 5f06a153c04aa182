#pragma once
// Money amounts as the screens show them: rounded here, half away from zero, to
// the currency's minor units in exact decimal arithmetic, then written by ICU for
// the locale. Without ICU, or for a locale ICU does not know, the plain form
// "1234.50 USD" is used. Any thread: each keeps its own formatters.
#include <QString>
#include <optional>
#include <string>
#include <type_traits>

// The formatting locale of amounts for an interface language code
// (en -> en_US, sr -> sr_RS, de -> de_DE, es -> es_ES, zh -> zh_CN, else en_US).
QString locale_for_language(const QString& language);

// The module's internal steps, named with a leading underscore; the namespace
// keeps those names out of the global scope, where they are reserved.
namespace currency_helpers {

// Whether ICU answered when first asked; settled once for the process.
bool _formatter_available();

// Decimals the currency shows: ISO 4217's minor units (core/minor_units), the
// one table the invoice's money is rounded to (RSD 2, JPY 0, KWD 3).
int _minor_units(const QString& currency);
// The same whether ICU is there or not.
int _minor_units(const QString& currency, bool formatter_available);

// The amount rounded half away from zero to the currency's minor units, as exact
// decimal text ("2.68", "-2.68", "1235", "0.500"; a rounded zero has no minus).
// Rounding starts from the shortest text that reads back as the same double, so
// 2.675 gives 2.68. Nothing for an infinite or NaN amount.
std::optional<std::string> _round_amount(double amount, const QString& currency);
std::optional<std::string> _round_amount(long long amount, const QString& currency);

} // namespace currency_helpers

// An amount as the locale writes money ("$1,234.50", "1.234,50 €"), or the plain
// form ("1234.50 USD") when `as_symbol` is false, ICU is missing or fails, or the
// locale is unknown to it. An amount that cannot be rounded (NaN, infinite)
// gives "NaN USD", "∞ USD" or "-∞ USD" instead of failing.
QString format_amount(double amount, const QString& currency, const QString& locale, bool as_symbol = true);
QString format_amount(long long amount, const QString& currency, const QString& locale, bool as_symbol = true);

// A number that is not money, as the locale writes decimals ("1,234.5"), or its
// plain text ("1234.5", "1234.0", "7") without a locale or ICU.
QString format_number(double value, const QString& locale = {});
QString format_number(long long value, const QString& locale = {});

// A plain decimal text ("2308.50", "-3", as decimal::fixed_half_even writes it)
// as the locale writes numbers, with exactly its decimals ("2.308,50" for de_DE,
// "2308,50" and "12.308,50" for es_ES); the text itself without a locale or ICU.
QString format_decimal_text(const QString& plain, const QString& locale);

// Any other integer type (int, qint64, ...) goes through the long long forms, so
// that a call is never ambiguous between the double and integer overloads.
template <typename Int>
using if_other_integer =
    std::enable_if_t<std::is_integral_v<Int> && !std::is_same_v<Int, bool> && !std::is_same_v<Int, long long>, int>;

namespace currency_helpers {
template <typename Int, if_other_integer<Int> = 0>
std::optional<std::string> _round_amount(Int amount, const QString& currency)
{
    return _round_amount(static_cast<long long>(amount), currency);
}
} // namespace currency_helpers

template <typename Int, if_other_integer<Int> = 0>
QString format_amount(Int amount, const QString& currency, const QString& locale, bool as_symbol = true)
{
    return format_amount(static_cast<long long>(amount), currency, locale, as_symbol);
}
template <typename Int, if_other_integer<Int> = 0>
QString format_number(Int value, const QString& locale = {})
{
    return format_number(static_cast<long long>(value), locale);
}

// A percentage given as plain decimal text ("19.0") as the locale writes one
// ("19,0 %" for de_DE, with a no-break space; "19.0%" for en_US), with exactly
// its decimals; the text and "%" without a locale or ICU.
QString format_percent_text(const QString& plain, const QString& locale);
