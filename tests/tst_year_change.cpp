// A document made just after midnight on 1 January is numbered in the new
// year's series, from the tab and from Open Invoice alike: its number comes
// from its own date, not from that of the document still in the form.
#include "tab_fixture.h"
#include "test_env.h"

#include "gui/tabs/document_step_dialog.h"
#include "gui/tabs/invoice_tab.h"
#include "gui/tabs/open_invoice_dialog.h"
#include "invoice/document_kind.h"

#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

// Moves a fixed clock over midnight and checks which year's series a new number falls in. The
// first test saves a document at 23:59 on 31 December 2026, then makes the next one from it five
// seconds into 2027, either with the tab's buttons or through the Open Invoice dialog. The second
// asks for the next number while the date in the form is changed. Answers to dialogs are queued
// ahead of the click that opens them, in the order they will be needed.
class TestYearChange : public QObject {
    Q_OBJECT

private slots:
    void made_in_its_own_year_data()
    {
        // The kind travels through the table as an int and is cast back to DocumentKind in the
        // test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("from_open_invoice");
        QTest::addColumn<QString>("expected");
        const int invoice = int(DocumentKind::Invoice), advance = int(DocumentKind::AdvanceInvoice),
                  credit = int(DocumentKind::CreditNote);
        // Each kind is made by both routes with the same number expected, so the two cannot drift
        // apart. The series start at 001 because nothing has been issued in 2027 yet.
        QTest::newRow("Make Invoice, tab") << invoice << false << "INV-2027-001";
        QTest::newRow("Make Invoice, Open Invoice") << invoice << true << "INV-2027-001";
        QTest::newRow("Make Advance Invoice, tab") << advance << false << "ADV-2027-001";
        QTest::newRow("Make Advance Invoice, Open Invoice") << advance << true << "ADV-2027-001";
        QTest::newRow("Make Credit Note, tab") << credit << false << "CN-2027-001";
        QTest::newRow("Make Credit Note, Open Invoice") << credit << true << "CN-2027-001";
    }
    void made_in_its_own_year()
    {
        QFETCH(int, kind);
        QFETCH(bool, from_open_invoice);
        QFETCH(QString, expected);
        const auto made_kind = DocumentKind(kind);
        TestEnv env;
        write_sources(env);
        // Set before the tab is built, so that the new form is dated 31 December.
        FixedClock clock(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 0)));
        InvoiceTab tab;
        queue_item(0, 2, 0, 8);
        tab.add_item_btn->click();
        tab.invoice_number->setText("P-1");
        tab.save_btn->click();
        // The number to look for in the Open Invoice list; it changes below when a credit note
        // needs an issued invoice as its source.
        QString source = "P-1";
        // Accepts one step dialog as it stands, without touching its fields, so the date it
        // proposes is the one used.
        const auto accept_step = [] {
            ui().queue_dialog(answer_dialog<DocumentStepDialog>([](DocumentStepDialog&) { return QDialog::Accepted; }));
        };
        if (made_kind == DocumentKind::CreditNote) {
            // The invoice it corrects was issued on the last day of the year.
            accept_step();
            tab.make_invoice_btn->click();
            QCOMPARE(tab.invoice_number->text(), QString("INV-2026-001"));
            // Saved so that the Open Invoice route can find it in the list as well.
            tab.save_btn->click();
            source = "INV-2026-001";
        }
        // Confirms the starting point: the form still holds the old year when the clock moves on.
        QCOMPARE(tab.invoice_date->date(), QDate(2026, 12, 31));

        // Only the clock changes, not the form. A number taken from the form's date would now come
        // out in the 2026 series.
        clock.set(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 5)));
        if (from_open_invoice) {
            // Runs while the click on open_btn below is still being handled, so the locals it
            // captures by reference are alive. It selects the source by its number, not by a fixed
            // row, and then presses the button for the kind under test.
            ui().queue_dialog(answer_dialog<OpenInvoiceDialog>([&](OpenInvoiceDialog& d) {
                for (int row = 0; row < d.shown_count(); ++row)
                    if (d.shown_invoice(row).number == source)
                        d.select_row(row);
                QPushButton* step = made_kind == DocumentKind::Invoice        ? d.make_invoice_btn
                                    : made_kind == DocumentKind::AdvanceInvoice ? d.make_advance_btn
                                                                                : d.make_credit_note_btn;
                step->click();
                return QDialog::Accepted;
            }));
            if (made_kind != DocumentKind::CreditNote) // the saved proforma is still in the form
                ui().queue_answer(QMessageBox::Yes);
            accept_step(); // a delivery, an advance or a credit note's reason
            tab.open_btn->click();
        } else {
            accept_step();
            QPushButton* step = made_kind == DocumentKind::Invoice        ? tab.make_invoice_btn
                                : made_kind == DocumentKind::AdvanceInvoice ? tab.make_advance_btn
                                                                            : tab.make_credit_note_btn;
            step->click();
        }
        QCOMPARE(tab.invoice_number->text(), expected);
        QCOMPARE(tab.invoice_date->date(), QDate(2027, 1, 1));
        tab.save_btn->click();
        // The file name starts with invoice_ whatever the kind, as in invoice_CN-2027-001.json.
        QVERIFY(QFile::exists(env.work_file("invoice_" + expected + ".json")));
        // Other boxes may have appeared along the way; only a warning or an error fails the test.
        for (const MessageBox::Shown& box : ui().take_boxes())
            QVERIFY2(box.kind != MessageBox::Kind::Warning && box.kind != MessageBox::Kind::Critical,
                     qPrintable(box.text));
    }

    // Next number follows the date typed in the form, on either side of the change.
    void next_number_follows_the_typed_date()
    {
        TestEnv env;
        write_sources(env);
        FixedClock clock(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 5)));
        // Gives the 2026 series a last number, 041, while 2027 has none; written before the tab is
        // built.
        write_bytes(env.work_file("invoice_2026-041.json"),
                    R"({"invoice_number": "2026-041", "invoice_date": "2026-12-31", "client": "", "items": []})");
        InvoiceTab tab;
        tab.next_number_btn->click();
        // The new form is dated by the clock, 1 January 2027, a year without records, so counting
        // starts at 001.
        QCOMPARE(tab.invoice_number->text(), QString("2027-001"));
        // The clock stays in 2027 and only the form goes back, so the 2026 series continues: 41 +
        // 1 gives 2026-042.
        tab.invoice_date->setDate(QDate(2026, 12, 31));
        tab.next_number_btn->click();
        QCOMPARE(tab.invoice_number->text(), QString("2026-042"));
    }
};

TILLORY_TEST_MAIN(TestYearChange)
#include "tst_year_change.moc"
