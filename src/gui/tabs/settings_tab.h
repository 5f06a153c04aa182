#pragma once
#include "core/status.h"

#include <QWidget>

#include <functional>

class Config;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QFormLayout;
class QPushButton;
class QTextEdit;

// Language, currency and invoice format, and the company details that head every invoice.
class SettingsTab : public QWidget {
    Q_OBJECT
public:
    // The window's tab names its countries after its first paint (CountryList::AfterShown):
    // naming and sorting them all is the costliest part of its start.
    enum class CountryList { Now, AfterShown };
    explicit SettingsTab(QWidget* parent = nullptr, CountryList countries = CountryList::Now);

    void load_settings();
    void save_settings();
    void on_language_changed(const QString& label);
    void on_currency_changed(const QString& code);
    void on_format_changed(const QString& name);
    void set_currency(const QString& code);
    void retranslate_ui();
    QString tr(const QString& text) const;

    QGroupBox* system_group = nullptr;
    QComboBox* language_combo = nullptr;
    QComboBox* currency_combo = nullptr;
    QComboBox* format_combo = nullptr;
    QGroupBox* company_group = nullptr;
    QLineEdit* company_name = nullptr;
    QTextEdit* company_address = nullptr;
    QLineEdit* company_city = nullptr;
    QLineEdit* company_zip = nullptr;
    QLineEdit* company_country = nullptr;
    QLineEdit* company_phone = nullptr;
    QLineEdit* company_email = nullptr;
    QLineEdit* company_tax_id = nullptr;
    QLineEdit* company_registration = nullptr;
    QLineEdit* company_bank = nullptr;
    // Beside the account: why it can carry no payment code; hidden when it can.
    QLabel* bank_account_note = nullptr;
    QPushButton* save_btn = nullptr;
    QLineEdit* company_swift = nullptr;
    QLineEdit* invoice_number_pattern = nullptr; // the top-level key, not part of company_info
    // The series of the issued documents: invoice, advance invoice, credit note,
    // payment reminder, quote (top-level keys too).
    QLineEdit* series_patterns[5] = {};
    // For e-invoices: the company's country as an ISO code, its contact person
    // and place of issue (kept in company_info only when given); the profile
    // and whether every issued document's PDF gets its e-invoice beside it
    // (top-level keys, stored when changed, as the invoice format is).
    QComboBox* company_country_code = nullptr;
    QLineEdit* company_contact = nullptr;
    QLineEdit* company_place = nullptr;
    // The company's national tax number beside its VAT ID (company_info.tax_number).
    QLineEdit* company_tax_number = nullptr;
    QLabel* company_tax_number_label = nullptr;
    QComboBox* einvoice_combo = nullptr;
    QCheckBox* einvoice_beside_pdf = nullptr;
    // The rate new lines start at (top-level key standard_tax_rate): until one
    // is stored or typed, proposed from the company's country.
    QDoubleSpinBox* standard_rate = nullptr;
    // A payment reminder's fee (top-level key reminder_fee), 0 for none.
    QDoubleSpinBox* reminder_fee = nullptr;

signals:
    void language_changed(const QString& language);
    void currency_changed(const QString& currency);
    void invoice_format_changed(const QString& format_type);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build_system_group();
    void build_company_group();
    // Every text of the tab in the interface language: at build and on every change.
    void set_texts();
    void show_bank_account_note();
    // The company's country chosen: in the full list, or alone while the list waits.
    void show_company_country(const QString& code);
    void list_countries();
    void build_einvoice_rows(QFormLayout* form);
    // Stores one choice as it is made, but not while the stored ones are shown.
    void store_einvoice_choice(const std::function<Status()>& store);
    // The standard rate proposed from the chosen country, unless one was stored or typed.
    void propose_standard_rate();
    // The tax number's row where the company's country has both numbers, or one is stored.
    void show_tax_number_row();

    Config& config;
    bool loading = false; // while the stored settings are shown
    bool countries_wait = false; // the country list is still to be made
    bool countries_asked = false; // its making is on its way
    bool rate_chosen = false; // a standard rate is stored, or the user typed one
};
