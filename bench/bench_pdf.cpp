// The printed invoice: a 1,000-line invoice written to PDF through the page
// layout, beside the same table drawn by a bare QPainter program (text per cell,
// grid lines, no layout layer, the same fonts) and beside ReportLab's platypus
// table, all in one run; a one-page invoice's time; the files' sizes.
// With a folder as argument it also leaves sample PDFs there to look at.
#include "bench_support.h"
#include "locale/default_locales.h"
#include "pdf/pdf_fonts.h"
#include "page/invoice_page.h"
#include "invoice/invoice_parties.h"
#include "page/proforma_classic.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Also passed to the ReportLab script, so all three tables have the same number of rows.
constexpr int lines = 1000;
// An odd count, so the median is the time of one real run with as many runs below it as above.
constexpr int runs = 7;

// Wall times in milliseconds, kept in the order they ran. The median sorts a copy, so ms keeps
// that order. With no runs, all three figures are 0 instead of reading an empty vector.
struct Figures {
    std::vector<double> ms;
    double median() const
    {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        // The middle by index: 7 runs give s[3], the fourth smallest. An even count would give the
        // upper of the two middle values, not their mean.
        return s.empty() ? 0 : s[s.size() / 2];
    }
    double low() const { return ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end()); }
    double high() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// Calls work count times and keeps each time separately, so a slow first call shows in the range.
// Callers that take .ms[0] from the result must pass a count of at least 1.
template <typename Work>
Figures timed(int count, Work work)
{
    Figures f;
    for (int i = 0; i < count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        f.ms.push_back(seconds_since(start) * 1e3);
    }
    return f;
}

struct Row {
    QString name, description;
    double quantity, price, discount, tax;
};

std::vector<Row> rows(int count, bool chinese = false)
{
    std::vector<Row> out;
    for (int i = 0; i < count; ++i) {
        if (chinese)
            out.push_back({QStringLiteral("产品 %1").arg(i), QStringLiteral("绿茶礼盒，一盒十二包 %1").arg(i), double(1 + i % 9),
                           10 + i % 97 + 0.25, double(i % 20), 8});
        else
            out.push_back({QStringLiteral("Item %1").arg(i), QStringLiteral("Description of item %1").arg(i),
                           double(1 + i % 9), 10 + i % 97 + 0.25, double(i % 20), 8});
    }
    return out;
}

// Builds the invoice in the JSON form that proforma_classic::build takes. Buyer, items and texts
// all draw on the document's own allocator, so they live only as long as the document does.
json::Document invoice_of(const std::vector<Row>& items)
{
    json::Document doc;
    auto& a = doc.GetAllocator();
    doc.SetObject();
    auto text = [&](const char* key, const QString& value) {
        // The key arrives as a plain pointer, so it is copied into the allocator. The literal keys
        // further down are only referred to, which is enough because literals last for the whole
        // program.
        doc.AddMember(json::Value(key, a), json::string(value.toStdString(), a), a);
    };
    text("invoice_number", "INV-2025-001");
    text("invoice_date", "05.03.2025");
    text("transaction_date", "05.03.2025");
    text("valid_until", "20.03.2025");
    json::Value buyer(rapidjson::kObjectType);
    buyer.AddMember("name", "Ana Kovač - Kovač d.o.o.", a);
    buyer.AddMember("address", "Trg republike 1", a);
    buyer.AddMember("city", "Niš", a);
    buyer.AddMember("vat", "123456789", a);
    buyer.AddMember("swift", "KOVARS22", a);
    doc.AddMember("buyer", buyer, a);
    json::Value list(rapidjson::kArrayType);
    for (const Row& r : items) {
        json::Value item(rapidjson::kObjectType);
        item.AddMember("name", json::string(r.name.toStdString(), a), a);
        item.AddMember("description", json::string(r.description.toStdString(), a), a);
        item.AddMember("quantity", r.quantity, a);
        item.AddMember("price", r.price, a);
        item.AddMember("discount", r.discount, a);
        item.AddMember("tax", r.tax, a);
        // PushBack moves the item into the list and leaves it null, which is why a new object is
        // made for each row.
        list.PushBack(item, a);
    }
    doc.AddMember("items", list, a);
    text("notes", "Payment within 15 days.");
    text("legal_clauses", "");
    return doc;
}

