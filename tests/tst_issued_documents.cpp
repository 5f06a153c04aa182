// Issued documents through the Invoice tab's seams: a draft never becomes one,
// a sale is invoiced once, credit notes stay within their invoice, nothing is
// issued from a record read with changes, and a record opens as it was saved.
#include "tab_fixture.h"
#include "test_env.h"

#include "cli/ubl_command.h"
#include "gui/tabs/document_step_dialog.h"
#include "gui/tabs/invoice_items_table.h"
#include "gui/tabs/invoice_tab.h"
#include "gui/tabs/open_invoice_dialog.h"
#include "invoice/document_kind.h"
#include "invoice/invoice_files.h"
#include "settings/config.h"

#include <QComboBox>
#include <QStandardItemModel>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace {

// The boxes shown since the last call, as "kind: text".
QStringList boxes()
{
    QStringList shown;
    for (const MessageBox::Shown& box : ui().take_boxes())
        shown << QString("%1: %2").arg(box.kind == MessageBox::Kind::Warning    ? "warning"
                                       : box.kind == MessageBox::Kind::Question ? "question"
                                       : box.kind == MessageBox::Kind::Critical ? "critical"
                                                                                : "information",
                                       box.text);
    return shown;
}

// A proforma of Tea × `quantity` (10.00 at 8 %) saved as `number`, from a cleared form.
void save_proforma(InvoiceTab& tab, const QString& number, int quantity)
{
    if (!tab.lines().empty()) {
        ui().queue_answer(QMessageBox::Yes);
        tab.clear_btn->click();
    }
    queue_item(0, quantity, 0, 8);
    tab.add_item_btn->click();
    tab.invoice_number->setText(number);
    tab.save_btn->click();
}

void accept_step(double amount = -1)
{
    ui().queue_dialog(answer_dialog<DocumentStepDialog>([amount](DocumentStepDialog& d) {
        if (amount >= 0)
            d.amount_spin->setValue(amount);
        return QDialog::Accepted;
    }));
}

// The saved record's text.
QByteArray record_bytes(const TestEnv& env, const QString& number)
{
    return read_bytes(env.work_file(saved_invoice_file_name(number)));
}

// Chooses `number` in the Open Invoice dialog and presses the button `press` picks.
void choose_in_open_dialog(const QString& number, std::function<QPushButton*(OpenInvoiceDialog&)> press)
{
    ui().queue_dialog(answer_dialog<OpenInvoiceDialog>([number, press](OpenInvoiceDialog& d) {
        for (int row = 0; row < d.shown_count(); ++row)
            if (d.shown_invoice(row).number == number)
                d.select_row(row);
        press(d)->click();
        return d.result() == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected;
    }));
}

// What a command writes to standard error.
class StderrCapture {
public:
    StderrCapture()
    {
        file.open();
        std::fflush(stderr);
        saved = dup(2);
        dup2(file.handle(), 2);
    }
    ~StderrCapture() { restore(); }
    QString text()
    {
        restore();
        file.seek(0);
        return QString::fromLocal8Bit(file.readAll());
    }

private:
    void restore()
    {
        if (saved < 0)
            return;
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        saved = -1;
    }
    QTemporaryFile file;
    int saved = -1;
};

} // namespace

