/*
 * Shows the figures of one period's saved documents and leads to their PDF, CSV or bookkeeper's
 * folder. The constructor reads the saved documents once; after that a preset or an edited date
 * leads to make_report, which computes the report into shown and draws it through figures_html.
 * The three exports start from shown and not from the date fields, so they carry the figures on
 * screen.
 */
#include "gui/tabs/report_dialog.h"

#include "core/atomic_file.h"
#include "core/clock.h"
#include "delivery/bookkeeper_export.h"
#include "einvoice/einvoice_file.h"
#include "gui/widgets/modal_seams.h"
#include "invoice/invoice_totals.h"
#include "invoice/saved_invoices.h"
#include "locale/currency_helpers.h"
#include "locale/date_display.h"
#include "locale/i18n.h"
#include "locale/simple_translator.h"
#include "page/documents_folder.h"
#include "reports/report_csv.h"
#include "reports/report_page.h"
#include "reports/report_texts.h"
#include "settings/config.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Asked anew at each use rather than kept, so dates, amounts and texts follow the language of the
// moment.
QString language() { return QString::fromStdString(i18n().current_lang()); }
report_texts::Translate texts() { return i18n().texts_of(i18n().current_lang()); }

// The figures as the window shows them: a table a currency.
QString figures_html(const PeriodReport& report, const report_texts::Translate& tr)
{
    using report_texts::text;
    const QString locale = locale_for_language(language());
    QString html = "<p>" + fill(text(tr, "report.period_of"), {document_date(report.from, language()),
                                                                 document_date(report.to, language())}).toHtmlEscaped()
                   + "</p>";
    // Without a currency there is nothing to put in a table, so the period line and one sentence
    // make the whole page.
    if (report.currencies.empty())
        return html + "<p>" + text(tr, "report.nothing").toHtmlEscaped() + "</p>";
    // Builds one table row, the first cell aligned left and the others right. Each cell is escaped
    // here, so callers pass plain text, and a client called A<B shows as written.
    const auto row = [](const QStringList& cells, bool bold = false) {
        QString r = "<tr>";
        // The values go in through one arg call, which replaces its markers in a single pass; with
        // chained calls, a cell text holding %1 would itself be taken for a marker.
        for (int i = 0; i < cells.size(); ++i)
            r += QStringLiteral("<td align=\"%1\">%2%3%4</td>")
                     .arg(i == 0 ? "left" : "right", bold ? "<b>" : "", cells[i].toHtmlEscaped(), bold ? "</b>" : "");
        return r + "</tr>";
    };
    // Amounts of different currencies are not added together: each currency gets its own heading
    // and its own four tables.
    for (const CurrencyReport& r : report.currencies) {
        // Amounts stay whole numbers of the minor unit until here; with two places, 12345 stands
        // for 123.45.
        const auto amount = [&](long long minor) { return format_amount(Money{minor, r.places}.value(), r.currency, locale); };
        html += "<h3>" + fill(text(tr, "report.currency_heading"), {r.currency}).toHtmlEscaped() + "</h3>";
        html += "<table cellspacing=\"0\" cellpadding=\"3\" border=\"1\">";
        html += row({text(tr, "report.documents"), text(tr, "report.count")}, true);
        // Kinds without a document are left out, while the age brackets further down are drawn
        // even at zero.
        for (DocumentKind kind : document_kinds)
            if (const int n = r.documents[size_t(kind)])
                html += row({report_texts::kind_name(tr, kind), QString::number(n)});
        html += "</table><br><table cellspacing=\"0\" cellpadding=\"3\" border=\"1\">";
        html += row({text(tr, "report.vat_breakdown"), text(tr, "report.net"), text(tr, "report.vat"),
                     text(tr, "report.gross")}, true);
        // Base and tax are added as whole minor units before formatting, so the gross has no
        // rounding of its own: 1000 and 190 give 1190.
        for (const ReportTaxRow& t : r.taxes)
            html += row({report_texts::tax_row_name(tr, t, locale), amount(t.base), amount(t.tax), amount(t.base + t.tax)});
        html += row({text(tr, "report.total"), amount(r.net), amount(r.tax), amount(r.gross)}, true);
        // The two empty cells keep the amount in the gross column.
        html += row({text(tr, "report.paid"), {}, {}, amount(r.paid)});
        html += row({text(tr, "report.owed"), {}, {}, amount(r.owed)});
        html += "</table><br><table cellspacing=\"0\" cellpadding=\"3\" border=\"1\">";
        html += row({text(tr, "report.revenue"), text(tr, "report.net")}, true);
        for (const ClientRevenue& c : r.clients)
            html += row({report_texts::client_name(tr, c.client), amount(c.net)});
        html += "</table><br><table cellspacing=\"0\" cellpadding=\"3\" border=\"1\">";
        html += row({text(tr, "report.open_items"), text(tr, "report.count"), text(tr, "report.owed")}, true);
        // The bracket number b picks the label, the count and the amount alike, so the three must
        // keep one order.
        for (int b = 0; b < age_brackets; ++b)
            html += row({report_texts::age_name(tr, b), QString::number(r.open_count[size_t(b)]), amount(r.open[size_t(b)])});
        html += "</table>";
    }
    return html;
}

