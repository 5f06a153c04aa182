#include "settings/config.h"
#include "json/json_io.h"
#include "core/logger.h"
#include "gui/invoice_app.h"
#include "invoice/invoice_texts.h"
#include "startup/services.h"
#include "gui/tabs/clients_tab.h"
#include "gui/tabs/invoice_tab.h"
#include "gui/tabs/pricelist_tab.h"
#include "gui/tabs/settings_tab.h"
#include "test_env.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QPlainTextEdit>

#include <algorithm>
#include <QTableWidget>

namespace {
// Reads the labels from left to right, so a comparison covers the order of the tabs as well as
// their language.
QStringList tab_texts(const InvoiceApp& app)
{
    QStringList tabs;
    for (int i = 0; i < app.tab_widget->count(); ++i)
        tabs << app.tab_widget->tabText(i);
    return tabs;
}

// Turns the row names of button_looks_data into buttons. Opening a record tab is a side effect the
// caller relies on, and a name without a known ending gives the tab's refresh button.
QPushButton* button_by_name(const InvoiceApp& app, const QString& name)
{
    if (name == "refresh all")
        return app.refresh_all_btn;
    if (name == "save settings")
        return app.settings_tab->findChild<QPushButton*>(); // the tab's only button
    // Only the prefix tells the two record tabs apart: "pricelist edit" goes to the price list,
    // and whatever doesn't start with "pricelist" goes to the clients. The casts give both
    // branches the one pointer type the conditional needs.
    RecordTableTab* tab = name.startsWith("pricelist") ? static_cast<RecordTableTab*>(app.pricelist_tab)
                                                       : static_cast<RecordTableTab*>(app.clients_tab);
    app.tab_widget->setCurrentWidget(tab); // opened, as its widgets wait for that
    if (name.endsWith(" add"))
        return tab->add_btn;
    if (name.endsWith(" edit"))
        return tab->edit_btn;
    if (name.endsWith(" delete"))
        return tab->delete_btn;
    return tab->refresh_btn;
}

// The text of the label of the form row that holds `field`.
QString row_label(QWidget* field)
{
    // Searches the forms below the field's parent, at any depth, and takes the first that has a
    // label for this very widget. The field must have a parent, and it must be the widget that was
    // added to the row, not one nested inside it.
    for (QFormLayout* form : field->parentWidget()->findChildren<QFormLayout*>())
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(field)))
            return label->text();
    return "(no row)";
}

// The colour a button is painted with, next to its top edge in the middle.
QColor background(QPushButton* button)
{
    // The widget is rendered with its style sheet and its current hover state. Two pixels below
    // the top edge the sample lies above the caption, so no letter is picked up in place of the
    // background.
    const QImage image = button->grab().toImage();
    return image.pixelColor(image.width() / 2, 2);
}
} // namespace

class TestInvoiceApp : public QObject {
    Q_OBJECT
private slots:
    void services_then_window_print_in_order();
    void start_applies_stored_settings_before_shown_data();
    void start_applies_stored_settings_before_shown();
    void button_looks_data();
    void button_looks();
    void language_change_pushes_stored_currency();
    void currency_reaches_tabs_in_order();
    void every_label_in_the_language_data();
    void every_label_in_the_language();
    void refresh_all_success();
    void refresh_all_with_damaged_clients();
    void opens_a_record_in_the_invoice_tab();
    void start_keeps_what_it_makes_observable_in_order();
    void nothing_typed_is_lost_at_close_data();
    void nothing_typed_is_lost_at_close();
};

void TestInvoiceApp::services_then_window_print_in_order()
{
    TestEnv env;
    StdoutCapture out;
    // Called before the window exists, so the files checked next are the work of the services
    // alone.
    start_services();
    // Before the window: the folders and log, the five locale files, the configuration read.
    QVERIFY(QFileInfo::exists(env.appdata() + "/logs/app.log"));
    for (const char* lang : {"en", "sr", "de", "es", "zh"})
        QVERIFY2(QFileInfo::exists(env.appdata() + "/data/locales/" + lang + "/app.json"), lang);
    QVERIFY(!QFileInfo::exists(env.config_file())); // read, not written
    InvoiceApp app;
    // The services' lines, in order (the Invoice tab's own progress lines aside).
    QStringList lines = out.lines();
    // remove_if only moves the kept lines to the front, and erase then drops the tail. What stays
    // is in its original order, which the comparison below depends on.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString& line) {
                                   return !line.startsWith("Config") && !line.startsWith("Using")
                                          && !line.startsWith("Language");
                               }),
                lines.end());
    // The first two lines come from reading a configuration that isn't there, the third from the
    // window applying the default language.
    QCOMPARE(lines, QStringList({"Config file not found: " + QDir::toNativeSeparators(env.config_file()),
                                 "Using default configuration", "Language set to: en"}));
}

