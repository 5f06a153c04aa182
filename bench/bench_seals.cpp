// What sealing costs: a folder of issued invoices listed without its index
// (every file read, as at a first start), sealed and not; the series checked
// in memory (Open Invoice's marks); tillory verify reading every file; and one
// issued save, which finds its series' last seal in the list. Medians and
// ranges of 5 rounds. Usage: bench_seals [count ...] (default 2000 10000)

#include "bench_support.h"

#include "cli/verify_command.h"
#include "invoice/invoice_files.h"
#include "invoice/record_seal.h"
#include "invoice/saved_invoice_index.h"
#include "invoice/saved_invoices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int rounds = 5;

// `count` invoices of three lines, each sealed after the one before when `sealed`.
void make_folder(const QString& folder, int count, bool sealed)
{
    QDir().mkpath(folder);
    QString previous;
    for (int i = 1; i <= count; ++i) {
        Invoice invoice = Invoice::blank(QDate(2027, 1, 1).addDays(i % 365));
        invoice.kind = DocumentKind::Invoice;
        invoice.number = QString("INV-2027-%1").arg(i, 6, 10, QChar('0'));
        invoice.based_on = QString("P-%1").arg(i);
        invoice.currency = "EUR";
        for (int l = 0; l < 3; ++l) {
            InvoiceLine line;
            line.name = QString("Line %1").arg(l);
            line.quantity = 1 + (i + l) % 7;
            line.price = 10.5 + l;
            line.tax = l == 2 ? 7 : 19;
            invoice.lines.push_back(line);
        }
        const std::string text = saved_invoice_text(invoice, sealed ? &previous : nullptr);
        write_text(folder + '/' + saved_invoice_file_name(invoice.number), text);
        if (sealed) {
            json::Document doc;
            json::parse(text, doc);
            previous = QString::fromStdString(json::string_member(doc, seal_key));
        }
    }
}

void print(const char* what, int count, const Spread& s)
{
    std::printf("  %-44s %7d  %9.1f ms  [%.1f .. %.1f]\n", what, count, s.median, s.low, s.high);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch;
    use_scratch_folder(scratch.path());
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {2000, 10000};
    std::printf("seals: median and range of %d rounds\n", rounds);
    for (int count : counts) {
        for (bool sealed : {false, true}) {
            const QString folder = scratch.path() + QString("/%1-%2").arg(count).arg(sealed ? "sealed" : "plain");
            make_folder(folder, count, sealed);
            // Each round without the index, as at a first start (the list kept
            // in memory is of one run: a fresh folder name each round).
            int round = 0;
            const Spread listed = sample_ms(rounds, [&] {
                const QString copy = folder + QString("-r%1").arg(round++);
                QDir().rename(folder, copy);
                QFile::remove(copy + '/' + saved_invoice_index_file);
                list_saved_invoices(copy);
                QDir().rename(copy, folder);
            });
            print(sealed ? "list, no index, sealed" : "list, no index, unsealed", count, listed);
            if (!sealed)
                continue;
            const std::vector<SavedInvoice> saved = list_saved_invoices(folder);
            print("series checked in memory", count, sample_ms(rounds, [&] { check_seals(saved); }));
            std::fflush(stdout);
            const int out = dup(1);
            std::freopen("/dev/null", "w", stdout);
            const Spread verified = sample_ms(rounds, [&] { run_verify_command({folder}); });
            std::fflush(stdout);
            dup2(out, 1);
            close(out);
            print("tillory verify, every file read", count, verified);
            QDir::setCurrent(folder);
            int n = 0;
            print("one issued save, sealed after its series", count, sample_ms(rounds, [&] {
                Invoice invoice = Invoice::blank(QDate(2027, 12, 31));
                invoice.kind = DocumentKind::Invoice;
                invoice.number = QString("INV-2027-9%1").arg(n++, 5, 10, QChar('0'));
                invoice.based_on = "P-0";
                invoice.lines.resize(1);
                invoice.lines[0].name = "x";
                invoice.lines[0].quantity = 1;
                invoice.lines[0].price = 1;
                save_document_record(invoice, nullptr);
            }));
            QDir::setCurrent(scratch.path());
        }
    }
    return 0;
}
