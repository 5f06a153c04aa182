// The period's report: its figures against an independent sum over a table of
// random records (kinds, rates and grounds of 0 %, credit notes, advance
// invoices deducted by final ones, payments, currencies, dates across a year's
// change); the same figures from the folder's index in a fresh process; its
// CSV read back by Python's csv module; its page in each language.
#include "core/clock.h"
#include "invoice/document_kind.h"
#include "invoice/invoice_files.h"
#include "invoice/saved_invoices.h"
#include "locale/default_locales.h"
#include "pdf_pages.h"
#include "gui/tabs/report_dialog.h"
#include "reports/period_report.h"
#include "reports/report_csv.h"
#include "reports/report_page.h"
#include "test_env.h"

#include <QDateEdit>
#include <QJsonArray>
#include <QPushButton>
#include <QTextBrowser>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>

#include <map>

namespace {

// The returned function holds its own copy of the language, so it stays valid after the argument
// is gone. Expected labels are looked up through it, which keeps the tests independent of a
// label's wording.
report_texts::Translate table_of(const QString& language)
{
    return [language](const QString& key) {
        return QString::fromStdString(json::string_member(default_locales::table(language.toStdString()),
                                                          key.toStdString(), key.toStdString()));
    };
}

// Half away from zero, of a non-negative numerator.
long long rounded(long long numerator, long long denominator) { return (numerator + denominator / 2) / denominator; }

// The period spans the change of year. Today lies after its end, so a report that aged debts by
// today instead of by the period's last day would differ from the sum below.
const QDate from(2026, 12, 1), to(2027, 1, 31), today(2027, 3, 1);

// What the test expects of one currency, summed here by its own reckoning.
struct Expected {
    // Keyed by the number of the DocumentKind; proformas and quotes are counted here although they
    // add no money.
    std::map<int, int> documents;
    std::map<QString, std::pair<long long, long long>> taxes; // "S 20" or "AE"/"E reason": base, tax
    // Money is held in whole minor units (cents, or yen), so the sums are exact and can be
    // compared for equality.
    long long net = 0, tax = 0, paid = 0, owed = 0;
    std::map<QString, long long> clients;
    // Unpaid amounts by days past due at the period's end: up to 30, 60, 90, and more. Unlike
    // owed, which covers documents dated in the period, these also take in earlier ones.
    long long open[4] = {0, 0, 0, 0};
    int open_count[4] = {0, 0, 0, 0};
};

// A record beside its money as reckoned by the test. The invoice must match what was last saved,
// since the independent sum reads its payments and advances from here.
struct Made {
    Invoice invoice;
    std::map<QString, std::pair<long long, long long>> groups; // as reckoned here
    long long gross = 0;
};

QString key_of(const InvoiceLine& line)
{
    // Taxed lines group by rate alone, as "S 20"; lines at 0 % group by category and reason. An
    // empty reason leaves a trailing space, "AE ", and the report's rows must be given keys of the
    // same form before the maps are compared.
    return line.tax > 0 ? "S " + QString::number(line.tax) : line.vat_category + ' ' + line.exemption_reason;
}

// The lines' money by the rule the program states: a line's net is
// quantity × price less its discount, rounded to the currency's minor units;
// each rate's VAT is its net sum at the rate, rounded once.
void reckon(Made& m, int places)
{
    const long long unit = places == 0 ? 1 : 100;
    m.groups.clear();
    for (const InvoiceLine& line : m.invoice.lines) {
        // The price is turned into whole minor units before multiplying, so the rest is integer
        // arithmetic.
        const long long price = llround(line.price * unit);
        // The discount is applied as a percentage left over and divided out once: 3 at 12.35 less
        // 25 % is 3 × 1235 × 75 = 277875, which rounds to 2779 cents. The quantity is taken as a
        // whole number, which holds for the records made here.
        const long long net = rounded(llround(line.quantity) * price * llround(100 - line.discount), 100);
        m.groups[key_of(line)].first += net;
    }
    m.gross = 0;
    for (auto& [key, g] : m.groups) {
        // Only "S" groups carry VAT, and the rate is read back from the key after its
        // two-character prefix. A base of 370350 at 19 % gives 70367; the "AE" and "E" groups keep
        // a tax of 0.
        if (key.startsWith("S "))
            g.second = rounded(g.first * key.mid(2).toLongLong(), 100);
        m.gross += g.first + g.second;
    }
}

// The draws come from one shared sequence, so adding or reordering a draw changes the records made
// after it.
InvoiceLine random_line(QRandomGenerator& random)
{
    InvoiceLine line;
    line.name = "Item";
    line.quantity = random.bounded(1, 6);
    line.price = random.bounded(1, 50000) / 100.0;
    line.discount = QList<double>{0, 10, 25}[random.bounded(3)];
    // Indexes 0 to 4 pick a taxed rate; 5 and 6 both mean 0 % but with different grounds, so they
    // must end up in separate groups.
    const int rate = random.bounded(7);
    line.tax = QList<double>{7, 10, 19, 20, 21, 0, 0}[rate];
    if (rate == 5)
        line.vat_category = "AE";
    if (rate == 6) {
        line.vat_category = "E";
        // Comma and quotes are characters that a CSV cell has to escape.
        line.exemption_reason = "Art. 132, 1 (i) \"Education\"";
    }
    return line;
}

} // namespace

