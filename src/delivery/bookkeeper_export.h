#pragma once
// What the bookkeeper gets for a period, in a folder of its own: the
// period's journal as CSV, and every document of the period as its PDF and,
// for a tax document, its e-invoice, each named by its number.

#include "core/status.h"
#include "json/json_io.h"
#include "reports/period_report.h"
#include "reports/report_csv.h"

#include <QString>
#include <QStringList>

struct BookkeeperFiles {
    QString journal;       // the CSV written
    int documents = 0;     // the documents written
    QStringList problems;  // what was not written, and why
};

// journal_<from>_<to>.csv, the period's dates as yyyy-MM-dd.
QString journal_file_name(const PeriodReport& report);

// Writes `report`'s journal (in the texts of `language` and `style`) and its
// documents, read from their records in `data_folder` (their buyers from its
// clients.json where a record kept none), into `folder`, made when missing;
// the e-invoices in `profile` (none when empty). Fails only when the folder
// or the journal cannot be written; a document that cannot be is a problem.
Status export_for_bookkeeper(const PeriodReport& report, const QString& data_folder, const QString& folder,
                             const QString& language, const CsvStyle& style, const QString& profile,
                             const json::Value& company_info, BookkeeperFiles& done);