// The rows cover three sources of a setting: the stored value, the desktop's language when nothing
// is stored, and the built-in default. An empty "stored" means that no configuration file is
// written at all.
void TestInvoiceApp::start_applies_stored_settings_before_shown_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QString>("refresh_all");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("desktop"); // LC_ALL
    const QStringList english{"Settings", "Pricelist", "Clients", "Invoice"};
    const QStringList german{"Einstellungen", "Preisliste", "Kunden", "Rechnung"};
    QTest::newRow("fresh account") << QByteArray() << english << "🔄 Refresh All" << "USD" << "Universal" << "en"
                                   << QByteArray("C.UTF-8");
    QTest::newRow("German") << QByteArray(R"({"language": "de"})") << german << "🔄 Alles aktualisieren" << "USD"
                            << "Universal" << "de" << QByteArray("C.UTF-8");
    // A language without a table keeps its code: the texts fall back to English, yet "fr" is still
    // what the log and the output name as the language.
    QTest::newRow("no locale file, EUR, ProformaClassic")
        << QByteArray(R"({"language": "fr", "currency": "EUR", "invoice_format": "ProformaClassic"})") << english
        << "🔄 Refresh All" << "EUR" << "ProformaClassic" << "fr" << QByteArray("C.UTF-8");
    // A first start speaks the desktop's language when it is one of the five.
    QTest::newRow("fresh account, German desktop") << QByteArray() << german << "🔄 Alles aktualisieren" << "USD"
                                                   << "Universal" << "de" << QByteArray("de_AT.UTF-8");
    // Unlike a stored "fr", a French desktop is not taken over as the language: with nothing
    // stored, the start settles on "en".
    QTest::newRow("fresh account, French desktop") << QByteArray() << english << "🔄 Refresh All" << "USD"
                                                   << "Universal" << "en" << QByteArray("fr_FR.UTF-8");
    // A stored choice wins over the desktop, even when the desktop's language is one the program
    // has.
    QTest::newRow("stored English, German desktop") << QByteArray(R"({"language": "en"})") << english
                                                    << "🔄 Refresh All" << "USD" << "Universal" << "en"
                                                    << QByteArray("de_DE.UTF-8");
}

void TestInvoiceApp::start_applies_stored_settings_before_shown()
{
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, tabs);
    QFETCH(QString, refresh_all);
    QFETCH(QString, currency);
    QFETCH(QString, format);
    QFETCH(QString, language);
    QFETCH(QByteArray, desktop);
    const QByteArray was = qgetenv("LC_ALL");
    // Holds its own copy of the old value and is declared before the environment and the window,
    // so it runs after both are gone. It also runs when a failed check leaves the function early.
    const auto restore = qScopeGuard([was] { qputenv("LC_ALL", was); });
    // Must be set before the window is made, as a first start takes its language from it.
    qputenv("LC_ALL", desktop);
    TestEnv env;
    if (!stored.isEmpty())
        env.write_config(stored);
    StdoutCapture out;
    InvoiceApp app;
    // Everything below is checked on a window that was never shown: the stored settings have to be
    // in place when the constructor returns, so that the user never sees the defaults first.
    QVERIFY(!app.isVisible());
    QCOMPARE(app.windowTitle(), QString("Tillory"));
    QCOMPARE(app.geometry(), QRect(100, 100, 1200, 800));
    // Compares the widgets themselves, because the labels alone would not show that a page sits
    // under the wrong title.
    QCOMPARE(app.tab_widget->widget(0), static_cast<QWidget*>(app.settings_tab));
    QCOMPARE(app.tab_widget->widget(1), static_cast<QWidget*>(app.pricelist_tab));
    QCOMPARE(app.tab_widget->widget(2), static_cast<QWidget*>(app.clients_tab));
    QCOMPARE(app.tab_widget->widget(3), static_cast<QWidget*>(app.invoice_tab));
    QCOMPARE(tab_texts(app), tabs);
    QCOMPARE(app.refresh_all_btn->text(), refresh_all);
    QCOMPARE(app.pricelist_tab->currency(), currency);
    QCOMPARE(app.invoice_tab->currency(), currency);
    QCOMPARE(app.invoice_tab->invoice_format(), format);
    // Texts the translator has no key for add warnings; the INFO lines are these two.
    const QStringList log = env.log_text().split('\n', Qt::SkipEmptyParts).filter(" - INFO - ");
    // Exactly two lines also means that applying the language at the start logs it once, not once
    // for each tab.
    QCOMPARE(log.size(), 2);
    QVERIFY(log[0].endsWith("INFO - Tillory started"));
    QVERIFY(log[1].endsWith("INFO - Language changed to: " + language));
    QVERIFY(out.lines().contains("Language set to: " + language));
}

