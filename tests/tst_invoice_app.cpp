#include "config.h"
#include "json_io.h"
#include "logger.h"
#include "invoice_app.h"
#include "services.h"
#include "tabs/clients_tab.h"
#include "tabs/invoice_tab.h"
#include "tabs/pricelist_tab.h"
#include "tabs/settings_tab.h"
#include "test_env.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <QTableWidget>

namespace {
QStringList tab_texts(const InvoiceApp& app)
{
    QStringList tabs;
    for (int i = 0; i < app.tab_widget->count(); ++i)
        tabs << app.tab_widget->tabText(i);
    return tabs;
}

QPushButton* button_by_name(const InvoiceApp& app, const QString& name)
{
    if (name == "refresh all")
        return app.refresh_all_btn;
    if (name == "save settings")
        return app.settings_tab->findChild<QPushButton*>(); // the tab's only button
    RecordTableTab* tab = name.startsWith("pricelist") ? static_cast<RecordTableTab*>(app.pricelist_tab)
                                                       : static_cast<RecordTableTab*>(app.clients_tab);
    if (name.endsWith(" add"))
        return tab->add_btn;
    if (name.endsWith(" edit"))
        return tab->edit_btn;
    if (name.endsWith(" delete"))
        return tab->delete_btn;
    return tab->refresh_btn;
}

// The colour a button is painted with, next to its top edge in the middle.
QColor background(QPushButton* button)
{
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
    void refresh_all_success();
    void refresh_all_with_damaged_clients();
    void start_keeps_what_it_makes_observable_in_order();
};

void TestInvoiceApp::services_then_window_print_in_order()
{
    TestEnv env;
    StdoutCapture out;
    start_services();
    // Before the window: the folders and log, the five locale files, the configuration read.
    QVERIFY(QFileInfo::exists(env.appdata() + "/logs/app.log"));
    for (const char* lang : {"en", "sr", "de", "es", "zh"})
        QVERIFY2(QFileInfo::exists(env.appdata() + "/data/locales/" + lang + "/app.json"), lang);
    QVERIFY(!QFileInfo::exists(env.config_file())); // read, not written
    InvoiceApp app;
    // The services' lines, in order (the Invoice tab's own progress lines aside).
    QStringList lines = out.lines();
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString& line) {
                                   return !line.startsWith("Config") && !line.startsWith("Using")
                                          && !line.startsWith("Language");
                               }),
                lines.end());
    QCOMPARE(lines, QStringList({"Config file not found: " + QDir::toNativeSeparators(env.config_file()),
                                 "Using default configuration", "Language set to: en"}));
}

void TestInvoiceApp::start_applies_stored_settings_before_shown_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QString>("refresh_all");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("language");
    const QStringList english{"Settings", "Pricelist", "Clients", "Invoice"};
    QTest::newRow("fresh account") << QByteArray() << english << "🔄 Refresh All" << "USD" << "Universal" << "en";
    QTest::newRow("German") << QByteArray(R"({"language": "de"})")
                            << QStringList({"Einstellungen", "Preisliste", "Kunden", "Rechnung"})
                            << "🔄 Alles aktualisieren" << "USD" << "Universal" << "de";
    QTest::newRow("no locale file, EUR, ProformaClassic")
        << QByteArray(R"({"language": "fr", "currency": "EUR", "invoice_format": "ProformaClassic"})") << english
        << "🔄 Refresh All" << "EUR" << "ProformaClassic" << "fr";
}

void TestInvoiceApp::start_applies_stored_settings_before_shown()
{
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, tabs);
    QFETCH(QString, refresh_all);
    QFETCH(QString, currency);
    QFETCH(QString, format);
    QFETCH(QString, language);
    TestEnv env;
    if (!stored.isEmpty())
        env.write_config(stored);
    StdoutCapture out;
    InvoiceApp app;
    QVERIFY(!app.isVisible());
    QCOMPARE(app.windowTitle(), QString("Tillory"));
    QCOMPARE(app.geometry(), QRect(100, 100, 1200, 800));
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
    for (const char* tab : {"pricelist", "clients"}) {
        const QString t = tab;
        QTest::newRow(qPrintable(t + " add")) << t + " add" << QColor("#4CAF50") << QColor("#45a049");
        QTest::newRow(qPrintable(t + " edit")) << t + " edit" << QColor("#2196F3") << QColor("#1976D2");
        QTest::newRow(qPrintable(t + " delete")) << t + " delete" << QColor("#f44336") << QColor("#d32f2f");
        QTest::newRow(qPrintable(t + " refresh")) << t + " refresh" << QColor("#FF9800") << QColor("#F57C00");
    }
}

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
    app.tab_widget->setCurrentWidget(b->parentWidget());
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    QCOMPARE(background(b), colour);
    QTest::mouseMove(b);
    QCOMPARE(background(b), hover);
}

void TestInvoiceApp::language_change_pushes_stored_currency()
{
    TestEnv env;
    env.write_config(R"({"language": "en", "currency": "CHF"})");
    StdoutCapture out;
    InvoiceApp app;
    app.update_currency("GBP");
    QCOMPARE(app.invoice_tab->currency(), QString("GBP"));
    QCOMPARE(app.settings_tab->currency_combo->currentText(), QString("GBP"));
    app.change_language("es");
    QCOMPARE(app.invoice_tab->currency(), QString("CHF"));
    QCOMPARE(app.settings_tab->currency_combo->currentText(), QString("CHF"));
    QVERIFY(env.log_text().contains("INFO - Language changed to: es"));
}