json::Document company()
{
    json::Document doc;
    json::parse(R"({"name": "Norvale Trade d.o.o.", "address": "Knez Mihailova 5", "city": "Beograd",
        "zip_code": "11000", "country": "Srbija", "phone": "+381 11 123 456", "email": "office@norvale.example",
        "tax_id": "100200300", "registration_number": "07654321"})",
                doc);
    return doc;
}

// The page's texts in a language, as the translator hands them over.
proforma_classic::Translate texts_of(const char* language)
{
    // Only the pointer to the language code is captured, so the string must outlive the returned
    // function. The callers pass literals. The table is looked up again for each key.
    return [language](const QString& key) {
        return QString::fromStdString(json::string_member(default_locales::table(language), key.toStdString()));
    };
}

// The same table with QPainter alone: per page the header row, then the rows,
// each cell's text placed by its measured width, and the grid lines.
void bare_painter(const std::vector<Row>& items, const QString& path)
{
    // A static initialiser, so the fonts are registered once per process, during the first bare
    // run. addApplicationFont returns a negative id on failure, and the bold file is then not
    // tried if the regular one failed.
    static const bool loaded = [] {
        return QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf") >= 0
               && QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf") >= 0;
    }();
    Q_UNUSED(loaded);
    QPdfWriter writer(path);
    // At 1200 dpi one millimetre is about 47.2 units and one point about 16.7. With margins of 0,
    // coordinates count from the corner of the sheet, so the 7.5 mm and 15 mm below are true page
    // distances.
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QSizeF(210, 297), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // Declared after the writer and so destroyed before it. The PDF is finished when the function
    // returns, and the measured time includes that work.
    QPainter painter(&writer);
    const double mm = 1200 / 25.4;
    const double pt = 1200 / 72.0;
    QFont head(QStringLiteral("Liberation Sans")), body(QStringLiteral("Liberation Sans"));
    head.setBold(true);
    head.setPointSizeF(10);
    body.setPointSizeF(9);
    // Measured against the writer, so widths come in the same 1200 dpi units as the column edges.
    // Metrics for the screen would put centred and right-aligned text in the wrong place.
    const QFontMetricsF head_fm(head, &writer);
    const QFontMetricsF body_fm(body, &writer);
    const double widths[] = {40, 60, 15, 20, 20, 15, 25};
    double edges[8] = {7.5 * mm};
    // Running sum of the widths: 7.5, 47.5, 107.5 mm and so on to 202.5. The columns take 195 mm,
    // which leaves 7.5 mm on each side of a 210 mm page.
    for (int c = 0; c < 7; ++c)
        edges[c + 1] = edges[c] + widths[c] * mm;
    const QStringList header{"Product", "Description", "Qty", "Price", "Discount %", "Tax %", "Total"};
    // 18.8 pt, about 6.63 mm, including 4 pt of space above and below the text. After the header,
    // 39 rows fit between 15 mm and 282 mm, so 1,000 rows take 26 pages.
    const double row_h = 8 * pt + 10.8 * pt;
    const double head_h = 8 * pt + 12 * pt;
    double y = 15 * mm;
    double page_top = y;
    QVector<QLineF> grid;
    // Closes the current page's table: the column lines from page_top down to y, the bottom line,
    // then all collected lines in one call. Drawing them last keeps the header's grey fill from
    // covering them. It must run before newPage, or the lines would land on the next page.
    auto flush_grid = [&]() {
        for (double x : edges)
            grid << QLineF(x, page_top, x, y);
        grid << QLineF(edges[0], y, edges[7], y);
        painter.setPen(QPen(Qt::black, 0.5 * pt));
        painter.drawLines(grid);
        grid.clear();
    };
    // Draws at y and moves y below the header. It leaves the bold font set, so the body font has
    // to be set again after each call.
    auto draw_header = [&]() {
        painter.fillRect(QRectF(edges[0], y, edges[7] - edges[0], head_h), QColor(0xE0, 0xE0, 0xE0));
        painter.setFont(head);
        painter.setPen(Qt::black);
        for (int c = 0; c < 7; ++c) {
            const double w = head_fm.horizontalAdvance(header[c]);
            painter.drawText(QPointF((edges[c] + edges[c + 1] - w) / 2, y + 4 * pt + 9.6 * pt), header[c]);
        }
        grid << QLineF(edges[0], y, edges[7], y);
        y += head_h;
    };
    draw_header();
    painter.setFont(body);
    for (const Row& r : items) {
        // Tested before the row is drawn, so no row is split between pages. y and page_top are
        // both reset before the new header, because the column lines start at page_top.
        if (y + row_h > 282 * mm) {
            flush_grid();
            writer.newPage();
            y = page_top = 15 * mm;
            draw_header();
            painter.setFont(body);
        }
        // The discount comes off first, then tax is added to what is left. Row 1: 2 x 11.25 =
        // 22.5, less 1% is 22.275, plus 8% is 24.057.
        const double total = r.quantity * r.price * (1 - r.discount / 100) * (1 + r.tax / 100);
        const QString cells[] = {r.name,
                                 r.description,
                                 proforma_classic::fixed(r.quantity, 0),
                                 proforma_classic::fixed(r.price, 2) + " EUR",
                                 proforma_classic::fixed(r.discount, 1) + '%',
                                 proforma_classic::fixed(r.tax, 1) + '%',
                                 proforma_classic::fixed(total, 2) + " EUR"};
        painter.setPen(Qt::black);
        for (int c = 0; c < 7; ++c) {
            const double w = body_fm.horizontalAdvance(cells[c]);
            // The name is centred, the description starts 3 pt inside its left edge, and the
            // number columns end 3 pt before their right edge.
            const double x = c == 0 ? (edges[0] + edges[1] - w) / 2 : c == 1 ? edges[1] + 3 * pt : edges[c + 1] - 3 * pt - w;
            painter.drawText(QPointF(x, y + 4 * pt + 8.5 * pt), cells[c]);
        }
        // Only the line above the row. The line under the last row of a page comes from
        // flush_grid.
        grid << QLineF(edges[0], y, edges[7], y);
        y += row_h;
    }
    // The loop flushes only at a page break, so the last page still needs its lines.
    flush_grid();
}

