#pragma once
// The period's report as an A4 PDF in the document language: the period and
// the seller, then per currency the documents of each kind, the VAT by rate
// and ground, the totals, what was paid and is still owed, the revenue per
// client and the open items by age.

#include "core/status.h"
#include "reports/period_report.h"
#include "reports/report_texts.h"

#include <QString>

Status write_report_pdf(const PeriodReport& report, const QString& seller, const QString& path,
                        const report_texts::Translate& tr, const QString& language);
