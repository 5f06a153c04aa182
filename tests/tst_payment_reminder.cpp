// Payment reminders: made for an overdue invoice from the books as they stand
// (payments and credit notes counted), kept as issued, printed in each
// language, and shown in Open Invoice beside the invoice they remind of.
#include "gui/tabs/document_step_dialog.h"
#include "gui/tabs/invoice_tab.h"
#include "gui/tabs/open_invoice_dialog.h"
#include "invoice/document_money.h"
#include "invoice/invoice_files.h"
#include "invoice/ledger.h"
#include "invoice/payment_reminder.h"
#include "invoice/saved_invoices.h"
#include "locale/default_locales.h"
#include "page/invoice_page.h"
#include "pdf_pages.h"
#include "test_env.h"

#include <QAbstractItemModel>
#include <QDateEdit>
#include <QDoubleSpinBox>

#include <numeric>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// The language is captured by value because the returned function outlives the argument. Each call
// looks the key up in that language's table and hands the key over as the last argument too, as
// the text to fall back on.
proforma::Translate table_of(const QString& language)
{
    return [language](const QString& key) {
        return QString::fromStdString(json::string_member(default_locales::table(language.toStdString()),
                                                          key.toStdString(), key.toStdString()));
    };
}

// INV-2027-001 of 5 March, due 4 April: 2 × 50.00 at 20 %, 120.00 EUR, 20.00 paid.
Invoice overdue_invoice()
{
    // The date given to blank() comes back in the reminder as based_on_date, 5 March.
    Invoice invoice = Invoice::blank(QDate(2027, 3, 5));
    invoice.number = "INV-2027-001";
    invoice.kind = DocumentKind::Invoice;
    invoice.based_on = "2027-001";
    invoice.due_date = QDate(2027, 4, 4);
    invoice.currency = "EUR";
    invoice.client = "Ana Kovač - Kovač d.o.o.";
    InvoiceLine line;
    line.name = "Servis";
    line.quantity = 2;
    line.price = 50;
    line.tax = 20;
    invoice.lines = {line};
    // 2 × 50.00 is 100.00, with 20 % tax 120.00; this one payment leaves 100.00 open before the
    // credit note.
    invoice.payments = {{QDate(2027, 3, 20), 20, {}}};
    return invoice;
}

// Its credit note of 1 × 10.00 at 20 % (12.00 EUR).
Invoice credit_note()
{
    // Starting from a copy keeps client, currency and tax rate equal to the invoice's, so just the
    // fields that differ are set below.
    Invoice note = overdue_invoice();
    note.number = "CN-2027-001";
    note.kind = DocumentKind::CreditNote;
    // This number ties the note to the invoice; its 12.00 is then taken off what that invoice
    // still owes.
    note.based_on = "INV-2027-001";
    note.based_on_date = QDate(2027, 3, 5);
    // The copy brought the invoice's payment of 20.00 with it, and a note that kept it would carry
    // a payment made to the invoice.
    note.payments.clear();
    note.lines[0].quantity = 1;
    note.lines[0].price = 10;
    return note;
}

Party seller()
{
    Party s;
    s.name = "Norvale d.o.o.";
    s.country_code = "RS";
    return s;
}

// Reads the records of the current directory anew on each call, so a record saved between two
// calls counts in the second. The day is passed in because whether an invoice is overdue depends
// on it.
std::optional<Standing> standing_today(const QDate& today)
{
    return standing_of("INV-2027-001", list_saved_invoices(QDir::currentPath()), today);
}

} // namespace

