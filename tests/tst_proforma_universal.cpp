// The Universal page read back with Poppler: what it is titled, its numbers in
// the document's language, nothing broken, its tax per rate, its payment block
// and the payment code decoded from the rendered page.
#include "locale/default_locales.h"
#include "pdf_pages.h"
#include "page/proforma_universal.h"
#include "qr_decode.h"
#include "test_env.h"

#include "locale/currency_helpers.h"

#include <QRegularExpression>

namespace {

proforma::Translate table_of(const QString& language)
{
    return [language](const QString& key) {
        return QString::fromStdString(json::string_member(default_locales::table(language.toStdString()),
                                                          key.toStdString(), key.toStdString()));
    };
}

InvoiceLine line(const QString& name, long long quantity, double price, double discount, double tax)
{
    InvoiceLine l;
    l.name = name;
    l.quantity = quantity;
    l.price = price;
    l.discount = discount;
    l.tax = tax;
    return l;
}

Invoice invoice_in(const QString& currency, std::vector<InvoiceLine> lines)
{
    Invoice invoice = Invoice::blank(QDate(2026, 12, 15));
    invoice.number = "2024-017";
    invoice.currency = currency;
    invoice.lines = std::move(lines);
    invoice.buyer.name = "Ana Kovač - Kovač d.o.o.";
    invoice.buyer.city = "Niš";
    return invoice;
}

Party seller_with(const QString& account, const QString& swift = {})
{
    Party seller;
    seller.name = "Norvale d.o.o.";
    seller.address = "Knez Mihailova 1";
    seller.city = "Beograd";
    seller.bank_account = account;
    seller.swift = swift;
    return seller;
}

Pdf printed(const Invoice& invoice, const Party& seller, const QString& language, double render_dpi = 0)
{
    QByteArray bytes;
    const Status made = proforma_universal::render(invoice, seller, bytes, table_of(language),
                                                   locale_for_language(language));
    if (!made)
        qWarning("render failed: %s", made.error.c_str());
    return read_pdf_data(bytes, render_dpi);
}

} // namespace

