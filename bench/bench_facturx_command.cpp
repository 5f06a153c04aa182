// `tillory pdf --facturx` as a user runs it, the whole process pinned to one
// core, beside plain `tillory pdf` of the same record: 20 and 1,000 lines
// (goal: the hybrid within 1.2 × the plain PDF).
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

// Builds the same record on each call: the figures of a line come from its index alone, so the
// plain and the hybrid PDF, and one run of the benchmark and the next, work on equal input.
Invoice invoice_of(int lines)
{
    Invoice invoice = Invoice::blank(QDate(2024, 3, 15));
    invoice.number = QStringLiteral("2024-0007");
    invoice.kind = DocumentKind::Invoice;
    invoice.currency = QStringLiteral("EUR");
    for (int i = 0; i < lines; ++i) {
        InvoiceLine line;
        line.name = QString::fromUtf8("Leistung Nr. %1 – Wartung").arg(i + 1);
        // The cycles of 7, 97, 5 and 3 share no factor, so a combination of quantity, price,
        // discount and tax comes back only after 10,185 lines. Line i = 8 gets quantity 2, price
        // 18.99, discount 30 and tax 19.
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
    // The time covers the whole life of the process, with the start of taskset in it; both kinds
    // of PDF carry that same cost.
    return sample_ms(rounds, [&] {
        QProcess process;
        process.start(QStringLiteral("taskset"), QStringList{"-c", "1", program} + args);
        // A run may take up to 120 seconds. One that fails is printed with its error output, and
        // the rounds go on.
        if (!process.waitForFinished(120000) || process.exitCode() != 0)
            std::printf("%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
    });
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir scratch;
    use_scratch_folder(scratch.path());
    QCoreApplication app(argc, argv);
    // The macro has to be a string literal set at build time, as QStringLiteral takes nothing
    // else.
    const QString tillory = QStringLiteral(TILLORY_EXECUTABLE);
    for (const int lines : {20, 1000}) {
        Invoice invoice = invoice_of(lines);
        // Replaces the number set in invoice_of, so the two sizes are saved as L20 and L1000.
        invoice.number = QStringLiteral("L%1").arg(lines);
        QString record;
        if (!save_invoice_record(invoice, &record))
            return 1;
        const QString plain = QDir(scratch.path()).filePath(QStringLiteral("plain-%1.pdf").arg(lines));
        const QString hybrid = QDir(scratch.path()).filePath(QStringLiteral("facturx-%1.pdf").arg(lines));
        const int rounds = lines >= 1000 ? 7 : 15;
        // One run of each kind with its figure dropped, so that loading the program from a cold
        // disk cache stays out of the medians.
        runs_ms(1, tillory, {"pdf", record, "-o", plain});
        runs_ms(1, tillory, {"pdf", record, "--facturx", "-o", hybrid});
        const Spread a = runs_ms(rounds, tillory, {"pdf", record, "-o", plain});
        const Spread b = runs_ms(rounds, tillory, {"pdf", record, "--facturx", "-o", hybrid});
        // The sizes are those of the last round, since each run writes to the same path. Medians
        // of 50 and 55 ms would print a ratio of 1.10x; the ratio does not affect the exit code.
        std::printf("%5d lines: tillory pdf %.1f ms (%.1f .. %.1f), %lld bytes; --facturx %.1f ms (%.1f .. %.1f), "
                    "%lld bytes; ratio %.2fx (%d rounds each)\n",
            lines, a.median, a.low, a.high, QFileInfo(plain).size(), b.median, b.low, b.high, QFileInfo(hybrid).size(),
            b.median / a.median, rounds);
    }
    return 0;
}
