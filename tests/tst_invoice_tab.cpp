// The Invoice tab driven through its widgets and the modal seams.
#include "test_env.h"
#include "ubl_read.h"
#include "tab_fixture.h"

#include "settings/config.h"
#include "gui/invoice_app.h"
#include "pdf_pages.h"
#include "qr_decode.h"
#include "invoice/saved_invoices.h"
#include "locale/currency_helpers.h"
#include "locale/simple_translator.h"
#include "gui/tabs/clients_tab.h"
#include "gui/tabs/document_step_dialog.h"
#include "gui/tabs/invoice_item_dialog.h"
#include "gui/tabs/invoice_items_table.h"
#include "gui/tabs/invoice_tab.h"
#include "gui/tabs/open_invoice_dialog.h"
#include "gui/tabs/pricelist_tab.h"

#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QWheelEvent>

namespace {

// Reads the text the view would draw, not the invoice behind it, so a test can tell a cell from
// the line it stands for. An index that is not valid gives an empty string, so a wrong row shows
// up as a failed comparison and not as a crash.
QString cell(const InvoiceTab& tab, int row, int column)
{
    return tab.items_table->model()->index(row, column).data().toString();
}

// Clicks the Remove button drawn in `row`, as a user would.
void click_remove(InvoiceTab& tab, int row)
{
    // A widget that was never shown has no settled geometry, and the click below is aimed by
    // coordinates. The tab is therefore given a size and shown once, and later calls find it
    // visible. QVERIFY and QCOMPARE return from this helper alone: the failure is recorded, but
    // the calling test carries on.
    if (!tab.isVisible()) {
        tab.resize(1200, 1000);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
    }
    QTableView* table = tab.items_table;
    // Column 7 is the action column. Checking its text first ties the click to a row that really
    // offers removal, so a wrong row number is reported as such.
    QCOMPARE(cell(tab, row, 7), QString("Remove"));
    const QRect button = table->visualRect(table->model()->index(row, 7));
    // visualRect answers in the viewport's coordinates, so the click goes to the viewport. Sent to
    // the table itself it would be off by the headers.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, button.center());
    // Lets work the click has queued run before the caller looks at the rows or the file.
    QCoreApplication::processEvents();
}

json::Document parse_json(const char* text)
{
    json::Document doc;
    json::parse(text, doc);
    return doc;
}

// Returns a document by value. Callers that index the result directly must finish with it in the
// same expression, because the values belong to the temporary; those that need several values keep
// the document in a local first.
json::Document read_json(const QString& path)
{
    json::Document doc;
    json::parse(read_bytes(path).toStdString(), doc);
    return doc;
}

// The printed page's text without white space: for figures a narrow column may wrap.
QString packed_text(const QString& path) { return read_pdf(path).all_text().remove(QRegularExpression("\\s")); }

// Takes the total as the file states it. Comparing it with the total of the line in memory keeps
// the two figures apart: the restore test shows that a stored total of 0 is recomputed to 21.6.
double line_total(const json::Value& items, int row) { return items[static_cast<unsigned>(row)]["total"].GetDouble(); }

// An invoice in progress with several oddities at once: A has no tax key and a stored total of 0,
// B has no total, the invoice date is not in ISO form, the client matches no record, and a SWIFT
// code is stored with the invoice. A comes to 2 × 10 = 20.00 plus 8 % = 21.60, B to 100 less 10 %
// = 90.00 plus 20 % = 108.00.
const QString two_lines = R"({"items": [{"name": "A", "quantity": 2, "price": 10, "discount": 0, "total": 0},)"
                          R"({"name": "B", "quantity": 1, "price": 100, "discount": 10, "tax": 20}],)"
                          R"("invoice_number": "7", "invoice_date": "05.03.2024", "transaction_date": "2024-02-01",)"
                          R"("client": "Nobody - Here", "swift": "STOREDSW", "notes": "n"})";

} // namespace

// Each test sets up its own TestEnv, and the files, configuration and clock the tab is to start
// from must be in place before the tab is built, since it loads while being constructed. Modal
// windows never wait for a person: the answer, the file name or the dialog's behaviour is queued
// first, then the button is clicked. QCOMPARE_BOXES then checks the message boxes in the order
// they appeared and uses them up, so a second check in the same test sees later ones alone.
// Restarts are played by building a second tab over the same folder.
class TestInvoiceTab : public QObject {
    Q_OBJECT

private slots:
    // The clock is fixed before the tab is built, because the default dates are taken from it
    // then. From 29 February 2028 the due date lies 30 days on: one day reaches 1 March, the other
    // 29 reach 30 March. A rule of "same day next month" would give 29 March and fail.
    void layout_and_texts()
    {
        TestEnv env;
        FixedClock clock(QDateTime(QDate(2028, 2, 29), QTime(23, 59, 59)));
        InvoiceTab tab;
        QCOMPARE(tab.header_group->title(), QString("Invoice Information"));
        QCOMPARE(tab.items_table->model()->columnCount(), 8);
        QCOMPARE(tab.items_table->model()->headerData(7, Qt::Horizontal).toString(), QString("Action"));
        QCOMPARE(tab.refresh_btn->text(), QString("🔄 Refresh"));
        QCOMPARE(tab.due_date->date(), QDate(2028, 3, 30));
        QCOMPARE(tab.subtotal_label->text(), QString("0.00"));
        QVERIFY(tab.swift_display->isReadOnly());
        // The switch concerns the interface texts alone. Amounts follow the language in the stored
        // configuration, which is why the title below turns Chinese while the total is still
        // written with a dollar sign in front.
        set_language("zh");
        tab.retranslate_ui();
        QCOMPARE(tab.header_group->title(), QString("发票信息"));
        QCOMPARE(tab.subtotal_label->text(), QString("$0.00")); // the stored language is still en
    }

    // Every literal the tab passes to tr has its key.
    void literals_have_keys_data()
    {
        // The literal is both the row's name and its first column, so a failure names the text
        // that lost its key. Placeholders and symbols are part of a literal: "Invoice saved as {}"
        // and the refresh text with its icon are looked up exactly as written here, and a changed
        // character on one side breaks the match.
        QTest::addColumn<QString>("literal");
        QTest::addColumn<QString>("key");
        const std::pair<const char*, const char*> rows[] = {
            {"Invoice Information", "invoice.info"}, {"Client Information", "client.info_title"},
            {"Invoice Items", "invoice.items"}, {"Add Item", "actions.add_item"}, {"Tax (8%):", "invoice.tax8"},
            {"Discount %", "common.discount_percent"}, {"Action", "common.action"}, {"Remove", "actions.remove"},
            {"Add Invoice Item", "invoice.add_item_title"}, {"Product:", "common.product_colon"},
            {"Tax %:", "common.tax_percent_colon"}, {"Error adding item:", "err.add_item"},
            {"Invoice saved as {}", "invoice.saved_as"}, {"Save PDF Invoice", "invoice.save_pdf_title"},
            {"PDF Files (*.pdf)", "invoice.pdf_filter"}, {"PDF invoice saved as {}", "invoice.pdf_saved"},
            {"Error generating PDF: {}", "err.gen_pdf"}, {"🔄 Refresh", "actions.refresh"},
            {"Enter legal terms, payment conditions, warranties, etc...", "invoice.legal_clauses_placeholder"}};
        for (const auto& [literal, key] : rows)
            QTest::newRow(literal) << literal << key;
    }
    void literals_have_keys()
    {
        QFETCH(QString, literal);
        QFETCH(QString, key);
        const auto& map = SimpleTranslator::literal_to_key();
        const auto it = map.find(literal.toStdString());
        // Must come before the entry is read: QVERIFY leaves the function when the literal is
        // absent, so the end iterator is never dereferenced below.
        QVERIFY(it != map.end());
        QCOMPARE(QString::fromStdString(it->second), key);
    }

    // The SWIFT box follows the chosen client in both directions. Moving to Bob, who has none,
    // must empty it and not leave Ann's code behind, and moving back must fill it again. The last
    // check needs Ann chosen once more, because the client data is that of the current choice.
    void clients_and_swift()
    {
        TestEnv env;
        write_sources(env);
        InvoiceTab tab;
        QCOMPARE(tab.client_combo->count(), 2);
        // Name and company are joined with " - ", and the separator stays when the company is
        // empty. Saved invoices refer to a client by this text, so its form matters beyond the
        // list.
        QCOMPARE(tab.client_combo->itemText(1), QString("Bob - "));
        QCOMPARE(tab.swift_display->text(), QString("ANNSWIFT")); // the first client, chosen by the load
        tab.client_combo->setCurrentIndex(1);
        QCOMPARE(tab.swift_display->text(), QString());
        tab.client_combo->setCurrentIndex(0);
        QCOMPARE(tab.swift_display->text(), QString("ANNSWIFT"));
        QCOMPARE(tab.get_current_client_data().tax_id, QString("123"));
    }

    // The dialog's total, the stored record, the file, and the recomputed line.
    void add_item_data()
    {
        // The total is expected in four places because each is reached by its own route: the
        // dialog's label, the file, the line in memory and the table. For the first row 3 × 10 =
        // 30.00, less 10 % = 27.00, plus 8 % = 2.16, gives 29.16.
        QTest::addColumn<int>("entry");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("tax");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QString>("dialog_total");
        QTest::addColumn<double>("file_total");
        QTest::addColumn<double>("memory_total");
        QTest::addColumn<QString>("total_cell");
        // The dialog shows the line it adds, as the table shows it.
        QTest::newRow("3 × 10, 10 %, 8 %") << 0 << 10.0 << 8.0 << 3 << "$29.16" << 29.16 << 29.16 << "$29.16";
        // Half of 0.25 is 0.125, exactly half a cent, and goes up to 0.13. Rounding halves to the
        // even digit would give 0.12.
        QTest::newRow("0.25 at 50 %") << 1 << 50.0 << 0.0 << 1 << "$0.13" << 0.13 << 0.13 << "$0.13";
    }
    void add_item()
    {
        QFETCH(int, entry);
        QFETCH(double, discount);
        QFETCH(double, tax);
        QFETCH(int, quantity);
        QFETCH(QString, dialog_total);
        QFETCH(double, file_total);
        QFETCH(double, memory_total);
        QFETCH(QString, total_cell);
        TestEnv env;
        write_sources(env);
        InvoiceTab tab;
        QString shown;
        // Queued before the click, because the click opens the dialog and does not return until it
        // is closed. The dialog's total is copied out through the pointer while the dialog still
        // exists.
        queue_item(entry, quantity, discount, tax, &shown);
        tab.add_item_btn->click();
        QCOMPARE(shown, dialog_total);
        // Adding a line writes the invoice in progress at once, so the file can be read right
        // after the click with no wait.
        QCOMPARE(line_total(read_json(env.work_file("current_invoice.json"))["items"], 0), file_total);
        QCOMPARE(tab.lines()[0].total, memory_total);
        QCOMPARE(cell(tab, 0, 6), total_cell);
        QCOMPARE(tab.total_label->text(), total_cell);
        // With no arguments this asserts that no message box appeared: a plain add is silent.
        QCOMPARE_BOXES();
    }

