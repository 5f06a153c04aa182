// The saved-invoice list and Next number over 10,000 and 100,000 saved
// invoices with one 1 GB file among them (sparse: no disk used, but a reader
// that reads it whole gets a gigabyte of zeros). Each round runs in a fresh
// process, the files in the page cache; it prints the wall time and the
// process's peak memory (VmHWM): medians and ranges.
//
//   bench_listing_limits [rounds]

#include "bench_support.h"

#include "invoice/invoice_numbers.h"
#include "invoice/saved_invoices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// One small saved invoice in its written form.
std::string saved_record(int i)
{
    const std::string number = "2024-" + std::to_string(100000 + i);
    return "{\n    \"invoice_number\": \"" + number
           + "\",\n    \"invoice_date\": \"2024-03-05\",\n    \"transaction_date\": \"2024-03-05\",\n"
             "    \"due_date\": \"2024-04-04\",\n    \"client\": \"Jovana Petrović - Šumadija d.o.o.\",\n"
             "    \"items\": [\n        {\n            \"name\": \"Čaj\",\n            \"description\": \"\",\n"
             "            \"quantity\": 2,\n            \"price\": 10.0,\n            \"discount\": 0.0,\n"
             "            \"tax\": 8.0,\n            \"total\": 21.6\n        }\n    ],\n    \"subtotal\": 20.0,\n"
             "    \"tax\": 1.6,\n    \"total\": 21.6,\n    \"legal_clauses\": \"\",\n    \"notes\": \"\",\n"
             "    \"currency\": \"RSD\",\n    \"format\": \"Universal\"\n}";
}

void make_folder(const QString& folder, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        const std::string text = saved_record(i);
        QFile out(QDir(folder).filePath(QString("invoice_2024-%1.json").arg(100000 + i)));
        if (!out.open(QIODevice::WriteOnly) || out.write(text.data(), qint64(text.size())) != qint64(text.size())) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out.fileName()));
            std::exit(1);
        }
    }
    QFile huge(QDir(folder).filePath("invoice_huge.json"));
    if (!huge.open(QIODevice::WriteOnly) || !huge.resize(qint64(1) << 30)) {
        std::fprintf(stderr, "cannot make the 1 GB file\n");
        std::exit(1);
    }
}

// The child: one listing, or one listing and the next number (as the button
// does), then "<wall ms> <VmHWM kB> <listed>".
int run_once(const std::string& what, const QString& folder)
{
    const auto start = std::chrono::steady_clock::now();
    const std::vector<SavedInvoice> listed = list_saved_invoices(folder);
    if (what == "--next") {
        const QString next = next_invoice_number("{YYYY}-{NNN}", QDate(2024, 3, 5), saved_numbers(listed),
                                                 saved_file_names(listed));
        if (next.isEmpty())
            std::fprintf(stderr, "no next number\n");
    }
    std::printf("RESULT %.3f %ld %zu\n", seconds_since(start) * 1000, peak_rss_kb(), listed.size());
    return 0;
}

std::vector<double> child(const QStringList& args)
{
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), args);
    process.waitForFinished(-1);
    for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
        if (line.startsWith("RESULT ")) {
            std::vector<double> numbers;
            for (const QByteArray& field : line.split(' ').mid(1))
                numbers.push_back(field.toDouble());
            return numbers;
        }
    std::fprintf(stderr, "no result from the child\n");
    std::exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && (std::string(argv[1]) == "--list" || std::string(argv[1]) == "--next"))
        return run_once(argv[1], QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    use_scratch_folder(dir.path());
    for (const int count : {10000, 100000}) {
        const QString folder = QDir(dir.path()).filePath(QString("saved_%1").arg(count));
        make_folder(folder, count);
        child({"--list", folder}); // the page cache warmed
        std::printf("%d saved invoices and one 1 GB file, %d rounds, each in a fresh process:\n", count, rounds);
        for (const char* what : {"--list", "--next"}) {
            std::vector<double> ms, peak_mb;
            size_t listed = 0;
            for (int r = 0; r < rounds; ++r) {
                const std::vector<double> got = child({what, folder});
                ms.push_back(got[0]);
                peak_mb.push_back(got[1] / 1024.0);
                listed = size_t(got[2]);
            }
            const Spread t = spread(ms), m = spread(peak_mb);
            std::printf("  %-12s %9.1f ms (range %.1f-%.1f)   peak %7.1f MB (range %.1f-%.1f)   %zu listed\n",
                        std::string(what) == "--list" ? "listing" : "next number", t.median, t.low, t.high,
                        m.median, m.low, m.high, listed);
        }
        QDir(folder).removeRecursively();
    }
    return 0;
}
