#pragma once
// The countries a user picks from: ISO 3166 codes with their names in the
// interface language, as ICU's locale data gives them.
#include <QString>

#include <utility>
#include <vector>

// The country's name in `language` ("de": "Serbien" for RS); the code itself when ICU has none.
QString country_display_name(const QString& code, const QString& language);

// Whether `code` is one of the countries' codes (upper case, as in the choices).
bool is_country_code(const QString& code);

// Every country as (code, name in `language`), sorted by name for that language.
std::vector<std::pair<QString, QString>> country_choices(const QString& language);
