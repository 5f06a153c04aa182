// `tillory pdf` of a saved record beside a bare QPainter program that draws the
// same item table (the same Liberation Sans files, or Noto Sans CJK for Chinese,
// header row on every page, grid lines, each cell's text placed by its measured
// width) into a QPdfWriter on a file. Whole processes, run alternately, each
// kind leading in turn: wall time from exec to exit and peak memory (ru_maxrss)
// as median [min - max], and the ratio per round. Rows: a record of 20 lines;
// of 100,000 lines with Latin text and with Chinese text, whose peak memory is
// also given per line. Pin it to one core: taskset -c 1 bench_pdf_command.
// Usage: bench_pdf_command [rounds of 20 lines] [rounds of 100,000 lines] [tillory]
#include "bench_support.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A file missing at one of these fixed paths makes bare() return 1, and run() then ends the
// benchmark.
constexpr const char* latin_regular = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr const char* latin_bold = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
constexpr const char* chinese_regular = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char* chinese_bold = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";

// record() and bare() both take their cell values from these helpers, so the two programs set the
// same text. For i = 100 they give quantity 2, price 13.25 and discount 0.
QString name_of(int i, bool chinese) { return chinese ? QStringLiteral("产品 %1").arg(i) : QStringLiteral("Item %1").arg(i); }
QString description_of(int i, bool chinese)
{
    return chinese ? QStringLiteral("绿茶礼盒，一盒十二包 %1").arg(i) : QStringLiteral("Description of item %1").arg(i);
}
double quantity_of(int i) { return 1 + i % 9; }
double price_of(int i) { return 10 + i % 97 + 0.25; }
double discount_of(int i) { return i % 20; }

// The saved record, as the program writes one (4 spaces, its members in order).
std::string record(int lines, bool chinese)
{
    // The JSON is put together by hand without escaping, so the generated texts must stay free of
    // quotes and backslashes.
    std::string text = "{\n    \"invoice_number\": \"2026-017\",\n    \"invoice_date\": \"2026-03-05\",\n"
                       "    \"transaction_date\": \"2026-03-05\",\n    \"due_date\": \"2026-03-20\",\n"
                       "    \"client\": \"Ana Kovač - Kovač d.o.o.\",\n    \"items\": [";
    // An estimate of 220 bytes a line, to avoid regrowing the string; a longer line costs a
    // reallocation, nothing else.
    text.reserve(size_t(lines) * 220 + 1024);
    char number[64];
    for (int i = 0; i < lines; ++i) {
        // The comma goes before an object, not after it, so the last one has no trailing comma and
        // zero lines still give a valid empty array.
        text += i ? ",\n" : "\n";
        text += "        {\n            \"name\": \"" + name_of(i, chinese).toStdString() + "\",\n";
        text += "            \"description\": \"" + description_of(i, chinese).toStdString() + "\",\n";
        std::snprintf(number, sizeof number, "            \"quantity\": %d,\n", int(quantity_of(i)));
        text += number;
        std::snprintf(number, sizeof number, "            \"price\": %.2f,\n", price_of(i));
        text += number;
        std::snprintf(number, sizeof number, "            \"discount\": %.1f,\n", discount_of(i));
        text += number;
        // The fixed 8 % must agree with the factor 1.08 and the text "8.0%" in bare().
        text += "            \"tax\": 8.0\n        }";
    }
    text += "\n    ],\n    \"legal_clauses\": \"\",\n    \"notes\": \"\",\n    \"currency\": \"EUR\",\n"
            "    \"format\": \"Universal\",\n    \"kind\": \"invoice\"\n}";
    return text;
}

QString fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

