#pragma once
// The VAT rate a new invoice line starts at: the company's standard rate.
#include <QString>

#include <optional>

class Config;

// The standard VAT rate of a country by its ISO code, as its VAT law sets it:
// RS 20 (ZPDV čl. 23), DE 19 (§ 12 (1) UStG), ES 21 (art. 90 Ley 37/1992),
// GB 20 (VATA 1994 s. 2), CN 13 (增值税法); nothing for another country.
std::optional<double> standard_vat_rate(const QString& country_code);

// The rate proposed for a company of `country_code`; without one known there,
// that of the home country of the interface `language` (en GB, sr RS, de DE,
// es ES, zh CN).
double proposed_vat_rate(const QString& country_code, const QString& language);

// The Settings key of the company's standard rate (a number, in percent).
inline constexpr char standard_rate_key[] = "standard_tax_rate";

// The rate a new line starts at: the standard rate stored in Settings, or the
// one proposed from the company's country.
double new_line_vat_rate(const Config& config);