long file_kb(const QString& path)
{
    // Rounded to the nearest KB: 1,535 bytes give 1 and 1,536 give 2.
    return long((QFileInfo(path).size() + 512) / 1024);
}

void print(const char* what, const Figures& f)
{
    std::printf("%-44s median %8.1f ms   range %8.1f - %8.1f ms   (%zu runs)\n", what, f.median(), f.low(), f.high(),
                f.ms.size());
}

} // namespace

int main(int argc, char** argv)
{
    const proforma_classic::Translate english = texts_of("en");
    // Must be set before the application object is made, since that is when Qt picks its platform
    // plugin. No display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString samples = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    // The rows and documents are built once here, so their cost stays out of the timings.
    const auto big = rows(lines);
    const json::Document big_invoice = invoice_of(big);
    const json::Document small_invoice = invoice_of(rows(3));
    const json::Document seller = company();
    const QString ours_path = dir.filePath("ours.pdf");
    const QString bare_path = dir.filePath("bare.pdf");
    const QString small_path = dir.filePath("small.pdf");
    const QString reportlab_path = dir.filePath("reportlab.pdf");

    // First use: the font files are loaded, Qt's glyph caches filled.
    const Figures first = timed(1, [&] { (void)proforma_classic::build(small_invoice, seller, small_path, "EUR", english); });

    // Interleaved so that both see the same machine load.
    Figures ours, bare;
    for (int i = 0; i < runs; ++i) {
        ours.ms.push_back(timed(1, [&] {
            const Status s = proforma_classic::build(big_invoice, seller, ours_path, "EUR", english);
            if (!s)
                std::printf("build failed: %s\n", s.error.c_str());
        }).ms[0]);
        bare.ms.push_back(timed(1, [&] { bare_painter(big, bare_path); }).ms[0]);
    }
    // Runs after the first build and the large ones, so these are the times of a warmed-up
    // process.
    const Figures small = timed(15, [&] { (void)proforma_classic::build(small_invoice, seller, small_path, "EUR", english); });

    Figures reportlab;
    QProcess python;
    python.start("/usr/bin/python3", {QStringLiteral(TILLORY_BENCH_DIR "/bench_pdf_reportlab.py"), QString::number(lines),
                                      QString::number(runs), reportlab_path});
    // False if Python could not be started or did not finish within 300 seconds. reportlab.ms then
    // stays empty, and the table row and ratio that depend on it are left out.
    if (python.waitForFinished(300000) && python.exitCode() == 0) {
        for (const QByteArray& line : python.readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty())
                reportlab.ms.push_back(line.toDouble());
    } else {
        std::printf("ReportLab did not run (python3-reportlab installed?): %s\n",
                    python.readAllStandardError().constData());
    }

    std::printf("PDF of a %d-line invoice (Liberation Sans embedded, subsets)\n", lines);
    print("page layout + proforma_classic::build", ours);
    print("bare QPainter table, same fonts", bare);
    if (!reportlab.ms.empty())
        print("ReportLab platypus Table, repeatRows=1", reportlab);
    std::printf("ratio ours / bare QPainter: %.2fx (goal at most 1.2x)\n", ours.median() / bare.median());
    if (!reportlab.ms.empty())
        std::printf("ratio ours / ReportLab:     %.2fx\n", ours.median() / reportlab.median());
    std::printf("\nOne-page invoice (3 lines)\n");
    print("first build in the process (fonts loaded)", first);
    print("build, later calls", small);

    // The Universal page of one invoice with its payment code, beside the same
    // page whose account cannot carry one (the payment block without the code).
    {
        Invoice invoice = Invoice::blank(QDate(2026, 12, 15));
        invoice.number = "2026-041";
        invoice.currency = "EUR";
        for (int i = 0; i < 3; ++i)
            invoice.lines.push_back({"Čaj", "Zeleni", 2, 10.5, 5, 20, 0});
        Party with_code = seller_party(seller);
        with_code.bank_account = "DE89 3704 0044 0532 0130 00";
        // A copy that differs only in the account's last digit, so the difference in time comes
        // from the payment code alone.
        Party without_code = with_code;
        without_code.bank_account = "DE89 3704 0044 0532 0130 01"; // fails its check
        const QString coded = dir.filePath("coded.pdf"), plain = dir.filePath("plain.pdf");
        Figures code, no_code;
        // Alternating, so both pages see the same machine load. Each build writes to the same path
        // again, and the sizes printed below are those of the last one.
        for (int i = 0; i < 15; ++i) {
            code.ms.push_back(timed(1, [&] { (void)invoice_page::build(invoice, with_code, coded, english, "en"); }).ms[0]);
            no_code.ms.push_back(timed(1, [&] { (void)invoice_page::build(invoice, without_code, plain, english, "en"); }).ms[0]);
        }
        print("Universal page, with a payment code", code);
        print("Universal page, the same without one", no_code);
        std::printf("  ratio %.2f x (goal at most 1.1 x); %ld KB and %ld KB\n", code.median() / no_code.median(),
                    file_kb(coded), file_kb(plain));
    }
    std::printf("goal: under 50 ms\n");
    std::printf("\nFile sizes\n");
    std::printf("one page:        %6ld KB (goal under 100 KB)\n", file_kb(small_path));
    std::printf("%d lines, ours:  %6ld KB\n", lines, file_kb(ours_path));
    std::printf("%d lines, bare:  %6ld KB\n", lines, file_kb(bare_path));
    // The file is there only if the script wrote it.
    if (QFileInfo::exists(reportlab_path))
        std::printf("%d lines, ReportLab: %6ld KB (goal: ours no larger)\n", lines, file_kb(reportlab_path));

    if (!samples.isEmpty()) {
        QDir().mkpath(samples);
        // The first pair names its type, which lets the others be plain braces.
        for (const auto& [from, name] : {std::pair{small_path, "invoice_en.pdf"}, {reportlab_path, "reportlab.pdf"},
                                         {ours_path, "invoice_1000.pdf"}}) {
            // QFile::copy does not overwrite, so without this a sample from an earlier run would
            // stay. If ReportLab wrote no file, the old sample is removed and nothing replaces it.
            QFile::remove(samples + '/' + name);
            QFile::copy(from, samples + '/' + name);
        }
        (void)proforma_classic::build(invoice_of(rows(60, true)), seller, samples + "/invoice_zh_60.pdf", "CNY",
                                      texts_of("zh"));
        std::printf("\nsamples in %s\n", qPrintable(samples));
    }
    return 0;
}
