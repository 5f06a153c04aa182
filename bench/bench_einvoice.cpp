// Writing an issued invoice as an e-invoice (the check, the UBL text and the
// atomic write), for a typical invoice and a very long one.
#include "bench_support.h"
#include "einvoice/einvoice_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Every field follows from the line index, so each run measures the same invoice.
Invoice invoice_of(int lines)
{
    Invoice invoice = Invoice::blank(QDate(2024, 3, 15));
    invoice.number = QStringLiteral("2024-0007");
    invoice.kind = DocumentKind::Invoice;
    invoice.currency = QStringLiteral("EUR");
    for (int i = 0; i < lines; ++i) {
        InvoiceLine line;
        line.name = QString::fromUtf8("Leistung Nr. %1 – Wartung").arg(i + 1);
        // Whole amounts at 10 and 20 %: no line's VAT is rounded, so the long
        // invoice stays within the rules' tolerance for the breakdown.
        line.quantity = 1 + i % 7;
        line.price = 10 + i % 97;
        // Worked for i = 1: quantity 2 at 11 less 10 % is 19.80, and 20 % VAT on that is exactly
        // 3.96. Steps of ten keep the net to tenths and the VAT to whole cents; a 5 % step could
        // bring rounding back.
        line.discount = (i % 5) * 10;
        // Two rates, so the VAT breakdown has more than one group: of 20 lines, 7 carry 10 % and
        // 13 carry 20 %.
        line.tax = i % 3 == 0 ? 10 : 20;
        invoice.lines.push_back(line);
    }
    return invoice;
}

// Name and email are read as Latin-1, so keep these arguments ASCII: a UTF-8 umlaut would turn
// into two characters.
Party party(const char* name, const char* email)
{
    Party p;
    p.name = QString::fromLatin1(name);
    p.address = QStringLiteral("Hauptstraße 5");
    p.city = QStringLiteral("Berlin");
    p.zip_code = QStringLiteral("10115");
    p.country_code = QStringLiteral("DE");
    p.email = QString::fromLatin1(email);
    p.phone = QStringLiteral("+49 30 1234567");
    p.contact_name = QStringLiteral("Anna Muster");
    p.tax_id = QStringLiteral("DE123456789");
    p.bank_account = QStringLiteral("DE89 3704 0044 0532 0130 00");
    // XRechnung requires a buyer reference.
    p.buyer_reference = QStringLiteral("04011000-12345-34");
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir scratch;
    use_scratch_folder(scratch.path());
    QCoreApplication app(argc, argv);
    const Party seller = party("Muster GmbH", "r@muster.example");
    const Party buyer = party("Kunde AG", "e@kunde.example");
    for (const int lines : {20, 10000}) {
        const Invoice invoice = invoice_of(lines);
        // Both sizes share one invoice number and so one path: each round after the very first
        // replaces an existing file.
        const QString path = QDir(scratch.path()).filePath(einvoice_file_name(invoice.number));
        // Reset after the invoice is built, so the printed peak counts what writing adds, not the
        // invoice itself.
        reset_peak();
        const long before = rss_kb();
        const int rounds = lines > 100 ? 7 : 50;
        // A refused invoice prints what it lacks, yet its round still enters the median.
        const Spread ms = sample_ms(rounds, [&] {
            QStringList missing;
            if (!write_einvoice(invoice, seller, buyer, "xrechnung", path, &missing))
                std::printf("not written: %s\n", qPrintable(missing.join("; ")));
        });
        std::printf("%d lines, XRechnung: median %.2f ms (range %.2f .. %.2f), %d rounds; %lld bytes; "
                    "peak memory +%ld kB\n",
            lines, ms.median, ms.low, ms.high, rounds, QFileInfo(path).size(), peak_rss_kb() - before);
    }
    return 0;
}
