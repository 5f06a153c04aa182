/*
 * Lays a finished report out as a PDF and writes it to a path. The helpers build styled cells,
 * tables and headings; write_report_pdf sets up the page, adds the title and period, then gives
 * each currency four tables: document kinds, VAT with totals, clients, and open items by age.
 * Content is added in reading order, and only once it is complete is the document finished into
 * bytes and those written out. A failure in either of these last two steps comes back as the
 * Status.
 */
#include "reports/report_page.h"

#include "core/atomic_file.h"
#include "invoice/invoice_totals.h"
#include "locale/currency_helpers.h"
#include "locale/date_display.h"
#include "locale/simple_translator.h"
#include "pdf/pdf_layout.h"

using report_texts::text;

namespace {

pdf::Cell cell(const QString& content, bool bold = false, pdf::Align align = pdf::Align::Left)
{
    pdf::Cell c;
    c.text = content;
    c.size = 9;
    c.bold = bold;
    c.align = align;
    c.pad_top = c.pad_bottom = 2;
    if (align == pdf::Align::Right)
        c.wrap = pdf::Wrap::None; // an amount and its currency stay on one line
    return c;
}

// A table of `columns` whose first row is its bold header, repeated on each page.
pdf::Table table(const std::vector<double>& columns, const QStringList& headers)
{
    // The column widths passed in below add up to 180 for each table, which keeps the tables
    // equally wide; changing one width means adjusting its neighbours.
    pdf::Table t;
    t.columns = columns;
    t.grid = 0.5;
    t.grid_color = QColor(0xd0, 0xd0, 0xd0);
    t.header_rows = 1;
    std::vector<pdf::Cell> header;
    for (int i = 0; i < headers.size(); ++i) {
        // The first column holds names and the rest figures, so each header aligns like the cells
        // under it.
        pdf::Cell c = cell(headers[i], true, i == 0 ? pdf::Align::Left : pdf::Align::Right);
        c.background = QColor(0xe0, 0xe0, 0xe0);
        header.push_back(c);
    }
    // The header has to be the first row, as header_rows covers the top of the table; callers
    // append their data after it.
    t.rows.push_back(header);
    return t;
}

pdf::Paragraph heading(const QString& content, double size)
{
    pdf::Paragraph p;
    p.size = size;
    p.bold(content);
    return p;
}

} // namespace

Status write_report_pdf(const PeriodReport& report, const QString& seller, const QString& path,
                        const report_texts::Translate& tr, const QString& language)
{
    const QString locale = locale_for_language(language);
    const auto date = [&](const QDate& d) { return document_date(d, language); };
    pdf::PageSetup page;
    page.language = language;
    page.title = text(tr, "report.title");
    page.creator = QStringLiteral("Tillory");
    // The footer function holds its own copy of tr, so it depends on no reference when it is
    // called for a page.
    page.footer.text = [tr](int n, int count) {
        return fill(text(tr, "pdf.page_of"), {QString::number(n), QString::number(count)});
    };
    pdf::Document doc(page);
    doc.paragraph(heading(text(tr, "report.title"), 16));
    doc.gap(2);
    pdf::Paragraph about;
    about.size = 10;
    about.text(fill(text(tr, "report.period_of"), {date(report.from), date(report.to)}));
    // A seller of nothing but spaces adds no line.
    if (!seller.trimmed().isEmpty())
        about.line_break().text(seller.trimmed());
    doc.paragraph(about);
    // Without currencies the loop below does nothing, so this sentence is the whole body and a PDF
    // is still written.
    if (report.currencies.empty()) {
        doc.gap(6);
        pdf::Paragraph none;
        none.text(text(tr, "report.nothing"));
        doc.paragraph(none);
    }
    const auto right = pdf::Align::Right;
    for (const CurrencyReport& r : report.currencies) {
        // Amounts stay in minor units until here: 123456 at 2 places becomes 1234.56, then takes
        // the locale's number style and the currency code after a space.
        const auto amount = [&](long long minor) {
            return format_decimal_text(Money{minor, r.places}.fixed(), locale) + ' ' + r.currency;
        };
        doc.gap(7);
        doc.paragraph(heading(fill(text(tr, "report.currency_heading"), {r.currency}), 12));
        doc.gap(2);
        pdf::Table kinds = table({120, 60}, {text(tr, "report.documents"), text(tr, "report.count")});
        for (DocumentKind kind : document_kinds)
            if (const int n = r.documents[size_t(kind)])
                kinds.rows.push_back({cell(report_texts::kind_name(tr, kind)), cell(QString::number(n), false, right)});
        doc.table(kinds);
        doc.gap(3);
        pdf::Table vat = table({75, 35, 35, 35}, {text(tr, "report.vat_breakdown"), text(tr, "report.net"),
                                                  text(tr, "report.vat"), text(tr, "report.gross")});
        for (const ReportTaxRow& t : r.taxes)
            vat.rows.push_back({cell(report_texts::tax_row_name(tr, t, locale)), cell(amount(t.base), false, right),
                                cell(amount(t.tax), false, right), cell(amount(t.base + t.tax), false, right)});
        // The totals are the report's own figures, not a sum of the rows above.
        vat.rows.push_back({cell(text(tr, "report.total"), true), cell(amount(r.net), true, right),
                            cell(amount(r.tax), true, right), cell(amount(r.gross), true, right)});
        // Empty cells fill the net and VAT columns so that the amount lands in the fourth.
        vat.rows.push_back({cell(text(tr, "report.paid")), cell({}), cell({}), cell(amount(r.paid), false, right)});
        vat.rows.push_back({cell(text(tr, "report.owed")), cell({}), cell({}), cell(amount(r.owed), false, right)});
        doc.table(vat);
        doc.gap(3);
        pdf::Table clients = table({130, 50}, {text(tr, "report.revenue"), text(tr, "report.net")});
        for (const ClientRevenue& c : r.clients)
            clients.rows.push_back({cell(report_texts::client_name(tr, c.client)), cell(amount(c.net), false, right)});
        doc.table(clients);
        doc.gap(3);
        pdf::Table ages = table({100, 30, 50}, {text(tr, "report.open_items"), text(tr, "report.count"),
                                                text(tr, "report.owed")});
        // One index picks the name, the count and the sum, so age_name must keep the order of the
        // brackets.
        for (int b = 0; b < age_brackets; ++b)
            ages.rows.push_back({cell(report_texts::age_name(tr, b)), cell(QString::number(r.open_count[size_t(b)]), false, right),
                                 cell(amount(r.open[size_t(b)]), false, right)});
        doc.table(ages);
    }
    // The whole PDF is built in memory first, so a failed finish returns before the file at path
    // is touched.
    QByteArray bytes;
    if (Status made = doc.finish(bytes); !made)
        return made;
    // The view borrows from bytes, which must live through the call; the length is passed because
    // a PDF can contain zero bytes.
    if (Status saved = atomic_file::replace(path, std::string_view(bytes.constData(), size_t(bytes.size()))); !saved)
        return Status::failure("cannot write " + path.toStdString() + ": " + saved.error);
    return Status::success();
}
