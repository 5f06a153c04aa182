// Quotes: a kind of its own with its series and validity date, printed in both
// formats and titled as what it is in each language; one step makes a
// proforma or an invoice of it, keeping the link; never owed, never a tax
// document (no e-invoice, no payment code).
#include "einvoice/einvoice_file.h"
#include "gui/tabs/document_step_dialog.h"
#include "gui/tabs/invoice_tab.h"
#include "invoice/document_kind.h"
#include "invoice/invoice_files.h"
#include "invoice/ledger.h"
#include "invoice/saved_invoices.h"
#include "locale/default_locales.h"
#include "page/invoice_page.h"
#include "pdf_pages.h"
#include "qr_decode.h"
#include "tab_fixture.h"
#include "test_env.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <numeric>

namespace {

proforma::Translate table_of(const QString& language)
{
    return [language](const QString& key) {
        return QString::fromStdString(json::string_member(default_locales::table(language.toStdString()),
                                                          key.toStdString(), key.toStdString()));
    };
}

// QUO-2027-001 of 5 March, valid until 4 April: 2 × 50.00 at 20 %.
Invoice quote()
{
    Invoice q = Invoice::blank(QDate(2027, 3, 5));
    q.number = "QUO-2027-001";
    q.kind = DocumentKind::Quote;
    q.due_date = QDate(2027, 4, 4);
    q.currency = "EUR";
    q.client = "Ana Kovač - Kovač d.o.o.";
    q.buyer.name = q.client;
    q.buyer.country_code = "DE";
    InvoiceLine line;
    line.name = "Servis";
    line.quantity = 2;
    line.price = 50;
    line.tax = 20;
    q.lines = {line};
    return q;
}

Party seller()
{
    Party s;
    s.name = "Norvale d.o.o.";
    s.country_code = "DE";
    s.bank_account = "DE89 3704 0044 0532 0130 00";
    s.swift = "COBADEFFXXX";
    return s;
}

} // namespace