void TestInvoiceApp::button_looks_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QColor>("hover");
    QTest::newRow("refresh all") << "refresh all" << QColor("#FF9800") << QColor("#F57C00");
    QTest::newRow("save settings") << "save settings" << QColor("#4CAF50") << QColor("#45a049");
    // Both record tabs must look alike, so the same four colour pairs are used for each. With the
    // two rows above, this makes ten rows.
    for (const char* tab : {"pricelist", "clients"}) {
        const QString t = tab;
        QTest::newRow(qPrintable(t + " add")) << t + " add" << QColor("#4CAF50") << QColor("#45a049");
        QTest::newRow(qPrintable(t + " edit")) << t + " edit" << QColor("#2196F3") << QColor("#1976D2");
        QTest::newRow(qPrintable(t + " delete")) << t + " delete" << QColor("#f44336") << QColor("#d32f2f");
        QTest::newRow(qPrintable(t + " refresh")) << t + " refresh" << QColor("#FF9800") << QColor("#F57C00");
    }
}

// Takes the colours from the painted pixels, not from the style sheet's text, so a rule that is
// written down but overridden by another one fails here.
void TestInvoiceApp::button_looks()
{
    QFETCH(QString, button);
    QFETCH(QColor, colour);
    QFETCH(QColor, hover);
    TestEnv env;
    StdoutCapture out;
    InvoiceApp app;
    QPushButton* b = button_by_name(app, button);
    QVERIFY(b);
    // Brings the page with the button to the front. The refresh-all button may have a parent that
    // is no page of the tab widget, and the call then leaves the current tab as it is.
    app.tab_widget->setCurrentWidget(b->parentWidget());
    app.show();
    // A hidden window gets no hover, so the mouse move below only has its effect once the window
    // is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    QCOMPARE(background(b), colour);
    // Without a position the pointer goes to the middle of the button, and the second grab then
    // paints the hover colour.
    QTest::mouseMove(b);
    QCOMPARE(background(b), hover);
}

// A currency passed to update_currency reaches the tabs but not the configuration. A language
// change reads the configuration again, so the tabs go from CHF to GBP and back to CHF.
void TestInvoiceApp::language_change_pushes_stored_currency()
{
    TestEnv env;
    env.write_config(R"({"language": "en", "currency": "CHF"})");
    StdoutCapture out;
    InvoiceApp app;
    app.update_currency("GBP");
    QCOMPARE(app.invoice_tab->currency(), QString("GBP"));
    QCOMPARE(app.settings_tab->currency_combo->currentText(), QString("GBP"));
    // The stored currency is CHF all along, and this call is what brings it back over the GBP set
    // above.
    app.change_language("es");
    QCOMPARE(app.invoice_tab->currency(), QString("CHF"));
    QCOMPARE(app.settings_tab->currency_combo->currentText(), QString("CHF"));
    QVERIFY(env.log_text().contains("INFO - Language changed to: es"));
}

