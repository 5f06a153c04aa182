#pragma once
#include "core/status.h"

#include <QMainWindow>

class Config;
class QPushButton;
class QTabWidget;
class SettingsTab;
class PricelistTab;
class ClientsTab;
class InvoiceTab;
struct MasterLists;

// The one main window: the Refresh All button over the four tabs.
class InvoiceApp : public QMainWindow {
    Q_OBJECT
public:
    explicit InvoiceApp(QWidget* parent = nullptr);

    void load_settings();
    void change_language(const QString& language);
    void update_currency(const QString& currency);
    void update_invoice_format(const QString& format_type);
    void refresh_all_data();
    void retranslate_ui();
    QString tr(const QString& text) const;
    // Empties the price list and the client register, each file first copied beside it.
    Status clear_master_data();
    // Opens the saved record at `path` in the Invoice tab, as Open Invoice does.
    void open_record(const QString& path);

    QPushButton* refresh_all_btn = nullptr;
    QTabWidget* tab_widget = nullptr;
    SettingsTab* settings_tab = nullptr;
    PricelistTab* pricelist_tab = nullptr;
    ClientsTab* clients_tab = nullptr;
    InvoiceTab* invoice_tab = nullptr;

protected:
    // Once the window is up, what the start could not restore as stored is told.
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The price list and the register as the Pricelist and Clients tabs hold them,
    // each when it is what its file holds.
    MasterLists master_lists() const;

    Config& config;
    bool shown = false;
};