class TestIssuedDocuments : public QObject {
    Q_OBJECT
private slots:
    // A draft under an issued number, left by a Save that was refused (or by an
    // older version as an invoice), stays a draft after a restart: told once,
    // never shown, printed, exported or credited as the issued record.
    void draft_under_an_issued_number_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a proforma draft") << "proforma";
        QTest::newRow("an invoice draft of an older version") << "invoice";
    }
    void draft_under_an_issued_number()
    {
        QFETCH(QString, kind);
        TestEnv env;
        write_sources(env);
        FixedClock clock(QDateTime(QDate(2027, 3, 1), QTime(12, 0)));
        QByteArray issued;
        {
            InvoiceTab tab;
            save_proforma(tab, "P-1", 1);
            accept_step();
            tab.make_invoice_btn->click();
            QCOMPARE(tab.invoice_number->text(), QString("INV-2027-001"));
            tab.save_btn->click();
            QVERIFY(tab.read_only());
            issued = record_bytes(env, "INV-2027-001");
            // Clear; Tea × 5 under the issued number: Save is refused.
            save_proforma(tab, "INV-2027-001", 5);
            QCOMPARE(record_bytes(env, "INV-2027-001"), issued);
            QVERIFY(boxes().last().startsWith("warning: invoice_INV-2027-001.json is an issued document"));
            tab.write_pending(); // as the window does when it closes
        }
        if (kind == "invoice") {
            QByteArray older = read_bytes(env.work_file("current_invoice.json"));
            older.replace("\"currency\": \"USD\"", "\"currency\": \"USD\",\n  \"kind\": \"invoice\"");
            write_bytes(env.work_file("current_invoice.json"), older);
        }
        InvoiceTab tab;
        QVERIFY(!tab.read_only());
        QCOMPARE(tab.lines().size(), size_t(1));
        QCOMPARE(tab.lines()[0].quantity, 5.0);
        QCOMPARE(tab.total_label->text(), QString("$54.00"));
        QVERIFY(!tab.document_state->text().contains("Issued"));
        tab.show_restore_notice();
        const QString taken = "warning: INV-2027-001 is the number of the issued document invoice_INV-2027-001.json. "
                              "The document in progress stays a draft: press Next number for a number of its own.";
        QCOMPARE(boxes(), QStringList{taken});
        tab.refresh_btn->click(); // told once
        QCOMPARE(boxes(), QStringList());

        QVERIFY(!tab.export_einvoice_btn->isEnabled() && !tab.make_credit_note_btn->isEnabled());
        tab.export_einvoice();
        tab.make_document(DocumentKind::CreditNote);
        QStringList expected{"warning: An e-invoice is written for an invoice, advance invoice or credit note saved "
                             "under its number. Save it first.",
                             "warning: A credit note is made from an invoice saved under its number."};
        if (kind == "invoice") {
            tab.print_btn->click();
            expected << taken;
        }
        QCOMPARE(boxes(), expected);
        QVERIFY(!QFileInfo::exists(env.work_file("invoice_CN-2027-001.json")));
        QCOMPARE(record_bytes(env, "INV-2027-001"), issued);
        // Its own number, and it is saved as what it is.
        tab.next_number_btn->click();
        QVERIFY(tab.invoice_number->text() != "INV-2027-001");
    }

    // An advance invoice states the day its money came, as its step took it, in
    // place of a date of supply, and names what it pays for.
    void an_advance_states_when_its_money_came()
    {
        TestEnv env;
        write_sources(env);
        FixedClock clock(QDateTime(QDate(2027, 3, 1), QTime(12, 0)));
        InvoiceTab tab;
        save_proforma(tab, "P-1", 2);
        ui().queue_dialog(answer_dialog<DocumentStepDialog>([](DocumentStepDialog& d) {
            d.date_edit->setDate(QDate(2027, 2, 26));
            d.amount_spin->setValue(10);
            return QDialog::Accepted;
        }));
        tab.make_advance_btn->click();
        QCOMPARE(int(tab.invoice().kind), int(DocumentKind::AdvanceInvoice));
        QCOMPARE(tab.invoice().transaction_date, QDate(2027, 2, 26));
        QVERIFY(!tab.transaction_date->isEnabled());
        auto* form = qobject_cast<QFormLayout*>(tab.transaction_date->parentWidget()->layout());
        QVERIFY(form);
        QCOMPARE(qobject_cast<QLabel*>(form->labelForField(tab.transaction_date))->text(), QString("Payment received:"));
        QCOMPARE(tab.invoice().lines.at(0).description, QString("Advance payment for proforma P-1: Tea 2"));
        // A proforma again: the date of supply is one again.
        ui().queue_answer(QMessageBox::Yes);
        tab.clear_btn->click();
        QVERIFY(tab.transaction_date->isEnabled());
        QCOMPARE(qobject_cast<QLabel*>(form->labelForField(tab.transaction_date))->text(), QString("Transaction Date:"));
        boxes();
    }

    // One sale, one invoice: a second invoice of a proforma is asked for, naming
    // the first (No by default), and deducts no advance the first deducted.
    void a_sale_is_invoiced_once()
    {
        TestEnv env;
        write_sources(env);
        FixedClock clock(QDateTime(QDate(2027, 3, 1), QTime(12, 0)));
        InvoiceTab tab;
        save_proforma(tab, "P-1", 2); // 21.60
        accept_step(10);
        tab.make_advance_btn->click();
        QCOMPARE(tab.invoice_number->text(), QString("ADV-2027-001"));
        tab.save_btn->click();
        const QString proforma = env.work_file("invoice_P-1.json");
        accept_step();
        tab.make_document(DocumentKind::Invoice, proforma);
        QCOMPARE(tab.invoice().advances.size(), size_t(1));
        tab.save_btn->click();
        QCOMPARE(tab.invoice_number->text(), QString("INV-2027-001"));
        boxes();

        ui().queue_answer(QMessageBox::No);
        tab.make_document(DocumentKind::Invoice, proforma);
        const QString asked = "question: Proforma P-1 was invoiced already as INV-2027-001. One sale is invoiced once: "
                              "make another invoice for it all the same?";
        QCOMPARE(boxes(), QStringList{asked}); // No: nothing made
        QVERIFY(tab.read_only());
        ui().queue_answer(QMessageBox::Yes);
        accept_step();
        tab.make_document(DocumentKind::Invoice, proforma);
        QCOMPARE(boxes(), QStringList{asked});
        QCOMPARE(tab.invoice_number->text(), QString("INV-2027-002"));
        QVERIFY(tab.invoice().advances.empty()); // deducted once, by the first
    }

    // A kind is made by its step, never chosen (a new sale, not yet saved, is a
    // proforma or a quote); a copy is a new proforma.
    void a_kind_is_made_not_chosen()
    {
        TestEnv env;
        write_sources(env);
        FixedClock clock(QDateTime(QDate(2027, 3, 1), QTime(12, 0)));
        InvoiceTab tab;
        QVERIFY(tab.kind_combo->isEnabled());
        auto* kinds = qobject_cast<QStandardItemModel*>(tab.kind_combo->model());
        QVERIFY(kinds);
        QStringList choosable;
        for (int i = 0; i < kinds->rowCount(); ++i)
            if (kinds->item(i)->isEnabled())
                choosable << kinds->item(i)->text();
        QCOMPARE(choosable, (QStringList{"Proforma", "Quote"}));
        save_proforma(tab, "2027-001", 1);
        QVERIFY(!tab.kind_combo->isEnabled());
        accept_step();
        tab.make_invoice_btn->click();
        QVERIFY(!tab.kind_combo->isEnabled());
        tab.save_btn->click();
        choose_in_open_dialog("INV-2027-001", [](OpenInvoiceDialog& d) { return d.duplicate_btn; });
        tab.open_btn->click();
        QCOMPARE(tab.kind_combo->currentText(), QString("Proforma"));
        QCOMPARE(tab.invoice_number->text(), QString("2027-002"));
        QVERIFY(tab.invoice().based_on.isEmpty());
        boxes();
    }

    // A credit note says why it corrects its invoice: asked by its step, shown
    // and edited in the tab while a draft, required of a Spanish seller (art. 15
    // RD 1619/2012) before it is saved, kept in the record; it has no due date.
    void a_credit_note_says_why()
    {
        TestEnv env;
        write_sources(env);
        env.write_config(R"({"language": "en", "company_info": {"name": "Norvale S.L.", "country": "España",)"
                         R"( "country_code": "ES"}})");
        FixedClock clock(QDateTime(QDate(2027, 3, 1), QTime(12, 0)));
        InvoiceTab tab;
        save_proforma(tab, "P-1", 2);
        accept_step();
        tab.make_invoice_btn->click();
        tab.save_btn->click();
        boxes();
        QVERIFY(!tab.correction_reason->isVisibleTo(&tab));
        QString asked;
        bool reason_alone = false; // asked the reason, no date and no amount
        ui().queue_dialog(answer_dialog<DocumentStepDialog>([&](DocumentStepDialog& d) {
            asked = d.windowTitle();
            reason_alone = d.note_edit && !d.amount_spin && !d.date_edit->isVisibleTo(&d);
            return QDialog::Accepted; // no reason typed
        }));
        tab.make_credit_note_btn->click();
        QCOMPARE(asked, QString("Make Credit Note"));
        QVERIFY(reason_alone);
        QCOMPARE(int(tab.invoice().kind), int(DocumentKind::CreditNote));
        QVERIFY(tab.correction_reason->isVisibleTo(&tab) && !tab.correction_reason->isReadOnly());
        QVERIFY(!tab.due_date->isVisibleTo(&tab));
        tab.save_btn->click();
        QCOMPARE(boxes(), QStringList{"warning: A credit note states why it corrects its invoice: please enter the "
                                      "reason for the correction."});
        QVERIFY(!QFileInfo::exists(env.work_file("invoice_CN-2027-001.json")));
        tab.correction_reason->setText("One tea returned");
        tab.items_model->setData(tab.items_model->index(0, 2), "1"); // of two
        QCoreApplication::processEvents();
        tab.save_btn->click();
        QCOMPARE(boxes(), QStringList{"information: Invoice saved as invoice_CN-2027-001.json"});
        StoredInvoice stored;
        QVERIFY(read_stored_invoice(env.work_file("invoice_CN-2027-001.json"), stored));
        QCOMPARE(stored.correction_reason.value_or(QString()), QString("One tea returned"));
        QVERIFY(tab.correction_reason->isReadOnly()); // issued
        // Asked by the step: what is typed there is the draft's.
        ui().queue_dialog(answer_dialog<DocumentStepDialog>([](DocumentStepDialog& d) {
            d.note_edit->setText("Price agreed lower");
            return QDialog::Accepted;
        }));
        tab.make_document(DocumentKind::CreditNote, env.work_file("invoice_INV-2027-001.json"));
        QCOMPARE(tab.correction_reason->text(), QString("Price agreed lower"));
        QCOMPARE(tab.invoice().correction_reason, QString("Price agreed lower"));
    }

    // A new series is numbered in the usage of the document's language; a
    // series begun goes on when the language changes.
    void a_series_goes_on_in_any_language()
    {
        TestEnv env;
        write_sources(env);
        FixedClock clock(QDateTime(QDate(2027, 3, 1), QTime(12, 0)));
        InvoiceTab tab;
        for (const char* language : {"de", "es"}) {
            if (!tab.lines().empty()) {
                ui().queue_answer(QMessageBox::Yes);
                tab.clear_btn->click();
            }
            queue_item(0, 1, 0, 8);
            tab.add_item_btn->click();
            tab.document_language->setCurrentIndex(tab.document_language->findData(language));
            tab.invoice_number->setText(QStringLiteral("P-%1").arg(language));
            tab.save_btn->click();
            accept_step();
            tab.make_invoice_btn->click();
            tab.save_btn->click();
        }
        const QStringList shown = boxes();
        QVERIFY2(shown.contains("information: Invoice saved as invoice_RE-2027-001.json")
                     && shown.contains("information: Invoice saved as invoice_RE-2027-002.json"),
                 qPrintable(shown.join('\n')));
    }

    // Credit notes together credit at most their invoice; one credited in full says so.
    void credit_notes_stay_within_their_invoice()
    {
        TestEnv env;
        write_sources(env);
        FixedClock clock(QDateTime(QDate(2027, 3, 1), QTime(12, 0)));
        InvoiceTab tab;
        save_proforma(tab, "P-1", 2);
        accept_step();
        tab.make_invoice_btn->click();
        tab.save_btn->click(); // INV-2027-001, 21.60
        accept_step(); // the reason, which a seller of no country given need not state
        tab.make_credit_note_btn->click();
        QVERIFY(!tab.add_item_btn->isEnabled());
        tab.add_item(); // its lines are the invoice's
        tab.items_model->setData(tab.items_model->index(0, 2), "0.5");
        QCoreApplication::processEvents();
        tab.save_btn->click();
        QCOMPARE(tab.invoice_number->text(), QString("CN-2027-001"));
        QCOMPARE(boxes().at(2), QString("warning: The lines of a credit note or an advance invoice come from the "
                                          "document it is made from: a credit note's may be reduced or removed, an "
                                          "advance invoice's stay as made."));

        accept_step();
        tab.make_document(DocumentKind::CreditNote, env.work_file("invoice_INV-2027-001.json"));
        QCOMPARE(tab.lines().size(), size_t(1));
        QCOMPARE(tab.lines()[0].quantity, 1.5); // what is left
        QCOMPARE(tab.total_label->text(), QString("$16.20"));
        tab.save_btn->click();
        tab.make_document(DocumentKind::CreditNote, env.work_file("invoice_INV-2027-001.json"));
        QCOMPARE(boxes(), (QStringList{"information: Invoice saved as invoice_CN-2027-002.json",
                                       "warning: Invoice INV-2027-001 is credited in full already (CN-2027-002, "
                                       "CN-2027-001): there is nothing left to credit."}));
        QVERIFY(!QFileInfo::exists(env.work_file("invoice_CN-2027-003.json")));
    }

    // Nothing is issued, paid or credited from a record read with changes: each
    // step refuses it, listing them, and tillory ubl exits 1 with the list.
    void nothing_from_a_record_read_with_changes()
    {
        TestEnv env;
        write_sources(env);
        FixedClock clock(QDateTime(QDate(2027, 3, 1), QTime(12, 0)));
        QString path;
        {
            InvoiceTab tab;
            save_proforma(tab, "P-1", 3);
            accept_step();
            tab.make_invoice_btn->click();
            tab.save_btn->click();
            path = env.work_file("invoice_INV-2027-001.json");
        }
        boxes();
        QByteArray edited = read_bytes(path);
        edited.replace("\"quantity\": 3", "\"quantity\": \"three\"");
        write_bytes(path, edited);
        const QByteArray before = read_bytes(path);
        InvoiceTab tab;
        const QString refused = "warning: invoice_INV-2027-001.json does not read as it was saved, so nothing is made "
                                "from it until it does. What was read otherwise or left out:\n\n"
                                "line 1: quantity \"three\" read as 1";
        using Pick = std::function<QPushButton*(OpenInvoiceDialog&)>;
        for (const Pick& pick : {Pick([](OpenInvoiceDialog& d) { return d.export_einvoice_btn; }),
                                 Pick([](OpenInvoiceDialog& d) { return d.record_payment_btn; }),
                                 Pick([](OpenInvoiceDialog& d) { return d.make_credit_note_btn; })}) {
            choose_in_open_dialog("INV-2027-001", pick);
            tab.open_btn->click();
            QCOMPARE(boxes(), QStringList{refused});
        }
        QCOMPARE(read_bytes(path), before);
        QVERIFY(QDir(env.work()).entryList({"*.xml"}).isEmpty());

        StderrCapture err;
        QCOMPARE(run_ubl_command({path}), 1);
        const QString said = err.text();
        QVERIFY2(said.contains("line 1: quantity \"three\" read as 1"), qPrintable(said));
        QVERIFY(QDir(env.work()).entryList({"*.xml"}).isEmpty());
    }

    // A record opens in its own page format, keeps it through a save, a
    // restart and a change of Settings; a new document takes Settings'.
    void a_record_opens_in_its_own_format()
    {
        TestEnv env;
        write_sources(env);
        write_bytes(env.work_file("invoice_P-9.json"),
                    R"({"invoice_number": "P-9", "invoice_date": "2027-02-01", "client": "Ann - Acme",
                        "items": [{"name": "Tea", "quantity": 1, "price": 10, "discount": 0, "tax": 8}],
                        "currency": "USD", "format": "ProformaClassic"})");
        {
            InvoiceTab tab;
            tab.set_invoice_format("Universal");
            choose_in_open_dialog("P-9", [](OpenInvoiceDialog& d) { return d.open_btn; });
            tab.open_btn->click();
            QCOMPARE(tab.invoice_format(), QString("ProformaClassic"));
            tab.set_invoice_format("Universal"); // Settings' change
            QCOMPARE(tab.invoice_format(), QString("ProformaClassic"));
            tab.save_btn->click();
            boxes();
        }
        QVERIFY(read_bytes(env.work_file("invoice_P-9.json")).contains("\"format\": \"ProformaClassic\""));
        InvoiceTab tab;
        tab.set_invoice_format("Universal"); // as the window does at start
        QCOMPARE(tab.invoice_format(), QString("ProformaClassic"));
        ui().queue_answer(QMessageBox::Yes);
        tab.clear_btn->click();
        QCOMPARE(tab.invoice_format(), QString("Universal"));
        boxes();
    }
};

TILLORY_TEST_MAIN(TestIssuedDocuments)
#include "tst_issued_documents.moc"
