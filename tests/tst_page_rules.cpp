// What the law and each country's usage ask of a printed document, read back
// from the page for every kind, language and format a rule touches.
#include "invoice/document_flow.h"
#include "locale/capital_numerals.h"
#include "locale/date_display.h"
#include "locale/simple_translator.h"
#include "locale/default_locales.h"
#include "page/invoice_page.h"
#include "pdf_pages.h"
#include "invoice_lines.h"
#include "test_env.h"

#include <QRegularExpression>

namespace {

proforma::Translate table_of(const QString& language)
{
    return [language](const QString& key) {
        return QString::fromStdString(json::string_member(default_locales::table(language.toStdString()),
                                                          key.toStdString(), key.toStdString()));
    };
}

const QStringList formats{"Universal", "ProformaClassic"};
const QStringList languages{"en", "sr", "de", "es", "zh"};
const DocumentKind issued[] = {DocumentKind::Invoice, DocumentKind::AdvanceInvoice, DocumentKind::CreditNote};

Invoice document(DocumentKind kind, const QString& format, std::vector<InvoiceLine> lines)
{
    Invoice invoice = Invoice::blank(QDate(2027, 1, 4));
    invoice.number = "2027-001";
    invoice.kind = kind;
    invoice.format = format;
    invoice.currency = "EUR";
    invoice.lines = std::move(lines);
    invoice.buyer.name = "Ana Kovač - Kovač d.o.o.";
    invoice.buyer.address = "Bulevar 2";
    invoice.buyer.city = "Novi Sad";
    invoice.buyer.zip_code = "21000";
    invoice.buyer.country = "Srbija";
    invoice.buyer.tax_id = "DE811234567";
    return invoice;
}

Party seller()
{
    Party seller;
    seller.name = "Norvale GmbH";
    seller.address = "Hauptstraße 1";
    seller.city = "Köln";
    seller.zip_code = "50667";
    seller.country = "Deutschland";
    seller.country_code = "DE";
    seller.tax_id = "DE123456789";
    seller.bank_account = "DE89 3704 0044 0532 0130 00";
    seller.swift = "COBADEFFXXX";
    return seller;
}

Pdf printed(const Invoice& invoice, const Party& from, const QString& language)
{
    static int count = 0;
    const QString path = QDir::current().filePath(QStringLiteral("rules_%1.pdf").arg(++count));
    const Status made = invoice_page::build(invoice, from, path, table_of(language), language);
    if (!made)
        qWarning("build failed: %s", made.error.c_str());
    return read_pdf(path);
}

InvoiceLine zero_line(const QString& name, double price, const QString& category, const QString& reason = {},
                      const QString& code = {})
{
    InvoiceLine line = invoice_line(name, 1, price, 0, 0);
    line.vat_category = category;
    line.exemption_reason = reason;
    line.exemption_code = code;
    return line;
}

// The page's text with its lines joined, so that a row wrapped in its column still reads whole.
QString flat(const Pdf& pdf) { return pdf.all_text().simplified(); }

// Whether `label` and then `amounts` stand in `text` as one table row: the
// label read whole though its column may wrap it around the amounts.
bool reads_as_row(const QString& text, const QString& label, const QString& amounts)
{
    for (int at = text.indexOf(label.left(28)); at >= 0; at = text.indexOf(label.left(28), at + 1)) {
        const QString row = text.mid(at, label.size() + amounts.size() + 1);
        if (row.contains(amounts) && QString(row).remove(amounts).simplified() == label)
            return true;
    }
    return false;
}

} // namespace