// The bare program: the item table of `lines` rows, page after page.
int bare(int lines, bool chinese, const char* out)
{
    // QGuiApplication keeps references to argc and argv, so both are locals declared before it and
    // outlive it.
    int argc = 1;
    char name[] = "bare";
    char* argv[] = {name, nullptr};
    // Must be set before the application object is made, because its constructor picks the
    // platform plugin; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int regular = QFontDatabase::addApplicationFont(chinese ? chinese_regular : latin_regular);
    const int bold = QFontDatabase::addApplicationFont(chinese ? chinese_bold : latin_bold);
    // addApplicationFont gives -1 on failure. Going on would let Qt substitute another font, and
    // the comparison would no longer be of the same text.
    if (regular < 0 || bold < 0)
        return 1;
    const QString family = chinese ? QStringLiteral("Noto Sans CJK SC") : QStringLiteral("Liberation Sans");
    QPdfWriter writer(QString::fromLocal8Bit(out));
    // Fixes the painter's unit at 1/1200 inch, the basis of mm (about 47.24 units) and pt (about
    // 16.67 units) below; change them together.
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QSizeF(210, 297), QPageSize::Millimeter));
    // With no margins the origin is the corner of the paper; the 15 mm border is added by hand in
    // the coordinates.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter(&writer);
    const double mm = 1200 / 25.4, pt = 1200 / 72.0;
    QFont head(family), body(family);
    head.setBold(true);
    head.setPointSizeF(10);
    body.setPointSizeF(9);
    // Measured against the writer, so the widths come out in its 1200 dpi units and can be mixed
    // with the cell edges.
    const QFontMetricsF head_fm(head, &writer), body_fm(body, &writer);
    // In millimetres, 180 in total: with 15 on the left this leaves 15 on the right of a 210 mm
    // page.
    const double widths[] = {36, 55, 13, 20, 17, 15, 24};
    // Seven columns need eight edges; the running sum gives 15, 51, 106, 119, 139, 156, 171 and
    // 195 mm.
    double edges[8] = {15 * mm};
    for (int c = 0; c < 7; ++c)
        edges[c + 1] = edges[c] + widths[c] * mm;
    const QStringList header{"Product", "Description", "Qty", "Price", "Discount %", "Tax %", "Total"};
    // 4 pt of padding above and below a text line of 1.2 times the font size: 18.8 pt for a 9 pt
    // row, 20 pt for the 10 pt header.
    const double row_h = 8 * pt + 10.8 * pt, head_h = 8 * pt + 12 * pt;
    double y = 15 * mm, page_top = y;
    QVector<QLineF> grid;
    // Strokes the lines gathered for the current page in one call, adding the verticals from
    // page_top to y and the closing bottom line. It has to run while y is still the end of the
    // last row and before newPage(), or the grid would land on the wrong page.
    auto flush_grid = [&] {
        for (double x : edges)
            grid << QLineF(x, page_top, x, y);
        grid << QLineF(edges[0], y, edges[7], y);
        painter.setPen(QPen(Qt::black, 0.5 * pt));
        painter.drawLines(grid);
        grid.clear();
    };
    // Draws the header at y, moves y below it and leaves the body font set, which the row loop
    // relies on. The grey fill comes first so that it does not cover the text.
    auto draw_header = [&] {
        painter.fillRect(QRectF(edges[0], y, edges[7] - edges[0], head_h), QColor(0xE0, 0xE0, 0xE0));
        painter.setFont(head);
        painter.setPen(Qt::black);
        for (int c = 0; c < 7; ++c) {
            const double w = head_fm.horizontalAdvance(header[c]);
            // drawText places the baseline, not the top: 4 pt of padding plus 9.6 pt down into the
            // header line.
            painter.drawText(QPointF((edges[c] + edges[c + 1] - w) / 2, y + 4 * pt + 9.6 * pt), header[c]);
        }
        grid << QLineF(edges[0], y, edges[7], y);
        y += head_h;
        painter.setFont(body);
    };
    draw_header();
    for (int i = 0; i < lines; ++i) {
        // 282 mm is the page height less the 15 mm border. After the header 39 rows fit, so 20
        // lines take one page and 100,000 lines take 2,565.
        if (y + row_h > 282 * mm) {
            flush_grid();
            writer.newPage();
            y = page_top = 15 * mm;
            draw_header();
        }
        // For i = 1: 2 x 11.25 less 1 % is 22.275, and with tax 24.057, shown as "24.06 EUR".
        const double total = quantity_of(i) * price_of(i) * (1 - discount_of(i) / 100) * 1.08;
        const QString cells[] = {name_of(i, chinese),         description_of(i, chinese),
                                 fixed(quantity_of(i), 0),     fixed(price_of(i), 2) + " EUR",
                                 fixed(discount_of(i), 1) + '%', QStringLiteral("8.0%"),
                                 fixed(total, 2) + " EUR"};
        painter.setPen(Qt::black);
        for (int c = 0; c < 7; ++c) {
            const double w = body_fm.horizontalAdvance(cells[c]);
            // The name is centred, the description starts 3 pt inside its left edge, and the other
            // columns end 3 pt before their right edge.
            const double x = c == 0   ? (edges[0] + edges[1] - w) / 2
                             : c == 1 ? edges[1] + 3 * pt
                                      : edges[c + 1] - 3 * pt - w;
            painter.drawText(QPointF(x, y + 4 * pt + 8.5 * pt), cells[c]);
        }
        // Adds the line above the row; the one below the last row comes from flush_grid().
        grid << QLineF(edges[0], y, edges[7], y);
        y += row_h;
    }
    // The last page never meets the page break, so its grid is still waiting here.
    flush_grid();
    return painter.end() ? 0 : 1;
}