// The order of the pushes can't be seen in the final state, so a price list that can't be read
// serves as a probe: its reload shows a box, and the hook looks at the other tabs at that moment.
void TestInvoiceApp::currency_reaches_tabs_in_order()
{
    TestEnv env;
    env.write_config(R"({"language": "en", "currency": "CHF"})");
    write_bytes(env.work_file("pricelist.json"), "not json"); // every reload shows a warning
    StdoutCapture out;
    InvoiceApp app;
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    // Lets the events queued by showing the window run, so that a box they open is there before
    // the boxes are compared.
    QCoreApplication::processEvents();
    // The reads of the broken price list before the window showed warn once,
    // as it shows; each read after the change at once.
    const Box broken = warning_box("Warning", "Error loading pricelist: Invalid value. (at byte 1)");
    QCOMPARE_BOXES(broken);
    // The new currency makes the price list reload once, which gives one more box with the same
    // text.
    app.update_currency("GBP");
    QCOMPARE_BOXES(broken);

    // When the price list reloads, the Settings tab has the new currency; the
    // Invoice tab took the stored one already when it was relabelled.
    QStringList seen;
    // Called while the reload is still under way, so it records what the two tabs hold at that
    // point. Returning Ok stands for the user closing the box.
    MessageBox::set_hook([&](const MessageBox::Shown&) {
        seen << app.settings_tab->currency_combo->currentText() + '/' + app.invoice_tab->currency();
        return QMessageBox::Ok;
    });
    // The language is the one already in use, and the call still pushes the stored currency and
    // reloads the price list.
    app.change_language("en");
    // The hook above refers to local variables of this function, so it is replaced before they go
    // out of scope.
    ui().install();
    // Reading the first element of an empty list is not allowed, so a missing reload has to fail
    // here.
    QVERIFY(!seen.isEmpty());
    // Both tabs held GBP before the change. A reload that came ahead of the pushes would have
    // recorded GBP in one of the two places.
    QCOMPARE(seen.first(), QString("CHF/CHF"));
    QCOMPARE(app.invoice_tab->currency(), QString("CHF"));
}

// The texts of a row are listed in the order in which the test collects them from the widgets, so
// an entry added here needs its widget at the same position there.
void TestInvoiceApp::every_label_in_the_language_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label"); // of the Settings tab's language combo
    QTest::addColumn<QString>("from"); // the stored language; the code itself: started in it
    // Invoice tab: number, due date, client, SWIFT placeholder, subtotal, tax, total;
    // Settings tab: language, company name, the button; price list: page size, Edit
    // button, code column; clients: e-mail column.
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("due"); // the due date 2026-12-15 as its field shows it
    QTest::addColumn<QStringList>("questions"); // Clear, and the price list's Delete: title, text

    // Each call adds two rows for a language, one started in it and one switched to it. For "de"
    // with "en" these are "de from de" and "de from en".
    const auto rows = [](const char* code, const char* label, const char* from, QStringList texts, const char* due,
                          QStringList questions) {
        for (const QString& start : {QString::fromUtf8(code), QString::fromUtf8(from)})
            QTest::addRow("%s from %s", code, qPrintable(start))
                << code << QString::fromUtf8(label) << start << texts << due << questions;
    };
    // English is reached from Chinese, so a label that was built once and never updated can't pass
    // by being English already.
    rows("en", "English", "zh",
        {"Invoice Number:", "Due Date:", "Select Client:", "SWIFT code will appear here when client is selected",
            "Subtotal:", "Tax (8%):", "Total:", "Language:", "Company Name:", "Save Settings", "Items per page:",
            "Edit Item", "Product Code", "Email"},
        "12/15/2026",
        {"Confirm Clear", "Are you sure you want to clear the invoice?", "Confirm Delete",
            "Are you sure you want to delete this item?"});
    rows("sr", "Srpski", "en",
        {"Broj fakture:", "Datum dospeća:", "Izaberite klijenta:",
            "SWIFT kod će se pojaviti ovde kada izaberete klijenta",
            "Međuzbir:", "PDV (8%):", "Ukupno:", "Jezik:", "Naziv firme:", "Sačuvaj podešavanja", "Stavki po strani:",
            "Izmeni stavku", "Šifra proizvoda", "Email"},
        "15.12.2026",
        {"Potvrda čišćenja", "Da li ste sigurni da želite da očistite fakturu?", "Potvrda brisanja",
            "Da li ste sigurni da želite da obrišete ovu stavku?"});
    rows("de", "Deutsch", "en",
        {"Rechnungsnummer:", "Fälligkeitsdatum:", "Kunde auswählen:",
            "Der SWIFT-Code erscheint hier, sobald ein Kunde gewählt ist", "Zwischensumme:", "Steuer (8%):", "Gesamt:",
            "Sprache:", "Firmenname:", "Einstellungen speichern", "Einträge pro Seite:",
            "Artikel bearbeiten", "Artikelnummer", "E-Mail"},
        "15.12.2026",
        {"Leeren bestätigen", "Möchten Sie die Rechnung wirklich leeren?", "Löschen bestätigen",
            "Möchten Sie diesen Artikel wirklich löschen?"});
    rows("es", "Español", "de",
        {"Número de factura:", "Fecha de vencimiento:", "Seleccionar cliente:",
            "El código SWIFT aparecerá aquí al seleccionar un cliente", "Subtotal:", "Impuesto (8%):", "Total:",
            "Idioma:", "Nombre de la empresa:", "Guardar configuración", "Elementos por página:",
            "Editar artículo", "Código de producto", "Correo electrónico"},
        "15/12/2026",
        {"Confirmar limpieza", "¿Seguro que desea vaciar la factura?", "Confirmar eliminación",
            "¿Seguro que desea eliminar este artículo?"});
    rows("zh", "中文", "es",
        {"发票号码：", "到期日：", "选择客户：", "选择客户后，此处将显示 SWIFT 代码", "小计：", "税 (8%)：", "合计：",
            "语言：", "公司名称：", "保存设置", "每页条数：",
            "编辑项目", "产品代码", "电子邮件"},
        "2026/12/15", {"确认清空", "确定要清空发票吗？", "确认删除", "确定要删除此项目吗？"});
}

