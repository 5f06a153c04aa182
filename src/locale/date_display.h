#pragma once
// How the date fields show a date to the user. The files keep "yyyy-MM-dd"
// whatever the screen shows.
#include <QDate>
#include <QString>

// The display format of a date field for an interface language: the order and
// separator of the short date of its formatting locale (locale_for_language),
// with two-digit day and month and a four-digit year, so that every date has
// one width and no century is guessed: de and sr "dd.MM.yyyy", es "dd/MM/yyyy",
// zh "yyyy/MM/dd", en and any other code "MM/dd/yyyy".
// Under an English desktop of a country that writes the day first (en_GB,
// en_IE, en_AU, en_NZ), English takes the desktop's order: "dd/MM/yyyy".
QString date_display_format(const QString& language);

// The locale a printed page of `language` is set in: the language's own
// (locale_for_language), or for English that of the seller's country where
// English is written day first (`country_code` GB, IE, AU, NZ: "en_GB").
QString page_locale(const QString& language, const QString& country_code);

// A date as a printed page of `language` writes it, by the language's CLDR
// patterns: "Mar 5, 2026" (en and any other code), "05.03.2026" (de),
// "05.03.2026." (sr), "05/03/2026" (es), "2026年3月5日" (zh); with the seller's
// `country_code` English as that country writes it ("5 Mar 2026" in GB).
QString document_date(const QDate& date, const QString& language, const QString& country_code = {});