struct Run {
    double ms = 0;
    double mib = 0;
};

// One whole process: exec to exit, and its peak memory.
Run run(const std::vector<std::string>& args, const QString& home, const QString& folder)
{
    // The pointers borrow the strings in args, which outlive the call; execv needs the closing
    // null.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Converted ahead of the clock and the fork, so the child has ready bytes to pass on.
    const QByteArray home_bytes = home.toLocal8Bit(), folder_bytes = folder.toLocal8Bit();
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setenv("HOME", home_bytes.constData(), 1);
        setenv("XDG_RUNTIME_DIR", home_bytes.constData(), 1);
        // _exit leaves out the parent's exit handlers and the stdio buffers copied by fork, which
        // could otherwise be printed twice. Codes 126 and 127 both fail the status check in the
        // parent.
        if (chdir(folder_bytes.constData()) != 0)
            _exit(126);
        // Keeps the child's own output out of the printed table.
        const int quiet = ::open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child; getrusage with RUSAGE_CHILDREN would give the
    // largest peak among the children waited for so far.
    wait4(child, &status, 0, &usage);
    const double ms = seconds_since(start) * 1000;
    // A child ended by a signal counts as failed too. The number printed is the raw wait status,
    // so exit code 1 shows as 256.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", args[0].c_str(), status);
        std::exit(1);
    }
    // Linux gives ru_maxrss in KiB, hence the division to MiB.
    return {ms, usage.ru_maxrss / 1024.0};
}

