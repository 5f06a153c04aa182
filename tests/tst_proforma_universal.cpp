// The Universal page read back with Poppler: what it is titled, its numbers in
// the document's language, nothing broken, its tax per rate, its payment block
// and the payment code decoded from the rendered page.
#include "locale/default_locales.h"
#include "pdf_pages.h"
#include "page/invoice_page.h"
#include "page/proforma_universal.h"
#include "qr_decode.h"
#include "invoice_lines.h"
#include "test_env.h"

#include <algorithm>
#include <clocale>
#include <cstdio>

#include "invoice/payment_codes.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <thread>

namespace {

// Returns a lookup bound to one language. The tests use it twice over: as the translator handed to
// the renderer and as the source of the labels they then look for, so a reworded label does not
// break them. The key goes in again as the last argument of string_member.
proforma::Translate table_of(const QString& language)
{
    // The language is captured by value, since the returned function outlives the reference passed
    // in.
    return [language](const QString& key) {
        return QString::fromStdString(json::string_member(default_locales::table(language.toStdString()),
                                                          key.toStdString(), key.toStdString()));
    };
}

// The fixed number and date matter: the number reappears in expected payloads, footers and labels.
// The lines are taken by value and moved in, so callers can pass a braced list, or an empty one
// and append to invoice.lines later.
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

// An empty account gives a page without a payment block, which tests of other parts use to keep
// the page short. The account is stored as typed, with its spaces or hyphens.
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

// Renders to memory and reads the result back. A render_dpi of 0 serves the tests that look at
// text and positions; tests that decode a code or measure pixels pass 150 or 200.
Pdf printed(const Invoice& invoice, const Party& seller, const QString& language, double render_dpi = 0)
{
    QByteArray bytes;
    const Status made = proforma_universal::render(invoice, seller, bytes, table_of(language), language);
    // A failure is logged rather than asserted, because QVERIFY returns without a value and cannot
    // stand in a function that returns a Pdf. The message tells a failed render apart from a page
    // with wrong content.
    if (!made)
        qWarning("render failed: %s", made.error.c_str());
    return read_pdf_data(bytes, render_dpi);
}

Pdf printed_page(const Invoice& invoice, const Party& seller) { return printed(invoice, seller, "de"); }

} // namespace

class TestProformaUniversal : public QObject {
    Q_OBJECT
private slots:
    // The page's bytes do not depend on the C library's locale: under a German or
    // Serbian desktop Qt sets LC_NUMERIC from it, and a decimal comma in the
    // PDF's numbers breaks the file for every reader.
    void page_is_the_same_under_a_decimal_comma()
    {
        const Invoice invoice = invoice_in("EUR", {invoice_line("Espresso 0,5 kg", 1.5, 24.9, 5, 19)});
        QByteArray plain, german;
        QVERIFY(proforma_universal::render(invoice, seller_with("DE89 3704 0044 0532 0130 00"), plain,
                                           table_of("de"), "de"));
        const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
        const auto restore = qScopeGuard([&previous] { std::setlocale(LC_NUMERIC, previous.c_str()); });
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
            QSKIP("no de_DE.UTF-8 locale here (Debian locales-all)");
        char comma[8];
        std::snprintf(comma, sizeof comma, "%.1f", 0.5);
        QCOMPARE(QByteArray(comma), QByteArray("0,5"));
        QVERIFY(proforma_universal::render(invoice, seller_with("DE89 3704 0044 0532 0130 00"), german,
                                           table_of("de"), "de"));
        QCOMPARE(german, plain);
    }

