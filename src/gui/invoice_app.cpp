#include "gui/invoice_app.h"

#include "invoice/saved_invoices.h"
#include "gui/widgets/wheel_guard.h"

#include <QDir>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QTimer>

#include <utility>

#include "settings/config.h"
#include "core/logger.h"
#include "gui/widgets/modal_seams.h"
#include "gui/interface_font.h"
#include "gui/qt_translations.h"
#include "locale/simple_translator.h"
#include "gui/tabs/clients_tab.h"
#include "gui/tabs/invoice_tab.h"
#include "gui/tabs/pricelist_tab.h"
#include "gui/tabs/settings_tab.h"
#include "gui/widgets/widget_style.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

InvoiceApp::InvoiceApp(QWidget* parent) : QMainWindow(parent), config(::config())
{
    install_wheel_guard(QCoreApplication::instance());
    interface_font::follow(config.language()); // before the widgets take their fonts
    setWindowTitle("Tillory");
    setGeometry(100, 100, 1200, 800);
    log_info("Tillory started");

    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);

    auto* top = new QHBoxLayout;
    refresh_all_btn = new QPushButton(tr("🔄 Refresh All"), central);
    widget_style::apply(refresh_all_btn, widget_style::Button::RefreshAll);
    connect(refresh_all_btn, &QPushButton::clicked, this, [this] { refresh_all_data(); });
    top->addWidget(refresh_all_btn);
    top->addStretch();
    layout->addLayout(top);

    tab_widget = new QTabWidget(central);
    layout->addWidget(tab_widget);

    // The tabs behind Settings read their files now and make their widgets when
    // first opened: nothing of them is on screen at start. The invoice editor
    // takes the price list and the register as the other two just read them.
    // Made in the window, so that a warning of their reading waits for it to show.
    settings_tab = new SettingsTab(nullptr, SettingsTab::CountryList::AfterShown);
    pricelist_tab = new PricelistTab(tab_widget, DeferredTab::Build::WhenShown);
    clients_tab = new ClientsTab(tab_widget, DeferredTab::Build::WhenShown);
    const MasterLists read = master_lists();
    invoice_tab = new InvoiceTab(nullptr, DeferredTab::Build::WhenShown, &read);
    tab_widget->addTab(settings_tab, "Settings");
    tab_widget->addTab(pricelist_tab, "Pricelist");
    tab_widget->addTab(clients_tab, "Clients");
    tab_widget->addTab(invoice_tab, "Invoice");

    connect(settings_tab, &SettingsTab::language_changed, this, &InvoiceApp::change_language);
    connect(settings_tab, &SettingsTab::currency_changed, this, &InvoiceApp::update_currency);
    connect(settings_tab, &SettingsTab::invoice_format_changed, this, &InvoiceApp::update_invoice_format);

    // A client edited and saved reaches the invoice's client list and buyer at once.
    connect(clients_tab, &RecordTableTab::records_saved, invoice_tab,
            [this] { invoice_tab->reload_clients(clients_tab->file_records()); });
    // So does a product: the item dialog offers it without a Refresh.
    connect(pricelist_tab, &RecordTableTab::records_saved, invoice_tab,
            [this] { invoice_tab->reload_pricelist(pricelist_tab->file_records()); });

    // Clear All Data empties the price list and the register through their own tabs.
    invoice_tab->set_master_data_clearer([this] { return clear_master_data(); });

    load_settings();
}

void InvoiceApp::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (std::exchange(shown, true))
        return;
    // Queued, so that the window paints before the boxes ask for attention.
    QMetaObject::invokeMethod(this, [this] {
        pricelist_tab->show_held_notice();
        clients_tab->show_held_notice();
        invoice_tab->show_restore_notice();
    }, Qt::QueuedConnection);
    // The saved invoices are listed behind the window, so that the first Open
    // Invoice or Next number in a folder of thousands finds the list made: from
    // the first idle turn on, after the window's first paint, which a thread
    // started sooner would share the processor with.
    QTimer::singleShot(0, this, [] { prepare_saved_invoices(QDir::currentPath()); });
}

void InvoiceApp::closeEvent(QCloseEvent* event)
{
    // The fields typed in the last moments are written before the window goes.
    // When that fails (a full disk), the user chooses, as in an editor: stay,
    // and free some room or copy the text away, or close and lose it.
    const Status written = invoice_tab->write_pending(InvoiceTab::Tell::Caller);
    if (!written
        && MessageBox::question(this, tr("confirm.close_unsaved_title"),
                                fill(tr("confirm.close_unsaved"), {QString::fromStdString(written.error)}))
               != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

MasterLists InvoiceApp::master_lists() const
{
    return {pricelist_tab->file_records(), clients_tab->file_records()};
}

Status InvoiceApp::clear_master_data()
{
    if (Status cleared = pricelist_tab->clear_records(); !cleared)
        return Status::failure("the price list was not cleared: " + cleared.error);
    if (Status cleared = clients_tab->clear_records(); !cleared)
        return Status::failure("the client register was not cleared: " + cleared.error);
    return Status::success();
}

void InvoiceApp::open_record(const QString& path)
{
    tab_widget->setCurrentWidget(invoice_tab);
    invoice_tab->open_record(path);
}

QString InvoiceApp::tr(const QString& text) const { return translator().tr(text); }

void InvoiceApp::load_settings()
{
    change_language(config.language());
    invoice_tab->set_invoice_format(config.invoice_format());
}

void InvoiceApp::change_language(const QString& language)
{
    set_language(language);
    qt_translations::install(language); // Qt's own buttons and dialogs follow the interface
    interface_font::follow(language);
    log_info("Language changed to: " + language);
    retranslate_ui();
    settings_tab->retranslate_ui();
    pricelist_tab->retranslate_ui();
    clients_tab->retranslate_ui();
    invoice_tab->retranslate_ui();
    update_currency(config.currency());
}

void InvoiceApp::update_currency(const QString& currency)
{
    {
        // Its chooser tells of the change again: the tabs take it once.
        const QSignalBlocker once(settings_tab);
        settings_tab->set_currency(currency);
    }
    pricelist_tab->set_currency(currency);
    clients_tab->set_currency(currency);
    invoice_tab->set_currency(currency);
}

void InvoiceApp::update_invoice_format(const QString& format_type)
{
    invoice_tab->set_invoice_format(format_type);
}

void InvoiceApp::retranslate_ui()
{
    tab_widget->setTabText(0, tr("Settings"));
    tab_widget->setTabText(1, tr("Pricelist"));
    tab_widget->setTabText(2, tr("Clients"));
    tab_widget->setTabText(3, tr("Invoice"));
    refresh_all_btn->setText(tr("🔄 Refresh All"));
}

void InvoiceApp::refresh_all_data()
{
    log_info("Starting refresh all data");
    try {
        // Each tab shows its own warning; one failure does not stop the others.
        const bool clients_ok = clients_tab->load_clients();
        const bool pricelist_ok = pricelist_tab->load_pricelist();
        const MasterLists read = master_lists();
        invoice_tab->load_data(&read);
        if (clients_ok && pricelist_ok) {
            log_info("All data refreshed successfully");
            MessageBox::information(this, tr("Success"), tr("All data has been refreshed successfully!"));
        }
    } catch (const std::exception& e) {
        log_error(std::string("Error refreshing data: ") + e.what());
        MessageBox::warning(this, tr("Warning"), fill(tr("Error refreshing data: {}"), {QString::fromUtf8(e.what())}));
    }
}
