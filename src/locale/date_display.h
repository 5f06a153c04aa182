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
QString date_display_format(const QString& language);

// A date as a printed page of `language` writes it, by the language's CLDR
// patterns: "Mar 5, 2026" (en and any other code), "05.03.2026" (de),
// "05.03.2026." (sr), "05/03/2026" (es), "2026年3月5日" (zh).
QString document_date(const QDate& date, const QString& language);