// Started in a language, or switched to it from another one: no label that the
// tables hold stays in the language the tabs were built in.
void TestInvoiceApp::every_label_in_the_language()
{
    QFETCH(QString, code);
    QFETCH(QString, label);
    QFETCH(QString, from);
    QFETCH(QStringList, texts);
    QFETCH(QString, due);
    QFETCH(QStringList, questions);
    TestEnv env;
    // The stored language is the starting one, so in the rows that switch, the window is first
    // built in the other language.
    env.write_config(QString(R"({"language": "%1"})").arg(from).toUtf8());
    // One item is enough to give the price list a row, which its Delete question below needs.
    write_bytes(env.work_file("pricelist.json"), R"([{"code": "A", "name": "Tea", "price": 2.5, "id": 1}])");
    StdoutCapture out;
    InvoiceApp app;
    // Set through the combo box, as a user would do it, so the connection from the Settings tab to
    // the window is tested too. The rows that start in the language make no change at all.
    if (from != code)
        app.settings_tab->language_combo->setCurrentText(label);

    // Opened only now: the texts made at the change are the ones its widgets show.
    app.tab_widget->setCurrentWidget(app.pricelist_tab);
    app.tab_widget->setCurrentWidget(app.clients_tab);
    app.tab_widget->setCurrentWidget(app.invoice_tab);
    InvoiceTab* invoice = app.invoice_tab;
    // A fixed date gives a known text, and since 15 can't be a month, swapped day and month show
    // up.
    invoice->due_date->setDate(QDate(2026, 12, 15));
    // The number field lies inside a container, and the form row holds that container, so its
    // label is looked up through the parent. The other fields are in their rows directly.
    const QStringList shown{row_label(invoice->invoice_number->parentWidget()), row_label(invoice->due_date),
        row_label(invoice->client_combo), invoice->swift_display->placeholderText(), row_label(invoice->subtotal_label),
        row_label(invoice->tax_label), row_label(invoice->total_label), row_label(app.settings_tab->language_combo),
        row_label(app.settings_tab->company_name), app.settings_tab->save_btn->text(),
        app.pricelist_tab->items_per_page_label->text(), app.pricelist_tab->edit_btn->text(),
        app.pricelist_tab->table->horizontalHeaderItem(1)->text(), app.clients_tab->table->horizontalHeaderItem(3)->text()};
    QCOMPARE(shown, texts);
    // Every text of every tab has its key: nothing falls back to English with a warning.
    QVERIFY2(!env.log_text().contains("Missing i18n key"), qPrintable(env.log_text()));
    // The same date reads 12/15/2026 in English, 15.12.2026 in German and 2026/12/15 in Chinese,
    // so the field's format must follow the language along with the labels.
    QCOMPARE(invoice->due_date->text(), due);

    // The Clear question is taken from the function that makes its texts, without clearing an
    // invoice; the Delete question below is asked by the real button.
    const invoice_texts::Box clear = invoice_texts::clear_question();
    QCOMPARE(QStringList({clear.title, clear.text}), questions.mid(0, 2));
    // Delete works on the current row, so one is chosen before the click.
    app.pricelist_tab->table->setCurrentCell(0, 0);
    // Queued before the click, because the click doesn't return until the question is answered.
    // The answer No leaves the item in the list.
    ui().queue_answer(QMessageBox::No);
    app.pricelist_tab->delete_btn->click();
    QCOMPARE_BOXES(question_box(questions[2], questions[3]));
}