class TestPageRules : public QObject {
    Q_OBJECT
private slots:
    // Each ground of 0 % is a row of its own with its base; a reverse charge
    // and an intra-EU supply name themselves in the law's words of the
    // document's language, whatever was typed.
    void zero_rate_grounds_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("rows"); // a row's label, then its amounts, …
        const QHash<QString, QStringList> rows{
            {"de", {"MwSt. 19 %", "200,00 EUR 19,0 % 38,00 EUR",
                    "MwSt. 0 %: Steuerschuldnerschaft des Leistungsempfängers", "50,00 EUR 0,0 % 0,00 EUR",
                    "MwSt. 0 %: Steuerfreie innergemeinschaftliche Lieferung", "300,00 EUR 0,0 % 0,00 EUR",
                    "MwSt. 0 %: Steuerfrei nach § 4 Nr. 21 UStG", "80,00 EUR 0,0 % 0,00 EUR"}},
            {"en", {"VAT 19 %", "200.00 EUR 19.0% 38.00 EUR",
                    "VAT 0 %: Reverse charge: customer to account for the VAT", "50.00 EUR 0.0% 0.00 EUR",
                    "VAT 0 %: Exempt intra-Community supply (Article 138 of Directive 2006/112/EC)",
                    "300.00 EUR 0.0% 0.00 EUR", "VAT 0 %: Steuerfrei nach § 4 Nr. 21 UStG", "80.00 EUR 0.0% 0.00 EUR"}},
            {"es", {"IVA 0 %: Inversión del sujeto pasivo", "50,00 EUR 0,0 % 0,00 EUR",
                    "IVA 0 %: Entrega intracomunitaria exenta (artículo 25 de la Ley 37/1992 del IVA)",
                    "300,00 EUR 0,0 % 0,00 EUR"}},
            {"sr", {"PDV 0 %: Obrnuto obračunavanje: PDV obračunava primalac (član 10. stav 2. Zakona o PDV)",
                    "50,00 EUR 0,0% 0,00 EUR"}},
            {"zh", {"增值税 0%：反向征税：由购买方缴纳增值税", "50.00 EUR 0.0% 0.00 EUR", "增值税 0%：欧盟内部免税供货",
                    "300.00 EUR 0.0% 0.00 EUR"}},
        };
        // A German or Spanish credit note takes the amounts back negative.
        const auto taken_back = [](QStringList row) {
            static const QRegularExpression amount("(^| )([1-9][\\d.,]*|0,[\\d,]*[1-9][\\d]*) EUR");
            for (int i = 1; i < row.size(); i += 2)
                row[i].replace(amount, "\\1-\\2 EUR");
            return row;
        };
        for (const QString& format : formats)
            for (const DocumentKind kind : issued)
                for (const QString& language : languages)
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(format).arg(int(kind)).arg(language)))
                        << format << int(kind) << language
                        << (kind == DocumentKind::CreditNote && (language == "de" || language == "es")
                                ? taken_back(rows[language])
                                : rows[language]);
    }
    void zero_rate_grounds()
    {
        QFETCH(QString, format);
        QFETCH(int, kind);
        QFETCH(QString, language);
        QFETCH(QStringList, rows);
        TestEnv env;
        const Pdf pdf = printed(document(DocumentKind(kind), format,
                                         {invoice_line("Beratung", 2, 100, 0, 19),
                                          zero_line("Montage", 50, "AE", {}, "VATEX-EU-AE"),
                                          zero_line("Maschine", 300, "K", {}, "VATEX-EU-IC"),
                                          zero_line("Kurs", 80, "E", "Steuerfrei nach § 4 Nr. 21 UStG")}),
                                seller(), language);
        const QString text = flat(pdf);
        for (int i = 0; i + 1 < rows.size(); i += 2) {
            // The label, read whole though its column may wrap it, and its amounts in its row.
            const QString& label = rows[i];
            const int at = text.indexOf(label.left(28));
            const QString row = text.mid(at, label.size() + rows[i + 1].size() + 1);
            QVERIFY2(at >= 0 && row.contains(rows[i + 1]), qPrintable(label + "\n in \n" + text));
            QVERIFY2(QString(row).remove(rows[i + 1]).simplified() == label, qPrintable(label + "\n in \n" + text));
        }
        // The codes that only repeat the category are not printed.
        QVERIFY(!text.contains("VATEX"));
    }

    // Every line prints its unit beside its quantity, in the page's decimals.
    void units_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("quantities");
        const QHash<QString, QStringList> shown{{"en", {"12 kg", "1.5 h"}}, {"sr", {"12 kg", "1,5 sat"}},
            {"de", {"12 kg", "1,5 Std."}}, {"es", {"12 kg", "1,5 h"}}, {"zh", {"12 kg", "1.5 小时"}}};
        const QHash<QString, QString> hours{{"en", "h"}, {"sr", "sat"}, {"de", "Std."}, {"es", "h"}, {"zh", "小时"}};
        for (const QString& format : formats)
            for (const DocumentKind kind : {DocumentKind::Proforma, DocumentKind::Invoice, DocumentKind::CreditNote})
                for (const QString& language : languages)
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(format).arg(int(kind)).arg(language)))
                        << format << int(kind) << language
                        << (format == "ProformaClassic" && kind == DocumentKind::Proforma
                                ? QStringList{"12 kg", "1.5 " + hours[language], hours[language]} // its first numbers
                                : shown[language] + QStringList{hours[language]});
    }
    void units()
    {
        QFETCH(QString, format);
        QFETCH(int, kind);
        QFETCH(QString, language);
        QFETCH(QStringList, quantities);
        TestEnv env;
        InvoiceLine cable = invoice_line("Kabel", 12, 3.5, 0, 20);
        cable.unit = "kg";
        InvoiceLine work = invoice_line("Rad", 1.5, 40, 0, 20);
        work.unit = quantities[2];
        const Pdf pdf = printed(document(DocumentKind(kind), format, {cable, work}), seller(), language);
        const int cable_line = pdf.line(0, "Kabel");
        const int work_line = pdf.line(0, "Rad ");
        QVERIFY2(cable_line >= 0 && pdf.pages[0].lines[cable_line].contains(quantities[0]), qPrintable(pdf.all_text()));
        QVERIFY2(work_line >= 0 && pdf.pages[0].lines[work_line].contains(quantities[1]), qPrintable(pdf.all_text()));
    }

    // Capital numerals as the Chinese banking rules write them, checked
    // against figures spelt by hand.
    void capital_numerals_data()
    {
        QTest::addColumn<long long>("minor");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("capitals");
        QTest::newRow("1852.09 CNY") << 185209LL << 2 << "CNY" << "人民币壹仟捌佰伍拾贰元零玖分";
        QTest::newRow("16.00 CNY") << 1600LL << 2 << "CNY" << "人民币壹拾陆元整";
        QTest::newRow("1010.50 EUR") << 101050LL << 2 << "EUR" << "欧元壹仟零壹拾元伍角整";
        QTest::newRow("0.56 USD") << 56LL << 2 << "USD" << "美元伍角陆分";
        QTest::newRow("100000 JPY") << 100000LL << 0 << "JPY" << "日元壹拾万元整";
        QTest::newRow("-20.30 CNY") << -2030LL << 2 << "CNY" << "负人民币贰拾元叁角整";
    }
    void capital_numerals()
    {
        QFETCH(long long, minor);
        QFETCH(int, places);
        QFETCH(QString, currency);
        QFETCH(QString, capitals);
        QCOMPARE(chinese_capital_amount(minor, places, currency), capitals);
    }

    // A Chinese page is titled as a seller's own commercial document, never as
    // the tax office's fapiao, and carries its total in capital numerals; no
    // page but a Serbian one says it is valid without stamp and signature.
    void chinese_titles_and_clauses_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("stamp_clause");
        const QStringList zh{"形式发票", "商业发票", "预付款商业发票", "贷项通知单"};
        for (const QString& format : formats)
            for (int kind = 0; kind < 4; ++kind)
                for (const QString& language : languages)
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(format).arg(kind).arg(language)))
                        << format << kind << language << (language == "zh" ? zh[kind] : QString())
                        << (language == "sr");
    }
    void chinese_titles_and_clauses()
    {
        QFETCH(QString, format);
        QFETCH(int, kind);
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(bool, stamp_clause);
        TestEnv env;
        Invoice invoice = document(DocumentKind(kind), format, {invoice_line("Rad", 1, 1852.09, 0, 0)});
        invoice.currency = "CNY";
        const Pdf pdf = printed(invoice, seller(), language);
        const QString text = pdf.all_text();
        if (!title.isEmpty())
            QCOMPARE(pdf.pages[0].lines.first(), title);
        if (language == "zh" && format == "Universal")
            QVERIFY2(text.contains("合计金额（大写）：人民币壹仟捌佰伍拾贰元零玖分"), qPrintable(text));
        QVERIFY(!text.contains("红字"));
        QCOMPARE(text.contains(table_of(language)("pdf.valid_without_stamp")), stamp_clause);
        // A credit note owes the buyer: no late-payment clause.
        QCOMPARE(text.contains(table_of(language)("pdf.late_payment")), DocumentKind(kind) != DocumentKind::CreditNote);
    }

    // A British seller's English page writes dates day first and names the
    // date of supply its tax point; the payment lines are plain English.
    void british_english_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("absent");
        for (const DocumentKind kind : {DocumentKind::Invoice, DocumentKind::AdvanceInvoice}) {
            QTest::newRow(qPrintable(QStringLiteral("GB %1").arg(int(kind))))
                << "GB" << int(kind)
                << QStringList{"Invoice Date: 4 Jan 2027", "Tax point: 4 Jan 2027", "Due Date: 3 Feb 2027",
                               "PAYMENT DETAILS", "SWIFT/BIC: COBADEFFXXX",
                               "Please quote the invoice number as your payment reference."}
                << QStringList{"Transaction Date", "payment order"};
            QTest::newRow(qPrintable(QStringLiteral("US %1").arg(int(kind))))
                << "US" << int(kind)
                << QStringList{"Invoice Date: Jan 4, 2027",
                               kind == DocumentKind::AdvanceInvoice ? "Payment received: Jan 4, 2027"
                                                                    : "Transaction Date: Jan 4, 2027"}
                << QStringList{"Tax point"};
        }
    }
    void british_english()
    {
        QFETCH(QString, country);
        QFETCH(int, kind);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, absent);
        TestEnv env;
        Party from = seller();
        from.country = country == "GB" ? "United Kingdom" : "USA";
        from.country_code = country;
        const Pdf pdf = printed(document(DocumentKind(kind), "Universal", {invoice_line("Work", 1, 100, 0, 20)}),
                                from, "en");
        const QString text = pdf.all_text();
        for (const QString& line : lines)
            QVERIFY2(pdf.line(0, line) >= 0, qPrintable(line + "\n in \n" + text));
        for (const QString& word : absent)
            QVERIFY2(!text.contains(word), qPrintable(word));
    }

    // The number and the date are labelled by the document's kind; an offer
    // has no date of supply. The classic proforma keeps its first labels.
    void labels_by_kind_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QHash<QString, QStringList> numbers{
            {"en", {"Proforma Number:", "Invoice Number:", "Advance Invoice Number:", "Credit Note Number:"}},
            {"sr", {"Broj predračuna:", "Broj fakture:", "Broj avansnog računa:", "Broj knjižnog odobrenja:"}},
            {"de", {"Proforma-Nr.:", "Rechnungsnummer:", "Anzahlungsrechnung Nr.:", "Rechnungskorrektur Nr.:"}},
            {"es", {"Número de proforma:", "Número de factura:", "Nº de factura de anticipo:",
                    "Nº de factura rectificativa:"}},
            {"zh", {"形式发票号码：", "发票号码：", "预付款商业发票号码：", "贷项通知单号码："}}};
        for (const QString& format : formats)
            for (int kind = 0; kind < 4; ++kind)
                for (const QString& language : languages) {
                    const auto t = table_of(language);
                    const bool classic_proforma = format == "ProformaClassic" && kind == 0;
                    const QString label = classic_proforma ? t("pdf.invoice_number") : numbers[language][kind];
                    QStringList present{label + (language == "zh" ? "" : " ") + "2027-001"};
                    QStringList absent;
                    for (int other = 0; other < 4; ++other)
                        if (other != kind && !label.contains(numbers[language][other]))
                            absent << ' ' + numbers[language][other];
                    // An advance invoice states the day its money came in place of a date of supply.
                    (kind == 0 && !classic_proforma ? absent : kind == 2 ? absent : present) << t("pdf.transaction_date");
                    if (kind == 2)
                        present << t("pdf.payment_received");
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(format).arg(kind).arg(language)))
                        << format << kind << language << present << absent;
                }
    }
    void labels_by_kind()
    {
        QFETCH(QString, format);
        QFETCH(int, kind);
        QFETCH(QString, language);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        TestEnv env;
        const Pdf pdf = printed(document(DocumentKind(kind), format, {invoice_line("Rad", 1, 10, 0, 20)}), seller(),
                                language);
        const QString text = ' ' + pdf.all_text().simplified().replace(QStringLiteral("： "), QStringLiteral("："));
        for (const QString& label : present)
            QVERIFY2(text.contains(label), qPrintable(label + "\n in \n" + text));
        for (const QString& label : absent)
            QVERIFY2(!text.contains(label), qPrintable(label + "\n in \n" + text));
    }

    // The item table's header cells keep each label on one line, set smaller
    // where the column is narrow ("Rabatt %", not "Rabatt" over "%").
    void headers_on_one_line_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("language");
        for (const QString& format : formats)
            for (const QString& language : languages)
                QTest::newRow(qPrintable(format + ' ' + language)) << format << language;
    }
    void headers_on_one_line()
    {
        QFETCH(QString, format);
        QFETCH(QString, language);
        TestEnv env;
        const Pdf pdf = printed(document(DocumentKind::Invoice, format, {invoice_line("Rad", 1, 10, 0, 20)}), seller(),
                                language);
        const auto t = table_of(language);
        const int header = pdf.line(0, t("common.product"));
        QVERIFY(header >= 0);
        for (const char* key : {"common.product", "common.description", "pdf.qty", "common.price",
                                "common.discount_percent", "common.tax_percent", "common.total"})
            QVERIFY2(pdf.pages[0].lines[header].contains(t(key)), qPrintable(t(key) + " in " + pdf.pages[0].lines[header]));
    }

    // The classic layout keeps its look for an issued document and carries
    // what the law asks: amounts and dates in the language's style, the
    // buyer's postcode, the seller's account with how to pay, no empty label.
    void classic_issued_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("lines");
        const QHash<QString, QStringList> lines{
            {"de", {"Gesamt 1.852,09 EUR", "Rechnungsdatum: 04.01.2027", "Ort: 21000 Novi Sad", "MwSt. 19 %",
                    "ZAHLUNGSHINWEISE"}},
            {"sr", {"Ukupno 1.852,09 EUR", "Datum izdavanja: 04.01.2027.", "Grad: 21000 Novi Sad", "PDV 19 %"}},
            {"en", {"Total 1,852.09 EUR", "Invoice Date: Jan 4, 2027", "City: 21000 Novi Sad", "VAT 19 %",
                    "PAYMENT DETAILS"}},
            {"es", {"Total 1852,09 EUR", "Fecha de factura: 04/01/2027", "IVA 19 %"}},
            {"zh", {"合计金额（大写）：欧元壹仟捌佰伍拾贰元零玖分"}}};
        for (const DocumentKind kind : {DocumentKind::Invoice, DocumentKind::AdvanceInvoice})
            for (const QString& language : languages)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(int(kind)).arg(language)))
                    << int(kind) << language << lines[language];
    }
    void classic_issued()
    {
        QFETCH(int, kind);
        QFETCH(QString, language);
        QFETCH(QStringList, lines);
        TestEnv env;
        // 1556.38 + 19 % = 1852.09 (1556.38 × 0.19 = 295.7122 → 295.71).
        const Pdf pdf = printed(document(DocumentKind(kind), "ProformaClassic", {invoice_line("Rad", 1, 1556.38, 0, 19)}),
                                seller(), language);
        const QString text = pdf.all_text();
        for (const QString& line : lines)
            QVERIFY2(pdf.line(0, line) >= 0, qPrintable(line + "\n in \n" + text));
        QVERIFY(!text.contains("1852.09"));
        QVERIFY(text.contains("DE89 3704 0044 0532 0130 00"));
        // No label without its value: the buyer has no SWIFT, the seller no phone.
        for (const char* key : {"client.swift", "company.phone", "company.registration"})
            for (const QString& line : pdf.pages[0].lines)
                QVERIFY2(!line.endsWith(table_of(language)(key)), qPrintable(line));
    }

    // A final invoice states the whole supply, deducts each advance invoice with
    // its net amount and VAT at each rate, and owes the VAT of what remains
    // alone (§ 14 (5) UStG, UStAE 14.8 (7); čl. 42 ZPDV). A record saved before
    // the advances' rates were kept works them out where the supply has one
    // rate, and otherwise deducts the advances' totals as it was issued.
    void final_invoice_settles_advances_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("record"); // kept: the advances' rates kept; derived: one rate; totals: neither
        QTest::addColumn<QStringList>("rows"); // label keys and figures: a row's label, then its amounts, …
        // Amounts as each language writes them: de and sr 1.190,00, es 1190,00, en and zh 1,190.00.
        const auto money = [](const QString& language, const QString& plain) {
            QString text = plain;
            if (language == "de" || language == "sr" || language == "es") {
                text.replace('.', '#').replace(',', language == "es" ? "" : ".").replace('#', ',');
            }
            return text + " EUR";
        };
        for (const QString& format : formats)
            for (const QString& language : languages) {
                const auto t = table_of(language);
                const auto m = [&](const QString& plain) { return money(language, plain); };
                const auto amounts = [&](const QString& base, const QString& tax, const QString& gross) {
                    return m(base) + ' ' + m(tax) + ' ' + m(gross);
                };
                const auto rate = [&](const char* percent) { return fill(t("pdf.tax_rate_row"), {percent}); };
                const auto row = [&](const QString& what, const char* percent) {
                    return fill(t("pdf.settlement_row"), {what, rate(percent)});
                };
                const auto advance = [&](const char* number, const QDate& date) {
                    return fill(t("pdf.advance_deducted"), {number, document_date(date, language, "DE")});
                };
                const QDate first(2027, 1, 2), second(2027, 1, 3);
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 kept").arg(format, language)))
                    << format << language << "kept"
                    << QStringList{row(t("pdf.settlement_supply"), "7"), amounts("50.00", "3.50", "53.50"),
                                   row(t("pdf.settlement_supply"), "19"), amounts("1,000.00", "190.00", "1,190.00"),
                                   row(advance("ADV-2027-001", first), "19"), amounts("-200.00", "-38.00", "-238.00"),
                                   row(advance("ADV-2027-001", first), "7"), amounts("-10.00", "-0.70", "-10.70"),
                                   row(advance("ADV-2027-002", second), "19"), amounts("-100.00", "-19.00", "-119.00"),
                                   row(t("pdf.settlement_remaining"), "7"), amounts("40.00", "2.80", "42.80"),
                                   row(t("pdf.settlement_remaining"), "19"), amounts("700.00", "133.00", "833.00"),
                                   t("pdf.amount_due"), m("875.80")};
                // 238.00 at 19 %: 200.00 and 38.00.
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 derived").arg(format, language)))
                    << format << language << "derived"
                    << QStringList{row(advance("ADV-2027-001", first), "19"), amounts("-200.00", "-38.00", "-238.00"),
                                   row(t("pdf.settlement_remaining"), "19"), amounts("800.00", "152.00", "952.00"),
                                   t("pdf.amount_due"), m("952.00")};
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 totals").arg(format, language)))
                    << format << language << "totals"
                    << QStringList{advance("ADV-2027-002", second), m("-119.00"), t("pdf.amount_due"), m("1,124.50")};
            }
    }
    void final_invoice_settles_advances()
    {
        QFETCH(QString, format);
        QFETCH(QString, language);
        QFETCH(QString, record);
        QFETCH(QStringList, rows);
        TestEnv env;
        std::vector<InvoiceLine> lines{invoice_line("Beratung", 10, 100, 0, 19)};
        if (record != "derived")
            lines.push_back(invoice_line("Buch", 2, 25, 0, 7));
        Invoice invoice = document(DocumentKind::Invoice, format, lines);
        if (record == "kept")
            invoice.advances = {{"ADV-2027-001", QDate(2027, 1, 2), 248.70, {{"S", 19, 200, 38}, {"S", 7, 10, 0.70}}},
                                {"ADV-2027-002", QDate(2027, 1, 3), 119, {{"S", 19, 100, 19}}}};
        else if (record == "derived")
            invoice.advances = {{"ADV-2027-001", QDate(2027, 1, 2), 238, {}}};
        else
            invoice.advances = {{"ADV-2027-002", QDate(2027, 1, 3), 119, {}}};
        const Pdf pdf = printed(invoice, seller(), language);
        const QString text = flat(pdf);
        for (int i = 0; i + 1 < rows.size(); i += 2)
            QVERIFY2(reads_as_row(text, rows[i], rows[i + 1]), qPrintable(rows[i] + " | " + rows[i + 1] + "\n in \n" + text));
        // Settled rate by rate only where the rates are known.
        QCOMPARE(text.contains(table_of(language)("pdf.settlement_title")), record != "totals");
    }

    // An advance invoice states the day the payment was received, not a date
    // of supply (§ 14 (4) Nr. 6 UStG; čl. 42 ZPDV), and names what it pays
    // for: the proforma's goods and services with their quantities.
    void advance_invoice_states_receipt_and_goods_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("received"); // the label and the day, as the language writes them
        QTest::addColumn<QStringList>("goods");
        const QHash<QString, QString> days{{"en", "Jan 2, 2027"}, {"sr", "02.01.2027."}, {"de", "02.01.2027"},
                                           {"es", "02/01/2027"}, {"zh", "2027年1月2日"}};
        const QHash<QString, QString> hours{{"en", "1.5 h"}, {"sr", "1,5 h"}, {"de", "1,5 h"}, {"es", "1,5 h"},
                                            {"zh", "1.5 h"}};
        for (const QString& format : formats)
            for (const QString& language : languages) {
                const QString label = table_of(language)("pdf.payment_received");
                QTest::newRow(qPrintable(format + ' ' + language))
                    << format << language << label + (language == "zh" ? "" : " ") + days[language]
                    << QStringList{"Beratung " + hours[language], "Buch 2"};
            }
    }
    void advance_invoice_states_receipt_and_goods()
    {
        QFETCH(QString, format);
        QFETCH(QString, language);
        QFETCH(QString, received);
        QFETCH(QStringList, goods);
        TestEnv env;
        InvoiceLine advice = invoice_line("Beratung", 1.5, 100, 0, 19);
        advice.unit = "h";
        const Invoice proforma =
            document(DocumentKind::Proforma, format, {advice, invoice_line("Buch", 2, 25, 0, 7)});
        const auto t = table_of(language);
        // Received on 2 January, invoiced on the 4th.
        Invoice advance = advance_invoice_from_proforma(proforma, 100, QDate(2027, 1, 2), t("invoice.advance_item"),
                                                        t("invoice.advance_line"), language);
        QVERIFY(!advance.lines.empty());
        advance.number = "ADV-2027-001";
        advance.invoice_date = QDate(2027, 1, 4);
        const Pdf pdf = printed(advance, seller(), language);
        const QString text = ' ' + pdf.all_text().simplified().replace(QStringLiteral("： "), QStringLiteral("："));
        QVERIFY2(text.contains(received), qPrintable(received + "\n in \n" + text));
        QVERIFY2(!text.contains(t("pdf.transaction_date")), qPrintable(text));
        // Each rate's line names the goods of that rate with their quantities; the
        // page shows them (a Chinese column breaks anywhere, so there by name).
        QString described;
        for (const InvoiceLine& line : advance.lines)
            described += line.description + '\n';
        for (const QString& good : goods) {
            QVERIFY2(described.contains(fill(t("invoice.advance_line"), {"2027-001", good})), qPrintable(described));
            QVERIFY2(text.contains(language == "zh" ? good.section(' ', 0, 0) : good),
                     qPrintable(good + "\n in \n" + text));
        }
    }

    // A credit note reads as a correction: the reason it corrects its invoice on
    // a line of its own, no due date and no late-payment clause, and where the
    // country writes a correction so (a German Rechnungskorrektur, a Spanish
    // factura rectificativa), its quantities and amounts negative.
    void credit_note_reads_as_correction_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // 2 × 100.00 at 19 %: 200.00, VAT 38.00, 238.00.
        const QHash<QString, QStringList> amounts{
            {"de", {"-2 ", "-238,00 EUR", "-200,00 EUR", "-38,00 EUR"}},
            {"es", {"-2 ", "-238,00 EUR", "-200,00 EUR", "-38,00 EUR"}},
            {"sr", {"238,00 EUR", "200,00 EUR", "38,00 EUR"}},
            {"en", {"238.00 EUR", "200.00 EUR", "38.00 EUR"}},
            {"zh", {"238.00 EUR", "200.00 EUR", "38.00 EUR"}}};
        for (const QString& format : formats)
            for (const QString& language : languages) {
                const auto t = table_of(language);
                const bool negative = language == "de" || language == "es";
                QStringList present = amounts[language];
                present << t("pdf.correction_reason") + (language == "zh" ? "" : " ") + "Zwei Stunden zu viel berechnet";
                QStringList absent{t("pdf.due_date"), t("pdf.late_payment")};
                if (!negative)
                    absent << "-238" << "-2 ";
                QTest::newRow(qPrintable(format + ' ' + language)) << format << language << present << absent;
            }
    }
    void credit_note_reads_as_correction()
    {
        QFETCH(QString, format);
        QFETCH(QString, language);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        TestEnv env;
        Invoice note = document(DocumentKind::CreditNote, format, {invoice_line("Beratung", 2, 100, 0, 19)});
        note.based_on = "2026-044";
        note.based_on_date = QDate(2026, 12, 20);
        note.correction_reason = "Zwei Stunden zu viel berechnet";
        const Pdf pdf = printed(note, seller(), language);
        const QString text = ' ' + pdf.all_text().simplified().replace(QStringLiteral("： "), QStringLiteral("：")) + ' ';
        for (const QString& shown : present)
            QVERIFY2(text.contains(shown), qPrintable(shown + "\n in \n" + text));
        for (const QString& shown : absent)
            QVERIFY2(!text.contains(shown), qPrintable(shown + "\n in \n" + text));
    }

    // A word wider than its column breaks where German breaks it.
    void german_words_hyphenated_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("kind");
        for (const QString& format : formats)
            for (const DocumentKind kind : {DocumentKind::Proforma, DocumentKind::Invoice})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(format).arg(int(kind)))) << format << int(kind);
    }
    void german_words_hyphenated()
    {
        QFETCH(QString, format);
        QFETCH(int, kind);
        TestEnv env;
        const QString word = "Donaudampfschifffahrtsgesellschaftskapitänsmützenabzeichen";
        const Pdf pdf = printed(document(DocumentKind(kind), format, {invoice_line(word, 1, 10, 0, 19)}), seller(), "de");
        // Each piece of the word on the page ends at a syllable of it.
        const QStringList syllables{"Do", "nau", "dampf", "schiff", "fahrts", "ge", "sell", "schafts", "ka", "pi",
                                    "täns", "müt", "zen", "ab", "zei", "chen"};
        QStringList allowed_ends;
        QString so_far;
        for (const QString& s : syllables)
            allowed_ends << (so_far += s);
        QString joined;
        for (const QString& line : pdf.pages[0].lines) {
            const QString piece = line.section(' ', 0, 0);
            if (!word.startsWith(joined + QString(piece).remove('-')) || piece.isEmpty())
                continue;
            QVERIFY2(piece.endsWith('-') || joined + piece == word, qPrintable(piece));
            joined += QString(piece).remove('-');
            if (joined != word)
                QVERIFY2(allowed_ends.contains(joined), qPrintable(piece + " ends inside a syllable"));
        }
        QCOMPARE(joined, word);
    }
};

TILLORY_TEST_MAIN(TestPageRules)
#include "tst_page_rules.moc"