    // The dialog's number boxes write and read the interface language's decimal
    // mark, as the table beside them does, and take either as typed.
    void dialog_numbers_in_the_language_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed"); // into the quantity box
        QTest::addColumn<QStringList>("shown"); // quantity, price, discount, tax, total
        // The expected texts fix the number of decimals as well as the mark: a quantity shows as
        // many as it needs (1,5 but 2), the price two, the percentages one. Point and comma lead
        // to the same value in either language, and the box then rewrites what was typed in its
        // own form. In German the euro sign follows the amount after a no-break space; in English
        // it stands in front.
        QTest::newRow("German, comma typed") << "de_DE" << "1,5"
                                             << QStringList{"1,5", "4,50", "12,5", "8,0", "6,38\u00A0€"};
        QTest::newRow("German, point typed") << "de_DE" << "1.5"
                                             << QStringList{"1,5", "4,50", "12,5", "8,0", "6,38\u00A0€"};
        QTest::newRow("English, comma typed") << "en_US" << "1,5" << QStringList{"1.5", "4.50", "12.5", "8.0", "€6.38"};
        QTest::newRow("whole quantity") << "en_US" << "2" << QStringList{"2", "4.50", "12.5", "8.0", "€8.51"};
    }
    void dialog_numbers_in_the_language()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        TestEnv env;
        write_sources(env);
        // Serves as the owner of the price list whose address the dialog receives. Declared before
        // the dialog, it is destroyed after it.
        const InvoiceTab tab;
        InvoiceItemDialog dialog(nullptr, &tab.pricelist_data(), "EUR", locale);
        // The values are set after construction, so they stand whatever product the dialog starts
        // with.
        dialog.price_spin->setValue(4.5);
        dialog.discount_spin->setValue(12.5);
        dialog.tax_spin->setValue(8);
        // The box already holds a number. Selecting it makes the typed characters replace it;
        // otherwise they would be inserted into the old text.
        dialog.quantity_spin->selectAll();
        QTest::keyClicks(dialog.quantity_spin, typed);
        // Makes the box take in and rewrite the typed text now. Normally this happens on Enter or
        // when the focus leaves, and neither occurs here.
        dialog.quantity_spin->interpretText();
        // 1.5 × 4.50 = 6.75 less 12.5 % = 5.90625 → 5.91, tax 0.47: 6.38; 2 × 4.50: 7.875 → 7.88, tax 0.63: 8.51.
        QCOMPARE((QStringList{dialog.quantity_spin->text(), dialog.price_spin->text(), dialog.discount_spin->text(),
                              dialog.tax_spin->text(), dialog.total_label->text()}),
                 shown);
    }

    // Two records of one name: the first one's price and description, whichever is chosen.
    void first_record_of_a_name_wins()
    {
        TestEnv env;
        write_sources(env);
        InvoiceTab tab;
        queue_item(2, 1, 0, 0);
        tab.add_item_btn->click();
        // The chosen entry leads to its record by name, so a price list with a repeated name
        // cannot offer the second record's price or description.
        QCOMPARE(tab.lines()[0].description, QString("Green tea"));
        QCOMPARE(tab.lines()[0].price, 10.0);
    }

    // Three refusals at different depths: an empty price list is refused before a dialog opens, a
    // dialog with nothing to choose is refused after it is accepted, and a price stored as text
    // ends in an error message. Whatever the depth, no line is added and no file is created.
    void add_item_refusals()
    {
        TestEnv env;
        InvoiceTab tab;
        tab.add_item_btn->click(); // no price list
        write_bytes(env.work_file("pricelist.json"), R"([{"description": "nameless"}])");
        // The price list was written after the tab was built, so it has to be loaded again before
        // the click can see it.
        tab.load_data();
        // The answer doubles as a check. With an empty product box it accepts, which leads to the
        // "Invalid item data" warning expected below; if a nameless product were offered it would
        // reject, the warning would be missing and the box comparison would fail.
        ui().queue_dialog(answer_dialog<InvoiceItemDialog>([](InvoiceItemDialog& d) {
            return d.product_combo->count() == 0 ? QDialog::Accepted : QDialog::Rejected;
        }));
        tab.add_item_btn->click();
        write_bytes(env.work_file("pricelist.json"), R"([{"name": "Bad", "price": "12"}])");
        tab.load_data();
        // No dialog answer is queued for this click: the price "12" is a text and not a number,
        // and the error is told without a dialog having to be answered.
        tab.add_item_btn->click();
        QCOMPARE_BOXES(warning_box("Warning", "No pricelist items available. Please add items to pricelist first."),
                       warning_box("Warning", "Invalid item data. Please check your input."),
                       starting(critical_box("Error", "Error adding item: ")));
        QVERIFY(tab.lines().empty());
        QVERIFY(!QFile::exists(env.work_file("current_invoice.json")));
    }

    void restored_lines_and_totals_data()
    {
        QTest::addColumn<bool>("when_shown");
        QTest::newRow("built at once") << false;
        QTest::newRow("built when shown") << true;
    }
    // A tab built when first shown prints what a tab built at once prints, holds
    // the restored invoice meanwhile and shows it when built.
    void restored_lines_and_totals()
    {
        QFETCH(bool, when_shown);
        TestEnv env;
        FixedClock clock(QDateTime(QDate(2030, 7, 1), QTime(9, 0)));
        write_sources(env);
        write_bytes(env.work_file("current_invoice.json"), two_lines.toUtf8());
        config(); // its load lines once, before both
        QStringList printed[2];
        // The first pass builds the tab at once and the second leaves it until shown, told apart
        // by whether the element is the array's first. The tab is a temporary that is built and
        // destroyed in its own statement while standard output is captured, so its shutdown lines
        // are compared too.
        for (QStringList& lines : printed) {
            StdoutCapture out;
            InvoiceTab(nullptr, &lines == printed ? DeferredTab::Build::Now : DeferredTab::Build::WhenShown);
            lines = out.lines();
        }
        QCOMPARE(printed[1], printed[0]);
        InvoiceTab tab(nullptr, when_shown ? DeferredTab::Build::WhenShown : DeferredTab::Build::Now);
        QCOMPARE(tab.built(), !when_shown);
        // Read before the tab is shown. In the deferred case there are no built widgets yet, so
        // the values have to come from what the tab holds for them, and they must match what the
        // widgets show later.
        const Invoice held = tab.invoice();
        QCOMPARE(held.number, QString("7"));
        QCOMPARE(held.transaction_date, QDate(2024, 2, 1));
        // The stored client matches no record, so the first client is chosen. The SWIFT code
        // stored with the invoice still wins over the one in that client's record.
        QCOMPARE(held.client, QString("Ann - Acme"));
        QCOMPARE(held.swift, QString("STOREDSW"));
        QCOMPARE(held.notes, QString("n"));
        QCOMPARE(held.lines.size(), size_t(2));
        tab.show();
        QVERIFY(tab.built());
        // The subtotal is the net of both lines, 20.00 + 90.00, and the tax is 1.60 + 18.00 =
        // 19.60. Each line keeps its own rate, here 8 % and 20 %.
        QCOMPARE(tab.subtotal_label->text(), QString("$110.00"));
        QCOMPARE(tab.tax_label->text(), QString("$19.60"));
        QCOMPARE(tab.total_label->text(), QString("$129.60"));
        // The file says 0 for this line. Totals are worked out again from quantity, price,
        // discount and tax when an invoice is restored.
        QCOMPARE(tab.lines()[0].total, 21.6);
        QCOMPARE(tab.lines()[1].total, 108.0);
        QCOMPARE(cell(tab, 0, 5), QString("8.0%")); // no tax key
        QCOMPARE(tab.invoice_number->text(), QString("7"));
        QCOMPARE(tab.invoice_date->date(), QDate(2030, 7, 1)); // 05.03.2024 is not yyyy-MM-dd
        QCOMPARE(tab.transaction_date->date(), QDate(2024, 2, 1));
        QCOMPARE(tab.client_combo->currentText(), QString("Ann - Acme")); // unknown client: choice kept
        QCOMPARE(tab.swift_display->text(), QString("STOREDSW"));
        QCOMPARE(tab.notes_edit->toPlainText(), QString("n"));
        QCOMPARE(tab.add_item_btn->text(), QString("Add Item"));

        // Settings' currency is the default of new invoices: one with lines keeps its own.
        QCOMPARE(tab.currency_label->text(), QString("USD"));
        tab.set_currency("EUR");
        QCOMPARE(tab.total_label->text(), QString("$129.60"));
        // A second redraw after the currency was offered: the amounts must come from the invoice's
        // own currency, not from the setting that has just changed.
        tab.update_items_table();
        QCOMPARE(cell(tab, 1, 3), QString("$100.00"));
        QCOMPARE(tab.currency_label->text(), QString("USD"));
        QCOMPARE(tab.invoice().currency, QString("USD"));
    }

    // Whatever was typed is there after a restart: fields typed after the last
    // line or without any line, written at a pause in typing or when the window closes.
    void typed_fields_survive_a_restart_data()
    {
        QTest::addColumn<bool>("with_line");
        QTest::addColumn<bool>("at_close"); // otherwise after a pause, the window left open
        QTest::newRow("after the last line, at close") << true << true;
        QTest::newRow("after the last line, after a pause") << true << false;
        QTest::newRow("no lines, at close") << false << true;
        QTest::newRow("no lines, after a pause") << false << false;
    }
    void typed_fields_survive_a_restart()
    {
        QFETCH(bool, with_line);
        QFETCH(bool, at_close);
        TestEnv env;
        write_sources(env);
        {
            // The application lives inside this block so that it is gone before the second tab
            // reads the folder. What is found afterwards can have come from the file alone.
            InvoiceApp app;
            InvoiceTab& tab = *app.invoice_tab;
            app.tab_widget->setCurrentWidget(&tab);
            app.show();
            if (with_line) {
                queue_item(0, 2, 0, 8);
                tab.add_item_btn->click();
            }
            // Keys are typed, dates and choices are set through their widgets. All of these count
            // as changes to be written, with or without a line on the invoice.
            QTest::keyClicks(tab.invoice_number, "2025-042");
            tab.due_date->setDate(QDate(2025, 7, 31));
            tab.client_combo->setCurrentIndex(1);
            // Looked up by the language code and not by position or shown text, so the test holds
            // when the list is reordered or translated.
            tab.document_language->setCurrentIndex(tab.document_language->findData("de"));
            QTest::keyClicks(tab.notes_edit, "Paid by card");
            QTest::keyClicks(tab.legal_clauses_edit, "No returns");
            // Two ways to reach the disk. Closing the window writes what is waiting. Otherwise
            // QTRY_VERIFY keeps the event loop turning until the pause after typing is over and
            // the write is done; a plain check would look too early.
            if (at_close)
                app.close();
            else
                QTRY_VERIFY(!tab.write_waiting()); // the app is then gone as in a kill
        }
        InvoiceTab again;
        QCOMPARE(again.lines().size(), size_t(with_line ? 1 : 0));
        QCOMPARE(again.invoice_number->text(), QString("2025-042"));
        QCOMPARE(again.due_date->date(), QDate(2025, 7, 31));
        QCOMPARE(again.client_combo->currentText(), QString("Bob - "));
        QCOMPARE(again.document_language->currentData().toString(), QString("de"));
        QCOMPARE(again.notes_edit->toPlainText(), QString("Paid by card"));
        QCOMPARE(again.legal_clauses_edit->toPlainText(), QString("No returns"));
    }

    // A hand-edited invoice in progress that could not be copied aside (a full
    // disk) is told all the same, and not replaced until a copy exists.
    void changed_file_not_copied_is_not_replaced()
    {
        TestEnv env;
        write_sources(env);
        // The quantity is a text with a decimal comma. It can be read as 2.5, but the file then no
        // longer matches what the program holds, and that is what calls for a copy before it is
        // replaced.
        const QByteArray stored = R"({"items": [{"name": "A", "quantity": "2,5", "price": 10}], "invoice_number": "5"})";
        write_bytes(env.work_file("current_invoice.json"), stored);
        config(); // the services and their files before the disk fills
        translator().tr("Warning");
        // Held by pointer because the tab must be built while the disk is full and used after
        // there is room again.
        std::unique_ptr<InvoiceTab> tab;
        {
            FullDisk full(16);
            // Without this check a limit that did not take hold would let the copy succeed, and
            // the failures expected below would point to the wrong place.
            QVERIFY(full.active());
            tab = std::make_unique<InvoiceTab>();
        }
        tab->show_restore_notice();
        QCOMPARE_BOXES(starting(warning_box("Warning", "The invoice in progress (current_invoice.json) could not be read "
                                                       "as stored, and the file could not be copied aside (")));
        // A failed copy must not leave a partial one behind, since a name like that suggests the
        // content is preserved.
        QVERIFY(QDir(env.work()).entryList({"current_invoice.json.*"}, QDir::Files).isEmpty());
        QCOMPARE(tab->lines().size(), size_t(1)); // what could be read is on screen
        {
            FullDisk full(16);
            tab->notes_edit->setPlainText("typed");
            // Writes the waiting change now and does not wait for the pause in typing. The earlier
            // failure to copy still counts: the write is refused with an error, because replacing
            // the file would destroy its one intact version.
            tab->write_pending();
            QCOMPARE_BOXES(starting(critical_box("Error", "The invoice in progress could not be saved: the file as it "
                                                          "was could not be copied aside, so it is not replaced: ")));
        }
        QCOMPARE(read_bytes(env.work_file("current_invoice.json")), stored);
        // With room on the disk, the copy is made first, then the file replaced.
        tab->notes_edit->setPlainText("typed again");
        tab->write_pending();
        const QStringList kept = QDir(env.work()).entryList({"current_invoice.json.changed-*"}, QDir::Files);
        // Exactly one copy, holding the bytes from before the first start. The two failed attempts
        // have added nothing, and the order of copy first, then replace, is what makes the old
        // bytes still available.
        QCOMPARE(kept.size(), 1);
        QCOMPARE(read_bytes(env.work_file(kept[0])), stored);
        QCOMPARE(QString(read_json(env.work_file("current_invoice.json"))["notes"].GetString()), QString("typed again"));
    }

    // Another program writing the invoice in progress under this one: the next
    // write asks, and keeps the other version when it replaces it.
    void file_changed_under_the_writer_asks()
    {
        TestEnv env;
        write_sources(env);
        InvoiceTab tab;
        tab.notes_edit->setPlainText("mine");
        // This first write gives the tab a known state of the file. The question below depends on
        // it: the file is then found to differ from what this tab last wrote.
        tab.write_pending();
        const QByteArray theirs = R"({"items": [], "invoice_number": "from the other machine, longer"})";
        write_bytes(env.work_file("current_invoice.json"), theirs);
        tab.notes_edit->setPlainText("mine again");
        // Answering No gives up the write altogether. The other program's bytes stay, and the user
        // is told by an error that the typed text has not been saved.
        ui().queue_answer(QMessageBox::No);
        tab.write_pending();
        QCOMPARE(read_bytes(env.work_file("current_invoice.json")), theirs);
        // The refusal is not remembered as consent or as a lasting no: the next write asks again,
        // and with Yes the other version is copied aside before it is replaced.
        ui().queue_answer(QMessageBox::Yes);
        tab.notes_edit->setPlainText("mine at last");
        tab.write_pending();
        const QString question = "current_invoice.json was changed by another program since it was read here. "
                                 "Replace it? Its present content is kept as a copy.";
        QCOMPARE_BOXES(question_box("File Changed", question),
                       starting(critical_box("Error", "The invoice in progress could not be saved: it was changed")),
                       question_box("File Changed", question));
        const QStringList kept = QDir(env.work()).entryList({"current_invoice.json.replaced-*"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        // The copy holds the other program's content, which is what the replacement would have
        // lost.
        QCOMPARE(read_bytes(env.work_file(kept[0])), theirs);
        QCOMPARE(QString(read_json(env.work_file("current_invoice.json"))["notes"].GetString()), QString("mine at last"));
    }

    void long_product_name()
    {
        TestEnv env;
        write_sources(env);
        InvoiceTab tab;
        queue_item(3, 1, 0, 0);
        tab.add_item_btn->click();
        // The cell shows 47 characters and three dots, 50 in all. Just the display is shortened:
        // the line keeps the 60 characters of the name.
        QCOMPARE(cell(tab, 0, 0), QString("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTU..."));
        QCOMPARE(tab.lines()[0].name.size(), 60);
        // Out-of-range cells are refused by returning false. Row -1 lies before the table; column
        // 8 is one past the last of the eight columns, tried on a row that does exist so that the
        // column alone is at fault.
        QVERIFY(!tab.safe_set_cell(-1, 0, "x"));
        QVERIFY(!tab.safe_set_cell(0, 8, "x"));
    }

    void remove_first_of_three()
    {
        TestEnv env;
        write_sources(env);
        InvoiceTab tab;
        // Different quantities mark the rows, so after a removal the numbers left tell which line
        // went.
        for (int quantity : {1, 2, 3}) {
            queue_item(0, quantity, 0, 0);
            tab.add_item_btn->click();
        }
        // Typed into a cell: shown until the next redraw, never read back.
        QAbstractItemModel* cells = tab.items_table->model();
        // Typing into the view and changing the invoice are separate things here: the cell takes
        // "99" while the line keeps its quantity of 1.
        QVERIFY(cells->flags(cells->index(0, 2)) & Qt::ItemIsEditable);
        QVERIFY(cells->setData(cells->index(0, 2), "99"));
        QCOMPARE(cell(tab, 0, 2), QString("99"));
        QVERIFY(tab.lines()[0].quantity == 1);
        click_remove(tab, 0);
        QCOMPARE(tab.items_table->model()->rowCount(), 2);
        // The line with quantity 2 has moved up to row 0. The typed "99" belonged to the row as it
        // was drawn before, and the redraw after the removal takes it away.
        QCOMPARE(cell(tab, 0, 2), QString("2"));
        QCOMPARE(read_json(env.work_file("current_invoice.json"))["items"].Size(), 2u);
        click_remove(tab, 1); // addresses row 1 now
        QCOMPARE(tab.items_table->model()->rowCount(), 1);
        // Rows 2 and 3 were left, so removing row 1 takes the 3. A button that still remembered
        // its row from the first drawing would point past the end or at the wrong line.
        QCOMPARE(cell(tab, 0, 2), QString("2"));
    }

    // Clear asks, resets the form and leaves the file; a restart brings the line back.
    void clear_then_restart()
    {
        TestEnv env;
        write_sources(env);
        {
            // The first tab ends with this block, so the second one starts from the file just as
            // after a restart.
            InvoiceTab tab;
            // Client and number are set before the line is added, because adding it writes the
            // whole invoice in progress. The restart at the end finds them for that reason.
            tab.client_combo->setCurrentIndex(1);
            tab.invoice_number->setText("A-1");
            queue_item(0, 1, 0, 8);
            tab.add_item_btn->click();
            ui().queue_answer(QMessageBox::No);
            tab.clear_btn->click();
            QCOMPARE(tab.lines().size(), size_t(1));
            ui().queue_answer(QMessageBox::Yes);
            tab.clear_btn->click();
            QVERIFY(tab.lines().empty());
            QCOMPARE(tab.items_table->model()->rowCount(), 0);
            QVERIFY(tab.invoice_number->text().isEmpty());
            QCOMPARE(tab.client_combo->currentIndex(), 0);
            // Clearing puts the client box back to its first entry but leaves the SWIFT box empty.
            // Choosing a client fills it; the reset does not.
            QVERIFY(tab.swift_display->text().isEmpty()); // even though Ann has one
            QCOMPARE(tab.total_label->text(), QString("$0.00"));
            const QString question = "Are you sure you want to clear the invoice?";
            QCOMPARE_BOXES(question_box("Confirm Clear", question), question_box("Confirm Clear", question));
        }
        InvoiceTab again;
        QCOMPARE(again.lines().size(), size_t(1));
        QCOMPARE(again.invoice_number->text(), QString("A-1"));
        QCOMPARE(again.client_combo->currentText(), QString("Bob - "));
    }

    // Named so that Qt Test runs it: a test ending in "_data" is taken for a data function.
    void clear_all_data_asks_first_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void clear_all_data_asks_first()
    {
        QFETCH(bool, yes);
        TestEnv env;
        write_sources(env);
        // The whole application is needed here, not a single tab: clearing everything also has to
        // reach the Clients and Pricelist tabs, and their tables are checked at the end.
        InvoiceApp app;
        InvoiceTab& tab = *app.invoice_tab;
        app.tab_widget->setCurrentWidget(&tab);
        queue_item(0, 1, 0, 8);
        tab.add_item_btn->click();
        ui().queue_answer(yes ? QMessageBox::Yes : QMessageBox::No);
        tab.clear_all_btn->click();
        const QString question = "Are you sure you want to clear ALL data?\n\nThis will remove:\n- All invoice items\n"
                                 "- All pricelist items\n- All client data\n\nThis action cannot be undone!";
        // With No, the files, the line and the client list must be as before. The early return
        // keeps the checks for a completed clearing out of this row.
        if (!yes) {
            QCOMPARE_BOXES(question_box("Confirm Clear All Data", question));
            QCOMPARE(read_bytes(env.work_file("pricelist.json")), pricelist);
            QCOMPARE(tab.lines().size(), size_t(1));
            QCOMPARE(tab.client_combo->count(), 2);
            return;
        }
        QCOMPARE_BOXES(question_box("Confirm Clear All Data", question),
                       information_box("Success", "All data has been cleared successfully!"));
        // The files are emptied to a valid empty list and not deleted, so the next start reads
        // them as usual.
        QCOMPARE(read_bytes(env.work_file("pricelist.json")), QByteArray("[]"));
        QCOMPARE(read_bytes(env.work_file("clients.json")), QByteArray("[]"));
        QCOMPARE(read_json(env.work_file("current_invoice.json"))["items"].Size(), 0u);
        // Although the question says the action cannot be undone, a copy of both lists is kept
        // with its bytes unchanged. The ternary picks the original content to compare with.
        for (const QString name : {"pricelist.json", "clients.json"}) {
            const QStringList copies = QDir(env.work()).entryList({name + ".cleared-*"});
            QCOMPARE(copies.size(), 1);
            QCOMPARE(read_bytes(env.work_file(copies[0])), name == "clients.json" ? clients : pricelist);
        }
        app.tab_widget->setCurrentWidget(app.pricelist_tab); // drawn when opened
        QCOMPARE(app.pricelist_tab->table->rowCount(), 0);
        app.tab_widget->setCurrentWidget(app.clients_tab);
        QCOMPARE(app.clients_tab->table->rowCount(), 0);
        QCOMPARE(tab.items_table->model()->rowCount(), 0);
        QCOMPARE(tab.client_combo->count(), 0);
        QVERIFY(tab.pricelist_data().empty());
    }

    // A step that fails says so, and the files stay as they were.
    void clear_all_data_failing()
    {
        TestEnv env;
        write_sources(env);
        InvoiceApp app;
        QDir(env.work()).mkdir("pricelist.json.cleared-x");
        // The file is swapped for a folder of the same name after the application has read it. The
        // name therefore still exists, but copying it aside fails.
        QFile::remove(env.work_file("pricelist.json"));
        QDir(env.work()).mkdir("pricelist.json"); // a folder cannot be copied
        ui().queue_answer(QMessageBox::Yes);
        app.invoice_tab->clear_all_data();
        QCOMPARE_BOXES(starting(question_box("Confirm Clear All Data", "Are you sure you want to clear ALL data?")),
                       starting(critical_box("Error", "Failed to clear data: ")));
        // The clearing stops at the step that failed: the client file keeps its content, and the
        // two clients are still in memory as well. Going on after a failed copy would delete data
        // with nothing to go back to.
        QCOMPARE(read_bytes(env.work_file("clients.json")), clients);
        QCOMPARE(app.invoice_tab->client_data().size(), 2);
    }

    void unreadable_in_progress_file_kept()
    {
        TestEnv env;
        write_sources(env);
        write_bytes(env.work_file("current_invoice.json"), "{ not json");
        InvoiceTab tab;
        StdoutCapture out;
        queue_item(0, 1, 0, 8);
        tab.add_item_btn->click();
        const QStringList kept = QDir(env.work()).entryList({"current_invoice.json.unreadable-*"});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(read_bytes(env.work_file(kept[0])), QByteArray("{ not json"));
        const QString said = "The unreadable content of current_invoice.json was kept in " + kept[0] + ".";
        // The sentence with the copy's name goes both to standard output and to the log, so the
        // user can find the old content from either.
        QVERIFY(out.lines().contains(said));
        QVERIFY(env.log_text().contains(said));
    }

    void save_invoice()
    {
        TestEnv env;
        write_sources(env);
        InvoiceTab tab;
        // With no lines the save is refused by a warning and no file is written; this is the first
        // of the boxes compared below.
        tab.save_btn->click();
        queue_item(0, 2, 0, 8);
        tab.add_item_btn->click();
        tab.invoice_number->setText("1/2024");
        tab.save_btn->click();
        // The slash cannot be part of a file name and becomes an underscore, so number 1/2024 is
        // saved as invoice_1_2024.json. The total is 2 × 10.00 plus 8 % = 21.60.
        QCOMPARE(read_json(env.work_file("invoice_1_2024.json"))["total"].GetDouble(), 21.6);
        // A name the folder cannot take (a folder is in the way): the error, nothing lost.
        tab.invoice_number->setText("blocked");
        QDir(env.work()).mkdir("invoice_blocked.json");
        // Taken just before the failing save, so the comparison afterwards shows that a save which
        // goes wrong does not touch the invoice in progress.
        const QByteArray in_progress = read_bytes(env.work_file("current_invoice.json"));
        tab.save_btn->click();
        QCOMPARE_BOXES(warning_box("Warning", "Please add at least one item to the invoice."),
                       information_box("Success", "Invoice saved as invoice_1_2024.json"),
                       starting(critical_box("Error", "Error saving invoice: ")));
        QCOMPARE(read_bytes(env.work_file("current_invoice.json")), in_progress);
        QCOMPARE(tab.lines().size(), size_t(1));
    }

    // The tab starts in an empty folder, and the files appear later. Refresh has to pick them up,
    // and neither the missing files at the start nor the reload may raise a message.
    void refresh_reads_the_files_again()
    {
        TestEnv env;
        InvoiceTab tab;
        write_sources(env);
        tab.refresh_btn->click();
        QCOMPARE(tab.client_combo->count(), 2);
        QCOMPARE(tab.pricelist_data().record_count(), 4);
        QCOMPARE_BOXES();
    }

    // The screen, the item dialog, the saved record, the Open Invoice list, the
    // printed page and the payment code on it show the same money, and every
    // printed figure is the sum of the figures it stands for. Settings are in
    // EUR throughout: each invoice keeps its own currency.
    void money_agrees_everywhere_data()
    {
        // One row is one invoice as its file would hold it, with the money expected in the places
        // where it is shown. The texts under "page" run columns together because white space is
        // removed: "A1.510.00EUR" is name A, quantity 1.5 and price 10.00 EUR.
        QTest::addColumn<QByteArray>("lines"); // the items of current_invoice.json
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("screen_total");
        QTest::addColumn<double>("saved_total"); // the printed figure
        QTest::addColumn<QStringList>("page"); // texts on the page, white space removed
        QTest::addColumn<QByteArray>("code"); // in the decoded payment code; empty: no code
        QTest::newRow("plain") << QByteArray(R"([{"name": "A", "description": "", "quantity": 2, "price": 10.0,)"
                                             R"("discount": 0.0, "tax": 8.0, "total": 21.6}, {"name": "B",)"
                                             R"("description": "", "quantity": 1, "price": 100.0, "discount": 10.0,)"
                                             R"("tax": 20.0, "total": 108.0}])")
                               << "USD" << "$129.60" << 129.6
                               << QStringList{"21.60USD", "108.00USD", "Subtotal:110.00USD", "VAT:19.60USD",
                                              "Total129.60USD"}
                               << QByteArray();
        // 8 % of 3329.75 is 266.38, which gives 3596.13. The payment code for dinars writes the
        // amount with a decimal comma, while the one for euros further down has a point; the
        // printed page has a point in both.
        QTest::newRow("RSD with paras") << QByteArray(R"([{"name": "A", "quantity": 1, "price": 3329.75, "tax": 8}])")
                                        << "RSD" << QString::fromUtf8("RSD\u00A03,596.13") << 3596.13
                                        << QStringList{"3329.75RSD", "VAT:266.38RSD", "Total3596.13RSD"}
                                        << QByteArray("|I:RSD3596,13|");
        // 90.60 less 12.5 % is exactly 79.275, and the half cent goes up. No binary floating-point
        // number equals 79.275, so the result depends on how the rounding treats a value that
        // merely comes close.
        QTest::newRow("79.275 is 79.28")
            << QByteArray(R"([{"name": "A", "quantity": 1, "price": 90.60, "discount": 12.5, "tax": 0}])") << "EUR"
            << "€79.28" << 79.28 << QStringList{"12.5%0.0%79.28EUR", "Total79.28EUR"} << QByteArray("\nEUR79.28\n");
        // Half of 2.01 is 1.005. The nearest double lies slightly below that, so rounding it
        // naively gives 1.00 where 1.01 is due.
        QTest::newRow("2.01 at 50 %") << QByteArray(R"([{"name": "A", "quantity": 1, "price": 2.01, "discount": 50, "tax": 0}])")
                                      << "EUR" << "€1.01" << 1.01 << QStringList{"Total1.01EUR"}
                                      << QByteArray("\nEUR1.01\n");
        // 0.125 is held exactly in binary, so this row checks the rule itself: half a cent goes up
        // to 0.13 and not to the even 0.12.
        QTest::newRow("0.25 at 50 %") << QByteArray(R"([{"name": "A", "quantity": 1, "price": 0.25, "discount": 50, "tax": 0}])")
                                      << "EUR" << "€0.13" << 0.13 << QStringList{"Total0.13EUR"}
                                      << QByteArray("\nEUR0.13\n");
        QTest::newRow("quantity 1.5") << QByteArray(R"([{"name": "A", "quantity": 1.5, "price": 10, "tax": 0}])")
                                      << "EUR" << "€15.00" << 15.0
                                      << QStringList{"A1.510.00EUR0.0%0.0%15.00EUR", "Total15.00EUR"}
                                      << QByteArray("\nEUR15.00\n");
        QTest::newRow("fractional quantity") << QByteArray(R"([{"name": "A", "quantity": 2.5, "price": 10, "tax": 0}])")
                                             << "USD" << "$25.00" << 25.0
                                             << QStringList{"A2.510.00USD0.0%0.0%25.00USD", "Total25.00USD"}
                                             << QByteArray();
        // The classic page keeps two decimals for every currency.
        QTest::newRow("yen") << QByteArray(R"([{"name": "A", "quantity": 3, "price": 333.5, "tax": 10}])") << "JPY"
                             << QString::fromUtf8("¥1,101") << 1101.0 << QStringList{"Total1101.00JPY"} << QByteArray();
        // Prices as people type them: a decimal comma, a point for thousands with a comma for
        // decimals, and a currency sign in front. They read as 12.50, 1234.56 and 12.50, together
        // 1259.56.
        QTest::newRow("prices as texts")
            << QByteArray(R"([{"name": "A", "quantity": 1, "price": "12,50", "tax": 0},)"
                          R"({"name": "B", "quantity": 1, "price": "1.234,56", "tax": 0},)"
                          R"({"name": "C", "quantity": 1, "price": "$12.50", "tax": 0}])")
            << "USD" << "$1,259.56" << 1259.56 << QStringList{"12.50USD", "1234.56USD", "Total1259.56USD"}
            << QByteArray();
        // Without a tax key the line is taxed at 8 %, not at zero: 100.00 becomes 108.00.
        QTest::newRow("missing tax") << QByteArray(R"([{"name": "A", "quantity": 1, "price": 100}])") << "USD"
                                     << "$108.00" << 108.0 << QStringList{"8.0%108.00USD", "VAT:8.00USD"}
                                     << QByteArray();
        QTest::newRow("discount of 100 %")
            << QByteArray(R"([{"name": "A", "quantity": 3, "price": 10, "discount": 100, "tax": 20}])") << "USD"
            << "$0.00" << 0.0 << QStringList{"100.0%20.0%0.00USD", "Total0.00USD"} << QByteArray();
        // Net 9999 × 999999.99 = 9,998,999,900.01 and tax 799,919,992.00 make 10,798,919,892.01.
        // In cents this is far beyond 32 bits, and the last cent must still be right.
        QTest::newRow("large amounts") << QByteArray(R"([{"name": "A", "quantity": 9999, "price": 999999.99, "tax": 8}])")
                                       << "USD" << "$10,798,919,892.01" << 10798919892.01
                                       << QStringList{"9998999900.01", "799919992.00", "10798919892.01"}
                                       << QByteArray();
        // 10 %: (143.04 + 49.11) × 10 % = 19.215 → 19.22, rounded once; the cent
        // the lines' own 14.30 + 4.91 miss goes to A, whose 14.304 lost most.
        QTest::newRow("lines at two rates")
            << QByteArray(R"([{"name": "A", "quantity": 4, "price": 35.76, "tax": 10},)"
                          R"({"name": "B", "quantity": 8, "price": 37.73, "tax": 20},)"
                          R"({"name": "C", "quantity": 1, "price": 54.57, "discount": 10, "tax": 10}])")
            << "EUR" << "€573.58" << 573.58
            << QStringList{"157.35EUR", "362.21EUR", "54.02EUR", "Subtotal:493.99EUR", "VAT:79.59EUR",
                           "Total573.58EUR"}
            << QByteArray("\nEUR573.58\n");
    }
    void money_agrees_everywhere()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QString, currency);
        QFETCH(QString, screen_total);
        QFETCH(double, saved_total);
        QFETCH(QStringList, page);
        QFETCH(QByteArray, code);
        TestEnv env;
        write_sources(env);
        write_bytes(env.work_file("current_invoice.json"),
                    R"({"items": )" + lines + R"(, "invoice_number": "M-1", "currency": ")" + currency.toUtf8() + R"("})");
        // The account has to suit the currency or no payment code can be expected: a domestic
        // account for dinars, an IBAN for the other rows. Whether a code then appears is decided
        // by the currency of the invoice.
        json::Document company = parse_json(currency == "RSD"
                                                 ? R"({"name": "Tillory d.o.o.", "bank_account": "160-12345-95"})"
                                                 : R"({"name": "Tillory GmbH", "bank_account": "DE89 3704 0044 0532 0130 00"})");
        QVERIFY(config().set_company_info(company));
        InvoiceTab tab;
        tab.set_currency("EUR"); // Settings' currency: for new invoices only
        QCOMPARE(tab.currency_label->text(), currency);
        QCOMPARE(tab.total_label->text(), screen_total);

        // The item dialog, given the first line's numbers, shows the total of that
        // line alone; in the table its share of its rate's VAT, within a cent of it.
        const InvoiceLine first = tab.lines()[0];
        QString dialog_total;
        // The dialog is used as a calculator. It takes the line's numbers, its total is read, and
        // the rejection leaves the invoice unchanged for the checks that follow.
        ui().queue_dialog(answer_dialog<InvoiceItemDialog>([&](InvoiceItemDialog& d) {
            d.quantity_spin->setValue(first.quantity);
            d.price_spin->setValue(first.price);
            d.discount_spin->setValue(first.discount);
            d.tax_spin->setValue(first.tax);
            dialog_total = d.total_label->text();
            return QDialog::Rejected;
        }));
        tab.add_item_btn->click();
        // Strips everything but the digits, so "$129.60" becomes 12960 and amounts compare as
        // whole numbers without sign or separators. The 64-bit result is needed: the largest total
        // here is 1,079,891,989,201 cents.
        const auto cents = [](QString text) { return text.remove(QRegularExpression("[^0-9]")).toLongLong(); };
        // One cent of difference is allowed, because a line in the table carries its share of the
        // tax rounded for the whole rate. In the row with two rates, A alone is 143.04 + 14.30 =
        // 157.34 in the dialog, but 157.35 in the table, where it takes up the cent left over.
        QVERIFY2(std::llabs(cents(dialog_total) - cents(cell(tab, 0, 6))) <= 1,
                 qPrintable(dialog_total + " / " + cell(tab, 0, 6)));

        tab.save_btn->click();
        const json::Document saved = read_json(env.work_file("invoice_M-1.json"));
        QCOMPARE(saved["total"].GetDouble(), saved_total);
        QCOMPARE(QString(saved["currency"].GetString()), currency);
        const std::vector<SavedInvoice> listed = list_saved_invoices(env.work());
        QCOMPARE(listed.size(), size_t(1));
        QCOMPARE(listed[0].total, std::optional<double>(saved_total));
        // The list's amount is formatted with the currency read from the saved file. Using the
        // setting here would show euros for invoices in dollars, dinars or yen.
        QCOMPARE(format_amount(*listed[0].total, listed[0].currency, "en_US"), screen_total); // as the list shows it

        const QString path = env.home() + "/m.pdf";
        // This format is used for the text checks and the next one for the payment code, so both
        // pages are printed from the same invoice.
        tab.set_invoice_format("ProformaClassic");
        ui().queue_file_name(path);
        tab.print_btn->click();
        const QString printed = packed_text(path);
        for (const QString& text : page)
            QVERIFY2(printed.contains(text), qPrintable(text + " in " + printed));

        const QString universal = env.home() + "/u.pdf";
        tab.set_invoice_format("Universal");
        ui().queue_file_name(universal);
        tab.print_btn->click();
        // The page is drawn as an image and the code is read back from it. This checks what a
        // phone would see, not merely the text handed to the code generator.
        const QList<QByteArray> codes = decoded_qr_codes(read_pdf_data(read_bytes(universal), 150).pages[0].image);
        // The number of codes is checked before the first is used, so an unexpected code on a page
        // that should have none fails as well.
        QCOMPARE(codes.size(), code.isEmpty() ? 0 : 1);
        if (!code.isEmpty())
            QVERIFY2(codes[0].contains(code), codes[0].constData());
        ui().take_boxes(); // the success boxes, and a notice for hand-edited lines
    }

    // Rates and percentages as the interface language writes numbers.
    void rates_in_the_language()
    {
        TestEnv env;
        write_sources(env);
        // Both steps are needed. The stored language decides how numbers are written, and
        // set_language decides the texts; with one of them alone the label would mix German words
        // with English figures or the reverse.
        env.write_config(R"({"language": "de"})");
        QVERIFY(set_language("de"));
        InvoiceTab tab;
        queue_item(0, 1, 0, 7.7);
        tab.add_item_btn->click();
        // The caption has no member of its own here, so it is found through the form layout as the
        // label belonging to the tax field. With a single rate on the invoice that rate appears in
        // the caption.
        auto* form = tab.totals_group->findChild<QFormLayout*>();
        QVERIFY(form);
        QCOMPARE(qobject_cast<QLabel*>(form->labelForField(tab.tax_label))->text(), QString("Steuer (7,7%):"));
        QCOMPARE(cell(tab, 0, 5), QString::fromUtf8("7,7\u00A0%"));
        // The language is shared by the whole program, so it is put back before the next test
        // builds its tab.
        QVERIFY(set_language("en"));
    }

    // A saved USD invoice opened while Settings say EUR: shown, printed and saved
    // in USD, and no EPC code for it although the account is a SEPA IBAN.
    void opened_invoice_keeps_its_currency()
    {
        TestEnv env;
        write_sources(env);
        QVERIFY(config().set_company_info(parse_json(R"({"name": "Tillory GmbH", "bank_account": "DE89370400440532013000"})")));
        write_bytes(env.work_file("invoice_U-1.json"),
                    R"({"invoice_number": "U-1", "invoice_date": "2026-03-01", "client": "Ann - Acme", "items": [)"
                    R"({"name": "Tea", "quantity": 1, "price": 10, "tax": 8, "total": 10.8}], "subtotal": 10.0,)"
                    R"("tax": 0.8, "total": 10.8, "currency": "USD", "format": "Universal"})");
        InvoiceTab tab;
        tab.set_currency("EUR");
        // With no lines yet the tab follows the setting. This is the state the opened invoice must
        // override and the cleared form must return to.
        QCOMPARE(tab.currency_label->text(), QString("EUR"));
        ui().queue_dialog(answer_dialog<OpenInvoiceDialog>([](OpenInvoiceDialog& d) {
            d.select_row(0);
            d.open_btn->click();
            return QDialog::Accepted;
        }));
        tab.open_btn->click();
        QCOMPARE(tab.currency_label->text(), QString("USD"));
        QCOMPARE(tab.total_label->text(), QString("$10.80"));
        QCOMPARE(cell(tab, 0, 6), QString("$10.80"));
        // Opening a saved invoice also writes it as the invoice in progress, with its currency, so
        // a restart at this point would bring back the same dollars.
        QCOMPARE(QString(read_json(env.work_file("current_invoice.json"))["currency"].GetString()), QString("USD"));
        const QString path = env.home() + "/u.pdf";
        // The page format is not chosen in this test: it comes from the opened file, which names
        // Universal. That format can carry a payment code, so the missing code below is due to the
        // currency.
        ui().queue_file_name(path);
        tab.print_btn->click();
        const Pdf pdf = read_pdf_data(read_bytes(path), 150);
        QVERIFY2(pdf.all_text().contains("10.80 USD"), qPrintable(pdf.all_text()));
        QVERIFY(!pdf.all_text().contains("EUR"));
        QCOMPARE(decoded_qr_codes(pdf.pages[0].image), QList<QByteArray>{});
        tab.save_btn->click();
        QCOMPARE(QString(read_json(env.work_file("invoice_U-1.json"))["currency"].GetString()), QString("USD"));
        // A new invoice is in Settings' currency again.
        ui().queue_answer(QMessageBox::Yes);
        tab.clear_btn->click();
        QCOMPARE(tab.currency_label->text(), QString("EUR"));
        ui().take_boxes();
    }

    // Lines restored from a hand-edited file meet the item dialog's limits; the
    // file as it was is kept, and the user is told once where.
    void restored_lines_meet_the_limits()
    {
        TestEnv env;
        write_sources(env);
        // Values that cannot stand as they are: a quantity with a comma, a price near the largest
        // double, a discount above 100 %, a negative tax, quantity and price, an entry that is no
        // object, a number where a text is due and a list as notes. They are meant to be corrected
        // one by one, without giving up the rest.
        const QByteArray stored = R"({"items": [{"name": "A", "quantity": "2,5", "price": 1e308, "discount": 250,)"
                                  R"("tax": -50}, {"name": "B", "quantity": -3, "price": -1}, 7],)"
                                  R"("invoice_number": 12, "notes": ["x"]})";
        write_bytes(env.work_file("current_invoice.json"), stored);
        InvoiceTab tab;
        // The bare 7 is dropped, as it is no line at all; the two objects stay. Too large a value
        // goes to the upper limit (price 999999.99, discount 100), too small a one to the lower
        // (tax 0, price 0, quantity 1).
        QCOMPARE(tab.lines().size(), size_t(2));
        QCOMPARE(tab.lines()[0].quantity, 2.5);
        QCOMPARE(tab.lines()[0].price, 999999.99);
        QCOMPARE(tab.lines()[0].discount, 100.0);
        QCOMPARE(tab.lines()[0].tax, 0.0);
        QCOMPARE(tab.lines()[1].quantity, 1.0);
        QCOMPARE(tab.lines()[1].price, 0.0);
        // A is discounted by 100 % and B costs nothing, so both lines come to zero.
        QCOMPARE(tab.total_label->text(), QString("$0.00"));
        const QStringList kept = QDir(env.work()).entryList({"current_invoice.json.changed-*"}, QDir::Files);
        // The original is copied while the invoice is being loaded, before any write could replace
        // it, so its bytes match the stored text exactly.
        QCOMPARE(kept.size(), 1);
        QCOMPARE(read_bytes(env.work_file(kept[0])), stored);

        tab.set_invoice_format("ProformaClassic");
        tab.show_restore_notice();
        tab.show_restore_notice(); // once
        const QString path = env.home() + "/h.pdf";
        ui().queue_file_name(path);
        tab.print_btn->click();
        // The file name invoice_draft.json shows that the numeric 12 was not taken over as an
        // invoice number, since a draft is what an invoice without one is called.
        tab.save_btn->click();
        QCOMPARE_BOXES(starting(warning_box("Warning", "Some values of the invoice in progress could not be used as "
                                                       "stored and were corrected. The file as it was is kept as " +
                                                           kept[0])),
                       information_box("Success", "PDF invoice saved as " + path),
                       information_box("Success", "Invoice saved as invoice_draft.json"));
        const QString printed = packed_text(path);
        // The price stays with its currency, set smaller in its narrow column.
        QVERIFY2(printed.contains("A2.5999999.99USD100.0%0.0%0.00USD"), qPrintable(printed));
        // Unlimited, 2.5 × 1e308 exceeds the range of a double and becomes infinity, and a 100 %
        // discount on infinity is not a number. The limits therefore have to be applied before any
        // multiplication.
        QVERIFY(!printed.contains("inf") && !printed.contains("nan"));
        const json::Document saved = read_json(env.work_file("invoice_draft.json"));
        QCOMPARE(saved["total"].GetDouble(), 0.0);
    }

    void unreadable_invoice_in_progress_is_told()
    {
        TestEnv env;
        write_sources(env);
        write_bytes(env.work_file("current_invoice.json"), "{ damaged");
        InvoiceTab tab;
        const QStringList kept = QDir(env.work()).entryList({"current_invoice.json.unreadable-*"}, QDir::Files);
        // The copy is made during the load, so the damaged text is already preserved when the user
        // first hears of it.
        QCOMPARE(kept.size(), 1);
        QCOMPARE(read_bytes(env.work_file(kept[0])), QByteArray("{ damaged"));
        // The tab is built before the stored language is applied: the notice
        // speaks the language of the moment it shows.
        QVERIFY(set_language("de"));
        tab.show_restore_notice();
        QCOMPARE_BOXES(warning_box("Warnung", "Die Rechnung in Bearbeitung konnte nicht gelesen werden. "
                                              "Die Datei wurde als " + kept[0] + " aufbewahrt."));
        QVERIFY(set_language("en"));
        queue_item(0, 1, 0, 0);
        tab.add_item_btn->click(); // replaces the file without a second copy
        // The list of copies must be the same as before, not just as long: the content set aside
        // at the start is not copied again when the first write replaces the file.
        QCOMPARE(QDir(env.work()).entryList({"current_invoice.json.*"}, QDir::Files), kept);
        QCOMPARE(read_json(env.work_file("current_invoice.json"))["items"].Size(), 1u);
    }

    // The corrections under the notice speak the interface language too; the
    // keys and values stay as the file writes them.
    void changed_invoice_in_progress_is_told_in_german()
    {
        TestEnv env;
        write_sources(env);
        write_bytes(env.work_file("current_invoice.json"),
                    R"({"items": [{"name": "A", "quantity": 1, "price": "abc"}], "due_date": "31.12.2024"})");
        InvoiceTab tab;
        const QStringList kept = QDir(env.work()).entryList({"current_invoice.json.changed-*"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        // The language changes after the file was read. The corrections must therefore be kept as
        // facts and put into words when the notice is shown, or the list below would be in
        // English.
        QVERIFY(set_language("de"));
        tab.show_restore_notice();
        // Lines are counted from 1 in the message. The price that became zero is written the
        // German way as 0,00, while the stored texts "abc" and "31.12.2024" are quoted unchanged
        // so that they can be found in the file.
        QCOMPARE_BOXES(warning_box("Warnung", "Einige Werte der Rechnung in Bearbeitung waren so nicht verwendbar und "
                                              "wurden korrigiert. Die Datei im alten Zustand wurde als " + kept[0] +
                                                  " aufbewahrt.\n\n"
                                                  "Position 1: price „abc“ gelesen als 0,00\n"
                                                  "due_date „31.12.2024“ ist kein Datum (yyyy-MM-dd); weggelassen"));
        QVERIFY(set_language("en"));
    }

    // Writes the user depends on say when they fail; nothing is lost on disk.
    void full_disk_is_told()
    {
        TestEnv env;
        write_sources(env);
        InvoiceTab tab;
        queue_item(0, 1, 0, 0);
        tab.add_item_btn->click();
        tab.save_btn->click();
        // The state to be defended: both files exist and are intact before the disk fills, and
        // they must have these same bytes at the end.
        const QByteArray current = read_bytes(env.work_file("current_invoice.json"));
        const QByteArray saved = read_bytes(env.work_file("invoice_draft.json"));
        {
            FullDisk full(16);
            QVERIFY(full.active());
            queue_item(0, 2, 0, 0);
            tab.add_item_btn->click();
            // The line stays although writing it failed. Removing it again would take away the
            // user's input, which is then in no other place than the screen.
            QCOMPARE(tab.lines().size(), size_t(2)); // kept on screen
            // A removal is written too, so it fails with its own message. What is left is the line
            // with quantity 2, which differs from the saved draft and leads to the question before
            // the save.
            click_remove(tab, 0);
            QCOMPARE(tab.lines().size(), size_t(1));
            ui().queue_answer(QMessageBox::Yes); // the saved draft holds other lines
            tab.save_btn->click();
        }
        QCOMPARE_BOXES(information_box("Success", "Invoice saved as invoice_draft.json"),
                       starting(critical_box("Error", "The invoice in progress could not be saved: ")),
                       starting(critical_box("Error", "The invoice in progress could not be saved: ")),
                       question_box("Confirm Replace", "The file invoice_draft.json already holds another invoice. Replace it? "
                                                        "The file as it is now is kept as a copy."),
                       starting(critical_box("Error", "Error saving invoice: ")));
        QCOMPARE(read_bytes(env.work_file("current_invoice.json")), current);
        QCOMPARE(read_bytes(env.work_file("invoice_draft.json")), saved);
        // The exact list of files also rules out temporary files and half-made copies left by the
        // failed writes.
        QCOMPARE(QDir(env.work()).entryList(QDir::Files),
                 (QStringList{"clients.json", "current_invoice.json", "invoice_draft.json", "pricelist.json"}));
    }

    // A turn of the wheel over a field without the focus changes nothing.
    void wheel_leaves_unfocused_fields_alone()
    {
        TestEnv env;
        write_sources(env);
        InvoiceApp app;
        InvoiceTab& tab = *app.invoice_tab;
        app.tab_widget->setCurrentWidget(&tab);
        app.show();
        // Focus needs an active window, and the second half of the test gives the focus to a
        // field. Without this the first half would pass for the wrong reason and the wait for the
        // focus would time out.
        QApplication::setActiveWindow(&app);
        // Sends one notch of the wheel downwards straight to a widget. On a field that reacts,
        // this moves a list one entry on and a date or number one step down. The event goes to the
        // widget whether or not it has the focus, as it does when the pointer merely rests on it.
        auto turn = [](QWidget* w) {
            QWheelEvent down(QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, -120), Qt::NoButton,
                             Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(w, &down);
        };
        const QDate date = tab.invoice_date->date();
        turn(tab.client_combo);
        turn(tab.invoice_date);
        QCOMPARE(tab.client_combo->currentIndex(), 0);
        QCOMPARE(tab.invoice_date->date(), date);
        QCOMPARE(tab.swift_display->text(), QString("ANNSWIFT"));
        ui().queue_dialog(answer_dialog<InvoiceItemDialog>([&](InvoiceItemDialog& d) {
            turn(d.quantity_spin);
            turn(d.product_combo);
            // The result carries the verdict out of the dialog. Unchanged fields reject it; a
            // field that moved accepts it, a line is added, and the check for no lines after the
            // click fails.
            return d.quantity_spin->value() == 1 && d.product_combo->currentIndex() == 0 ? QDialog::Rejected
                                                                                          : QDialog::Accepted;
        }));
        tab.add_item_btn->click();
        QVERIFY(tab.lines().empty());
        // With the focus, the wheel does what it always did.
        tab.client_combo->setFocus();
        // Focus may arrive through the event loop, so it is waited for. Turning the wheel too
        // early would test the unfocused case a second time.
        QTRY_VERIFY(tab.client_combo->hasFocus());
        turn(tab.client_combo);
        QCOMPARE(tab.client_combo->currentIndex(), 1);
    }

    // A client saved in the Clients tab reaches the chosen buyer at once, before
    // the Invoice tab was ever opened and after.
    void saved_client_reaches_the_invoice()
    {
        TestEnv env;
        write_sources(env);
        InvoiceApp app;
        InvoiceTab& tab = *app.invoice_tab;
        // The Invoice tab has not been opened yet in this test, so these values come from what it
        // holds and not from what is drawn.
        QCOMPARE(tab.invoice().client, QString("Ann - Acme"));
        QCOMPARE(tab.invoice().swift, QString("ANNSWIFT"));
        app.tab_widget->setCurrentWidget(app.clients_tab);
        app.clients_tab->table->setCurrentCell(0, 0);
        // The dialog is filled as if the user had retyped the record: the same name and company,
        // but a new SWIFT code and address. The client's text stays "Ann - Acme", and by it the
        // choice is found again after the save.
        ui().queue_dialog(answer_dialog<ClientDialog>([](ClientDialog& dialog) {
            json::Document ann;
            json::parse(R"({"name": "Ann", "company": "Acme", "swift": "NEWSWIFT", "address": "Nova 2"})", ann);
            dialog.load_data(ann);
            return QDialog::Accepted;
        }));
        app.clients_tab->edit_record();
        QCOMPARE(tab.invoice().client, QString("Ann - Acme"));
        // The new code has replaced the old one without a Refresh, even though the box had been
        // filled from the earlier record.
        QCOMPARE(tab.invoice().swift, QString("NEWSWIFT"));
        QCOMPARE(tab.get_current_client_data().address, QString("Nova 2"));
        app.tab_widget->setCurrentWidget(&tab);
        QCOMPARE(tab.client_combo->currentText(), QString("Ann - Acme"));
        QCOMPARE(tab.swift_display->text(), QString("NEWSWIFT"));
        // A chosen client that is gone is no longer chosen.
        app.clients_tab->table->setCurrentCell(0, 0);
        ui().queue_answer(QMessageBox::Yes);
        app.clients_tab->delete_record();
        QCOMPARE_BOXES(question_box("Confirm Delete", "Are you sure you want to delete this client?"));
        QCOMPARE(app.clients_tab->records().Size(), 1u);
        // Bob is still in the list, but he is not chosen in Ann's place: the box and the SWIFT
        // code are empty. Falling to the next entry would quietly address the invoice to somebody
        // else.
        QCOMPARE(tab.client_combo->count(), 1);
        QCOMPARE(tab.client_combo->currentText(), QString());
        QCOMPARE(tab.swift_display->text(), QString());
    }

    // Notes past any invoice's size (a paste of a large file) are cut at the
    // limit with a message, instead of freezing the window while laid out.
    void pasted_notes_are_held_to_the_limit()
    {
        TestEnv env;
        InvoiceTab tab;
        QApplication::clipboard()->setText(QString(250000, QLatin1Char('n')));
        tab.notes_edit->paste();
        // Of the 250,000 characters the first 100,000 stay. The text is cut, not refused, and a
        // single message covers the whole paste.
        QCOMPARE(tab.notes_edit->toPlainText().size(), 100000);
        QCOMPARE_BOXES(warning_box("Warning", "This text holds at most 100000 characters; the rest was left out."));
    }

    // A product added in the Pricelist tab is offered by the item dialog at
    // once, without a Refresh, as a client is; one deleted is no longer offered.
    void saved_product_reaches_the_item_dialog()
    {
        TestEnv env;
        // Just the clients are written: the price list starts out missing, so whatever the item
        // dialog offers below must have come from the Pricelist tab.
        write_bytes(env.work_file("clients.json"), clients);
        InvoiceApp app;
        InvoiceTab& tab = *app.invoice_tab;
        app.tab_widget->setCurrentWidget(app.pricelist_tab);
        ui().queue_dialog(answer_dialog<PricelistItemDialog>([](PricelistItemDialog& dialog) {
            json::Document coffee;
            json::parse(R"({"name": "Coffee", "description": "Roasted", "price": 12.5})", coffee);
            dialog.load_data(coffee);
            return QDialog::Accepted;
        }));
        app.pricelist_tab->add_item();
        app.tab_widget->setCurrentWidget(&tab);
        QStringList offered;
        // Collects the offered names and rejects, so the invoice stays empty. Filling the list
        // from inside the answer is the one moment when the dialog exists.
        ui().queue_dialog(answer_dialog<InvoiceItemDialog>([&offered](InvoiceItemDialog& d) {
            for (int i = 0; i < d.product_combo->count(); ++i)
                offered << d.product_combo->itemText(i);
            return QDialog::Rejected;
        }));
        tab.add_item_btn->click();
        QVERIFY2(offered.size() == 1 && offered[0].startsWith("Coffee"), qPrintable(offered.join('|')));
        app.tab_widget->setCurrentWidget(app.pricelist_tab);
        app.pricelist_tab->table->setCurrentCell(0, 0);
        ui().queue_answer(QMessageBox::Yes);
        app.pricelist_tab->delete_item();
        // Takes the delete question out of the record, so that the comparison below sees the
        // warning alone.
        QCOMPARE(ui().take_boxes().size(), 1); // the delete question
        // The list is empty again, so no dialog opens and none is queued: the click ends in the
        // same warning as with no price list at all.
        tab.add_item_btn->click();
        QCOMPARE_BOXES(warning_box("Warning", "No pricelist items available. Please add items to pricelist first."));
    }

    // A saved invoice read with changes says so when opened; saving over it
    // then asks, and keeps the file as it was.
    void opened_with_changes_is_told_and_kept()
    {
        TestEnv env;
        write_sources(env);
        // Month 13 with day 40 has the right form but is no date, and "colour" is no key a line
        // knows. Both are left out on reading, which makes the invoice on screen differ from the
        // file.
        const QByteArray saved = R"({"invoice_number": "R-1", "invoice_date": "2024-13-40", "client": "Ann - Acme",)"
                                 R"( "items": [{"name": "A", "quantity": 2, "price": 10, "colour": "red"}]})";
        write_bytes(env.work_file("invoice_R-1.json"), saved);
        InvoiceTab tab;
        ui().queue_dialog(answer_dialog<OpenInvoiceDialog>([](OpenInvoiceDialog& d) {
            d.select_row(0);
            d.open_btn->click();
            return QDialog::Accepted;
        }));
        tab.open_btn->click();
        // The boxes are taken and checked piece by piece, because the message lists its
        // corrections in one text and the parts that matter are the file name, the date and the
        // dropped key.
        const QList<MessageBox::Shown> told = ui().take_boxes();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].text.startsWith("invoice_R-1.json could not be used entirely as saved")
                     && told[0].text.contains("invoice_date \"2024-13-40\" is not a date")
                     && told[0].text.contains("line 1: colour left out"),
                 qPrintable(told[0].text));
        // Saving an invoice back under its own number is normally quiet. Here it asks, since the
        // file holds something the screen does not, and the save would drop it for good.
        ui().queue_answer(QMessageBox::Yes);
        tab.save_btn->click();
        QCOMPARE_BOXES(question_box("Confirm Replace", "The file invoice_R-1.json already holds another invoice. "
                                                       "Replace it? The file as it is now is kept as a copy."),
                       information_box("Success", "Invoice saved as invoice_R-1.json"));
        const QStringList kept = QDir(env.work()).entryList({"invoice_R-1.json.replaced-*"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(read_bytes(env.work_file(kept[0])), saved);
    }

    // Two invoices saved, the form cleared: Open lists both newest first and
    // brings the chosen one back; Duplicate gives it the next number and today.
    void open_and_duplicate_saved_invoices()
    {
        TestEnv env;
        write_sources(env);
        FixedClock clock(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 50)));
        InvoiceTab tab;
        // Puts a whole invoice through the form. The number and date are set before the line is
        // added and the form is saved, so the file carries them. The quantity marks the invoice: 1
        // for the first, 2 for the second.
        auto save_one = [&](const QString& number, const QDate& date, int quantity) {
            tab.invoice_number->setText(number);
            tab.invoice_date->setDate(date);
            queue_item(0, quantity, 0, 8);
            tab.add_item_btn->click();
            tab.save_btn->click();
        };
        save_one("2026-001", QDate(2026, 3, 1), 1);
        // The form is cleared between the two saves; otherwise the second invoice would hold the
        // first one's line as well.
        ui().queue_answer(QMessageBox::Yes);
        tab.clear_btn->click();
        save_one("2026-002", QDate(2026, 4, 1), 2);
        QStringList listed;
        // Notes the list as shown and then picks row 1, the older invoice. The notes are compared
        // further down, after the second opening.
        ui().queue_dialog(answer_dialog<OpenInvoiceDialog>([&](OpenInvoiceDialog& d) {
            for (int row = 0; row < d.shown_count(); ++row)
                listed << d.shown_invoice(row).number;
            d.select_row(1);
            d.open_btn->click();
            return QDialog::Accepted;
        }));
        ui().queue_answer(QMessageBox::No); // the form holds lines: asked first, and No keeps them
        tab.open_btn->click();
        // After No, the form still holds the second invoice although a choice had been made in the
        // list.
        QCOMPARE(tab.invoice_number->text(), QString("2026-002"));
        ui().queue_dialog(answer_dialog<OpenInvoiceDialog>([](OpenInvoiceDialog& d) {
            d.select_row(1);
            d.open_btn->click();
            return QDialog::Accepted;
        }));
        ui().queue_answer(QMessageBox::Yes);
        tab.open_btn->click();
        QCOMPARE(listed, (QStringList{"2026-002", "2026-001"}));
        QCOMPARE(tab.invoice_number->text(), QString("2026-001"));
        QCOMPARE(tab.invoice_date->date(), QDate(2026, 3, 1));
        QCOMPARE(tab.lines().size(), size_t(1));
        QCOMPARE(tab.lines()[0].quantity, 1.0);
        QCOMPARE(tab.total_label->text(), QString("$10.80"));
        // The opened invoice is on disk as the one in progress immediately, without waiting for a
        // pause in typing.
        QCOMPARE(read_json(env.work_file("current_invoice.json"))["invoice_number"].GetString(), "2026-001");

        ui().queue_dialog(answer_dialog<OpenInvoiceDialog>([](OpenInvoiceDialog& d) {
            // Row 0 is the newest, 2026-002 with quantity 2. The quantity checked below shows that
            // the copy was made from it and not from the invoice in the form.
            d.select_row(0);
            d.duplicate_btn->click();
            return QDialog::Accepted;
        }));
        ui().queue_answer(QMessageBox::Yes);
        // Duplicated just after midnight, from a form dated the year before:
        // the copy is numbered in its own year's series.
        const QDate today(2027, 1, 1);
        clock.set(QDateTime(today, QTime(0, 0, 5)));
        tab.open_btn->click();
        // There is no number for 2027 yet, so the pattern of year and three digits starts at 001.
        // Taking the year from the form's date would have given 2026-003.
        QCOMPARE(tab.invoice_number->text(), QString("2027-001"));
        QCOMPARE(tab.invoice_date->date(), today);
        QCOMPARE(tab.transaction_date->date(), today);
        // The due date is counted from the new date, 30 days on, and is not carried over from the
        // invoice that was copied.
        QCOMPARE(tab.due_date->date(), today.addDays(30));
        QCOMPARE(tab.lines()[0].quantity, 2.0);
        QCOMPARE_BOXES(information_box("Success", "Invoice saved as invoice_2026-001.json"),
                       question_box("Confirm Clear", "Are you sure you want to clear the invoice?"),
                       information_box("Success", "Invoice saved as invoice_2026-002.json"),
                       question_box("Confirm Open", "The invoice in progress has lines. Replace it with the saved invoice?"),
                       question_box("Confirm Open", "The invoice in progress has lines. Replace it with the saved invoice?"),
                       question_box("Confirm Open", "The invoice in progress has lines. Replace it with the saved invoice?"));
    }

    // Next: one more than the greatest number of the pattern for the invoice's year.
    void next_number_follows_the_saved_ones()
    {
        TestEnv env;
        write_sources(env);
        // Number 7 and number 3 with a gap between them. The next is 8, one more than the
        // greatest; counting the files would give 3, and filling the gap would reuse a number that
        // may have been issued.
        write_bytes(env.work_file("invoice_2025-007.json"), R"({"invoice_number": "2025-007", "invoice_date": "2025-05-01", "client": "", "items": [], "total": 0.0, "currency": "USD"})");
        write_bytes(env.work_file("invoice_2025-003.json"), R"({"invoice_number": "2025-003", "invoice_date": "2025-02-01", "client": "", "items": [], "total": 0.0, "currency": "USD"})");
        InvoiceTab tab;
        tab.invoice_date->setDate(QDate(2025, 6, 1));
        tab.next_number_btn->click();
        QCOMPARE(tab.invoice_number->text(), QString("2025-008"));
        // The year comes from the invoice date in the form, so moving it to 2026 starts a new
        // series at 001 while the 2025 files are still there.
        tab.invoice_date->setDate(QDate(2026, 1, 2));
        tab.next_number_btn->click();
        QCOMPARE(tab.invoice_number->text(), QString("2026-001"));
    }

    // Saving over another invoice asks first and keeps it; the same invoice is replaced quietly.
    void replacing_another_invoice_asks()
    {
        TestEnv env;
        write_sources(env);
        InvoiceTab tab;
        // The slashes become underscores in the file name. The colons used later do too, so both
        // numbers lead to invoice_INV_2024_1.json: what tells the invoices apart is the number
        // inside the file.
        tab.invoice_number->setText("INV/2024/1");
        queue_item(0, 1, 0, 8);
        tab.add_item_btn->click();
        tab.save_btn->click();
        tab.save_btn->click(); // the same invoice: no question
        const QByteArray first = read_bytes(env.work_file("invoice_INV_2024_1.json"));
        tab.invoice_number->setText("INV:2024:1"); // another number, the same file name
        // With No, the file must keep its bytes and no success message follows; the comparison at
        // the end of the test counts on that.
        ui().queue_answer(QMessageBox::No);
        tab.save_btn->click();
        QCOMPARE(read_bytes(env.work_file("invoice_INV_2024_1.json")), first);
        ui().queue_answer(QMessageBox::Yes);
        tab.save_btn->click();
        const QStringList kept = QDir(env.work()).entryList({"invoice_INV_2024_1.json.replaced-*"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        // The question names the file on disk that would go, not the number typed.
        const QString replace_question = "The file invoice_INV_2024_1.json already holds another invoice. Replace it? "
                                         "The file as it is now is kept as a copy.";
        // The copy holds the first invoice as it was after its second, quiet save, and the file
        // itself now carries the new number.
        QCOMPARE(read_bytes(env.work_file(kept[0])), first);
        QCOMPARE(QString(read_json(env.work_file("invoice_INV_2024_1.json"))["invoice_number"].GetString()),
                 QString("INV:2024:1"));
        QCOMPARE_BOXES(information_box("Success", "Invoice saved as invoice_INV_2024_1.json"),
                       information_box("Success", "Invoice saved as invoice_INV_2024_1.json"),
                       question_box("Confirm Replace", replace_question),
                       question_box("Confirm Replace", replace_question),
                       information_box("Success", "Invoice saved as invoice_INV_2024_1.json"));
    }

    // A German page from an English screen, and back; the choice is kept with the invoice.
    void document_language_prints_the_page_in_it()
    {
        TestEnv env;
        write_sources(env);
        InvoiceTab tab;
        queue_item(0, 1, 0, 8);
        tab.add_item_btn->click();
        tab.document_language->setCurrentIndex(tab.document_language->findData("de"));
        const QString german = env.home() + "/de.pdf", english = env.home() + "/en.pdf";
        ui().queue_file_name(german);
        tab.print_btn->click();
        queue_item(0, 1, 0, 8); // writes the invoice in progress, its language with it
        tab.add_item_btn->click();
        QCOMPARE(QString(read_json(env.work_file("current_invoice.json"))["document_language"].GetString()),
                 QString("de"));
        // Entry 0 leaves the page in English here, the language of the screen. The invoice in
        // progress was last written with German chosen, and the second tab further down reads it
        // in that state.
        tab.document_language->setCurrentIndex(0);
        ui().queue_file_name(english);
        tab.print_btn->click();
        // The first line of the page is its title, which is enough to tell in which language the
        // page was set.
        QCOMPARE(read_pdf(german).pages[0].lines.first(), QString("PROFORMA-RECHNUNG"));
        QCOMPARE(read_pdf(english).pages[0].lines.first(), QString("PROFORMA INVOICE"));
        QCOMPARE(tab.add_item_btn->text(), QString("Add Item")); // the screen keeps its language
        InvoiceTab restored;
        QCOMPARE(restored.document_language->currentData().toString(), QString("de"));
        QCOMPARE_BOXES(information_box("Success", "PDF invoice saved as " + german),
                       information_box("Success", "PDF invoice saved as " + english));
    }

    // From the proforma to the paid invoice and its credit note without retyping:
    // each in its series, the issued one never changed, printed with the
    // parties as they were when it was saved.
    void proforma_to_paid_invoice()
    {
        TestEnv env;
        write_sources(env);
        FixedClock clock(QDateTime(QDate(2026, 3, 30), QTime(12, 0)));
        InvoiceTab tab;
        const QString year = "2026";
        const QString invoice_file = "invoice_INV-" + year + "-001.json";
        queue_item(0, 2, 0, 8); // 2 × 10.00 at 8 %: 21.60
        tab.add_item_btn->click();
        tab.invoice_number->setText("P-1");
        // The next document is made from a saved one, so the button stays off until the proforma
        // has a file to refer to.
        QVERIFY(!tab.make_invoice_btn->isEnabled()); // not saved yet
        tab.save_btn->click();
        QVERIFY(tab.make_invoice_btn->isEnabled());
        // Saving a proforma does not lock it, whereas saving an invoice does. The pair of checks
        // here and after the second save marks the difference.
        QVERIFY(!tab.read_only());

        QString asked;
        ui().queue_dialog(answer_dialog<DocumentStepDialog>([&asked](DocumentStepDialog& d) {
            asked = d.windowTitle();
            d.date_edit->setDate(QDate(2026, 3, 30));
            return QDialog::Accepted;
        }));
        tab.make_invoice_btn->click();
        QCOMPARE(asked, QString("Make Invoice"));
        // The invoice takes the first number of its own series, with prefix and year, whatever
        // number the proforma had. Its link to the proforma is kept separately as based_on.
        QCOMPARE(tab.invoice_number->text(), "INV-" + year + "-001");
        QCOMPARE(tab.kind_combo->currentText(), QString("Invoice"));
        QCOMPARE(tab.transaction_date->date(), QDate(2026, 3, 30));
        QCOMPARE(tab.invoice().based_on, QString("P-1"));
        QCOMPARE(tab.lines().size(), size_t(1));
        // Until it is saved the new invoice is a draft, and its number can still be changed.
        QVERIFY(tab.invoice_number->isEnabled());
        tab.save_btn->click();
        // The save issues the document. From here on its fields and the add button are off, and
        // the file is no longer replaced by a save.
        QVERIFY(tab.read_only());
        QVERIFY(!tab.invoice_number->isEnabled() && !tab.add_item_btn->isEnabled());
        const json::Document saved = read_json(env.work_file(invoice_file));
        QCOMPARE(QString(saved["kind"].GetString()), QString("invoice"));
        QCOMPARE(QString(saved["based_on"].GetString()), QString("P-1"));
        // A copy of the buyer is stored inside the document. The page printed later is drawn from
        // this copy, so a later change to the client's record cannot alter an issued invoice.
        QCOMPARE(QString(saved["buyer"]["pib"].GetString()), QString("123"));
        QCOMPARE(QString(saved["buyer"]["swift"].GetString()), QString("ANNSWIFT"));

        // The client's record changes later; the document keeps what it was sent with.
        write_bytes(env.work_file("clients.json"), QByteArray(clients).replace("\"123\"", "\"98765\""));
        tab.refresh_btn->click();
        const QString pdf = env.home() + "/invoice.pdf";
        ui().queue_file_name(pdf);
        tab.print_btn->click();
        QVERIFY(packed_text(pdf).contains("123"));
        QVERIFY(!packed_text(pdf).contains("98765"));

        // Issued: no save under its number (told why), no line added (its button is off).
        const QByteArray issued = read_bytes(env.work_file(invoice_file));
        tab.save_btn->click();
        // Clicking a disabled button does nothing in Qt, so no dialog opens and none has to be
        // queued.
        tab.add_item_btn->click();
        QCOMPARE(tab.lines().size(), size_t(1));
        QCOMPARE(read_bytes(env.work_file(invoice_file)), issued);

        double proposed = 0;
        // Reads the proposed amount before overwriting it with a partial payment. The proposal is
        // all that is due, 21.60; after 10.00 has been paid, 11.60 is left.
        ui().queue_dialog(answer_dialog<DocumentStepDialog>([&proposed](DocumentStepDialog& d) {
            proposed = d.amount_spin->value();
            d.amount_spin->setValue(10);
            d.note_edit->setText("first part");
            return QDialog::Accepted;
        }));
        tab.record_payment_btn->click();
        QCOMPARE(proposed, 21.6); // what is still due
        // The payment is added to the issued invoice's own file, under "payments". Recording it
        // goes by its own route and is not stopped by the rule that refuses an ordinary save.
        const json::Document paid = read_json(env.work_file(invoice_file));
        QCOMPARE(paid["payments"].Size(), 1u);
        QCOMPARE(paid["payments"][0]["amount"].GetDouble(), 10.0);
        QCOMPARE(QString(paid["payments"][0]["note"].GetString()), QString("first part"));
        QVERIFY(tab.document_state->text().contains(QString::fromUtf8("Still due: $11.60")));

        ui().queue_dialog(answer_dialog<DocumentStepDialog>([](DocumentStepDialog&) { return QDialog::Accepted; }));
        tab.make_credit_note_btn->click();
        // A credit note is numbered in a third series and refers to the invoice it corrects. Like
        // the invoice before it, it can be edited until it is saved.
        QCOMPARE(tab.invoice_number->text(), "CN-" + year + "-001");
        QCOMPARE(tab.kind_combo->currentText(), QString("Credit note"));
        // Its number is labelled as the credit note's, as the page labels it.
        auto* number_form = tab.header_group->findChild<QFormLayout*>();
        QVERIFY(number_form);
        // The number box sits inside another widget, and that widget is the form's field. Asking
        // the form for the number box itself would find no label, hence the parent.
        QCOMPARE(qobject_cast<QLabel*>(number_form->labelForField(tab.invoice_number->parentWidget()))->text(),
                 QString("Credit Note Number:"));
        QCOMPARE(tab.invoice().based_on, "INV-" + year + "-001");
        QVERIFY(!tab.read_only());
        // Its lines may be reduced, never raised.
        tab.items_model->setData(tab.items_model->index(0, 2), "1.5");
        // The typed quantity reaches the line by way of the event loop, so the events are run
        // before the line is read.
        QCoreApplication::processEvents();
        QCOMPARE(tab.lines()[0].quantity, 1.5);
        // 1.5 × 10.00 = 15.00 plus 8 % = 1.20 gives 16.20, so the lowered quantity has also gone
        // into the total.
        QCOMPARE(tab.total_label->text(), QString("$16.20"));
        tab.items_model->setData(tab.items_model->index(0, 2), "3");
        QCoreApplication::processEvents();
        // A rise to 3 is refused: the line keeps 1.5, and the cell is put back to it, so the
        // screen does not show a figure the credit note does not hold.
        QCOMPARE(tab.lines()[0].quantity, 1.5);
        QCOMPARE(cell(tab, 0, 2), QString("1.5"));

        // The refusal names the file and the ways that remain open. It is expected once, for the
        // save; the click on the disabled button adds no box.
        const QString refused = invoice_file
                                + " is an issued document and is never changed. Print it, record a payment, make a "
                                  "credit note to correct it, or duplicate it as a new document.";
        QCOMPARE_BOXES(information_box("Success", "Invoice saved as invoice_P-1.json"),
                       information_box("Success", "Invoice saved as " + invoice_file),
                       information_box("Success", "PDF invoice saved as " + pdf), warning_box("Warning", refused),
                       information_box("Success", "The payment was recorded in " + invoice_file + "."),
                       warning_box("Warning", "A credit note's quantity can be reduced, not raised: type a "
                                              "number above 0 and at most what the line holds."));
    }

    // An issued invoice exported as an e-invoice from the tab, and beside its
    // PDF when Settings ask; refused, saying what is missing, where it cannot be one.
    void issued_invoice_as_einvoice_data()
    {
        // Feeds issued_invoice_as_einvoice further down; Qt Test pairs the two by name, so the
        // test in between does not matter. The rows differ in the buyer's country alone, which
        // makes it the sole reason for the refusal.
        QTest::addColumn<QByteArray>("client_country");
        QTest::addColumn<bool>("written");
        QTest::newRow("complete") << QByteArray("Germany") << true;
        QTest::newRow("buyer without a country") << QByteArray("") << false;
    }
    // With Factur-X chosen, an issued document prints as its hybrid PDF (its
    // CII inside); a proforma prints as it always does.
    void issued_invoice_prints_as_facturx()
    {
        TestEnv env;
        // The configuration is written before the tab is built. It names the profile and describes
        // the seller in full, because an e-invoice is refused when a required detail is missing.
        env.write_config(R"({"language": "en", "currency": "EUR", "einvoice_profile": "facturx", "company_info": {
            "name": "Muster GmbH", "address": "Hauptstraße 5", "city": "Berlin", "zip_code": "10115",
            "country": "Deutschland", "phone": "+49 30 1234567", "email": "r@muster.example",
            "tax_id": "DE123456789", "bank_account": "DE89 3704 0044 0532 0130 00"}})");
        write_bytes(env.work_file("pricelist.json"), pricelist);
        write_bytes(env.work_file("clients.json"),
                    R"([{"name": "Eva Klein", "company": "Kunde AG", "address": "Marienplatz 1", "city": "München",
                         "zip_code": "80331", "email": "e@kunde.example", "country": "Germany", "id": 1}])");
        FixedClock clock(QDateTime(QDate(2026, 3, 30), QTime(12, 0)));
        InvoiceTab tab;
        queue_item(0, 2, 0, 19);
        tab.add_item_btn->click();
        tab.invoice_number->setText("P-7");
        tab.save_btn->click();
        const QString offer = env.home() + "/P-7.pdf", hybrid = env.home() + "/INV.pdf";
        ui().queue_file_name(offer);
        // Printed while the document is still a proforma. The same profile is in force for both
        // pages, so the kind of document makes the difference.
        tab.print_btn->click();
        ui().queue_dialog(answer_dialog<DocumentStepDialog>([](DocumentStepDialog&) { return QDialog::Accepted; }));
        tab.make_invoice_btn->click();
        tab.save_btn->click();
        ui().queue_file_name(hybrid);
        tab.print_btn->click();
        // Lists what is embedded in a PDF by running the qpdf command-line tool and waiting up to
        // 30 seconds. If the tool cannot be started the list is empty, and the check on the hybrid
        // PDF fails.
        const auto attachments = [](const QString& pdf) {
            QProcess qpdf;
            qpdf.start("qpdf", {"--list-attachments", pdf});
            qpdf.waitForFinished(30000);
            return QString::fromUtf8(qpdf.readAllStandardOutput());
        };
        QVERIFY(!attachments(offer).contains("factur-x.xml"));
        QVERIFY2(attachments(hybrid).contains("factur-x.xml"), qPrintable(attachments(hybrid)));
        // The full validation runs where a validator kit is found and is skipped elsewhere. The
        // check for the embedded file above runs in any case.
        if (const QString kit = einvoice_kit(); !kit.isEmpty()) {
            const KitVerdict verdict = validate_einvoice(kit, hybrid);
            QVERIFY2(verdict.valid, qPrintable(verdict.output));
        }
        QCOMPARE_BOXES(information_box("Success", "Invoice saved as invoice_P-7.json"),
                       information_box("Success", "PDF invoice saved as " + offer),
                       information_box("Success", "Invoice saved as invoice_INV-2026-001.json"),
                       information_box("Success", "Factur-X PDF invoice saved as " + hybrid));
    }

    void issued_invoice_as_einvoice()
    {
        QFETCH(QByteArray, client_country);
        QFETCH(bool, written);
        TestEnv env;
        // Besides the seller's details this asks for an e-invoice next to each printed PDF, so
        // printing has to write two files below.
        env.write_config(R"({"language": "en", "currency": "EUR", "einvoice_beside_pdf": true, "company_info": {
            "name": "Muster GmbH", "address": "Hauptstraße 5", "city": "Berlin", "zip_code": "10115",
            "country": "Deutschland", "phone": "+49 30 1234567", "email": "r@muster.example",
            "tax_id": "DE123456789", "bank_account": "DE89 3704 0044 0532 0130 00"}})");
        write_bytes(env.work_file("pricelist.json"), pricelist);
        write_bytes(env.work_file("clients.json"),
                    R"([{"name": "Eva Klein", "company": "Kunde AG", "address": "Marienplatz 1", "city": "München",
                         "zip_code": "80331", "email": "e@kunde.example", "country": ")"
                        + client_country + R"(", "id": 1}])");
        FixedClock clock(QDateTime(QDate(2026, 3, 30), QTime(12, 0)));
        InvoiceTab tab;
        queue_item(0, 2, 0, 19); // 2 × 10.00 at 19 %: 23.80
        tab.add_item_btn->click();
        tab.invoice_number->setText("P-7");
        tab.save_btn->click();
        // An invoice is made from its proforma, numbered in its own series.
        ui().queue_dialog(answer_dialog<DocumentStepDialog>([](DocumentStepDialog&) { return QDialog::Accepted; }));
        tab.make_invoice_btn->click();
        QCOMPARE(tab.invoice_number->text(), QString("INV-2026-001"));
        // An e-invoice is made from an issued document, so the export stays off until the invoice
        // has been saved.
        QVERIFY(!tab.export_einvoice_btn->isEnabled()); // not issued until saved
        tab.save_btn->click();
        QVERIFY(tab.export_einvoice_btn->isEnabled());
        const QString xml = env.home() + "/R-7.xml", pdf = env.home() + "/R-7.pdf";
        ui().queue_file_name(xml);
        tab.export_einvoice_btn->click();
        ui().queue_file_name(pdf);
        tab.print_btn->click();
        // The file beside the PDF goes into the PDF's folder, but it is named after the invoice
        // and not after the name chosen for the PDF.
        const QString beside = env.home() + "/invoice_INV-2026-001.xml";
        QCOMPARE(QFile::exists(xml), written);
        QCOMPARE(QFile::exists(beside), written);
        // The PDF is written in both rows. A missing country stops the e-invoice, not the
        // printing.
        QVERIFY(QFile::exists(pdf));
        if (written) {
            // 2 × 10.00 is 20.00, and 19 % adds 3.80. The amount is looked for as the UBL element
            // with its currency, and the file written beside the PDF must match the exported one
            // byte for byte.
            QVERIFY(read_bytes(xml).contains(R"(<cbc:PayableAmount currencyID="EUR">23.80</cbc:PayableAmount>)"));
            QCOMPARE(read_bytes(beside), read_bytes(xml));
            if (const QString kit = einvoice_kit(); !kit.isEmpty()) {
                const KitVerdict verdict = validate_einvoice(kit, xml);
                QVERIFY2(verdict.valid, qPrintable(verdict.output));
            }
            QCOMPARE_BOXES(information_box("Success", "Invoice saved as invoice_P-7.json"),
                           information_box("Success", "Invoice saved as invoice_INV-2026-001.json"),
                           information_box("Success", "E-invoice saved as " + xml),
                           information_box("Success", "PDF invoice saved as " + pdf + "\nE-invoice saved as " + beside));
        } else {
            // The same reason is given by both routes. On printing it turns the success message
            // into a warning that still says where the PDF went, so the user does not take the
            // e-invoice for written.
            const QString missing = "No e-invoice was written:\n\nThe buyer's country is missing.";
            QCOMPARE_BOXES(information_box("Success", "Invoice saved as invoice_P-7.json"),
                           information_box("Success", "Invoice saved as invoice_INV-2026-001.json"),
                           warning_box("Warning", missing),
                           warning_box("Warning", "PDF invoice saved as " + pdf + "\n\n" + missing));
        }
    }

    void print_pdf_data()
    {
        QTest::addColumn<bool>("with_clients");
        QTest::newRow("with clients") << true;
        QTest::newRow("empty client combo") << false;
    }
    void print_pdf()
    {
        QFETCH(bool, with_clients);
        TestEnv env;
        write_bytes(env.work_file("pricelist.json"), pricelist);
        // Without this file the client box is empty, and the invoice must still print with no
        // buyer chosen.
        if (with_clients)
            write_bytes(env.work_file("clients.json"), clients);
        InvoiceTab tab;
        // Refused before a file name is asked for, so none is queued for this click.
        tab.print_btn->click(); // nothing to print
        queue_item(0, 3, 10, 8);
        tab.add_item_btn->click();
        const QByteArray before = read_bytes(env.work_file("current_invoice.json"));
        const QString path = env.home() + "/out.pdf";
        ui().queue_file_name(path);
        tab.print_btn->click();
        // The folder does not exist and is not created: the page cannot be written, and the error
        // is shown in place of a success message.
        ui().queue_file_name(env.home() + "/no/such/folder/out.pdf");
        tab.print_btn->click();
        // An empty name is what a cancelled file dialog returns. It ends the printing without any
        // box, so three boxes are expected for four clicks.
        ui().queue_file_name(QString()); // cancelled
        tab.print_btn->click();
        QCOMPARE_BOXES(warning_box("Warning", "Please add at least one item to the invoice."),
                       information_box("Success", "PDF invoice saved as " + path),
                       starting(critical_box("Error", "Error generating PDF: ")));
        QVERIFY(read_bytes(path).startsWith("%PDF"));
        // Printing reads the invoice and must not rewrite the one in progress, whether it
        // succeeds, fails or is cancelled.
        QCOMPARE(read_bytes(env.work_file("current_invoice.json")), before);
        QCOMPARE(tab.lines().size(), size_t(1));
    }
};

// Supplies the program's main for this class. The class with Q_OBJECT is declared in a .cpp, so
// the .moc include after it is needed as well; without it the link would lack the meta-object
// through which Qt Test finds the test functions.
TILLORY_TEST_MAIN(TestInvoiceTab)
#include "tst_invoice_tab.moc"
