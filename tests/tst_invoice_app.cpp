#include "config.h"
#include "invoice_app.h"
#include "tabs/invoice_tab.h"
#include "tabs/pricelist_tab.h"
#include "tabs/settings_tab.h"
#include "test_env.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

class TestInvoiceApp : public QObject {
    Q_OBJECT
private slots:
    void first_start();
    void stored_settings_applied_before_shown();
    void stored_german_labels_before_shown();
    void language_change_pushes_stored_currency();
    void currency_reaches_tabs_in_order();
    void refresh_all_success();
    void refresh_all_with_damaged_clients();
};

void TestInvoiceApp::first_start()
{
    TestEnv env;
    StdoutCapture out;
    InvoiceApp app;
    QCOMPARE(app.windowTitle(), QString("Tillory"));
    QCOMPARE(app.geometry(), QRect(100, 100, 1200, 800));
    QCOMPARE(app.refresh_all_btn->text(), QString("🔄 Refresh All"));
    QStringList tabs;
    for (int i = 0; i < app.tab_widget->count(); ++i)
        tabs << app.tab_widget->tabText(i);
    QCOMPARE(tabs, QStringList({"Settings", "Pricelist", "Clients", "Invoice"}));
    QCOMPARE(app.tab_widget->widget(0), static_cast<QWidget*>(app.settings_tab));
    QCOMPARE(app.tab_widget->widget(3), static_cast<QWidget*>(app.invoice_tab));
    QCOMPARE(app.invoice_tab->currency(), QString("USD"));
    QCOMPARE(app.invoice_tab->invoice_format(), QString("Universal"));
    // Texts the translator has no key for add warnings; the INFO lines are these two.
    const QStringList log = env.log_text().split('\n', Qt::SkipEmptyParts).filter(" - INFO - ");
    QCOMPARE(log.size(), 2);
    QVERIFY(log[0].endsWith("INFO - Tillory started"));
    QVERIFY(log[1].endsWith("INFO - Language changed to: en"));
    QVERIFY(out.lines().contains("Language set to: en"));
}

void TestInvoiceApp::stored_german_labels_before_shown()
{
    TestEnv env;
    env.write_config(R"({"language": "de"})");
    StdoutCapture out;
    InvoiceApp app;
    QVERIFY(!app.isVisible());
    QStringList tabs;
    for (int i = 0; i < app.tab_widget->count(); ++i)
        tabs << app.tab_widget->tabText(i);
    QCOMPARE(tabs, QStringList({"Einstellungen", "Preisliste", "Kunden", "Rechnung"}));
    QCOMPARE(app.refresh_all_btn->text(), QString("🔄 Alles aktualisieren"));
    QVERIFY(env.log_text().contains("INFO - Language changed to: de"));
}

void TestInvoiceApp::stored_settings_applied_before_shown()
{
    TestEnv env;
    env.write_config(R"({"language": "fr", "currency": "EUR", "invoice_format": "ProformaClassic"})");
    StdoutCapture out;
    InvoiceApp app;
    QVERIFY(!app.isVisible());
    QCOMPARE(app.invoice_tab->currency(), QString("EUR"));
    QCOMPARE(app.invoice_tab->invoice_format(), QString("ProformaClassic"));
    QCOMPARE(app.tab_widget->tabText(1), QString("Pricelist")); // no "fr" texts: English
    QVERIFY(env.log_text().contains("INFO - Language changed to: fr"));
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

    // When the price list reloads, the Settings tab has the new currency and the
    // Invoice tab does not have it yet.
    QStringList seen;
    MessageBox::set_hook([&](const MessageBox::Shown&) {
        seen << app.settings_tab->currency_combo->currentText() + '/' + app.invoice_tab->currency();
        return QMessageBox::Ok;
    });
    app.change_language("en");
    ui().install();
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.first(), QString("CHF/GBP"));
    QCOMPARE(app.invoice_tab->currency(), QString("CHF"));
}

void TestInvoiceApp::refresh_all_success()
{
    TestEnv env;
    StdoutCapture out;
    InvoiceApp app;
    app.refresh_all_btn->click();
    const auto boxes = ui().take_boxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].kind, MessageBox::Kind::Information);
    QCOMPARE(boxes[0].title, QString("Success"));
    QCOMPARE(boxes[0].text, QString("All data has been refreshed successfully!"));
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
    const auto boxes = ui().take_boxes();
    QCOMPARE(boxes.size(), 1); // the tab's own warning, and no success box
    QCOMPARE(boxes[0].kind, MessageBox::Kind::Warning);
    QVERIFY(boxes[0].text.startsWith("Error loading clients: "));
    QCOMPARE(app.pricelist_tab->table->rowCount(), 1); // the price list still reloaded
    QVERIFY(!env.log_text().contains("All data refreshed successfully"));
}

TILLORY_TEST_MAIN(TestInvoiceApp)
#include "tst_invoice_app.moc"