void TestInvoiceApp::currency_reaches_tabs_in_order()
{
    TestEnv env;
    env.write_config(R"({"language": "en", "currency": "CHF"})");
    write_bytes(env.work_file("pricelist.json"), "not json"); // every reload shows a warning
    StdoutCapture out;
    InvoiceApp app;
    app.update_currency("GBP");
    ui().take_boxes();

    // When the price list reloads, the Settings tab has the new currency; the
    // Invoice tab took the stored one already when it was relabelled.
    QStringList seen;
    MessageBox::set_hook([&](const MessageBox::Shown&) {
        seen << app.settings_tab->currency_combo->currentText() + '/' + app.invoice_tab->currency();
        return QMessageBox::Ok;
    });
    app.change_language("en");
    ui().install();
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.first(), QString("CHF/CHF"));
    QCOMPARE(app.invoice_tab->currency(), QString("CHF"));
}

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

void TestInvoiceApp::refresh_all_with_damaged_clients()
{
    TestEnv env;
    StdoutCapture out;
    InvoiceApp app;
    write_bytes(env.work_file("clients.json"), "[{\"name\": ");
    write_bytes(env.work_file("pricelist.json"), R"([{"code": "A", "price": 2.5, "id": 1}])");
    app.refresh_all_data();
    // The tab's own warning, and no success box.
    QCOMPARE_BOXES(starting(warning_box("Warning", "Error loading clients: ")));
    QCOMPARE(app.pricelist_tab->table->rowCount(), 1); // the price list still reloaded
    QVERIFY(!env.log_text().contains("All data refreshed successfully"));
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
    write_bytes(env.work_file("pricelist.json"), R"([{"code": "T-1", "name": "Tee", "price": 2.5, "id": 1}, )");
    write_bytes(env.work_file("clients.json"), R"([{"name": "Ana", "company": "Kovač d.o.o.", "swift": "KOVARS22",)"
                                               R"( "id": 1}, {"name": "Bo", "company": "B", "id": 2}])");
    StdoutCapture out;
    MessageBox::set_hook([](const MessageBox::Shown& box) {
        print_line(("[box] " + box.title + ": " + box.text).toStdString());
        return QMessageBox::Ok;
    });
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
    ui().install();

    const QString damaged = "Invalid value. (at byte 56)";
    QCOMPARE(out.lines(), QStringList({"Config loaded successfully from " + QDir::toNativeSeparators(env.config_file()),
                                       "[box] Warning: Error loading pricelist: " + damaged,
                                       "Loaded 2 clients",
                                       "Error loading pricelist: " + damaged,
                                       "No current invoice file found",
                                       "Language set to: de",
                                       "Item table drawn with 0 rows",
                                       "update_totals called",
                                       "Totals: subtotal 0.00, tax 0.00, total 0.00",
                                       "[box] Warnung: Fehler beim Laden der Preisliste: " + damaged,
                                       "update_totals called",
                                       "Totals: subtotal 0.00, tax 0.00, total 0.00",
                                       "Invoice format set to: Universal"}));
    const QStringList log = log_lines();
    QStringList missing_texts;
    for (const char* language : {"en", "de"}) {
        QStringList keys = {"Edit Item", "Delete Item", "Product Code", "Product Name", "Currency: {}",
                            "Email", "Phone", "Address", "City", "Country"};
        if (QString(language) == "en")
            keys.move(4, 0); // the price list's label is made before its table at the first build
        for (const QString& key : keys)
            missing_texts << "InvoiceApp - WARNING - Missing i18n key: " + key + " (lang=" + language + ")";
    }
    QCOMPARE(log, QStringList({"InvoiceApp - INFO - Tillory started"}) + missing_texts.mid(0, 10)
                      + QStringList({"InvoiceApp - INFO - Language changed to: de"}) + missing_texts.mid(10)
                      + QStringList({"InvoiceApp - WARNING - Missing i18n key: Currency: {} (lang=de)"}));
    QCOMPARE(read_bytes(env.config_file()), config);
    QCOMPARE(QDir(env.work()).entryList(QDir::Files), QStringList({"clients.json", "pricelist.json"}));

    // What later actions find: the lists as read at start.
    QCOMPARE(app.pricelist_tab->records().Size(), 0u);
    QCOMPARE(app.clients_tab->records().Size(), 2u);
    ui().queue_dialog(answer_dialog<ClientDialog>([](ClientDialog& dialog) {
        json::Document cleo;
        json::parse(R"({"name": "Cleo", "company": "C"})", cleo);
        dialog.load_data(cleo);
        return QDialog::Accepted;
    }));
    app.clients_tab->add_record();
    json::Document saved;
    QVERIFY(json::read_file(env.work_file("clients.json"), saved));
    QCOMPARE(saved.Size(), 3u);
    QCOMPARE(json::string_member(saved[0], "swift"), std::string("KOVARS22"));
    QCOMPARE(saved[2]["id"].GetInt(), 3);

    // Opened, the tabs show what they hold, in the stored language and currency.
    app.tab_widget->setCurrentWidget(app.clients_tab);
    QCOMPARE(app.clients_tab->table->rowCount(), 3);
    QCOMPARE(app.clients_tab->table->item(2, 1)->text(), QString("Cleo"));
    QCOMPARE(app.clients_tab->page_label->text(), QString("Seite: 1 von 1"));
    app.tab_widget->setCurrentWidget(app.pricelist_tab);
    QCOMPARE(app.pricelist_tab->table->rowCount(), 0);
    QCOMPARE(app.pricelist_tab->currency_label->text(), QString("Currency: EUR"));
    QCOMPARE(app.pricelist_tab->table->horizontalHeaderItem(2)->text(), QString("Product Name"));
    QCOMPARE(log_lines(), log);
}

TILLORY_TEST_MAIN(TestInvoiceApp)
#include "tst_invoice_app.moc"
