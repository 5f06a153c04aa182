// `tillory ubl` as a user runs it, the whole process pinned to one core: a
// saved record of 20, 1,000 and 10,000 lines written as an XRechnung, beside
// one Python process that builds and writes a UBL file of about the same size
// with xml.etree (bench_ubl_etree.py).
#include "bench_support.h"
#include "invoice/invoice_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

// Every field is computed from the line's index, with nothing random or read from the clock, so
// the same count gives the same record in every run and the timings stay comparable.
Invoice invoice_of(int lines)
{
    Invoice invoice = Invoice::blank(QDate(2024, 3, 15));
    invoice.number = QStringLiteral("2024-0007");
    invoice.kind = DocumentKind::Invoice;
    invoice.currency = QStringLiteral("EUR");
    for (int i = 0; i < lines; ++i) {
        InvoiceLine line;
        line.name = QString::fromUtf8("Leistung Nr. %1 – Wartung").arg(i + 1);
        // The remainders vary the lines while keeping values in range: quantity 1 to 7, price
        // 10.99 to 106.99, discount 0 to 40, tax 7 on every third line and 19 on the rest. Index 8
        // gives quantity 2, price 18.99, discount 30 and tax 19.
        line.quantity = 1 + i % 7;
        line.price = 10.99 + i % 97;
        line.discount = (i % 5) * 10;
        line.tax = i % 3 == 0 ? 7 : 19;
        line.unit_code = QStringLiteral("C62");
        invoice.lines.push_back(line);
    }
    invoice.seller_record = {{"name", "Muster GmbH"}, {"address", "Hauptstraße 5"}, {"city", "Berlin"},
        {"zip_code", "10115"}, {"country_code", "DE"}, {"phone", "+49 30 1234567"}, {"email", "r@muster.example"},
        {"tax_id", "DE123456789"}, {"bank_account", "DE89 3704 0044 0532 0130 00"}, {"contact_name", "Anna Muster"}};
    invoice.buyer_record = {{"name", "Eva Klein"}, {"company", "Kunde AG"}, {"email", "e@kunde.example"},
        {"address", "Marienplatz 1"}, {"city", "München"}, {"country_code", "DE"}, {"zip_code", "80331"},
        {"buyer_reference", "04011000-12345-34"}};
    return invoice;
}

// Milliseconds of whole runs of `program`, pinned to core 1.
Spread runs_ms(int rounds, const QString& program, const QStringList& args)
{
    return sample_ms(rounds, [&] {
        QProcess process;
        // taskset sets the core and then becomes the program, so the exit code seen below is the
        // program's own. The figure covers process start and exit as well as the work, on both
        // sides of the comparison.
        process.start(QStringLiteral("taskset"), QStringList{"-c", "1", program} + args);
        // The wait also returns false when taskset cannot be started or two minutes pass.
        if (!process.waitForFinished(120000) || process.exitCode() != 0)
            std::printf("%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
    });
}

} // namespace

int main(int argc, char** argv)
{
    // Declared before the application, so the folder outlives it and is removed last. HOME and the
    // headless setting have to be in place before Qt starts, and the child processes inherit them.
    QTemporaryDir scratch;
    use_scratch_folder(scratch.path());
    QCoreApplication app(argc, argv);
    const QString tillory = QStringLiteral(TILLORY_EXECUTABLE);
    const QString etree = QStringLiteral(TILLORY_BENCH_DIR "/bench_ubl_etree.py");
    for (const int lines : {20, 1000, 10000}) {
        Invoice invoice = invoice_of(lines);
        invoice.number = QStringLiteral("L%1").arg(lines);
        QString record;
        if (!save_invoice_record(invoice, &record))
            return 1;
        const QString ours = QDir(scratch.path()).filePath(QStringLiteral("ours-%1.xml").arg(lines));
        const QString theirs = QDir(scratch.path()).filePath(QStringLiteral("etree-%1.xml").arg(lines));
        const int rounds = lines >= 10000 ? 7 : 15;
        // One run of each first, unmeasured: the files and the disk cache in place.
        runs_ms(1, tillory, {"ubl", record, "--profile", "xrechnung", "-o", ours});
        runs_ms(1, QStringLiteral("/usr/bin/python3"), {etree, QString::number(lines), theirs});
        const Spread a = runs_ms(rounds, tillory, {"ubl", record, "--profile", "xrechnung", "-o", ours});
        const Spread b = runs_ms(rounds, QStringLiteral("/usr/bin/python3"), {etree, QString::number(lines), theirs});
        // Both sizes are read after the runs, from the files the last round left. The ratio
        // divides our median by Python's: 50 ms against 100 ms prints 0.50x, so below 1 means
        // tillory was quicker.
        std::printf("%5d lines: tillory ubl %.1f ms (%.1f .. %.1f), %lld bytes; python3 xml.etree %.1f ms "
                    "(%.1f .. %.1f), %lld bytes; ratio %.2fx (%d rounds each)\n",
            lines, a.median, a.low, a.high, QFileInfo(ours).size(), b.median, b.low, b.high,
            QFileInfo(theirs).size(), a.median / b.median, rounds);
    }
    return 0;
}
