// The period's report of a year over 100,000 saved invoices: `tillory report`
// as a fresh process, with the folder's index made (the figures read from it)
// and, once, without it (every record read). Prints the medians and ranges.
#include "bench_support.h"

#include "invoice/invoice_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// An invoice of 2026 or 2027 with 3 to 9 lines at 20, 10 or 0 % (reverse
// charge), in EUR or RSD, a third of them paid in part, some credit notes.
Invoice invoice_of(int i, QRandomGenerator& random)
{
    static const char* clients[] = {"Ana Kovač - Kovač d.o.o.", "Müller GmbH - ", "García - Café del Sur S.L.",
                                    "王伟 - 中国贸易有限公司", "Bob - "};
    Invoice d = Invoice::blank(QDate(2026, 6, 1).addDays(i % 540));
    d.number = QStringLiteral("INV-%1").arg(i, 6, 10, QChar('0'));
    d.kind = i % 23 == 0 ? DocumentKind::CreditNote : DocumentKind::Invoice;
    d.based_on = d.kind == DocumentKind::CreditNote ? QStringLiteral("INV-%1").arg(i - 1, 6, 10, QChar('0'))
                                                    : QStringLiteral("P-%1").arg(i);
    d.client = clients[i % 5];
    d.currency = i % 3 ? "EUR" : "RSD";
    const int lines = 3 + int(random.bounded(7));
    for (int l = 0; l < lines; ++l) {
        InvoiceLine line;
        line.name = "Usluga održavanja";
        line.quantity = 1 + random.bounded(20);
        line.price = (1 + random.bounded(100000)) / 100.0;
        line.tax = QList<double>{20, 10, 0}[l % 3];
        if (line.tax == 0) {
            line.vat_category = "AE";
        }
        d.lines.push_back(line);
    }
    if (i % 3 == 0)
        d.payments = {{d.invoice_date.addDays(10), 100, {}}};
    return d;
}

struct Run {
    double ms = 0;
    int code = -1;
};

Run report_once(const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    const auto start = std::chrono::steady_clock::now();
    process.start(QStringLiteral(TILLORY_EXECUTABLE),
                  {"report", "--from", "2027-01-01", "--to", "2027-12-31", "--csv", "-o", folder + "/report.csv"});
    process.waitForFinished(600000);
    return {seconds_since(start) * 1000, process.exitCode()};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir scratch;
    // A folder given is kept, to look at the run again (perf, a profiler).
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : scratch.path();
    QDir().mkpath(folder);
    QDir().mkpath(folder + "/home");
    qputenv("HOME", QFile::encodeName(folder + "/home"));
    QRandomGenerator random(41);
    const auto made = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        write_text(folder + '/' + saved_invoice_file_name(QStringLiteral("INV-%1").arg(i, 6, 10, QChar('0'))),
                   saved_invoice_text(invoice_of(i, random)));
    std::printf("%d saved invoices written in %.1f s\n", count, seconds_since(made));

    const Run without_index = report_once(folder); // reads every record, and leaves the index
    std::printf("without the index (every record read, the index made): %.0f ms, exit %d\n", without_index.ms,
                without_index.code);
    std::vector<double> times;
    for (int r = 0; r < 7; ++r) {
        const Run run = report_once(folder);
        if (run.code != 0) {
            std::printf("tillory report failed: exit %d\n", run.code);
            return 1;
        }
        times.push_back(run.ms);
    }
    const Spread s = spread(times);
    std::printf("a year's report, fresh process, with the index: median %.0f ms (%.0f-%.0f), 7 runs; goal 500 ms\n",
                s.median, s.low, s.high);
    return 0;
}