class TestPeriodReport : public QObject {
    Q_OBJECT
private slots:
    // Makes random records and saves them, sums them here without the report's code, then compares
    // the report currency by currency. Last, the program itself is run and its CSV compared with a
    // report built in this process.
    void figures_equal_an_independent_sum()
    {
        TestEnv env;
        // The fixed seed gives the same records on each run, so a failure can be repeated.
        QRandomGenerator random(4107);
        const QStringList currencies{"EUR", "RSD", "JPY"};
        const QStringList clients{"Ana Kovač - Kovač, \"Novi\" d.o.o.", "Bob - ", "Chen Li - 丽华贸易"};
        std::vector<Made> made;
        std::map<QString, Expected> expected;
        // Reckons a record's money with its currency's decimals, saves it, and keeps both in made.
        // Later steps take the gross from there instead of computing it again.
        auto add = [&](Invoice invoice) {
            Made m{std::move(invoice), {}, 0};
            reckon(m, m.invoice.currency == "JPY" ? 0 : 2);
            QVERIFY(save_invoice_record(m.invoice, nullptr));
            made.push_back(std::move(m));
        };
        int number = 0;
        for (int i = 0; i < 90; ++i) {
            // Dates run from 20 days before the period's start to 79 days after it, 11 November to
            // 18 February, so some can fall outside the period on either side.
            Invoice d = Invoice::blank(from.addDays(random.bounded(-20, 80)));
            d.currency = currencies[random.bounded(3)];
            d.client = clients[random.bounded(3)];
            d.due_date = d.invoice_date.addDays(random.bounded(0, 60));
            const int lines = random.bounded(1, 4);
            for (int l = 0; l < lines; ++l)
                d.lines.push_back(random_line(random));
            // Yen has no minor unit, so prices are scaled up and cut to whole numbers: 123.45
            // becomes 1234.
            if (d.currency == "JPY")
                for (InvoiceLine& l : d.lines)
                    l.price = std::floor(l.price * 10);
            // Of ten draws, 0 to 4 give an invoice, 5 a proforma, 6 a quote and 7 to 9 an advance
            // invoice.
            const int kind = random.bounded(10);
            d.kind = kind < 5 ? DocumentKind::Invoice : kind < 6 ? DocumentKind::Proforma
                   : kind < 7 ? DocumentKind::Quote : DocumentKind::AdvanceInvoice;
            // One counter serves all kinds, so numbers are unique, which the lookup by number
            // further down depends on.
            d.number = QString("D-%1").arg(++number, 3, 10, QChar('0'));
            d.based_on = d.kind == DocumentKind::Invoice || d.kind == DocumentKind::AdvanceInvoice ? "P-1" : "";
            add(d);
            // This reference is good only until the next add, which may move the vector's
            // elements; gross is therefore taken out before the follow-up documents are added.
            Made& m = made.back();
            const double gross = double(m.gross) / (d.currency == "JPY" ? 1 : 100);
            if (random.bounded(3) == 0 && is_tax_document(d.kind)) {
                // Pays between one and ten tenths of the gross, cut down to one decimal, so a
                // payment is never above the gross: five tenths of 119.99 gives 59.9.
                m.invoice.payments = {{d.invoice_date.addDays(3), std::floor(gross * random.bounded(1, 11)) / 10, {}}};
                // Saved a second time so that the stored record has the payment that made already
                // holds.
                QVERIFY(save_invoice_record(m.invoice, nullptr));
            }
            if (d.kind == DocumentKind::AdvanceInvoice) {
                // A final invoice for the whole sale, deducting this advance.
                Invoice final_invoice = d;
                final_invoice.kind = DocumentKind::Invoice;
                final_invoice.number = QString("D-%1").arg(++number, 3, 10, QChar('0'));
                final_invoice.invoice_date = d.invoice_date.addDays(random.bounded(0, 40));
                // The final invoice repeats the advance's lines and adds one, so its groups cover
                // those of the advance and something is left after the deduction.
                final_invoice.lines.push_back(random_line(random));
                if (final_invoice.currency == "JPY")
                    final_invoice.lines.back().price = std::floor(final_invoice.lines.back().price * 10);
                final_invoice.payments.clear();
                final_invoice.advances = {{d.number, d.invoice_date, gross}};
                add(final_invoice);
            }
            // Only invoices made directly in this loop get credit notes; the final invoices that
            // follow an advance do not.
            if (d.kind == DocumentKind::Invoice && random.bounded(5) == 0) {
                Invoice note = d;
                note.kind = DocumentKind::CreditNote;
                note.number = QString("D-%1").arg(++number, 3, 10, QChar('0'));
                note.based_on = d.number;
                note.based_on_date = d.invoice_date;
                note.invoice_date = d.invoice_date.addDays(random.bounded(0, 20));
                // Credits the first line only, which cannot come to more than the invoice itself.
                note.lines.resize(1);
                note.payments.clear();
                add(note);
            }
        }

        // The independent sum.
        std::map<QString, const Made*> by_number;
        // Pointers into made are taken only now, when the vector no longer grows.
        for (const Made& m : made)
            by_number[m.invoice.number] = &m;
        std::map<QString, long long> credited;
        for (const Made& m : made)
            if (m.invoice.kind == DocumentKind::CreditNote)
                credited[m.invoice.based_on] += m.gross;
        for (const Made& m : made) {
            const Invoice& d = m.invoice;
            const int places = d.currency == "JPY" ? 0 : 2;
            const long long unit = places ? 100 : 1;
            long long paid = 0;
            for (const Payment& p : d.payments)
                paid += llround(p.amount * unit);
            long long deducted = 0;
            // Uses the advance's gross as reckoned here, not the amount written in the deduction,
            // so a wrong amount there would not slip into the expected figures.
            for (const AdvanceDeduction& a : d.advances)
                deducted += by_number[a.number]->gross;
            const bool owes = d.kind == DocumentKind::Invoice || d.kind == DocumentKind::AdvanceInvoice;
            // Payments and credit notes lower the debt whatever their own dates, even after the
            // period's end. An invoice without a credit note finds no entry and gets 0.
            const long long due = m.gross - deducted - paid - credited[d.number];
            Expected& e = expected[d.currency];
            // Stands before the period check because an unpaid invoice from before the period is
            // still open at its end; only later ones are left out.
            if (owes && due > 0 && d.invoice_date <= to) {
                // A document not yet due counts as 0 days late and falls in the first bracket. One
                // due on 15 December is 47 days late on 31 January and falls in the second.
                const qint64 late = std::max<qint64>(0, d.due_date.daysTo(to));
                const int b = late <= 30 ? 0 : late <= 60 ? 1 : late <= 90 ? 2 : 3;
                e.open[b] += due;
                ++e.open_count[b];
            }
            // From here on only documents dated within the period count, both its end days
            // included.
            if (d.invoice_date < from || d.invoice_date > to)
                continue;
            ++e.documents[int(d.kind)];
            if (!is_tax_document(d.kind))
                continue;
            // A credit note's positive amounts are taken off the base, the VAT and the client's
            // revenue.
            const long long sign = d.kind == DocumentKind::CreditNote ? -1 : 1;
            // Adds the groups of source with the sign s, but books the revenue to the client of d,
            // the document being counted, also when source is one of its advances.
            auto count = [&](const Made& source, long long s) {
                for (const auto& [key, g] : source.groups) {
                    e.taxes[key].first += s * g.first;
                    e.taxes[key].second += s * g.second;
                    e.net += s * g.first;
                    e.tax += s * g.second;
                    e.clients[d.client] += s * g.first;
                }
            };
            count(m, sign);
            // A final invoice counts only what exceeds its advances, so the sale is not taxed
            // twice: 300 after an advance of 100 adds 200. This holds even if the advance was
            // dated before the period.
            for (const AdvanceDeduction& a : d.advances)
                count(*by_number[a.number], -1);
            e.paid += paid;
            // Payment and credit together can exceed the gross; such a surplus counts as 0 and
            // does not reduce what others owe.
            if (owes)
                e.owed += std::max(0LL, due);
        }

        const PeriodReport report = period_report(list_saved_invoices(env.work()), from, to, today);
        QCOMPARE(int(report.currencies.size()), int(expected.size()));
        for (const CurrencyReport& r : report.currencies) {
            const Expected& e = expected[r.currency];
            for (DocumentKind kind : document_kinds)
                QCOMPARE(r.documents[size_t(kind)], e.documents.count(int(kind)) ? e.documents.at(int(kind)) : 0);
            std::map<QString, std::pair<long long, long long>> taxes;
            for (const ReportTaxRow& t : r.taxes) {
                const QString key = t.category == "S" ? "S " + QString::number(t.rate) : t.category + ' ' + t.reason;
                // Groups that cancel out to zero are left out on both sides, so the comparison
                // does not depend on whether the report lists them.
                if (t.base != 0 || t.tax != 0)
                    taxes[key] = {t.base, t.tax};
            }
            std::map<QString, std::pair<long long, long long>> wanted;
            for (const auto& [key, g] : e.taxes)
                if (g.first != 0 || g.second != 0)
                    wanted[key] = g;
            QCOMPARE(taxes, wanted);
            QCOMPARE(r.net, e.net);
            QCOMPARE(r.tax, e.tax);
            QCOMPARE(r.gross, e.net + e.tax);
            QCOMPARE(r.paid, e.paid);
            QCOMPARE(r.owed, e.owed);
            std::map<QString, long long> revenue;
            for (const ClientRevenue& c : r.clients)
                revenue[c.client] = c.net;
            QCOMPARE(revenue, e.clients);
            // Expected has room for four brackets, so age_brackets cannot be raised without
            // widening its arrays.
            for (int b = 0; b < age_brackets; ++b) {
                QCOMPARE(r.open[size_t(b)], e.open[b]);
                QCOMPARE(r.open_count[size_t(b)], e.open_count[b]);
            }
        }
        // The table reached what it is meant to: each kind and each currency, a year's change.
        QVERIFY(expected.size() == 3);
        // Checks that the journal has documents from both calendar years, as otherwise the change
        // of year would go untested.
        QVERIFY(std::any_of(report.journal.begin(), report.journal.end(),
                            [](const JournalRow& j) { return j.date.year() == 2026; }));
        QVERIFY(std::any_of(report.journal.begin(), report.journal.end(),
                            [](const JournalRow& j) { return j.date.year() == 2027; }));

        // A fresh process reads the same figures from the index the listing left.
        const QString program = QStringLiteral(TILLORY_EXECUTABLE);
        const QStringList args{"report", "--from", "2026-12-01", "--to", "2027-01-31", "--csv"};
        QByteArray csv;
        // Two separate runs must both succeed; only the second one's output is kept for the
        // comparison.
        for (int run = 0; run < 2; ++run) {
            QProcess process;
            process.start(program, args);
            QVERIFY(process.waitForFinished(60000));
            QCOMPARE(process.exitCode(), 0);
            csv = process.readAllStandardOutput();
        }
        QVERIFY(QFileInfo::exists(env.work_file(".tillory_index")));
        // The program is given no date for today, so the report to compare with takes
        // Clock::today() and not the fixed date used above.
        const PeriodReport again = period_report(list_saved_invoices(env.work()), from, to, Clock::today());
        // The comparison is byte for byte, so labels, order of rows and number style must agree as
        // well as the figures.
        QCOMPARE(QString::fromUtf8(csv), QString::fromUtf8(report_csv(again, table_of("en"), csv_style_for("en"))));
    }