    // A long page tells how far it got as it is made, in both formats and in
    // every kind, so that the print's progress dialog shows only when it lasts;
    // the file it writes is the whole document, every line on its pages.
    void long_page_tells_how_far_it_got_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("kind");
        QTest::newRow("Universal") << "Universal" << int(DocumentKind::Proforma);
        QTest::newRow("classic proforma") << "ProformaClassic" << int(DocumentKind::Proforma);
        QTest::newRow("classic invoice") << "ProformaClassic" << int(DocumentKind::Invoice);
    }
    void long_page_tells_how_far_it_got()
    {
        QFETCH(QString, format);
        QFETCH(int, kind);
        TestEnv env;
        std::vector<InvoiceLine> lines;
        for (int i = 0; i < 3000; ++i)
            lines.push_back(invoice_line(QStringLiteral("Item %1").arg(i), 1, 2.5, 0, 20));
        Invoice invoice = invoice_in("EUR", lines);
        invoice.format = format;
        invoice.kind = DocumentKind(kind);
        std::vector<double> told;
        const QString path = env.work_file("long.pdf");
        const Status made = invoice_page::build(invoice, seller_with({}), path, table_of("en"), "en",
                                                [&told](double done) { told.push_back(done); });
        QVERIFY2(made, made.error.c_str());
        QVERIFY(told.size() > 5);
        QVERIFY(std::is_sorted(told.begin(), told.end()));
        QVERIFY(told.front() > 0 && told.front() < 0.2);
        QVERIFY2(told.back() > 0.9 && told.back() < 1, qPrintable(QString::number(told.back())));
        const Pdf pdf = read_pdf(path);
        QVERIFY(pdf.pages.size() > 50);
        const QString text = pdf.all_text();
        for (const int i : {0, 1499, 2999})
            QVERIFY2(text.contains(QStringLiteral("Item %1\n").arg(i)) || text.contains(QStringLiteral("Item %1 ").arg(i)),
                     qPrintable(QString::number(i)));
    }

    // The seller's tax identifiers labelled by what they are: a Steuernummer is
    // no USt-IdNr.; beside a VAT ID, the tax number has its own line.
    void seller_tax_ids_by_what_they_are_data()
    {
        QTest::addColumn<QString>("tax_id");
        QTest::addColumn<QString>("tax_number");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QStringList>("not_printed");
        QTest::newRow("a Steuernummer") << "214/5678/1234" << "" << QStringList{"Steuernummer: 214/5678/1234"}
                                        << QStringList{"USt-IdNr."};
        QTest::newRow("a VAT ID and a Steuernummer")
            << "DE123456789" << "214/5678/1234"
            << QStringList{"USt-IdNr.: DE123456789", "Steuernummer: 214/5678/1234"} << QStringList{};
        QTest::newRow("a VAT ID without its prefix") << "123456789" << "" << QStringList{"USt-IdNr.: 123456789"}
                                                     << QStringList{"Steuernummer"};
    }
    void seller_tax_ids_by_what_they_are()
    {
        QFETCH(QString, tax_id);
        QFETCH(QString, tax_number);
        QFETCH(QStringList, printed);
        QFETCH(QStringList, not_printed);
        TestEnv env;
        Party seller = seller_with("");
        seller.country_code = "DE";
        seller.tax_id = tax_id;
        seller.tax_number = tax_number;
        Invoice invoice = invoice_in("EUR", {invoice_line("A", 1, 10, 0, 19)});
        invoice.kind = DocumentKind::Invoice;
        const Pdf pdf = printed_page(invoice, seller);
        const QString text = pdf.all_text();
        for (const QString& line : printed)
            QVERIFY2(text.contains(line), qPrintable(line + " in\n" + text));
        for (const QString& line : not_printed)
            QVERIFY2(!text.section("Client", 0, 0).contains(line), qPrintable(line + " in\n" + text));
    }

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
        // The amount is the total with tax: 3329.75 at 8 % gives 266.38, together 3596.13, written
        // with a decimal comma. The account loses its hyphens, and the reference is the invoice
        // number behind "00".
        QTest::newRow("RSD, Serbian account") << "RSD" << "160-0000000012345-95" << "" << 3329.75 << 8.0 << "sr"
                                              << QByteArray("K:PR|V:01|C:1|R:160000000001234595|N:Norvale d.o.o.\r\n"
                                                            "Knez Mihailova 1\r\nBeograd|I:RSD3596,13|SF:221|"
                                                            "S:Faktura 2024-017|RO:002024-017");
        // Here the IBAN loses its spaces and the amount keeps a decimal point. The format goes by
        // line position, so the two empty lines between amount and text have to stay.
        QTest::newRow("EUR, IBAN") << "EUR" << "DE89 3704 0044 0532 0130 00" << "COBADEFFXXX" << 123.45 << 0.0 << "en"
                                   << QByteArray("BCD\n002\n1\nSCT\nCOBADEFFXXX\nNorvale d.o.o.\n"
                                                 "DE89370400440532013000\nEUR123.45\n\n\nInvoice 2024-017");
        // The same valid IBAN as in the row before, so the currency alone is what rules the code
        // out.
        QTest::newRow("USD") << "USD" << "DE89 3704 0044 0532 0130 00" << "" << 10.0 << 0.0 << "en" << QByteArray();
        // Differs from the first row's account in the last digit, 96 for 95, so the check digits
        // no longer match. The expected result is no code, while the account itself is still
        // printed.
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
        // The arguments of invoice_line after the name are quantity, unit price, discount in
        // percent and tax rate.
        const Pdf pdf = printed(invoice_in(currency, {invoice_line("Servis", 1, price, 0, tax)}), seller_with(account, swift),
                                language, 200);
        QCOMPARE(pdf.pages.size(), 1);
        // Comparing whole lists also catches a second code on the page, or one that appears where
        // none is expected.
        QCOMPARE(decoded_qr_codes(pdf.pages[0].image), payload.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{payload});
        // The block is there with or without a code: account, amount due, reference.
        const QString text = pdf.all_text();
        // The page shows the account as it was typed, spaces and hyphens included, unlike the
        // payload.
        QVERIFY2(text.contains(account), qPrintable(text));
        QVERIFY(text.contains(table_of(language)("pdf.payment_instructions")));
        QVERIFY(text.contains(table_of(language)("pdf.payment_reference")));
        // The seller's SWIFT line only when one is stored.
        const QString swift_label = table_of(language)("pdf.swift_address");
        // Checks both directions: the label is missing when no SWIFT is stored and present when
        // one is.
        QCOMPARE(text.contains(swift_label), !swift.isEmpty());
        if (!swift.isEmpty())
            QVERIFY2(text.contains(swift_label + ' ' + swift), qPrintable(text));
    }

    void no_account_no_payment_block()
    {
        TestEnv env;
        const Pdf pdf = printed(invoice_in("EUR", {invoice_line("A", 1, 10, 0, 0)}), seller_with(""), "en");
        QVERIFY(!pdf.all_text().contains("PAYMENT INSTRUCTIONS"));
        // Shows that the page was really drawn; without this, an empty document would pass the
        // check above.
        QVERIFY(pdf.all_text().contains("TAX RATES"));
    }

    // One row per rate, ascending; bases add up to the subtotal, values to the VAT.
    void tax_rates_add_up()
    {
        TestEnv env;
        const Pdf pdf = printed(invoice_in("EUR", {invoice_line("A", 4, 35.76, 0, 20), invoice_line("B", 8, 37.73, 0, 10),
                                                   invoice_line("C", 1, 54.57, 10, 10), invoice_line("D", 1, 0.05, 50, 20)}),
                                seller_with(""), "en");
        const QStringList& lines = pdf.pages[0].lines;
        const int ten = pdf.line(0, "VAT 10 %");
        const int twenty = pdf.line(0, "VAT 20 %");
        QVERIFY2(ten >= 0 && twenty > ten, qPrintable(pdf.all_text()));
        // 301.84 + 49.11 at 10 %, 143.04 + 0.03 at 20 %; each rate's VAT rounded
        // once: 35.095 → 35.10 and 28.614 → 28.61 (the lines' own: 35.09, 28.62).
        QVERIFY2(lines[ten].contains("350.95 EUR 10.0% 35.10 EUR"), qPrintable(lines[ten]));
        QVERIFY2(lines[twenty].contains("143.07 EUR 20.0% 28.61 EUR"), qPrintable(lines[twenty]));
        QVERIFY(pdf.line(0, "Subtotal: 494.02 EUR") >= 0);
        QVERIFY(pdf.line(0, "VAT: 63.71 EUR") >= 0);
        QVERIFY(pdf.line(0, "Total 557.73 EUR") >= 0);
        // Columns: each rate row stands below the totals, inside the text area.
        QVERIFY(pdf.line_box(0, "VAT 10 %").top() > pdf.line_box(0, "Total 557.73 EUR").bottom());
        QVERIFY(pdf.line_box(0, "VAT 10 %").right() <= 195.5);
    }

    // A line without VAT says why under the rates, each reason once, in the page's language.
    void exemption_reason_under_the_rates()
    {
        TestEnv env;
        InvoiceLine books = invoice_line("Books", 1, 20, 0, 0);
        books.vat_category = "E";
        books.exemption_reason = "Steuerfrei nach § 4 Nr. 14 UStG";
        // A copy with another name but the same reason, so two lines share one printed reason.
        InvoiceLine more = books;
        more.name = "More books";
        InvoiceLine export_line = invoice_line("Export", 1, 5, 0, 0);
        export_line.vat_category = "E";
        export_line.exemption_reason = "Oslobođeno";
        // A reason with a code is printed with the code in brackets after it.
        export_line.exemption_code = "PDV-RS-24-1-2";
        const Pdf pdf = printed(invoice_in("EUR", {books, more, export_line, invoice_line("Tea", 1, 10, 0, 19)}), seller_with(""),
                                "de");
        const int rates = pdf.line(0, "MwSt. 19 %");
        const int first = pdf.line(0, "MwSt. 0 %: Steuerfrei nach § 4 Nr. 14 UStG");
        const int second = pdf.line(0, "MwSt. 0 %: Oslobođeno (PDV-RS-24-1-2)");
        // The reasons stand below the taxed rate, one directly after the other, in the order in
        // which the lines first bring them up.
        QVERIFY2(rates >= 0 && first > rates && second == first + 1, qPrintable(pdf.all_text()));
        QCOMPARE(pdf.all_text().count("Steuerfrei"), 1);
    }

    // The title says what the page is; the numbers follow the document's language.
    void languages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("amounts");
        QTest::newRow("en") << "en" << "PROFORMA INVOICE" << QStringList{"2,308.50 EUR", "12,308.50 EUR"};
        QTest::newRow("sr") << "sr" << "PREDRAČUN" << QStringList{"2.308,50 EUR", "12.308,50 EUR"};
        QTest::newRow("de") << "de" << "PROFORMA-RECHNUNG" << QStringList{"2.308,50 EUR", "12.308,50 EUR"};
        // Spanish leaves a four-digit number ungrouped and groups from five digits on, hence
        // 2308,50 beside 12.308,50.
        QTest::newRow("es") << "es" << "FACTURA PROFORMA" << QStringList{"2308,50 EUR", "12.308,50 EUR"};
        QTest::newRow("zh") << "zh" << "形式发票" << QStringList{"2,308.50 EUR", "12,308.50 EUR"};
    }
    void languages()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QStringList, amounts);
        TestEnv env;
        // The first line gives the four-digit amount, and both together give the five-digit total:
        // 2308.50 + 10000 = 12308.50.
        const Pdf pdf = printed(invoice_in("EUR", {invoice_line("A", 1, 2308.5, 0, 0), invoice_line("B", 1, 10000, 0, 0)}),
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
        // The eleven-digit price presses on the other columns, which is when a header or an amount
        // would be split. Spanish adds long header words.
        const Pdf spanish = printed(invoice_in("RSD", {invoice_line("A", 1, 1000, 0, 0), invoice_line("B", 1, 11998799880.01, 0, 0)}),
                                    seller_with(""), "es");
        const QString text = spanish.all_text();
        // The last entry holds name, quantity and price, so it also proves that the three were
        // read back as one line.
        for (const char* whole : {"Descuento", "Impuesto", "1000,00 RSD", "B 1 11.998.799.880,01 RSD"})
            QVERIFY2(text.contains(QString::fromUtf8(whole)), qPrintable(QString::fromUtf8(whole) + " in\n" + text));
        // Every word inside the page's side margins.
        for (const Word& w : spanish.pages[0].words)
            QVERIFY2(w.mm.left() >= 14.9 && w.mm.right() <= 195.1, qPrintable(w.text));
    }

    void typed_line_breaks_and_footer()
    {
        TestEnv env;
        Invoice invoice = invoice_in("EUR", {});
        // Enough lines to push the clauses onto a second page; the page count is checked before
        // page 1, counted from 0, is read.
        for (int i = 0; i < 45; ++i)
            invoice.lines.push_back(invoice_line(QString("Item %1").arg(i + 1), 1, 1, 0, 0));
        invoice.legal_clauses = "Payment within 30 days.\nGoods remain ours until paid.";
        const Pdf pdf = printed(invoice, seller_with(""), "en");
        QCOMPARE(pdf.pages.size(), 2);
        const int first = pdf.line(1, "Payment within 30 days.");
        // The line break typed in the clauses must survive as two neighbouring lines. The test for
        // first >= 0 comes first so that a missing clause does not index the list.
        QVERIFY2(first >= 0 && pdf.pages[1].lines[first + 1] == "Goods remain ours until paid.",
                 qPrintable(pdf.all_text()));
        // The footer is the last line of its page. It names the total, so the number of pages has
        // to be known before the first footer can be written.
        QCOMPARE(pdf.pages[0].lines.last(), QString("PROFORMA INVOICE 2024-017 · Page 1 of 2"));
        QCOMPARE(pdf.pages[1].lines.last(), QString("PROFORMA INVOICE 2024-017 · Page 2 of 2"));
    }

    // Ten lines, notes, clauses and a payment code still fit on one page.
    void ten_lines_fit_one_page()
    {
        TestEnv env;
        Invoice invoice = invoice_in("RSD", {});
        // Alternating rates give two rows in the tax table, and the optional fields filled in
        // below lengthen the seller's and buyer's blocks, so the page is a full one.
        for (int i = 0; i < 10; ++i)
            invoice.lines.push_back(invoice_line(QString("Proizvod %1").arg(i + 1), 2, 150, 0, i % 2 ? 20 : 10));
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
        // Set the variable to an existing folder to keep the picture for a look by eye;
        // QImage::save does not create folders.
        if (qEnvironmentVariableIsSet("TILLORY_KEEP_PAGES"))
            pdf.pages[0].image.save(qEnvironmentVariable("TILLORY_KEEP_PAGES") + "/ten_lines.png");
        QCOMPARE(pdf.pages.size(), 1);
        // The code must still be readable, so the page may not be made to fit by dropping it or
        // shrinking it too far.
        QCOMPARE(decoded_qr_codes(pdf.pages[0].image).size(), 1);
        QVERIFY(pdf.all_text().contains("Reklamacije u roku od 3 dana."));
    }

    // The page as a bookkeeper of each country writes it: dates, the postcode's
    // place, the tax rate's name, the buyer's ID named as what it is, the language's
    // letters; a long name hyphenated inside its column, a long number kept whole.
    void each_country_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("buyer_id");
        QTest::addColumn<QStringList>("expected"); // each somewhere on the page

        QTest::newRow("en") << "en" << 19.0 << "DE811234567"
                            << QStringList{"Date: Mar 5, 2026", "Due Date: Apr 4, 2026", "VAT 19 %",
                                   "VAT ID: DE811234567", "Novi Sad 21000"};
        QTest::newRow("de") << "de" << 19.0 << "DE811234567"
                            << QStringList{"05.03.2026", "04.04.2026", "MwSt. 19 %", "USt-IdNr.: DE811234567",
                                   "21000 Novi Sad", "19,0 %"};
        QTest::newRow("de, tax number") << "de" << 7.0 << "12/345/67890"
                                        << QStringList{"Steuernummer: 12/345/67890", "MwSt. 7 %"};
        QTest::newRow("sr") << "sr" << 20.0 << "123456789"
                            << QStringList{"05.03.2026.", "PDV 20 %", "PIB: 123456789", "21000 Novi Sad",
                                   "PREDRAČUN", "Međuzbir:", "Tekući račun:", "UPUTSTVO ZA PLAĆANJE"};
        QTest::newRow("es") << "es" << 21.0 << "ESB12345678"
                            << QStringList{"05/03/2026", "IVA 21 %", "NIF-IVA: ESB12345678", "21000 Novi Sad"};
        QTest::newRow("zh") << "zh" << 13.0 << "91310000MA1FL8L972"
                            << QStringList{"2026年3月5日", "增值税 13%", "纳税人识别号： 91310000MA1FL8L972"};
    }
    void each_country()
    {
        QFETCH(QString, language);
        QFETCH(double, rate);
        QFETCH(QString, buyer_id);
        QFETCH(QStringList, expected);
        TestEnv env;
        const QString name = QString::fromUtf8("Donaudampfschifffahrtsgesellschaftskapitänsmütze");
        Invoice invoice = invoice_in("EUR", {invoice_line(name, 1, 10, 0, rate)});
        invoice.number = "RE-2026-000123-ABCDEFGH";
        invoice.invoice_date = invoice.transaction_date = QDate(2026, 3, 5);
        invoice.due_date = QDate(2026, 4, 4);
        invoice.buyer.tax_id = buyer_id;
        invoice.buyer.country = "Deutschland";
        Party seller = seller_with("RS35105008123123123173");
        seller.city = "Novi Sad";
        seller.zip_code = "21000";
        const QString keep = qEnvironmentVariable("TILLORY_KEEP_PAGES");
        const Pdf pdf = printed(invoice, seller, language, keep.isEmpty() ? 0 : 150);
        if (!keep.isEmpty())
            pdf.pages[0].image.save(keep + "/country_" + QTest::currentDataTag() + ".png");
        QString text = pdf.all_text();
        text.replace(QChar(0x00A0), ' ');
        for (const QString& e : expected)
            QVERIFY2(text.contains(e), qPrintable(e + " in\n" + text));
        QVERIFY2(pdf.word_box(0, invoice.number).isValid(), qPrintable(text));

        // The name's pieces in its column, top to bottom: each but the last ends in a
        // hyphen, and together they are the name.
        QStringList pieces;
        const QRectF product = pdf.word_box(0, table_of(language)("common.product"));
        const double column_right = pdf.word_box(0, table_of(language)("common.description")).left();
        const double totals_top = pdf.line_box(0, table_of(language)("invoice.subtotal")).top();
        for (const Word& w : pdf.pages[0].words)
            if (w.mm.right() <= column_right && w.mm.top() > product.bottom() && w.mm.bottom() < totals_top)
                pieces << w.text;
        QVERIFY2(pieces.size() >= 2, qPrintable(pieces.join('|')));
        for (int i = 0; i + 1 < pieces.size(); ++i)
            QVERIFY2(pieces[i].endsWith('-'), qPrintable(pieces.join('|')));
        QString joined;
        for (int i = 0; i < pieces.size(); ++i)
            joined += i + 1 < pieces.size() ? pieces[i].chopped(1) : pieces[i];
        QCOMPARE(joined, name);
        for (const Word& w : pdf.pages[0].words)
            QVERIFY2(w.mm.left() >= 14.9 && w.mm.right() <= 195.1, qPrintable(w.text));
    }

    // A long code keeps modules of at least half a millimetre, so that a phone reads it.
    void payment_code_module_size()
    {
        TestEnv env;
        Invoice invoice = invoice_in("RSD", {invoice_line("Servis", 1, 3329.75, 0, 8)});
        Party seller = seller_with("160-0000000012345-95");
        // Cyrillic letters take two bytes each in UTF-8, which lengthens the payload and so raises
        // the number of modules in the code.
        seller.name = QString::fromUtf8("Предузеће за промет Норвале доо");
        seller.address = QString::fromUtf8("Булевар краља Александра 73");
        seller.city = QString::fromUtf8("Београд");
        const Pdf pdf = printed(invoice, seller, "sr", 150);
        const QList<QByteArray> codes = decoded_qr_codes(pdf.pages[0].image);
        QCOMPARE(codes.size(), 1);
        // Encoding the decoded payload again gives the number of modules per side, which the
        // picture alone does not tell.
        const auto matrix = payment_codes::qr_matrix(codes[0]);
        QVERIFY(matrix);
        // The code's height on the page: the extent of the dark pixels in a strip at
        // the right edge, below the heading, where nothing else is drawn.
        const QImage& image = pdf.pages[0].image;
        // Pixels per millimetre at the 150 dpi used above, about 5.9. Text boxes are in
        // millimetres and have to be converted before they are compared with pixels.
        const double px = 150 / 25.4;
        const int from = int(pdf.line_box(0, "UPUTSTVO ZA PLAĆANJE").bottom() * px);
        // Starting values are reversed so that the first dark pixel sets both. If none is found
        // the height comes out negative and the size check fails.
        int top = image.height(), bottom = 0;
        for (int y = from; y < image.height(); ++y)
            for (int x = int(185 * px); x < int(196 * px); ++x)
                if (qGray(image.pixel(x, y)) < 100) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        // Both ends are dark rows that belong to the symbol, hence the + 1.
        const double symbol_mm = (bottom - top + 1) / px;
        // The limit sits just under half a millimetre because the height is measured in whole
        // pixels of about 0.17 mm. A symbol 57 modules wide, for example, would have to be at
        // least 27.93 mm high.
        QVERIFY2(symbol_mm / matrix->width >= 0.49, qPrintable(QString::number(symbol_mm / matrix->width)));
    }

    // A Chinese label takes no space after its full-width colon; an empty SWIFT prints no label.
    // A long invoice (footers, a second laying out) made on a thread of its own
    // after the fonts were loaded reads back as the one made on the GUI thread,
    // letters of the script faces included.
    void made_off_the_gui_thread()
    {
        TestEnv env;
        Invoice invoice = invoice_in("EUR", {});
        // Each name mixes Latin, Chinese and Thai letters, so several fonts are needed on the
        // worker thread. Ninety lines make the invoice run over several pages.
        for (int i = 0; i < 90; ++i)
            invoice.lines.push_back(invoice_line(QString::fromUtf8("Čaj 绿茶 ชา %1").arg(i + 1), 2, 10.5, 5, i % 2 ? 20 : 10));
        const Party seller = seller_with("DE89370400440532013000");
        // Must come before the thread starts, so that the worker finds the fonts already loaded.
        invoice_page::prepare();
        QByteArray elsewhere;
        // Starts as a failure, so success can only come from the render call itself.
        Status made = Status::failure("not run");
        std::thread worker([&] { made = proforma_universal::render(invoice, seller, elsewhere, table_of("de"), "de"); });
        // The worker writes made and elsewhere through references. Joining first makes them
        // readable here and keeps the captured locals alive for as long as the thread uses them.
        worker.join();
        QVERIFY2(made, made.error.c_str());
        const Pdf off = read_pdf_data(elsewhere);
        const Pdf on = printed(invoice, seller, "de");
        QCOMPARE(off.pages.size(), on.pages.size());
        QVERIFY(off.pages.size() > 1);
        // The same invoice rendered on both threads must give the same text, page by page,
        // including where the pages break.
        QCOMPARE(off.all_text(), on.all_text());
        QVERIFY2(off.all_text().contains(QString::fromUtf8("Čaj 绿茶 ชา 90")), qPrintable(off.all_text()));
        // On the last page the page number equals the total, so one count serves for both places
        // in the footer.
        const QString count = QString::number(off.pages.size());
        QVERIFY2(off.pages.last().lines.last().endsWith("Seite " + count + " von " + count),
                 qPrintable(off.pages.last().lines.last()));
    }

    void chinese_labels()
    {
        TestEnv env;
        Invoice invoice = invoice_in("CNY", {invoice_line("茶", 1, 10, 0, 0)});
        const Pdf pdf = printed(invoice, seller_with(""), "zh");
        const QString text = pdf.all_text();
        const int number = pdf.line(0, "发票号码：");
        // Label and number must be read back as one line. The index is tested before it is used.
        QVERIFY2(number >= 0 && pdf.pages[0].lines[number].contains("2024-017"), qPrintable(text));
        // Neither party has a SWIFT here, so the word may not appear anywhere on the page.
        QVERIFY(!text.contains("SWIFT"));
    }
};

// The class with Q_OBJECT is declared in a source file, so moc's output has to be included after
// it.
TILLORY_TEST_MAIN(TestProformaUniversal)
#include "tst_proforma_universal.moc"