// The period as part of a file name, in the form YYYY-MM-DD_YYYY-MM-DD whatever the interface
// language, so it holds no slash or colon.
QString period_name(const PeriodReport& report)
{
    return report.from.toString(Qt::ISODate) + '_' + report.to.toString(Qt::ISODate);
}

} // namespace

// The documents are read here and not again: one saved while the dialog is open is missing from
// its figures. The widgets and connections come first and choose_period last, because make_report
// needs both date fields and the figures view.
ReportDialog::ReportDialog(QWidget* parent, const QString& folder, const QDate& today)
    : QDialog(parent), folder(folder), today(today), saved(list_saved_invoices(folder))
{
    setWindowTitle(tr("dlg.report_title"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    period_combo = new QComboBox(this);
    // choose_period takes the position in this list as its preset, so an entry added or moved here
    // needs the matching case there.
    for (const char* key : {"report.this_month", "report.last_month", "report.this_quarter", "report.last_quarter",
                            "report.this_year", "report.last_year"})
        period_combo->addItem(tr(key));
    form->addRow(period_combo);
    from_edit = new QDateEdit(this);
    to_edit = new QDateEdit(this);
    for (QDateEdit* edit : {from_edit, to_edit}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(date_display_format(language()));
    }
    form->addRow(tr("report.from"), from_edit);
    form->addRow(tr("report.to"), to_edit);
    layout->addLayout(form);
    figures = new QTextBrowser(this);
    layout->addWidget(figures, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    pdf_btn = buttons->addButton(tr("btn.report_pdf"), QDialogButtonBox::ActionRole);
    csv_btn = buttons->addButton(tr("btn.report_csv"), QDialogButtonBox::ActionRole);
    bookkeeper_btn = buttons->addButton(tr("btn.bookkeeper"), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(pdf_btn, &QPushButton::clicked, this, &ReportDialog::print_pdf);
    connect(csv_btn, &QPushButton::clicked, this, &ReportDialog::export_csv);
    connect(bookkeeper_btn, &QPushButton::clicked, this, &ReportDialog::export_for_bookkeeper);
    // activated is sent for a user's choice, even of the entry already shown, so picking a preset
    // again puts its dates back after an edit by hand.
    connect(period_combo, qOverload<int>(&QComboBox::activated), this, &ReportDialog::choose_period);
    for (QDateEdit* edit : {from_edit, to_edit})
        connect(edit, &QDateEdit::dateChanged, this, &ReportDialog::make_report);
    resize(720, 640);
    // The combo already stands on its first entry and sends no activated for it, so the first
    // period is asked for directly.
    choose_period(0);
}

QString ReportDialog::tr(const QString& text) const { return translator().tr(text); }

// Works out the first and last day of a preset from today. Each end is the day before the next
// period's start, so month lengths and leap years need no handling.
void ReportDialog::choose_period(int preset)
{
    const QDate month(today.year(), today.month(), 1);
    // Integer division leads to the first month of the quarter: August gives (8 - 1) / 3 * 3 + 1 =
    // 7, December gives 10.
    const QDate quarter(today.year(), (today.month() - 1) / 3 * 3 + 1, 1);
    const QDate year(today.year(), 1, 1);
    // Preset 0, this month, has no case of its own; an unknown number falls back to it too.
    QDate from = month, to = month.addMonths(1).addDays(-1);
    switch (preset) {
    // addMonths carries over the year: in January this starts at 1 December of the year before.
    case 1: from = month.addMonths(-1), to = month.addDays(-1); break;
    case 2: from = quarter, to = quarter.addMonths(3).addDays(-1); break;
    case 3: from = quarter.addMonths(-3), to = quarter.addDays(-1); break;
    case 4: from = year, to = year.addYears(1).addDays(-1); break;
    case 5: from = year.addYears(-1), to = year.addDays(-1); break;
    default: break;
    }
    // Otherwise setting the start would at once make a report of the new start with the old end.
    // to_edit may signal, as both dates are in place by then.
    const QSignalBlocker quiet(from_edit);
    from_edit->setDate(from);
    to_edit->setDate(to);
    // Still needed after the two setDate calls: to_edit sends no signal when the new end equals
    // the old one.
    make_report();
}

void ReportDialog::make_report()
{
    // An end before the start is raised to the start: from the 10th to the 3rd counts the 10th
    // alone. The field itself keeps the date entered.
    shown = period_report(saved, from_edit->date(), std::max(from_edit->date(), to_edit->date()), today);
    figures->setHtml(figures_html(shown, texts()));
}

void ReportDialog::print_pdf()
{
    const QString proposed = QDir(documents_folder()).filePath("report_" + period_name(shown) + ".pdf");
    const QString path = FileDialog::get_save_file_name(this, tr("btn.report_pdf"), proposed, tr("PDF Files (*.pdf)"));
    if (path.isEmpty())
        return;
    // Taken from the stored company data, so edits not yet saved in the settings do not appear in
    // the PDF.
    const QString seller = QString::fromStdString(json::string_member(config().get_company_info(), "name"));
    if (Status made = write_report_pdf(shown, seller, path, texts(), language()); !made)
        MessageBox::critical(this, tr("Error"), fill(tr("Error generating PDF: {}"), {QString::fromStdString(made.error)}));
    else
        MessageBox::information(this, tr("Success"), fill(tr("report.saved"), {path}));
}

void ReportDialog::export_csv()
{
    const QString proposed = QDir(documents_folder()).filePath("report_" + period_name(shown) + ".csv");
    const QString path = FileDialog::get_save_file_name(this, tr("btn.report_csv"), proposed, tr("dlg.csv_files"));
    if (path.isEmpty())
        return;
    // The CSV is made whole in memory and handed over with its length, so its bytes need no
    // closing zero.
    const QByteArray csv = report_csv(shown, texts(), csv_style_for(language()));
    if (Status saved_csv = atomic_file::replace(path, std::string_view(csv.constData(), size_t(csv.size())));
        !saved_csv)
        MessageBox::critical(this, tr("Error"), QString::fromStdString(saved_csv.error));
    else
        MessageBox::information(this, tr("Success"), fill(tr("report.saved"), {path}));
}

void ReportDialog::export_for_bookkeeper()
{
    // A new folder, named in the save dialog: the bookkeeper's, apart from the data.
    const QString proposed = QDir(documents_folder()).filePath("Tillory_" + period_name(shown));
    const QString chosen = FileDialog::get_save_file_name(this, tr("dlg.bookkeeper_folder"), proposed, QString());
    if (chosen.isEmpty())
        return;
    BookkeeperFiles done;
    // The leading :: reaches the free function; the plain name would mean this method, which hides
    // it. done is filled by the call, while the status tells whether the export failed as a whole.
    const Status written = ::export_for_bookkeeper(shown, folder, chosen, language(), csv_style_for(language()),
                                                   chosen_einvoice_profile(), config().get_company_info(), done);
    if (!written) {
        MessageBox::critical(this, tr("Error"), QString::fromStdString(written.error));
        return;
    }
    const QString told = fill(tr("report.bookkeeper_done"), {QString::number(done.documents), chosen});
    // An export that succeeded can still list problems; they are then shown below the count as a
    // warning, one to a line.
    if (done.problems.isEmpty())
        MessageBox::information(this, tr("Success"), told);
    else
        MessageBox::warning(this, tr("Warning"), told + "\n\n" + tr("report.bookkeeper_problems") + '\n'
                                                     + done.problems.join('\n'));
}

void show_period_report(QWidget* parent)
{
    // The day is read once, so a dialog left open past midnight keeps reckoning from the day it
    // was opened.
    ReportDialog dialog(parent, QDir::currentPath(), Clock::today());
    DialogRunner::exec(dialog);
}
