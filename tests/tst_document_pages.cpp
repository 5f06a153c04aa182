// What a page says of its document, read back from both formats: its title by
// kind in its language, the place of issue, the invoice a credit note corrects,
// the advance invoices a final invoice deducts, PAID, and a payment code that
// asks for what is still due.
#include "locale/default_locales.h"
#include "page/invoice_page.h"
#include "pdf_pages.h"
#include "qr_decode.h"
#include "test_env.h"

namespace {

proforma::Translate table_of(const QString& language)
{
    return [language](const QString& key) {
        return QString::fromStdString(json::string_member(default_locales::table(language.toStdString()),
                                                          key.toStdString(), key.toStdString()));
    };
}

// One line of 123.45 EUR, no VAT, so that each amount due is easy to work out by hand.
Invoice invoice_of(DocumentKind kind, const QString& format)
{
    Invoice invoice = Invoice::blank(QDate(2026, 12, 15));
    invoice.number = "2026-017";
    invoice.kind = kind;
    invoice.format = format;
    invoice.currency = "EUR";
    InvoiceLine line;
    line.name = "Servis";
    line.quantity = 1;
    line.price = 123.45;
    line.tax = 0;
    invoice.lines = {line};
    invoice.buyer.name = "Ana Kovač - Kovač d.o.o.";
    return invoice;
}

Party seller()
{
    Party seller;
    seller.name = "Norvale d.o.o.";
    seller.address = "Knez Mihailova 1";
    seller.city = "Beograd";
    seller.bank_account = "DE89 3704 0044 0532 0130 00";
    seller.swift = "COBADEFFXXX";
    return seller;
}

Pdf printed(const Invoice& invoice, const Party& from, const QString& language, bool render = false)
{
    static int count = 0;
    const QString path = QDir::current().filePath(QStringLiteral("page_%1.pdf").arg(++count));
    const Status made = invoice_page::build(invoice, from, path, table_of(language), language);
    if (!made)
        qWarning("build failed: %s", made.error.c_str());
    return read_pdf(path, render);
}

QList<QByteArray> codes_on(const Pdf& pdf)
{
    QList<QByteArray> codes;
    for (const PageText& page : pdf.pages)
        codes += decoded_qr_codes(page.image);
    return codes;
}

const QStringList formats{"Universal", "ProformaClassic"};

} // namespace

