#pragma once
// The one table of a currency's minor units (ISO 4217): how many decimals its
// amounts are rounded to and shown with, on screen, on the page, in the files
// and in the payment code alike (RSD 2, JPY 0, KWD 3).

#include <QString>

int minor_units(const QString& currency);