// An empty anchor leaves out the ratios. Otherwise it must hold as many runs as `runs`, since
// entry i of both is taken as the same round; the spread is then of the per-round ratios, not a
// ratio of medians.
void row(const char* what, const std::vector<Run>& runs, const std::vector<Run>& anchor, int lines)
{
    std::vector<double> ms, mib, time_ratio, peak_ratio;
    for (size_t i = 0; i < runs.size(); ++i) {
        ms.push_back(runs[i].ms);
        mib.push_back(runs[i].mib);
        if (!anchor.empty()) {
            time_ratio.push_back(runs[i].ms / anchor[i].ms);
            peak_ratio.push_back(runs[i].mib / anchor[i].mib);
        }
    }
    const Spread t = spread(ms), m = spread(mib);
    std::printf("  %-22s %8.1f ms [%8.1f - %8.1f]   %7.1f MiB [%7.1f - %7.1f]", what, t.median, t.low, t.high,
                m.median, m.low, m.high);
    // For 20 lines the fixed cost of a process would swamp a per-line figure. At 100,000 lines,
    // 120 MiB gives 1.23 KiB a line.
    if (lines >= 1000)
        std::printf("   %.2f KiB a line", m.median * 1024 / lines);
    if (!anchor.empty()) {
        const Spread tr = spread(time_ratio), pr = spread(peak_ratio);
        std::printf("\n  %-22s time %.2fx [%.2f - %.2f], peak %.2fx [%.2f - %.2f]", "  ratio to the bare one", tr.median,
                    tr.low, tr.high, pr.median, pr.low, pr.high);
        if (lines >= 1000) {
            // The extra peak over the bare run of the same round, which takes the memory both
            // kinds need out of the figure.
            std::vector<double> added;
            for (size_t i = 0; i < runs.size(); ++i)
                added.push_back((runs[i].mib - anchor[i].mib) * 1024 / lines);
            const Spread a = spread(added);
            std::printf("; above it %.2f KiB a line [%.2f - %.2f]", a.median, a.low, a.high);
        }
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    // The benchmark starts itself again in this mode to be the bare program, so this test comes
    // before the ordinary arguments are read.
    if (argc == 5 && std::strcmp(argv[1], "--bare") == 0)
        return bare(std::atoi(argv[2]), std::strcmp(argv[3], "zh") == 0, argv[4]);
    // A count of 0, which atoi also gives for text that is no number, skips the sizes that use it.
    const int small_rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    const int large_rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const std::string tillory = argc > 3 ? argv[3] : TILLORY_EXECUTABLE;
    // The children change to the work folder before execv, so a relative argv[0] has to be made
    // absolute here.
    const std::string self = std::string(QDir::currentPath().toStdString()) + "/" + argv[0];
    const std::string me = argv[0][0] == '/' ? argv[0] : self;

    QTemporaryDir dir;
    const QString home = dir.path() + "/home", folder = dir.path() + "/work";
    QDir().mkpath(home);
    // run() also passes this folder as XDG_RUNTIME_DIR, which is expected to be accessible to its
    // owner alone.
    QFile::setPermissions(home, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(folder);
    std::printf("tillory pdf (%s) beside a bare QPainter program; whole processes, median [min - max]\n",
                tillory.c_str());
    struct Size {
        int lines;
        bool chinese;
        int rounds;
    };
    for (const Size& size : {Size{20, false, small_rounds}, Size{100000, false, large_rounds},
                             Size{100000, true, large_rounds}}) {
        if (size.rounds <= 0)
            continue;
        const QString name = QStringLiteral("invoice_%1_%2.json").arg(size.chinese ? "zh" : "latin").arg(size.lines);
        write_text(folder + '/' + name, record(size.lines, size.chinese));
        const std::string record_path = (folder + '/' + name).toStdString();
        const std::string ours_out = (folder + "/ours.pdf").toStdString(), bare_out = (folder + "/bare.pdf").toStdString();
        const std::vector<std::string> ours{tillory, "pdf", record_path, "-o", ours_out};
        const std::vector<std::string> anchor{me, "--bare", std::to_string(size.lines), size.chinese ? "zh" : "latin",
                                              bare_out};
        run(ours, home, folder); // the first of each: files in the page cache, the settings made
        run(anchor, home, folder);
        std::vector<Run> ours_runs, bare_runs;
        for (int r = 0; r < size.rounds; ++r) {
            // Swapping the order evens out slow drift of the machine. Both branches add one run to
            // both vectors, which keeps the rounds paired for row().
            if (r % 2) {
                ours_runs.push_back(run(ours, home, folder));
                bare_runs.push_back(run(anchor, home, folder));
            } else {
                bare_runs.push_back(run(anchor, home, folder));
                ours_runs.push_back(run(ours, home, folder));
            }
        }
        // The runs overwrite the same two PDFs, so these are the sizes from the last round.
        std::printf("%d lines, %s text, %d rounds (PDF %lld KiB, bare %lld KiB):\n", size.lines,
                    size.chinese ? "Chinese" : "Latin", size.rounds, QFile(QString::fromStdString(ours_out)).size() / 1024,
                    QFile(QString::fromStdString(bare_out)).size() / 1024);
        row("bare QPainter program", bare_runs, {}, size.lines);
        row("tillory pdf", ours_runs, bare_runs, size.lines);
        std::fflush(stdout);
    }
    return 0;
}