// With no data files at all the refresh still counts as a success: a missing list is not an error,
// unlike a damaged one.
void TestInvoiceApp::refresh_all_success()
{
    TestEnv env;
    StdoutCapture out;
    InvoiceApp app;
    app.refresh_all_btn->click();
    QCOMPARE_BOXES(information_box("Success", "All data has been refreshed successfully!"));
    const QString log = env.log_text();
    QVERIFY(log.contains("INFO - Starting refresh all data"));
    QVERIFY(log.contains("INFO - All data refreshed successfully"));
}

// The files change between the start and the refresh: the clients go from two good records to a
// broken file, and the price list from missing to one item. This shows that one failed reload
// neither stops the other nor discards the data already held.
void TestInvoiceApp::refresh_all_with_damaged_clients()
{
    TestEnv env;
    write_bytes(env.work_file("clients.json"), R"([{"name": "Ana", "id": 1}, {"name": "Bo", "id": 2}])");
    StdoutCapture out;
    InvoiceApp app;
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    // The text breaks off after 10 bytes, where a value should follow, and that is the position
    // the error message names.
    write_bytes(env.work_file("clients.json"), "[{\"name\": ");
    write_bytes(env.work_file("pricelist.json"), R"([{"code": "A", "name": "Tea", "price": 2.5, "id": 1}])");
    app.refresh_all_data();
    // The tab's own warning, and no success box.
    QCOMPARE_BOXES(starting(warning_box("Warning", "Error loading clients: ")));
    app.tab_widget->setCurrentWidget(app.pricelist_tab);
    QCOMPARE(app.pricelist_tab->table->rowCount(), 1); // the price list still reloaded
    // One failed list is enough to withhold the success line, although the price list was
    // reloaded.
    QVERIFY(!env.log_text().contains("All data refreshed successfully"));
    // The invoice editor, not yet opened, keeps its clients and takes the new price list.
    const QStringList printed = out.lines();
    QVERIFY(printed.contains("Error loading clients: Invalid value. (at byte 10)"));
    QVERIFY(printed.contains("Loaded 1 pricelist items"));
    // The Invoice tab keeps the two clients read at the start, because the failed read must not
    // empty its list.
    QCOMPARE(app.invoice_tab->client_data().size(), 2);
    QCOMPARE(app.invoice_tab->pricelist_data().name(0), QString("Tea"));
    app.tab_widget->setCurrentWidget(app.invoice_tab);
    QCOMPARE(app.invoice_tab->client_combo->count(), 2);
    // The entry is the name and the company with " - " between them. This client has no company,
    // so nothing follows the dash.
    QCOMPARE(app.invoice_tab->client_combo->currentText(), QString("Ana - "));
}

// A record handed to the window (a file manager, a second start) opens in the
// Invoice tab as Open Invoice opens it; a file that holds none is told.
void TestInvoiceApp::opens_a_record_in_the_invoice_tab()
{
    TestEnv env;
    write_bytes(env.work_file("invoice_2027-001.json"), R"({"invoice_number": "2027-001", "invoice_date": "2027-01-05",
        "items": [{"name": "Tea", "quantity": 2, "price": 2.5, "tax": 10}], "currency": "EUR"})");
    write_bytes(env.work_file("invoice_settings.json"), R"({"language": "de"})");
    StdoutCapture out;
    InvoiceApp app;
    app.open_record(env.work_file("invoice_2027-001.json"));
    QCOMPARE(app.tab_widget->currentWidget(), app.invoice_tab);
    QCOMPARE(app.invoice_tab->invoice_number->text(), QString("2027-001"));
    QCOMPARE(app.invoice_tab->currency(), QString("EUR"));
    QCOMPARE(app.invoice_tab->lines().size(), size_t(1));
    QCOMPARE_BOXES();

    ui().queue_answer(QMessageBox::Yes); // the proforma in the form gives way, as for Open Invoice
    app.open_record(env.work_file("invoice_settings.json"));
    QCOMPARE_BOXES(question_box("Confirm Open", app.tr("confirm.open_invoice")),
                   warning_box("Warning", "invoice_settings.json holds no invoice record."));
    QCOMPARE(app.invoice_tab->invoice_number->text(), QString("2027-001"));
}