class TestQuotes : public QObject {
    Q_OBJECT
private slots:
    void page_in_each_language_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("printed");  // the title first
        QTest::addColumn<QString>("valid_until");  // its label; then its date as each format writes it
        QTest::addColumn<QString>("date");         // in the Universal format; the classic one writes 04.04.2027
        QTest::newRow("en") << "en" << QStringList{"QUOTATION", "Quote Number: QUO-2027-001"} << "Valid until:"
                            << "Apr 4, 2027";
        QTest::newRow("sr") << "sr" << QStringList{"PONUDA", "Broj ponude: QUO-2027-001"} << QString::fromUtf8("Važi do:")
                            << "04.04.2027.";
        QTest::newRow("de") << "de" << QStringList{"ANGEBOT", "Angebotsnummer: QUO-2027-001"} << QString::fromUtf8("Gültig bis:")
                            << "04.04.2027";
        QTest::newRow("es") << "es" << QStringList{"PRESUPUESTO", QString::fromUtf8("Número de presupuesto: QUO-2027-001")}
                            << QString::fromUtf8("Válido hasta:") << "04/04/2027";
        QTest::newRow("zh") << "zh" << QStringList{QString::fromUtf8("报价单"), QString::fromUtf8("报价单编号： QUO-2027-001")}
                            << QString::fromUtf8("有效期至：") << QString::fromUtf8("2027年4月4日");
    }
    // Both formats: its title, number and validity; no date of supply, no
    // way to pay and no payment code, though the seller has an account.
    void page_in_each_language()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, printed);
        QFETCH(QString, valid_until);
        QFETCH(QString, date);
        TestEnv env;
        const proforma::Translate tr = table_of(language);
        for (const QString& format : {QString("Universal"), QString("ProformaClassic")}) {
            Invoice q = quote();
            q.format = format;
            const QString path = env.work_file(format + ".pdf");
            QVERIFY(invoice_page::build(q, seller(), path, tr, language));
            const Pdf pdf = read_pdf(path, true);
            QVERIFY(pdf.loaded);
            QCOMPARE(pdf.pages[0].lines.value(0), printed.first());
            const QString text = pdf.all_text();
            for (const QString& line : printed + QStringList{valid_until + ' ' + (format == "Universal" ? date : "04.04.2027")})
                QVERIFY2(text.contains(line), qPrintable(format + ": " + line + " in\n" + text));
            for (const char* absent : {"pdf.payment_instructions", "pdf.transaction_date", "pdf.due_date"})
                QVERIFY2(!text.contains(tr(absent)), qPrintable(format + ": " + tr(absent) + " in\n" + text));
            QVERIFY(decoded_qr_codes(pdf.pages[0].image).isEmpty());
        }
    }

    // Never owed, never a tax document.
    void never_owed_nor_taxed()
    {
        TestEnv env;
        QVERIFY(save_invoice_record(quote(), nullptr));
        const std::vector<SavedInvoice> saved = list_saved_invoices(env.work());
        QCOMPARE(saved.size(), size_t(1));
        QCOMPARE(saved[0].kind, DocumentKind::Quote);
        const std::vector<Standing> standing = standings(saved, QDate(2027, 6, 1)); // long past its date
        QVERIFY(!standing[0].owes);
        QCOMPARE(standing[0].status, PaymentStatus::Offered);
        QVERIFY(owed_per_currency(saved, standing, {0}).isEmpty());
        QVERIFY(!is_issued(DocumentKind::Quote));
        QVERIFY(!is_tax_document(DocumentKind::Quote));
        QVERIFY(!takes_payments(DocumentKind::Quote));
        QStringList missing;
        const QString xml = env.work_file("q.xml");
        QVERIFY(!write_einvoice(quote(), seller(), quote().buyer, "en16931", xml, &missing));
        QCOMPARE(missing, QStringList{"Only an invoice, an advance invoice or a credit note is written as an e-invoice."});
        QVERIFY(!QFileInfo::exists(xml));
    }

    // In the tab: a new sale chosen as a quote, numbered in its own series,
    // saved; one step makes its proforma (in the proforma's series, naming the
    // quote), another its invoice; the quote then stands invoiced.
    void one_step_to_a_proforma_or_an_invoice()
    {
        TestEnv env;
        write_sources(env);
        FixedClock clock(QDateTime(QDate(2027, 3, 5), QTime(12, 0)));
        InvoiceTab tab;
        tab.kind_combo->setCurrentIndex(static_cast<int>(DocumentKind::Quote));
        queue_item(0, 2, 0, 20);
        tab.add_item_btn->click();
        tab.next_number_btn->click();
        QCOMPARE(tab.invoice_number->text(), QString("QUO-2027-001"));
        QVERIFY(!tab.make_proforma_btn->isEnabled()); // not saved yet
        tab.save_btn->click();
        QVERIFY(!tab.read_only()); // an offer may still change
        QVERIFY(!tab.kind_combo->isEnabled());
        QVERIFY(!tab.record_payment_btn->isEnabled());
        QVERIFY(!tab.export_einvoice_btn->isEnabled());
        QVERIFY(tab.make_proforma_btn->isEnabled() && tab.make_invoice_btn->isEnabled());
        QVERIFY(!tab.make_advance_btn->isEnabled());

        tab.make_proforma_btn->click();
        QCOMPARE(tab.invoice().kind, DocumentKind::Proforma);
        QCOMPARE(tab.invoice_number->text(), QString("2027-001"));
        QCOMPARE(tab.invoice().based_on, QString("QUO-2027-001"));
        QCOMPARE(tab.lines().size(), size_t(1));
        tab.save_btn->click();
        StoredInvoice stored;
        QVERIFY(read_stored_invoice(env.work_file("invoice_2027-001.json"), stored));
        QCOMPARE(stored.based_on.value_or(QString()), QString("QUO-2027-001"));
        QVERIFY(stored.based_on_quote);
        // Its page names the quote it came from.
        Invoice proforma = stored_document(stored, QDate(2027, 3, 5), "EUR", "Universal");
        QVERIFY(invoice_page::build(proforma, seller(), env.work_file("p.pdf"), table_of("en"), "en"));
        QVERIFY(read_pdf(env.work_file("p.pdf")).all_text().contains("Quote: QUO-2027-001 of Mar 5, 2027"));

        // The invoice, straight from the quote.
        ui().queue_answer(QMessageBox::Yes); // the proforma in the form is saved
        tab.open_record(env.work_file("invoice_QUO-2027-001.json"));
        ui().queue_dialog(answer_dialog<DocumentStepDialog>([](DocumentStepDialog&) { return QDialog::Accepted; }));
        tab.make_invoice_btn->click();
        QCOMPARE(tab.invoice().kind, DocumentKind::Invoice);
        QCOMPARE(tab.invoice_number->text(), QString("INV-2027-001"));
        QCOMPARE(tab.invoice().based_on, QString("QUO-2027-001"));
        tab.save_btn->click();
        const std::vector<SavedInvoice> saved = list_saved_invoices(env.work());
        const std::optional<Standing> offered = standing_of("QUO-2027-001", saved, QDate(2027, 3, 5));
        QVERIFY(offered && !offered->owes);
        QCOMPARE(offered->status, PaymentStatus::Invoiced);
        QCOMPARE(offered->invoiced_as, (QStringList{"INV-2027-001", "2027-001"}));
        QCOMPARE_BOXES(information_box("Success", "Invoice saved as invoice_QUO-2027-001.json"),
                       information_box("Success", "Invoice saved as invoice_2027-001.json"),
                       question_box("Confirm Open", "The invoice in progress has lines. Replace it with the saved invoice?"),
                       information_box("Success", "Invoice saved as invoice_INV-2027-001.json"));
    }
};

TILLORY_TEST_MAIN(TestQuotes)
#include "tst_quotes.moc"