class TestDocumentPages : public QObject {
    Q_OBJECT
private slots:
    void titled_by_kind_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        // proforma, invoice, advance invoice, credit note, as each country names them.
        const QList<QPair<QString, QStringList>> titles{
            {"en", {"PROFORMA INVOICE", "INVOICE", "ADVANCE INVOICE", "CREDIT NOTE"}},
            {"de", {"PROFORMA-RECHNUNG", "RECHNUNG", "ANZAHLUNGSRECHNUNG", "RECHNUNGSKORREKTUR"}},
            {"sr", {"PREDRAČUN", "FAKTURA", "AVANSNI RAČUN", "KNJIŽNO ODOBRENJE"}},
            {"es", {"FACTURA PROFORMA", "FACTURA", "FACTURA DE ANTICIPO", "FACTURA RECTIFICATIVA"}},
            {"zh", {"形式发票", "商业发票", "预付款商业发票", "贷项通知单"}},
        };
        const DocumentKind kinds[] = {DocumentKind::Proforma, DocumentKind::Invoice, DocumentKind::AdvanceInvoice,
                                      DocumentKind::CreditNote};
        for (const QString& format : formats)
            for (const auto& [language, words] : titles)
                for (int k = 0; k < 4; ++k)
                    QTest::newRow(qPrintable(format + ' ' + language + ' ' + words[k]))
                        << format << language << int(kinds[k]) << words[k];
    }
    void titled_by_kind()
    {
        QFETCH(QString, format);
        QFETCH(QString, language);
        QFETCH(int, kind);
        QFETCH(QString, title);
        TestEnv env;
        const Pdf pdf = printed(invoice_of(DocumentKind(kind), format), seller(), language);
        QVERIFY(pdf.loaded);
        QCOMPARE(pdf.pages[0].lines.first(), title);
    }

    // Printed beside the invoice date, in both formats; nothing without one.
    void place_of_issue()
    {
        TestEnv env;
        Party from = seller();
        from.place_of_issue = "Novi Sad";
        for (const QString& format : formats) {
            const Pdf pdf = printed(invoice_of(DocumentKind::Invoice, format), from, "sr");
            const int date = pdf.line(0, "Datum izdavanja:");
            const int place = pdf.line(0, "Mesto izdavanja: Novi Sad");
            QVERIFY2(date >= 0 && place == date + 1, qPrintable(format + '\n' + pdf.all_text()));
            QVERIFY(!printed(invoice_of(DocumentKind::Invoice, format), seller(), "sr").all_text().contains("Mesto"));
        }
    }

    // A document names the one it comes from and its date: a credit note the
    // invoice it corrects (and it carries no payment code: it owes, not asks),
    // an advance invoice the proforma.
    void names_its_source_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<int>("codes");
        const int credit_note = int(DocumentKind::CreditNote);
        QTest::newRow("credit note, Universal en") << "Universal" << "en" << credit_note
                                                   << "Corrected invoice: INV-2026-001 of Dec 1, 2026" << 0;
        QTest::newRow("credit note, Universal de") << "Universal" << "de" << credit_note
                                                   << "Korrigierte Rechnung: INV-2026-001 vom 01.12.2026" << 0;
        QTest::newRow("credit note, Classic es") << "ProformaClassic" << "es" << credit_note
                                                 << "Factura rectificada: INV-2026-001 del 01/12/2026" << 0;
        QTest::newRow("advance invoice, Universal sr") << "Universal" << "sr" << int(DocumentKind::AdvanceInvoice)
                                                       << "Predračun: INV-2026-001 od 01.12.2026." << 1;
    }
    void names_its_source()
    {
        QFETCH(QString, format);
        QFETCH(QString, language);
        QFETCH(int, kind);
        QFETCH(QString, reference);
        QFETCH(int, codes);
        TestEnv env;
        Invoice document = invoice_of(DocumentKind(kind), format);
        document.based_on = "INV-2026-001";
        document.based_on_date = QDate(2026, 12, 1);
        const Pdf pdf = printed(document, seller(), language, true);
        QVERIFY2(pdf.line(0, reference) >= 0, qPrintable(pdf.all_text()));
        QCOMPARE(codes_on(pdf).size(), codes);
        QCOMPARE(pdf.all_text().contains(table_of(language)("pdf.payment_instructions")), codes > 0);
        if (DocumentKind(kind) == DocumentKind::CreditNote && format == "Universal") {
            // The same lines as an invoice do carry a code.
            document.kind = DocumentKind::Invoice;
            QCOMPARE(codes_on(printed(document, seller(), language, true)).size(), 1);
        }
    }

    // Paid (by payments, or by advances alone): PAID with the date that settled
    // it, and no payment block or code.
    void paid_document_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("by_advance");
        QTest::addColumn<QString>("mark");
        QTest::newRow("Universal en") << "Universal" << "en" << false << "PAID on Dec 20, 2026";
        QTest::newRow("Universal sr") << "Universal" << "sr" << false << "PLAĆENO 20.12.2026.";
        QTest::newRow("Classic de") << "ProformaClassic" << "de" << false << "BEZAHLT am 20.12.2026";
        QTest::newRow("Universal de, by its advance") << "Universal" << "de" << true << "BEZAHLT am 05.12.2026";
    }
    void paid_document()
    {
        QFETCH(QString, format);
        QFETCH(QString, language);
        QFETCH(bool, by_advance);
        QFETCH(QString, mark);
        TestEnv env;
        Invoice invoice = invoice_of(DocumentKind::Invoice, format);
        if (by_advance) {
            invoice.advances = {{"ADV-2026-001", QDate(2026, 12, 5), 123.45}};
        } else {
            invoice.payments = {{QDate(2026, 12, 18), 100, "first"}, {QDate(2026, 12, 20), 23.45, "rest"}};
        }
        const Pdf pdf = printed(invoice, seller(), language, true);
        QVERIFY2(pdf.line(0, mark) >= 0, qPrintable(pdf.all_text()));
        QCOMPARE(codes_on(pdf), QList<QByteArray>{});
        QVERIFY(!pdf.all_text().contains(table_of(language)("pdf.payment_instructions")));
    }

    // A final invoice shows each advance invoice deducted and the amount due;
    // payments after it leave less due. The text and the code ask for what is
    // still due: 123.45 − advances − payments.
    void asks_for_what_is_still_due_data()
    {
        QTest::addColumn<double>("advance");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("due");
        QTest::newRow("nothing paid") << 0.0 << 0.0 << "123.45";
        QTest::newRow("partly paid") << 0.0 << 23.45 << "100.00";
        QTest::newRow("an advance") << 50.0 << 0.0 << "73.45";
        QTest::newRow("an advance, then part") << 50.0 << 20.0 << "53.45";
    }
    void asks_for_what_is_still_due()
    {
        QFETCH(double, advance);
        QFETCH(double, paid);
        QFETCH(QString, due);
        TestEnv env;
        Invoice invoice = invoice_of(DocumentKind::Invoice, "Universal");
        if (advance > 0)
            invoice.advances = {{"ADV-2026-001", QDate(2026, 12, 5), advance}};
        if (paid > 0)
            invoice.payments = {{QDate(2026, 12, 18), paid, {}}};
        const Pdf pdf = printed(invoice, seller(), "en", true);
        const QString text = pdf.all_text();
        QVERIFY2(pdf.line(0, "Amount due: " + due + " EUR") >= 0, qPrintable(text));
        QCOMPARE(codes_on(pdf), QList<QByteArray>{"BCD\n002\n1\nSCT\nCOBADEFFXXX\nNorvale d.o.o.\n"
                                                  "DE89370400440532013000\nEUR" + due.toLatin1() + "\n\n\nInvoice 2026-017"});
        QCOMPARE(text.contains("Already paid: " + QString::number(paid, 'f', 2) + " EUR"), paid > 0);
        // Its one rate tells the advance's net amount and VAT, taken off there.
        const QString deducted = "Less advance invoice ADV-2026-001 of Dec 5, 2026 (VAT 0 %) -"
                                 + QString::number(advance, 'f', 2) + " EUR 0.00 EUR -" + QString::number(advance, 'f', 2)
                                 + " EUR";
        QCOMPARE(pdf.line(0, deducted) >= 0, advance > 0);

        // The classic page deducts the same, in the dates of its language, and asks for it with the same code.
        invoice.format = "ProformaClassic";
        const Pdf classic = printed(invoice, seller(), "en", true);
        QCOMPARE(codes_on(classic), codes_on(pdf));
        if (advance > 0) {
            QVERIFY2(classic.line(0, deducted) >= 0, qPrintable(classic.all_text()));
            QVERIFY(classic.line(0, "Amount due: " + QString::number(123.45 - advance, 'f', 2) + " EUR") >= 0);
        }
    }
};

TILLORY_TEST_MAIN(TestDocumentPages)
#include "tst_document_pages.moc"
