#pragma once
// The period's report in the window: the period chosen (a month, a quarter, a
// year or any dates), the figures shown, and from there its PDF, its CSV and
// the bookkeeper's folder. The figures are the core's (reports/); this dialog
// only shows them and asks where files go.

#include "reports/period_report.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QPushButton;
class QTextBrowser;

class ReportDialog : public QDialog {
    Q_OBJECT
public:
    // The saved documents of `folder`, as of `today`.
    ReportDialog(QWidget* parent, const QString& folder, const QDate& today);

    QString tr(const QString& text) const;
    const PeriodReport& report() const { return shown; }

    QComboBox* period_combo = nullptr; // this month, last month, this quarter, ...
    QDateEdit *from_edit = nullptr, *to_edit = nullptr;
    QTextBrowser* figures = nullptr;
    QPushButton *pdf_btn = nullptr, *csv_btn = nullptr, *bookkeeper_btn = nullptr;

    void print_pdf();
    void export_csv();
    void export_for_bookkeeper();

private:
    void choose_period(int preset);
    void make_report();

    QString folder;
    QDate today;
    std::vector<SavedInvoice> saved;
    PeriodReport shown;
};

// Shows the report of the working folder's saved documents (through DialogRunner).
void show_period_report(QWidget* parent);