// The tests follow a reminder from the figures to the page and then to the windows. The first
// works on saved records, the second sets the standing by hand so that the language and level can
// vary, and the third drives the Invoice tab and reads the result in Open Invoice.
class TestPaymentReminder : public QObject {
    Q_OBJECT
private slots:
    // 120.00 asked, 20.00 paid and 12.00 credited: 88.00 still due, and the
    // reminder asks that and its fee of 5.00. A second one is of level 2.
    void made_from_the_books_as_they_stand()
    {
        TestEnv env;
        QVERIFY(save_invoice_record(overdue_invoice(), nullptr));
        QVERIFY(save_invoice_record(credit_note(), nullptr));
        // Not before its due date.
        QVERIFY(!may_be_reminded(*standing_today(QDate(2027, 4, 4))));
        // Sixteen days after the due date of 4 April, with 88.00 still open.
        const QDate today(2027, 4, 20);
        const std::optional<Standing> standing = standing_today(today);
        QVERIFY(standing && may_be_reminded(*standing));

        // The two dates are the day the reminder is made and the new day to pay by; then come the
        // fee and the text of its line.
        Invoice first = payment_reminder_for(overdue_invoice(), *standing, today, QDate(2027, 4, 30), 5, "Fee");
        QCOMPARE(first.kind, DocumentKind::Reminder);
        QCOMPARE(first.based_on, QString("INV-2027-001"));
        QCOMPARE(first.based_on_date, QDate(2027, 3, 5));
        QCOMPARE(first.due_date, QDate(2027, 4, 30));
        QCOMPARE(first.reminder.level, 1);
        QCOMPARE(first.reminder.invoice_due_date, QDate(2027, 4, 4));
        QCOMPARE(first.reminder.invoice_total, 120.0);
        // Paid takes in the credit note: 20.00 + 12.00 = 32.00, so 120.00 − 32.00 leaves the 88.00
        // due.
        QCOMPARE(first.reminder.paid, 32.0);
        QCOMPARE(first.reminder.due, 88.0);
        // The fee is the reminder's single line. The invoice's own line is not copied, as its
        // amount stands in the reminder fields.
        QCOMPARE(first.lines.size(), size_t(1));
        QCOMPARE(first.lines[0].vat_category, QString("O")); // a fee is no supply
        // Counted in hundredths: 88.00 + 5.00 = 93.00, so 9300.
        QCOMPARE(reminder_asks(first), 9300LL);

        // Kept as it was written, and read back so.
        first.number = "REM-2027-001";
        // The number has to be set before this, since the record's file name is made from it.
        QVERIFY(save_invoice_record(first, nullptr));
        StoredInvoice stored;
        QVERIFY(read_stored_invoice(env.work_file("invoice_REM-2027-001.json"), stored));
        QVERIFY(stored.changes.isEmpty());
        QCOMPARE(stored.kind, DocumentKind::Reminder);
        QVERIFY(stored.reminder == first.reminder);
        // The document rebuilt from the record must carry the same reminder figures, not ones
        // worked out afresh.
        QVERIFY(stored_document(stored, today, "EUR", "Universal").reminder == first.reminder);

        // The books: the reminder owes nothing of its own, the invoice 88.00.
        const std::vector<SavedInvoice> saved = list_saved_invoices(env.work());
        const std::vector<Standing> all = standings(saved, today);
        // The indexes 0, 1, 2 of the three saved records, so that the sum takes in the invoice,
        // the credit note and the reminder.
        std::vector<int> every(saved.size());
        std::iota(every.begin(), every.end(), 0);
        // Were the reminder counted as a debt, its 93.00 would come on top of the invoice's 88.00
        // and the sum would be 18100.
        QCOMPARE(owed_per_currency(saved, all, every).value("EUR"), 8800LL);
        // Taken again because the earlier standing dates from before the reminder was saved and
        // knows of none.
        const std::optional<Standing> reminded = standing_today(today);
        QCOMPARE(reminded->reminders, 1);
        QCOMPARE(reminded->last_reminder, QString("REM-2027-001"));
        // The level is one more than the reminders already counted, here 1 + 1. An empty pay-by
        // date and a fee of 0 are accepted, and a zero fee adds no line.
        const Invoice second = payment_reminder_for(overdue_invoice(), *reminded, today.addDays(14), {}, 0, "Fee");
        QCOMPARE(second.reminder.level, 2);
        QVERIFY(second.lines.empty()); // no fee set
        QCOMPARE(reminder_asks(second), 8800LL);
    }