// Everything a start makes observable, in order: the standard-output lines
// with the boxes shown among them, the log, the files written (none), and what
// later actions find. The tabs the user has not opened yet may build their
// widgets later; opening them adds nothing to the log.
void TestInvoiceApp::start_keeps_what_it_makes_observable_in_order()
{
    TestEnv env;
    const QByteArray config = R"({"language": "de", "currency": "EUR"})";
    env.write_config(config);
    // The array ends after a comma and a space, 56 bytes in, which is the position in the expected
    // message. The first item is complete, but none of the damaged list is used.
    write_bytes(env.work_file("pricelist.json"), R"([{"code": "T-1", "name": "Tee", "price": 2.5, "id": 1}, )");
    write_bytes(env.work_file("clients.json"), R"([{"name": "Ana", "company": "Kovač d.o.o.", "swift": "KOVARS22",)"
                                               R"( "id": 1}, {"name": "Bo", "company": "B", "id": 2}])");
    StdoutCapture out;
    // Boxes are printed into the captured output, which puts them in one sequence with the other
    // lines and so shows when each appeared.
    MessageBox::set_hook([](const MessageBox::Shown& box) {
        print_line(("[box] " + box.title + ": " + box.text).toStdString());
        return QMessageBox::Ok;
    });
    // Cuts up to and including the first " - ", so a line begins with its source, as in
    // "InvoiceApp - INFO - Tillory started", and compares the same at any time of day.
    const auto log_lines = [&env] {
        QStringList lines;
        for (const QString& line : env.log_text().split('\n', Qt::SkipEmptyParts))
            lines << line.mid(line.indexOf(" - ") + 3); // without the time
        return lines;
    };
    start_services();
    InvoiceApp app;
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    // Takes the place of the printing hook once the window is up, so later boxes and dialogs go
    // through the queue used below.
    ui().install();

    const QString damaged = "Invalid value. (at byte 56)";
    // The damaged price list is told once, in German, as the window shows.
    QCOMPARE(out.lines(), QStringList({"Config loaded successfully from " + QDir::toNativeSeparators(env.config_file()),
                                       "Loaded 2 clients",
                                       "Error loading pricelist: " + damaged,
                                       "No current invoice file found",
                                       "Language set to: de",
                                       "Item table drawn with 0 rows",
                                       "update_totals called",
                                       "Totals: subtotal 0.00, tax 0.00, total 0.00",
                                       "update_totals called",
                                       "Totals: subtotal 0.00, tax 0.00, total 0.00",
                                       "Invoice format set to: Universal",
                                       "[box] Warnung: Fehler beim Laden der Preisliste: " + damaged}));
    // Kept for a second comparison at the end, which shows that adding a client and opening the
    // tabs wrote nothing more to the log.
    const QStringList log = log_lines();
    // Every text on screen has its key: no "Missing i18n key" warning.
    QCOMPARE(log, QStringList({"InvoiceApp - INFO - Tillory started", "InvoiceApp - INFO - Language changed to: de"}));
    // Compared byte for byte: a start that rewrote the same settings in another layout would fail
    // too.
    QCOMPARE(read_bytes(env.config_file()), config);
    // Only the two files written above may be in the work folder, so a start leaves no invoice
    // file, backup or temporary file there.
    QCOMPARE(QDir(env.work()).entryList(QDir::Files), QStringList({"clients.json", "pricelist.json"}));

    // What later actions find: the lists as read at start.
    QCOMPARE(app.pricelist_tab->records().Size(), 0u);
    // The clients are already in memory although their tab has not been opened, so adding one
    // below builds on both stored records.
    QCOMPARE(app.clients_tab->records().Size(), 2u);
    // Queued before add_record, which opens the dialog and waits for it. The answer fills in the
    // new client and accepts.
    ui().queue_dialog(answer_dialog<ClientDialog>([](ClientDialog& dialog) {
        json::Document cleo;
        json::parse(R"({"name": "Cleo", "company": "C"})", cleo);
        dialog.load_data(cleo);
        return QDialog::Accepted;
    }));
    // Called while the tab is still unopened: saving must work from the records and can't count on
    // the table's widgets.
    app.clients_tab->add_record();
    json::Document saved;
    QVERIFY(json::read_file(env.work_file("clients.json"), saved));
    QCOMPARE(saved.Size(), 3u);
    // The new client must not cost the old ones a field: the whole list is written again, and
    // Ana's code has to come through unchanged.
    QCOMPARE(json::string_member(saved[0], "swift"), std::string("KOVARS22"));
    // The dialog's data has no id, so the tab assigns one; after 1 and 2 it is 3.
    QCOMPARE(saved[2]["id"].GetInt(), 3);

    // Opened, the tabs show what they hold, in the stored language and currency.
    app.tab_widget->setCurrentWidget(app.clients_tab);
    // The table is filled from the records, so it includes the client added before the tab was
    // opened.
    QCOMPARE(app.clients_tab->table->rowCount(), 3);
    QCOMPARE(app.clients_tab->table->item(2, 1)->text(), QString("Cleo"));
    QCOMPARE(app.clients_tab->page_label->text(), QString("Seite: 1 von 1"));
    app.tab_widget->setCurrentWidget(app.pricelist_tab);
    // The damaged price list shows as an empty table, with its labels and currency still in place.
    QCOMPARE(app.pricelist_tab->table->rowCount(), 0);
    QCOMPARE(app.pricelist_tab->currency_label->text(), QString("Währung: EUR"));
    QCOMPARE(app.pricelist_tab->table->horizontalHeaderItem(2)->text(), QString("Artikelbezeichnung"));
    // The same two lines as right after the start, without a warning for a missing text from the
    // tabs opened since.
    QCOMPARE(log_lines(), log);
}