    // Read back by Python's csv module, in a spreadsheet's style of each kind.
    void csv_reads_back_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("delimiter");
        QTest::newRow("en") << "en" << ",";
        QTest::newRow("de") << "de" << ";";
    }
    // Saves one invoice, writes both CSV files in the language's style and lets an independent
    // parser split them, so that delimiter, quoting and decimal sign are tested together.
    void csv_reads_back()
    {
        QFETCH(QString, language);
        QFETCH(QString, delimiter);
        TestEnv env;
        Invoice d = Invoice::blank(QDate(2027, 1, 10));
        d.number = "INV-2027-001";
        d.kind = DocumentKind::Invoice;
        d.based_on = "P-1";
        d.currency = "EUR";
        // Comma, quotes and a line break in one name: the cell must come back as a single value in
        // either style.
        d.client = "Kovač, \"Novi\"\nd.o.o.";
        InvoiceLine line;
        line.name = "Servis";
        line.quantity = 3;
        line.price = 1234.5;
        line.tax = 19;
        d.lines = {line};
        QVERIFY(save_invoice_record(d, nullptr));
        const PeriodReport report = period_report(list_saved_invoices(env.work()), QDate(2027, 1, 1),
                                                  QDate(2027, 12, 31), QDate(2027, 1, 10));
        const QString report_file = env.work_file("report.csv"), journal_file = env.work_file("journal.csv");
        write_bytes(report_file, report_csv(report, table_of(language), csv_style_for(language)));
        write_bytes(journal_file, journal_csv(report, table_of(language), csv_style_for(language)));
        QByteArray bytes = read_bytes(journal_file);
        // The byte order mark lets spreadsheet programs recognise the file as UTF-8.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.contains("\r\n"));

        QProcess python;
        // "utf-8-sig" strips the byte order mark, which would otherwise stick to the first cell;
        // newline='' leaves line ends to the csv module, so the break inside the client's name
        // survives. The result is a list of files, each a list of rows.
        python.start("python3", {"-c", "import csv, json, sys\n"
                                       "rows = []\n"
                                       "for name in sys.argv[2:]:\n"
                                       "    with open(name, newline='', encoding='utf-8-sig') as f:\n"
                                       "        rows.append(list(csv.reader(f, delimiter=sys.argv[1])))\n"
                                       "print(json.dumps(rows))\n",
                                 delimiter, report_file, journal_file});
        QVERIFY(python.waitForFinished(30000));
        QCOMPARE(python.exitCode(), 0);
        const QJsonArray files = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
        QCOMPARE(files.size(), 2);
        const QJsonArray journal = files[1].toArray();
        QCOMPARE(journal.size(), 2); // the header and the one document
        // The style with semicolons writes a decimal comma, the one with commas a decimal point.
        const QString comma = delimiter == ";" ? "," : ".";
        const QStringList row = [&] {
            QStringList r;
            for (const QJsonValue& v : journal[1].toArray())
                r << v.toString();
            return r;
        }();
        // 3 × 1234.50 = 3703.50, its VAT at 19 % 703.67 (703.665 rounded away from zero).
        QCOMPARE(row.mid(0, 8), (QStringList{"2027-01-10", "INV-2027-001", table_of(language)("kind.invoice"), d.client,
                                             "EUR", "3703" + comma + "50", "703" + comma + "67",
                                             "4407" + comma + "17"}));
        QStringList totals;
        for (const QJsonValue& r : files[0].toArray()) {
            // Rows may be shorter than the cells read here: a const QJsonArray returns an
            // undefined value beyond its end, which reads as an empty string and matches no label.
            const QJsonArray cells = r.toArray();
            if (cells[2].toString() == table_of(language)("report.total"))
                totals << cells[4].toString() << cells[5].toString() << cells[6].toString();
        }
        // Comparing the whole list also demands that there is exactly one total row.
        QCOMPARE(totals, (QStringList{"3703" + comma + "50", "703" + comma + "67", "4407" + comma + "17"}));
    }

    // The first string of each row is the page's title, expected as its first line; the others may
    // stand anywhere in the text.
    void page_in_each_language_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("en") << "en" << QStringList{"PERIOD REPORT", "From Jan 1, 2027 to Dec 31, 2027", "VAT 19 %",
                                                   "Revenue per client", "3,703.50 EUR"};
        QTest::newRow("sr") << "sr" << QStringList{"IZVEŠTAJ ZA PERIOD", "Od 01.01.2027. do 31.12.2027.", "PDV 19 %",
                                                   "3.703,50 EUR"};
        QTest::newRow("de") << "de" << QStringList{"PERIODENBERICHT", "Vom 01.01.2027 bis 31.12.2027", "MwSt. 19 %",
                                                   "Umsatz je Kunde", "3.703,50 EUR"};
        // Spanish leaves a four-digit number ungrouped, hence "3703,50" where Serbian and German
        // print "3.703,50".
        QTest::newRow("es") << "es" << QStringList{"INFORME DEL PERIODO", "Del 01/01/2027 al 31/12/2027", "IVA 19 %",
                                                   "3703,50 EUR"};
        QTest::newRow("zh") << "zh" << QStringList{"期间报告", "自 2027年1月1日 至 2027年12月31日", "3,703.50 EUR"};
    }
    void page_in_each_language()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, printed);
        TestEnv env;
        Invoice d = Invoice::blank(QDate(2027, 1, 10));
        d.number = "INV-2027-001";
        d.kind = DocumentKind::Invoice;
        d.based_on = "P-1";
        d.currency = "EUR";
        d.client = "Ana - Acme";
        InvoiceLine line;
        line.quantity = 3;
        line.price = 1234.5;
        line.tax = 19;
        d.lines = {line};
        QVERIFY(save_invoice_record(d, nullptr));
        const PeriodReport report = period_report(list_saved_invoices(env.work()), QDate(2027, 1, 1),
                                                  QDate(2027, 12, 31), QDate(2027, 1, 10));
        QVERIFY(write_report_pdf(report, "Norvale d.o.o.", env.work_file("r.pdf"), table_of(language), language));
        const Pdf pdf = read_pdf(env.work_file("r.pdf"));
        // value(0) gives an empty default if there is no page or line, so an unreadable PDF fails
        // the comparison instead of crashing the test.
        QCOMPARE(pdf.pages.value(0).lines.value(0), printed.first());
        const QString text = pdf.all_text();
        for (const QString& line : printed)
            QVERIFY2(text.contains(line), qPrintable(line + " in\n" + text));
    }

    // In the window: the figures of the period chosen, and the bookkeeper's
    // folder with the journal and every document's PDF named by number.
    void window_and_bookkeeper()
    {
        TestEnv env;
        Invoice d = Invoice::blank(QDate(2027, 1, 10));
        d.number = "INV-2027-001";
        d.kind = DocumentKind::Invoice;
        d.based_on = "P-1";
        d.currency = "EUR";
        d.client = "Ana - Acme";
        InvoiceLine line;
        line.quantity = 3;
        line.price = 1234.5;
        line.tax = 19;
        d.lines = {line};
        QVERIFY(save_invoice_record(d, nullptr));
        // The quote repeats the invoice's lines, so if it were wrongly counted as revenue the
        // figures shown would double.
        Invoice offer = d;
        offer.kind = DocumentKind::Quote;
        offer.number = "QUO-2027-001";
        offer.based_on.clear();
        QVERIFY(save_invoice_record(offer, nullptr));
        ReportDialog dialog(nullptr, env.work(), QDate(2027, 1, 20));
        QCOMPARE(dialog.from_edit->date(), QDate(2027, 1, 1)); // this month
        QCOMPARE(dialog.to_edit->date(), QDate(2027, 1, 31));
        const QString shown = dialog.figures->toPlainText();
        QVERIFY2(shown.contains("€3,703.50") && shown.contains("€703.67") && shown.contains("Quote"), qPrintable(shown));
        dialog.from_edit->setDate(QDate(2026, 12, 1));
        dialog.to_edit->setDate(QDate(2026, 12, 31));
        // Changing the dates must refresh the figures with no further call; both records are dated
        // in January, so December has none.
        QVERIFY(dialog.figures->toPlainText().contains("No documents in this period."));
        // The period goes back to January before the export, which takes its documents and the
        // journal's file name from the dates chosen.
        dialog.from_edit->setDate(QDate(2027, 1, 1));
        dialog.to_edit->setDate(QDate(2027, 1, 31));

        const QString folder = env.home() + "/for the bookkeeper";
        // The folder has to be queued before the click, because click() runs the handler at once
        // and the handler asks for it.
        ui().queue_file_name(folder);
        dialog.bookkeeper_btn->click();
        const QList<MessageBox::Shown> boxes = ui().take_boxes();
        QCOMPARE(boxes.size(), 1);
        // The two documents are the invoice and the quote. Only the beginning is compared, so the
        // message may go on after it.
        QVERIFY2(boxes[0].text.startsWith("The period's journal and 2 documents were written to " + folder + "."),
                 qPrintable(boxes[0].text));
        QStringList files = QDir(folder).entryList(QDir::Files);
        QVERIFY(files.contains("journal_2027-01-01_2027-01-31.csv"));
        QVERIFY(files.contains("invoice_INV-2027-001.pdf"));
        QVERIFY(files.contains("invoice_QUO-2027-001.pdf"));
        QVERIFY(!files.contains("invoice_QUO-2027-001.xml")); // no tax document
        QCOMPARE(read_pdf(folder + "/invoice_QUO-2027-001.pdf").pages.value(0).lines.value(0), QString("QUOTATION"));
    }
};

TILLORY_TEST_MAIN(TestPeriodReport)
#include "tst_period_report.moc"
