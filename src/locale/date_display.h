#pragma once
// How the date fields show a date to the user. The files keep "yyyy-MM-dd"
// whatever the screen shows.
#include <QString>

// The display format of a date field for an interface language: the order and
// separator of the short date of its formatting locale (locale_for_language),
// with two-digit day and month and a four-digit year, so that every date has
// one width and no century is guessed: de and sr "dd.MM.yyyy", es "dd/MM/yyyy",
// zh "yyyy/MM/dd", en and any other code "MM/dd/yyyy".
QString date_display_format(const QString& language);
