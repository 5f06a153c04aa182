#pragma once
// How the report writes its words, numbers and dates in the document
// language: the texts of the locale tables, amounts in the language's number
// style with their currency, dates as its pages write them.

#include "invoice/invoice.h"
#include "reports/period_report.h"

#include <QString>

#include <functional>

namespace report_texts {

using Translate = std::function<QString(const QString& key)>;

// The text of `key`, or the key itself without a translation.
QString text(const Translate& tr, const char* key);
// The kind's name ("Invoice", "Rechnung").
QString kind_name(const Translate& tr, DocumentKind kind);
// A VAT row's name: "VAT 20 %", or a ground of 0 % with its reason.
QString tax_row_name(const Translate& tr, const ReportTaxRow& row, const QString& locale);
// The brackets of the open items: "0–30 days", ...
QString age_name(const Translate& tr, int bracket);
// A client without a name in the register.
QString client_name(const Translate& tr, const QString& client);

} // namespace report_texts
