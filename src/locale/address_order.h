#pragma once
// Where the postcode stands in an address, as the address's country writes it.
#include <QString>

// The ISO 3166 code ("DE") of a country as a user types it: its code, or its
// name in English, German, Serbian, Spanish, Chinese or its own language
// ("Deutschland", "Germany", "Nemačka", "德国", "UK", "USA"); empty when unknown.
QString country_code(const QString& country);

// The line of a city and its postcode: "50667 Köln" where the postcode comes
// first (most of Europe, China), "London SW1A 1AA" where it follows the city
// (the UK, the US, Canada, Australia, New Zealand, Ireland). By `country`, or,
// when that names no country, by the document's `language` ("en": after).
QString city_line(const QString& city, const QString& postcode, const QString& country, const QString& language);
