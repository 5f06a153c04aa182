#pragma once
#include <QString>
#include <string>

// The formatting locale of amounts for an interface language code
// (en -> en_US, sr -> sr_RS, de -> de_DE, es -> es_ES, zh -> zh_CN, else en_US).
QString locale_for_language(const QString& language);

// Decimals the currency shows (CLDR data, or the fallback sets).
int _minor_units(const QString& currency);

// The amount rounded half away from zero to the currency's minor units, as exact
// decimal text ("2.68", "-2.68", "1235", "0.500"). Empty for a non-finite amount.
std::string _round_amount(double amount, const QString& currency);
std::string _round_amount(long long amount, const QString& currency);

// An amount as the locale writes money ("$1,234.50", "1.234,50 €"), or the plain
// form ("1234.50 USD") when `as_symbol` is false or the locale is unknown.
QString format_amount(double amount, const QString& currency, const QString& locale, bool as_symbol = true);
QString format_amount(long long amount, const QString& currency, const QString& locale, bool as_symbol = true);

QString format_number(double value, const QString& locale = {});
QString format_number(long long value, const QString& locale = {});