// What is typed reaches the file at the latest as the window closes; a write
// that fails then is asked about, as an editor asks: stay, or close and lose it.
void TestInvoiceApp::nothing_typed_is_lost_at_close_data()
{
    QTest::addColumn<bool>("full_since_a_pause"); // the write after a pause in typing failed, and more was typed
    QTest::addColumn<bool>("full_at_close");
    QTest::addColumn<int>("answer");               // to the question at close
    QTest::addColumn<bool>("closes");
    QTest::newRow("room on the disk") << false << false << int(QMessageBox::NoButton) << true;
    QTest::newRow("full at close, stay") << false << true << int(QMessageBox::No) << false;
    QTest::newRow("full at close, close anyway") << false << true << int(QMessageBox::Yes) << true;
    QTest::newRow("full since a pause, stay") << true << true << int(QMessageBox::No) << false;
}

void TestInvoiceApp::nothing_typed_is_lost_at_close()
{
    QFETCH(bool, full_since_a_pause);
    QFETCH(bool, full_at_close);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    TestEnv env;
    StdoutCapture out;
    auto app = std::make_unique<InvoiceApp>();
    app->tab_widget->setCurrentWidget(app->invoice_tab);
    app->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    ui().install();
    InvoiceTab& tab = *app->invoice_tab;
    const QString file = env.work_file("current_invoice.json");
    type_text(tab.notes_edit, "Pay by Friday.");
    QTRY_VERIFY(read_bytes(file).contains("Pay by Friday.")); // written after the pause
    bool closed = false;
    {
        std::unique_ptr<FullDisk> full;
        if (full_since_a_pause) {
            full = std::make_unique<FullDisk>(16);
            type_text(tab.notes_edit, " Thanks!");
            QTest::qWait(1500); // the pause's write fails, and is told once
            QCOMPARE_BOXES(starting(critical_box("Error", "The invoice in progress could not be saved: ")));
        }
        type_text(tab.notes_edit, " Net 30.");
        if (full_at_close && !full)
            full = std::make_unique<FullDisk>(16);
        if (answer != int(QMessageBox::NoButton))
            ui().queue_answer(QMessageBox::StandardButton(answer));
        closed = app->close();
    }
    QCOMPARE(closed, closes);
    if (full_at_close)
        QCOMPARE_BOXES(question_box("Close Tillory", "The invoice in progress could not be saved: the file grew past "
                                                     "the size the system allows (File too large)\n\nClose anyway and "
                                                     "lose what was typed since it was last saved?"));
    else
        QCOMPARE_BOXES();
    if (closes) {
        QCOMPARE(read_bytes(file).contains("Net 30."), !full_at_close);
        return;
    }
    // Kept open, with what was typed; with room again, the close keeps all of it.
    QVERIFY(app->isVisible());
    QVERIFY(tab.notes_edit->toPlainText().endsWith("Net 30."));
    QVERIFY(app->close());
    QCOMPARE_BOXES();
    QVERIFY(read_bytes(file).contains(full_since_a_pause ? "Pay by Friday. Thanks! Net 30." : "Pay by Friday. Net 30."));
}

TILLORY_TEST_MAIN(TestInvoiceApp)
#include "tst_invoice_app.moc"