    void page_in_each_language_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("level");
        // The first text must be the page's first line, its title; the others may stand anywhere
        // on the page. The level picks the title and the wording.
        QTest::addColumn<QStringList>("printed");
        // The sums agree across the page: 120.00 − 32.00 = 88.00, and 88.00 + 5.00 = 93.00.
        QTest::newRow("en") << "en" << 1
                            << QStringList{"PAYMENT REMINDER", "Reminder Number: REM-2027-001", "Please pay by: Apr 30, 2027",
                                           "Invoice: INV-2027-001 of Mar 5, 2027", "Invoice due date: Apr 4, 2027",
                                           "Invoice amount: 120.00 EUR", "Already paid: 32.00 EUR", "Still due: 88.00 EUR",
                                           "Reminder fee: 5.00 EUR", "Amount due: 93.00 EUR", "Reminder level 1"};
        QTest::newRow("sr") << "sr" << 2
                            << QStringList{"OPOMENA PRED UTUŽENJE", "Broj opomene: REM-2027-001",
                                           "Rok za plaćanje: 30.04.2027.", "Faktura: INV-2027-001 od 05.03.2027.",
                                           "Iznos fakture: 120,00 EUR", "Preostalo za plaćanje: 88,00 EUR",
                                           "Troškovi opomene: 5,00 EUR", "Opomena br. 2"};
        QTest::newRow("de") << "de" << 1
                            << QStringList{"ZAHLUNGSERINNERUNG", "Mahnungsnummer: REM-2027-001", "Zahlbar bis: 30.04.2027",
                                           "Rechnung: INV-2027-001 vom 05.03.2027", "Fälligkeit der Rechnung: 04.04.2027",
                                           "Offener Betrag: 88,00 EUR", "Mahngebühr: 5,00 EUR", "Zahlbetrag: 93,00 EUR",
                                           "Mahnstufe 1"};
        // Same language as the row before but level 2: the title turns from ZAHLUNGSERINNERUNG to
        // MAHNUNG, and the text points back to the first reminder.
        QTest::newRow("de, second") << "de" << 2 << QStringList{"MAHNUNG", "Trotz unserer Zahlungserinnerung", "Mahnstufe 2"};
        QTest::newRow("es") << "es" << 3
                            << QStringList{"REQUERIMIENTO DE PAGO", "Número de recordatorio: REM-2027-001",
                                           "Factura: INV-2027-001 del 05/03/2027", "Importe pendiente: 88,00 EUR",
                                           "Gastos de reclamación: 5,00 EUR", "Este es nuestro último requerimiento",
                                           "Nivel de recordatorio 3"};
        // The Chinese labels end in a full-width colon, and the space after it is part of the
        // match.
        QTest::newRow("zh") << "zh" << 1
                            << QStringList{"付款提醒", "提醒编号： REM-2027-001", "请于此日前付款： 2027年4月30日",
                                           "发票： INV-2027-001（2027年3月5日）", "未付金额： 88.00 EUR",
                                           "提醒费用： 5.00 EUR", "提醒级别 1"};
    }
    void page_in_each_language()
    {
        QFETCH(QString, language);
        QFETCH(int, level);
        QFETCH(QStringList, printed);
        TestEnv env;
        // Filled by hand, so no records need saving. The invoice holds a payment of 20.00 only,
        // yet the page prints 32.00 as paid: that is the total less this due, 120.00 − 88.00.
        Standing standing;
        standing.owes = true;
        standing.status = PaymentStatus::Overdue;
        standing.due = 8800;
        // payment_reminder_for adds one, so level 3 needs two earlier reminders.
        standing.reminders = level - 1;
        // Both page formats must print the same texts; each writes a PDF under its own name.
        for (const QString& format : {QString("Universal"), QString("ProformaClassic")}) {
            Invoice invoice = overdue_invoice();
            invoice.format = format;
            Invoice reminder =
                payment_reminder_for(invoice, standing, QDate(2027, 4, 20), QDate(2027, 4, 30), 5, "Fee");
            reminder.number = "REM-2027-001";
            reminder.buyer.name = invoice.client;
            const QString path = env.work_file(format + ".pdf");
            QVERIFY(invoice_page::build(reminder, seller(), path, table_of(language), language));
            const Pdf pdf = read_pdf(path);
            QVERIFY(pdf.loaded);
            QCOMPARE(pdf.pages.size(), 1);
            QCOMPARE(pdf.pages[0].lines.value(0), printed.first());
            // Joined by line breaks, so an expected text matches only when it stands whole on one
            // printed line.
            const QString text = pdf.pages[0].lines.join('\n');
            for (const QString& line : printed)
                QVERIFY2(text.contains(line), qPrintable(format + ": " + line + " in\n" + text));
        }
    }

    // The Invoice tab's step: an overdue invoice opened, its reminder made,
    // numbered in its own series, saved as issued; Open Invoice then shows it
    // beside the invoice.
    void made_in_the_tab_and_shown_in_open_invoice()
    {
        TestEnv env;
        // The fee set here is the one the step's dialog must offer below.
        env.write_config(R"({"language": "en", "currency": "EUR", "reminder_fee": 5})");
        QVERIFY(save_invoice_record(overdue_invoice(), nullptr));
        // Holds today at 20 April 2027 at noon, so the invoice is overdue and the dates checked
        // below stay the same whenever the test runs.
        FixedClock clock(QDateTime(QDate(2027, 4, 20), QTime(12, 0)));
        InvoiceTab tab;
        tab.open_record(env.work_file("invoice_INV-2027-001.json"));
        QVERIFY(tab.make_reminder_btn->isEnabled());
        double fee = 0;
        QDate deadline;
        // Queued before the click, because the dialog opens and is answered while click() is still
        // running. The lambda notes what the dialog offers, changes nothing and accepts, so the
        // reminder is made with the offered values.
        ui().queue_dialog(answer_dialog<DocumentStepDialog>([&](DocumentStepDialog& step) {
            fee = step.amount_spin->value();
            deadline = step.date_edit->date();
            return QDialog::Accepted;
        }));
        tab.make_reminder_btn->click();
        QCOMPARE(fee, 5.0);
        // The offered deadline is ten days after the fixed today.
        QCOMPARE(deadline, QDate(2027, 4, 30));
        QCOMPARE(tab.invoice_number->text(), QString("REM-2027-001"));
        tab.save_btn->click();
        QCOMPARE_BOXES(information_box("Success", "Invoice saved as invoice_REM-2027-001.json"));
        // Once saved, the reminder is an issued document and the tab no longer lets it be edited.
        QVERIFY(tab.read_only());
        QVERIFY(!tab.export_einvoice_btn->isEnabled()); // no tax document
        QVERIFY(!tab.record_payment_btn->isEnabled());  // paid against its invoice

        // Listed after the save, so the reminder is among the records. The locale decides how the
        // date in the state is written, here 04/20/2027.
        OpenInvoiceDialog dialog(nullptr, list_saved_invoices(env.work()), "en_US");
        QStringList states;
        // Pairs each row's number with the text of column 7, so the checks below do not depend on
        // the order of the rows.
        for (int row = 0; row < dialog.shown_count(); ++row)
            states << dialog.shown_invoice(row).number + ": "
                          + dialog.table->model()->index(row, 7).data().toString();
        QVERIFY2(states.contains("INV-2027-001: Overdue · reminder 1: REM-2027-001 of 04/20/2027"),
                 qPrintable(states.join('\n')));
        QVERIFY2(states.contains("REM-2027-001: Reminds of INV-2027-001"), qPrintable(states.join('\n')));
    }
};

TILLORY_TEST_MAIN(TestPaymentReminder)
#include "tst_payment_reminder.moc"
