/*
 * Writes a finished report and its journal as CSV bytes. Both writers build one Csv with the
 * chosen style, give it the header row and then the data rows, and return its buffer. Quoting,
 * encoding and line ends happen in that one place, so the writers hand over plain texts. Each
 * amount is scaled by the decimal places of its own currency report or journal row.
 */
#include "reports/report_csv.h"

#include "invoice/invoice_totals.h"

#include <QStringList>

using report_texts::text;

namespace {

class Csv {
public:
    // The mark goes in before any row, since it counts only at the very start of the file.
    explicit Csv(const CsvStyle& style) : style(style) { out = QByteArrayLiteral("\xEF\xBB\xBF"); }
    void row(const QStringList& fields)
    {
        QStringList written;
        for (const QString& f : fields) {
            // The separator tested is the style's own: the amount 12,50 is quoted when a comma
            // separates and left bare when a semicolon does.
            const bool quoted = f.contains(style.separator) || f.contains('"') || f.contains('\n') || f.contains('\r');
            // QString::replace works in place, so the const field is copied first; the text a"b
            // comes out as "a""b".
            written << (quoted ? '"' + QString(f).replace('"', QLatin1String("\"\"")) + '"' : f);
        }
        out += written.join(style.separator).toUtf8() + "\r\n";
    }
    // Turns minor units into a number text: 123456 at 2 places gives 1234.56, or 1234,56 with a
    // decimal comma.
    QString amount(long long minor, int places) const
    {
        QString plain = Money{minor, places}.fixed();
        return style.decimal == QLatin1Char('.') ? plain : plain.replace('.', style.decimal);
    }
    QByteArray out;

private:
    CsvStyle style;
};

} // namespace

CsvStyle csv_style_for(const QString& language)
{
    // The match is exact, so "de-AT" gets the default style.
    if (language == QLatin1String("de") || language == QLatin1String("es") || language == QLatin1String("sr"))
        return {QLatin1Char(';'), QLatin1Char(',')};
    return {};
}

CsvStyle csv_style(const QString& language, const QString& separator, const QString& decimal)
{
    // Each argument overrides its own mark, and an unknown word keeps the language's: "de" with
    // "tab" and an unknown decimal gives a tab and a decimal comma.
    CsvStyle style = csv_style_for(language);
    if (separator == QLatin1String("comma"))
        style.separator = QLatin1Char(',');
    else if (separator == QLatin1String("semicolon"))
        style.separator = QLatin1Char(';');
    else if (separator == QLatin1String("tab"))
        style.separator = QLatin1Char('\t');
    if (decimal == QLatin1String("point"))
        style.decimal = QLatin1Char('.');
    else if (decimal == QLatin1String("comma"))
        style.decimal = QLatin1Char(',');
    return style;
}

QByteArray report_csv(const PeriodReport& report, const report_texts::Translate& tr, const CsvStyle& style)
{
    Csv csv(style);
    csv.row({text(tr, "report.section"), text(tr, "report.currency"), text(tr, "report.item"), text(tr, "report.count"),
             text(tr, "report.net"), text(tr, "report.vat"), text(tr, "report.gross")});
    const QString period = report.from.toString(Qt::ISODate) + QStringLiteral(" – ") + report.to.toString(Qt::ISODate);
    // Every row fills the same seven columns; {} holds an unused one open so that later figures
    // stay under their headers.
    csv.row({text(tr, "report.period"), {}, period, {}, {}, {}, {}});
    for (const CurrencyReport& r : report.currencies) {
        const auto amount = [&](long long minor) { return csv.amount(minor, r.places); };
        // Kinds without documents get no row. The count is found by the kind's numeric value,
        // which has to stay within the array.
        for (DocumentKind kind : document_kinds)
            if (const int n = r.documents[size_t(kind)])
                csv.row({text(tr, "report.documents"), r.currency, report_texts::kind_name(tr, kind), QString::number(n),
                         {}, {}, {}});
        const QString locale = QString(); // a spreadsheet's own number style: plain digits
        // The gross is added here in minor units: base 10000 and tax 2000 at 2 places give 120.00.
        for (const ReportTaxRow& t : r.taxes)
            csv.row({text(tr, "report.vat"), r.currency, report_texts::tax_row_name(tr, t, locale), {}, amount(t.base),
                     amount(t.tax), amount(t.base + t.tax)});
        csv.row({text(tr, "report.totals"), r.currency, text(tr, "report.total"), {}, amount(r.net), amount(r.tax),
                 amount(r.gross)});
        csv.row({text(tr, "report.totals"), r.currency, text(tr, "report.paid"), {}, {}, {}, amount(r.paid)});
        csv.row({text(tr, "report.totals"), r.currency, text(tr, "report.owed"), {}, {}, {}, amount(r.owed)});
        for (const ClientRevenue& c : r.clients)
            csv.row({text(tr, "report.revenue"), r.currency, report_texts::client_name(tr, c.client), {}, amount(c.net),
                     {}, {}});
        // Empty brackets are written too, so this block has the same rows for each currency.
        for (int b = 0; b < age_brackets; ++b)
            csv.row({text(tr, "report.open_items"), r.currency, report_texts::age_name(tr, b),
                     QString::number(r.open_count[size_t(b)]), {}, {}, amount(r.open[size_t(b)])});
    }
    return csv.out;
}

QByteArray journal_csv(const PeriodReport& report, const report_texts::Translate& tr, const CsvStyle& style)
{
    Csv csv(style);
    csv.row({text(tr, "report.date"), text(tr, "report.number"), text(tr, "report.kind"), text(tr, "report.client"),
             text(tr, "report.currency"), text(tr, "report.net"), text(tr, "report.vat"), text(tr, "report.gross"),
             text(tr, "report.paid"), text(tr, "report.owed"), text(tr, "report.due_date")});
    for (const JournalRow& j : report.journal) {
        const auto amount = [&](long long minor) { return csv.amount(minor, j.places); };
        // The client is written as stored, without the no-client text the report puts for a blank
        // name; a document without a valid due date ends in an empty field.
        csv.row({j.date.toString(Qt::ISODate), j.number, report_texts::kind_name(tr, j.kind), j.client, j.currency,
                 amount(j.net), amount(j.tax), amount(j.gross), amount(j.paid), amount(j.owed),
                 j.due_date.isValid() ? j.due_date.toString(Qt::ISODate) : QString()});
    }
    return csv.out;
}
