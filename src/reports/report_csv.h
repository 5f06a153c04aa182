#pragma once
// The report and its journal as CSV for a spreadsheet: UTF-8 (with the byte
// order mark spreadsheets look for), RFC 4180 (CRLF, fields quoted where they
// hold the separator, a quote or a line break, quotes doubled), the separator
// and decimal mark the user's spreadsheet reads without asking.

#include "reports/period_report.h"
#include "reports/report_texts.h"

#include <QByteArray>
#include <QChar>
#include <QString>

struct CsvStyle {
    QChar separator = QLatin1Char(',');
    QChar decimal = QLatin1Char('.');
};

// The style of a spreadsheet set to `language`: where numbers take a decimal
// comma (de, es, sr) a semicolon separates; otherwise a comma and a point.
CsvStyle csv_style_for(const QString& language);
// "comma" / "semicolon" / "tab" and "point" / "comma", over the language's.
CsvStyle csv_style(const QString& language, const QString& separator, const QString& decimal);

// The report: one row a figure, columns section, currency, item, count, net,
// VAT, gross (or amount), the headers in the texts of `tr`.
QByteArray report_csv(const PeriodReport& report, const report_texts::Translate& tr, const CsvStyle& style);
// The journal: one row a document of the period, dates as yyyy-MM-dd.
QByteArray journal_csv(const PeriodReport& report, const report_texts::Translate& tr, const CsvStyle& style);