class TestProformaUniversal : public QObject {
    Q_OBJECT
private slots:
    // A banking app reads the code on the printed page, byte for byte.
    void payment_code_on_the_page_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("swift");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("tax");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("payload"); // empty: no code
        QTest::newRow("RSD, Serbian account") << "RSD" << "160-0000000012345-95" << "" << 3329.75 << 8.0 << "sr"
                                              << QByteArray("K:PR|V:01|C:1|R:160000000001234595|N:Norvale d.o.o.\r\n"
                                                            "Knez Mihailova 1\r\nBeograd|I:RSD3596,13|SF:221|"
                                                            "S:Faktura 2024-017|RO:002024-017");
        QTest::newRow("EUR, IBAN") << "EUR" << "DE89 3704 0044 0532 0130 00" << "COBADEFFXXX" << 123.45 << 0.0 << "en"
                                   << QByteArray("BCD\n002\n1\nSCT\nCOBADEFFXXX\nNorvale d.o.o.\n"
                                                 "DE89370400440532013000\nEUR123.45\n\n\nInvoice 2024-017");
        QTest::newRow("USD") << "USD" << "DE89 3704 0044 0532 0130 00" << "" << 10.0 << 0.0 << "en" << QByteArray();
        QTest::newRow("RSD, failing check") << "RSD" << "160-0000000012345-96" << "" << 10.0 << 0.0 << "sr"
                                            << QByteArray();
    }
    void payment_code_on_the_page()
    {
        QFETCH(QString, currency);
        QFETCH(QString, account);
        QFETCH(QString, swift);
        QFETCH(double, price);
        QFETCH(double, tax);
        QFETCH(QString, language);
        QFETCH(QByteArray, payload);
        TestEnv env;
        const Pdf pdf = printed(invoice_in(currency, {line("Servis", 1, price, 0, tax)}), seller_with(account, swift),
                                language, 200);
        QCOMPARE(pdf.pages.size(), 1);
        QCOMPARE(decoded_qr_codes(pdf.pages[0].image), payload.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{payload});
        // The block is there with or without a code: account, amount due, reference.
        const QString text = pdf.all_text();
        QVERIFY2(text.contains(account), qPrintable(text));
        QVERIFY(text.contains(table_of(language)("pdf.payment_instructions")));
        QVERIFY(text.contains(table_of(language)("pdf.payment_reference")));
        // The seller's SWIFT line only when one is stored.
        const QString swift_label = table_of(language)("pdf.swift_address");
        QCOMPARE(text.contains(swift_label), !swift.isEmpty());
        if (!swift.isEmpty())
            QVERIFY2(text.contains(swift_label + ' ' + swift), qPrintable(text));
    }

    void no_account_no_payment_block()
    {
        TestEnv env;
        const Pdf pdf = printed(invoice_in("EUR", {line("A", 1, 10, 0, 0)}), seller_with(""), "en");
        QVERIFY(!pdf.all_text().contains("PAYMENT INSTRUCTIONS"));
        QVERIFY(pdf.all_text().contains("TAX RATES"));
    }

    // One row per rate, ascending; bases add up to the subtotal, values to the VAT.
    void tax_rates_add_up()
    {
        TestEnv env;
        const Pdf pdf = printed(invoice_in("EUR", {line("A", 4, 35.76, 0, 20), line("B", 8, 37.73, 0, 10),
                                                   line("C", 1, 54.57, 10, 10), line("D", 1, 0.05, 50, 20)}),
                                seller_with(""), "en");
        const QStringList& lines = pdf.pages[0].lines;
        const int ten = pdf.line(0, "10.0% Output VAT");
        const int twenty = pdf.line(0, "20.0% Output VAT");
        QVERIFY2(ten >= 0 && twenty > ten, qPrintable(pdf.all_text()));
        // 301.84 + 49.11 at 10 %, 143.04 + 0.03 at 20 %.
        QVERIFY2(lines[ten].contains("350.95 EUR 10.0% 35.09 EUR"), qPrintable(lines[ten]));
        QVERIFY2(lines[twenty].contains("143.07 EUR 20.0% 28.62 EUR"), qPrintable(lines[twenty]));
        QVERIFY(pdf.line(0, "Subtotal: 494.02 EUR") >= 0);
        QVERIFY(pdf.line(0, "VAT: 63.71 EUR") >= 0);
        QVERIFY(pdf.line(0, "Total 557.73 EUR") >= 0);
        // Columns: each rate row stands below the totals, inside the text area.
        QVERIFY(pdf.line_box(0, "10.0% Output VAT").top() > pdf.line_box(0, "Total 557.73 EUR").bottom());
        QVERIFY(pdf.line_box(0, "10.0% Output VAT").right() <= 195.5);
    }

    // The title says what the page is; the numbers follow the document's language.
    void languages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("amounts");
        QTest::newRow("en") << "en" << "PROFORMA INVOICE" << QStringList{"2,308.50 EUR", "12,308.50 EUR"};
        QTest::newRow("sr") << "sr" << "PREDRACUN" << QStringList{"2.308,50 EUR", "12.308,50 EUR"};
        QTest::newRow("de") << "de" << "PROFORMA-RECHNUNG" << QStringList{"2.308,50 EUR", "12.308,50 EUR"};
        QTest::newRow("es") << "es" << "FACTURA PROFORMA" << QStringList{"2308,50 EUR", "12.308,50 EUR"};
        QTest::newRow("zh") << "zh" << "形式发票" << QStringList{"2,308.50 EUR", "12,308.50 EUR"};
    }
    void languages()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QStringList, amounts);
        TestEnv env;
        const Pdf pdf = printed(invoice_in("EUR", {line("A", 1, 2308.5, 0, 0), line("B", 1, 10000, 0, 0)}),
                                seller_with(""), language);
        QCOMPARE(pdf.pages[0].lines.first(), title);
        const QString text = pdf.all_text();
        for (const QString& amount : amounts)
            QVERIFY2(text.contains(amount), qPrintable(amount + " in\n" + text));
    }

    // Headers break at spaces only; amounts with their code stay on one line.
    void nothing_breaks()
    {
        TestEnv env;
        const Pdf spanish = printed(invoice_in("RSD", {line("A", 1, 1000, 0, 0), line("B", 1, 11998799880.01, 0, 0)}),
                                    seller_with(""), "es");
        const QString text = spanish.all_text();
        for (const char* whole : {"Descuento", "Impuesto", "1000,00 RSD", "B 1 11.998.799.880,01 RSD"})
            QVERIFY2(text.contains(QString::fromUtf8(whole)), qPrintable(QString::fromUtf8(whole) + " in\n" + text));
        // Every word inside the page's side margins (the item table reaches 7.5 mm into them).
        for (const Word& w : spanish.pages[0].words)
            QVERIFY2(w.mm.left() >= 7.4 && w.mm.right() <= 202.6, qPrintable(w.text));
    }

    void typed_line_breaks_and_footer()
    {
        TestEnv env;
        Invoice invoice = invoice_in("EUR", {});
        for (int i = 0; i < 45; ++i)
            invoice.lines.push_back(line(QString("Item %1").arg(i + 1), 1, 1, 0, 0));
        invoice.legal_clauses = "Payment within 30 days.\nGoods remain ours until paid.";
        const Pdf pdf = printed(invoice, seller_with(""), "en");
        QCOMPARE(pdf.pages.size(), 2);
        const int first = pdf.line(1, "Payment within 30 days.");
        QVERIFY2(first >= 0 && pdf.pages[1].lines[first + 1] == "Goods remain ours until paid.",
                 qPrintable(pdf.all_text()));
        QCOMPARE(pdf.pages[0].lines.last(), QString("PROFORMA INVOICE 2024-017 · Page 1 of 2"));
        QCOMPARE(pdf.pages[1].lines.last(), QString("PROFORMA INVOICE 2024-017 · Page 2 of 2"));
    }

    // Ten lines, notes, clauses and a payment code still fit on one page.
    void ten_lines_fit_one_page()
    {
        TestEnv env;
        Invoice invoice = invoice_in("RSD", {});
        for (int i = 0; i < 10; ++i)
            invoice.lines.push_back(line(QString("Proizvod %1").arg(i + 1), 2, 150, 0, i % 2 ? 20 : 10));
        invoice.notes = "Hvala na poverenju.";
        invoice.legal_clauses = "Rok placanja 8 dana.\nReklamacije u roku od 3 dana.";
        Party seller = seller_with("160-0000000012345-95");
        seller.zip_code = "11000";
        seller.country = "Srbija";
        seller.phone = "+381 11 123";
        seller.email = "office@norvale.example";
        seller.tax_id = "100000001";
        seller.registration_number = "07000000";
        invoice.buyer.address = "Trg 1";
        invoice.buyer.tax_id = "123456789";
        invoice.buyer.swift = "KOVARS22";
        const Pdf pdf = printed(invoice, seller, "sr", 200);
        if (qEnvironmentVariableIsSet("TILLORY_KEEP_PAGES"))
            pdf.pages[0].image.save(qEnvironmentVariable("TILLORY_KEEP_PAGES") + "/ten_lines.png");
        QCOMPARE(pdf.pages.size(), 1);
        QCOMPARE(decoded_qr_codes(pdf.pages[0].image).size(), 1);
        QVERIFY(pdf.all_text().contains("Reklamacije u roku od 3 dana."));
    }

    // A Chinese label takes no space after its full-width colon; an empty SWIFT prints no label.
    void chinese_labels()
    {
        TestEnv env;
        Invoice invoice = invoice_in("CNY", {line("茶", 1, 10, 0, 0)});
        const Pdf pdf = printed(invoice, seller_with(""), "zh");
        const QString text = pdf.all_text();
        const int number = pdf.line(0, "发票号码：");
        QVERIFY2(number >= 0 && pdf.pages[0].lines[number].contains("2024-017"), qPrintable(text));
        QVERIFY(!text.contains("SWIFT"));
    }
};

TILLORY_TEST_MAIN(TestProformaUniversal)
#include "tst_proforma_universal.moc"
