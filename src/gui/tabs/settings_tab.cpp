/*
 * Edits the program's settings and the user's company data, and tells the rest of the window about
 * a new language, currency or invoice format. The constructor builds the widgets, set_texts labels
 * them and load_settings fills them from the configuration; save_settings checks the number
 * patterns and writes the fields back. The invoice format and the two e-invoice choices are stored
 * as soon as they change. Two flags steer the slots: loading marks values set by the code, and
 * rate_chosen stops the country from proposing a tax rate. The country list can be left short
 * until the tab has been shown.
 */
#include "gui/tabs/settings_tab.h"

#include "settings/config.h"
#include "invoice/invoice_numbers.h"
#include "invoice/number_series.h"
#include "invoice/payment_codes.h"
#include "invoice/payment_reminder.h"
#include "invoice/vat_rates.h"
#include "core/logger.h"
#include "gui/widgets/modal_seams.h"
#include "locale/simple_translator.h"
#include "gui/widgets/form_rows.h"
#include "gui/widgets/widget_style.h"
#include "gui/tabs/record_dialog.h"
#include "einvoice/einvoice_file.h"
#include "einvoice/einvoice_profile.h"
#include "locale/address_order.h"
#include "locale/country_names.h"
#include "locale/i18n.h"
#include "gui/widgets/scroll_column.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace {
// The kinds numbered in series besides the proforma's, as series_patterns holds them.
constexpr DocumentKind issued_kinds[] = {DocumentKind::Invoice, DocumentKind::AdvanceInvoice, DocumentKind::CreditNote,
                                         DocumentKind::Reminder, DocumentKind::Quote};
// The series fields, their labels and their setting keys are matched by position in issued_kinds,
// so a new kind also needs a label in set_texts and an entry in the pattern check of
// save_settings.
constexpr int series_count = int(std::size(issued_kinds));

// A language as the combo shows it, in its own words, and the code under which it is stored.
struct Language {
    const char* label;
    const char* code;
};
constexpr std::array<Language, 5> kLanguages{{
    {"English", "en"}, {"Srpski", "sr"}, {"Deutsch", "de"}, {"Español", "es"}, {"中文", "zh"}}};

// These entries are stored and sent on exactly as shown, so they are not translated.
const QStringList kCurrencies{"USD", "EUR", "CNY", "GBP", "JPY", "CHF", "CAD", "AUD", "MXN", "BRL", "RSD"};
// Stored by name as well: renaming an entry would leave a setting saved under the old name without
// a match.
const QStringList kFormats{"Universal", "ProformaClassic"};

// Turns a stored code into the combo's entry; an unknown code gives English, so the combo always
// finds a match. code_for_label goes the other way with the same fallback.
QString label_for_code(const QString& code)
{
    for (const auto& l : kLanguages)
        if (code == QLatin1String(l.code))
            return QString::fromUtf8(l.label);
    return "English";
}

// Labels are compared as decoded UTF-8, since some hold characters outside ASCII.
QString code_for_label(const QString& label)
{
    for (const auto& l : kLanguages)
        if (label == QString::fromUtf8(l.label))
            return l.code;
    return "en";
}

} // namespace

// The order matters: set_texts and load_settings reach for widgets of both groups, so both groups
// and the Save button must exist before them.
SettingsTab::SettingsTab(QWidget* parent, CountryList countries)
    : QWidget(parent), config(::config()), countries_wait(countries == CountryList::AfterShown)
{
    // The two groups scroll under a Save button that stays in sight: taller
    // than the window's 800 px, they would otherwise stretch the window past
    // the screens of many laptops.
    auto* outer = new QVBoxLayout(this);
    QVBoxLayout* layout = add_scroll_column(outer);
    build_system_group();
    layout->addWidget(system_group);
    build_company_group();
    layout->addWidget(company_group);
    for (QGroupBox* box : {system_group, company_group})
        widget_style::apply_group_box(box);
    layout->addStretch();

    save_btn = new QPushButton(this);
    widget_style::apply(save_btn, widget_style::Button::SaveSettings);
    connect(save_btn, &QPushButton::clicked, this, &SettingsTab::save_settings);
    outer->addWidget(save_btn);

    set_texts();
    // Comes after set_texts, so the stored values are filled into a form that already has its
    // labels and placeholders.
    load_settings();
}

void SettingsTab::build_system_group()
{
    system_group = new QGroupBox(this);
    auto* form = new QFormLayout(system_group);

    // Each combo is filled before it is connected, so filling it runs no slot.
    language_combo = new QComboBox(system_group);
    // Sized for eight characters rather than by measuring its entries: measuring
    // "中文" would load the CJK and emoji fallback fonts at every start.
    language_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Goes with the size policy above: the width comes from this number, and longer entries do not
    // widen the combo.
    language_combo->setMinimumContentsLength(8);
    for (const auto& l : kLanguages)
        language_combo->addItem(QString::fromUtf8(l.label));
    connect(language_combo, &QComboBox::currentTextChanged, this, &SettingsTab::on_language_changed);

    currency_combo = new QComboBox(system_group);
    currency_combo->addItems(kCurrencies);
    // The slot also reads the bank account field, which build_company_group makes only later. A
    // signal sent while filling the combo would reach a widget that does not exist yet.
    connect(currency_combo, &QComboBox::currentTextChanged, this, &SettingsTab::on_currency_changed);

    format_combo = new QComboBox(system_group);
    format_combo->addItems(kFormats);
    connect(format_combo, &QComboBox::currentTextChanged, this, &SettingsTab::on_format_changed);

    for (QWidget* field : {language_combo, currency_combo, format_combo})
        add_row(form, field);
    build_einvoice_rows(form);
}

// Adds the e-invoice format and the choice to keep its file beside the PDF. Both are stored on
// change through store_einvoice_choice, and save_settings does not write them.
void SettingsTab::build_einvoice_rows(QFormLayout* form)
{
    einvoice_combo = new QComboBox(system_group);
    // The formats by their own names; Factur-X's label in the interface language.
    const QStringList labels{"EN 16931", "XRechnung", "SEF (Srbija)", "Peppol BIS 3.0", tr("settings.einvoice_facturx")};
    // Labels are matched to einvoice_formats() by position; a format past the end of the labels is
    // shown by its own name. The name also goes in as the item's data.
    for (int i = 0; i < einvoice_formats().size(); ++i)
        einvoice_combo->addItem(labels.value(i, einvoice_formats()[i]), einvoice_formats()[i]);
    // Connected after the items are added, because the first addItem moves the index from -1 to 0
    // and would otherwise store a choice nobody made. value(index) gives an empty string for -1
    // instead of reading outside the list.
    connect(einvoice_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        const std::string name = einvoice_formats().value(index).toStdString();
        store_einvoice_choice([&] { return config.set("einvoice_profile", name); });
    });
    einvoice_beside_pdf = new QCheckBox(system_group);
    connect(einvoice_beside_pdf, &QCheckBox::toggled, this,
            [this](bool on) { store_einvoice_choice([&] { return config.set("einvoice_beside_pdf", json::Value(on)); }); });
    add_row(form, einvoice_combo);
    add_row(form, einvoice_beside_pdf);
}

// Takes the store as a function, so that nothing is written when loading is set. On failure the
// box is shown and the widget keeps the new choice.
void SettingsTab::store_einvoice_choice(const std::function<Status()>& store)
{
    if (loading)
        return;
    const Status stored = store();
    if (!stored)
        MessageBox::critical(this, tr("Error"),
                             fill(tr("Failed to save settings: {}"), {QString::fromStdString(stored.error)}));
}

// Builds the company rows in the order they appear on screen; each call of line adds the next one.
// Signals are connected only once the widgets their slots use are there.
void SettingsTab::build_company_group()
{
    company_group = new QGroupBox(this);
    auto* form = new QFormLayout(company_group);
    const auto line = [&] {
        auto* edit = new QLineEdit(company_group);
        add_row(form, edit);
        return edit;
    };
    company_name = line();
    company_address = new QTextEdit(company_group);
    // Pasted text loses its formatting here, in keeping with save_settings, which stores the
    // address as plain text.
    company_address->setAcceptRichText(false);
    company_address->setMaximumHeight(80);
    add_row(form, company_address);
    company_city = line();
    company_zip = line();
    company_country = line();
    company_phone = line();
    company_email = line();
    company_tax_id = line();
    // Where a country gives a business a VAT ID and a tax number (Germany's
    // USt-IdNr. and Steuernummer, Austria's UID and Steuernummer), both.
    company_tax_number = new QLineEdit(company_group);
    // The label is kept because show_tax_number_row has to hide it together with its field.
    company_tax_number_label = add_row(form, company_tax_number);
    company_registration = line();
    company_bank = line();
    bank_account_note = new QLabel(company_group);
    bank_account_note->setWordWrap(true);
    bank_account_note->setStyleSheet("color: #c62828;");
    // Hidden until show_bank_account_note finds something to tell about the account.
    bank_account_note->hide();
    form->addRow(QString(), bank_account_note);
    connect(company_bank, &QLineEdit::textChanged, this, [this] { show_bank_account_note(); });
    company_swift = line();
    company_country_code = new QComboBox(company_group);
    widget_style::apply_long_list(company_country_code);
    // Filled before search_countries, which works on a filled combo, and before the index signal
    // is connected below.
    show_company_country({});
    search_countries(company_country_code);
    add_row(form, company_country_code);
    company_contact = line();
    company_place = line();
    invoice_number_pattern = line();
    invoice_number_pattern->setPlaceholderText(default_invoice_number_pattern);
    // Position i belongs to issued_kinds[i] wherever these fields are used.
    for (int i = 0; i < series_count; ++i)
        series_patterns[i] = line();
    standard_rate = new QDoubleSpinBox(company_group);
    // The spin box pulls values outside the range to the nearest end, so a stored 120 would show
    // as 100.
    standard_rate->setRange(0, 100);
    standard_rate->setDecimals(1);
    add_row(form, standard_rate);
    // What a payment reminder charges, in the reminded invoice's currency; 0: nothing.
    reminder_fee = new QDoubleSpinBox(company_group);
    reminder_fee->setRange(0, 1000000);
    reminder_fee->setDecimals(2);
    add_row(form, reminder_fee);
    // A change made while loading is not set counts as the user's own rate; from then on a new
    // country no longer replaces it.
    connect(standard_rate, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this] {
        if (!loading)
            rate_chosen = true;
    });
    // Connected last, since both functions touch fields made above. Refilling the country combo
    // can set this off too, not only a choice by the user.
    connect(company_country_code, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        propose_standard_rate();
        show_tax_number_row();
    });
}

// Shows the tax number row for the countries listed, and for any other country as long as the
// field holds text, so a number already entered is not hidden. It runs on a new country, new texts
// and a load, not while typing: a number cleared under another country leaves the row in sight
// until the next such run.
void SettingsTab::show_tax_number_row()
{
    static const QStringList both{"DE", "AT"};
    const bool shown = both.contains(chosen_country(company_country_code)) || !company_tax_number->text().trimmed().isEmpty();
    company_tax_number->setVisible(shown);
    company_tax_number_label->setVisible(shown);
    // Beside a tax number, the tax ID is the VAT ID.
    set_row_label(company_tax_id, tr(shown ? "pdf.vat_id" : "Tax ID:"));
}

// Proposes the standard rate of the company's country until a rate is chosen, either by editing
// the field, by saving, or by finding a number in the settings.
void SettingsTab::propose_standard_rate()
{
    if (rate_chosen)
        return;
    // Keeps setValue from counting as the user's choice. The earlier value is put back rather than
    // false, because load_settings calls this with loading already set and still needs it
    // afterwards.
    const bool was_loading = std::exchange(loading, true);
    // The chosen code comes first; with "(none)" the country typed as free text is looked up
    // instead.
    QString code = chosen_country(company_country_code);
    if (code.isEmpty())
        code = country_code(company_country->text());
    standard_rate->setValue(proposed_vat_rate(code, config.language()));
    loading = was_loading;
}

// Sets the texts at the start and on each language change. The fields keep what was entered; only
// the country combo is refilled, around its present choice.
void SettingsTab::set_texts()
{
    system_group->setTitle(tr("System Settings"));
    set_row_label(language_combo, tr("Language:"));
    set_row_label(currency_combo, tr("Currency:"));
    set_row_label(format_combo, tr("Invoice Format:"));
    company_group->setTitle(tr("Company Information"));
    const std::pair<QWidget*, const char*> rows[] = {
        {company_name, "Company Name:"}, {company_address, "Address:"}, {company_city, "City:"},
        {company_zip, "ZIP Code:"},      {company_country, "Country:"}, {company_phone, "Phone:"},
        {company_email, "Email:"},       {company_tax_id, "Tax ID:"},   {company_registration, "Registration:"},
        {company_bank, "Bank Account:"}, {company_swift, "SWIFT:"},
        {company_country_code, "settings.country_code"}, {company_contact, "settings.contact_name"},
        {company_place, "settings.place_of_issue"}, {company_tax_number, "settings.tax_number"},
        {invoice_number_pattern, "settings.invoice_number_pattern"}, {einvoice_combo, "settings.einvoice_profile"},
        {standard_rate, "settings.standard_tax_rate"}, {reminder_fee, "settings.reminder_fee"},
    };
    // This gives the tax ID its plain label; show_tax_number_row, called at the end, may turn it
    // into the VAT ID, so it has to come later.
    for (const auto& [field, label] : rows)
        set_row_label(field, tr(label));
    const char* series_labels[] = {"settings.pattern_invoice", "settings.pattern_advance_invoice",
                                   "settings.pattern_credit_note", "settings.pattern_reminder", "settings.pattern_quote"};
    // An empty series pattern numbers on as the kind's documents were numbered;
    // a new series follows the document language's usage, shown in grey.
    const QString language = QString::fromStdString(i18n().current_lang());
    // The placeholder is more than a hint: save_settings takes it as the pattern of an empty field
    // when it looks for two alike.
    for (int i = 0; i < series_count; ++i) {
        set_row_label(series_patterns[i], tr(series_labels[i]));
        series_patterns[i]->setPlaceholderText(language_number_pattern(issued_kinds[i], language));
        series_patterns[i]->setToolTip(tr("settings.pattern_hint"));
    }
    einvoice_beside_pdf->setText(tr("settings.einvoice_beside_pdf"));
    // The entry is found by its format name, not by a fixed position, and changing its text leaves
    // the selection alone.
    einvoice_combo->setItemText(einvoice_formats().indexOf(QStringLiteral("facturx")), tr("settings.einvoice_facturx"));
    // The countries' names in the new language, the choice kept.
    show_company_country(chosen_country(company_country_code));
    save_btn->setText(tr("Save Settings"));
    // The note's text depends on the account and the currency, so it is worked out again rather
    // than translated in place.
    show_bank_account_note();
    show_tax_number_row();
}

// Shows a country as chosen. As long as the full list waits, the combo holds only "(none)" and
// this one country, which is enough for chosen_country to give the right code.
void SettingsTab::show_company_country(const QString& code)
{
    if (!countries_wait) {
        fill_country_combo(company_country_code, code);
        return;
    }
    // Clearing, adding and selecting each move the index, so the connected slots may run several
    // times here; the last run sees the final choice.
    company_country_code->clear();
    company_country_code->addItem(tr("country.none"), QString());
    // " de " becomes "DE" and is selected; a code that is_country_code turns down leaves "(none)"
    // chosen.
    const QString iso = code.trimmed().toUpper();
    if (is_country_code(iso)) {
        company_country_code->addItem(country_display_name(iso, QString::fromStdString(i18n().current_lang())), iso);
        company_country_code->setCurrentIndex(1);
    }
}

// Replaces the short list by the full one. The present choice is read before the combo is
// refilled, so it is kept.
void SettingsTab::list_countries()
{
    // From here on show_company_country fills the whole list, for example after a change of
    // language.
    countries_wait = false;
    fill_country_combo(company_country_code, chosen_country(company_country_code));
}

void SettingsTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Lets the list be asked for once, however often the tab is shown again. When the list was
    // filled from the start, there is nothing to do.
    if (!countries_wait || std::exchange(countries_asked, true))
        return;
    // The first zero timer runs in the turn that paints the window; the list
    // is made in the one after, with the window already on screen.
    QTimer::singleShot(0, this, [this] { QTimer::singleShot(0, this, [this] { list_countries(); }); });
}

// Tells under the account field what is wrong with it, or hides the note. It only informs:
// save_settings stores the account either way. It runs again when the account, the currency or the
// language changes.
void SettingsTab::show_bank_account_note()
{
    using payment_codes::AccountProblem;
    // Stays null when there is nothing to tell, which both empties and hides the label at the end.
    const char* key = nullptr;
    // Where the currency takes no payment code, an account need be no IBAN:
    // only a mistyped IBAN is told.
    const bool coded = payment_codes::has_payment_code(currency_combo->currentText());
    switch (payment_codes::account_problem(company_bank->text())) {
    case AccountProblem::None: break;
    case AccountProblem::NotIban: key = coded ? "settings.account_not_iban" : nullptr; break;
    case AccountProblem::WrongLength: key = "settings.account_wrong_length"; break;
    case AccountProblem::CheckDigits: key = "settings.account_check_digits"; break;
    case AccountProblem::OutsideSepa: key = coded ? "settings.account_outside_sepa" : nullptr; break;
    }
    bank_account_note->setText(key ? tr(key) : QString());
    bank_account_note->setVisible(key != nullptr);
}

QString SettingsTab::tr(const QString& text) const { return translator().tr(text); }

// Fills the form from the configuration. The free-text country is set before the country code,
// because a change of code can make propose_standard_rate read that text.
void SettingsTab::load_settings()
{
    // These combos are not editable, so a stored value missing from the list leaves the selection
    // as it was. Their slots run on a change here as well, since none of the three looks at
    // loading.
    language_combo->setCurrentText(label_for_code(config.language()));
    currency_combo->setCurrentText(config.currency());
    format_combo->setCurrentText(config.invoice_format());

    const json::Value& info = config.get_company_info();
    const auto text = [&](const char* key) { return QString::fromStdString(json::string_member(info, key)); };
    company_name->setText(text("name"));
    company_address->setPlainText(text("address"));
    company_city->setText(text("city"));
    company_zip->setText(text("zip_code"));
    company_country->setText(text("country"));
    company_phone->setText(text("phone"));
    company_email->setText(text("email"));
    company_tax_id->setText(text("tax_id"));
    company_registration->setText(text("registration_number"));
    company_bank->setText(text("bank_account"));
    company_swift->setText(text("swift"));
    invoice_number_pattern->setText(config.get_qstring("invoice_number_pattern", default_invoice_number_pattern));
    // A pattern once saved stays; none saved is shown empty (number_series).
    for (int i = 0; i < series_count; ++i)
        series_patterns[i]->setText(config.get_qstring(number_pattern_key(issued_kinds[i])));
    // Without a code chosen, the one the free-text country names.
    show_company_country(text("country_code").isEmpty() ? country_code(text("country")) : text("country_code"));
    company_contact->setText(text("contact_name"));
    company_place->setText(text("place_of_issue"));
    company_tax_number->setText(text("tax_number"));
    // The country was set before the tax number, so a run started by the country's signal saw the
    // field's earlier text; this one sees the loaded number.
    show_tax_number_row();
    // Shown as stored, without storing it again.
    loading = true;
    const json::Value& rate = config.get(standard_rate_key);
    // A stored number counts as chosen and is shown; without one the rate is proposed from the
    // country.
    rate_chosen = rate.IsNumber();
    if (rate_chosen)
        standard_rate->setValue(rate.GetDouble());
    else
        propose_standard_rate();
    // indexOf gives -1 for a format not in the list; max turns that into 0, the first entry.
    einvoice_combo->setCurrentIndex(std::max(0, einvoice_formats().indexOf(chosen_einvoice_format())));
    // The :: calls the free function that reads the setting; the plain name is the check box.
    einvoice_beside_pdf->setChecked(::einvoice_beside_pdf());
    reminder_fee->setValue(stored_reminder_fee());
    // From here on changes count as the user's and are stored or remembered again.
    loading = false;
}

// Collects the company data, checks the number patterns, then stores setting by setting. The
// checks come before the first store, so a refused pattern leaves the settings untouched.
void SettingsTab::save_settings()
{
    json::Document company(rapidjson::kObjectType);
    auto& alloc = company.GetAllocator();
    const std::pair<const char*, QString> fields[] = {
        {"name", company_name->text()},
        {"address", company_address->toPlainText()},
        {"city", company_city->text()},
        {"zip_code", company_zip->text()},
        {"country", company_country->text()},
        {"phone", company_phone->text()},
        {"email", company_email->text()},
        {"tax_id", company_tax_id->text()},
        {"registration_number", company_registration->text()},
        {"bank_account", company_bank->text()},
        {"swift", company_swift->text()},
    };
    // The keys are string literals, which outlive the document, so StringRef can point to them
    // without a copy. These fields are written even when empty.
    for (const auto& [key, value] : fields)
        company.AddMember(rapidjson::StringRef(key), json::string(value.toStdString(), alloc), alloc);
    // Kept only when given, so a block without them is written as before.
    const std::pair<const char*, QString> einvoice_fields[] = {
        {"country_code", chosen_country(company_country_code)},
        {"contact_name", company_contact->text()},
        {"place_of_issue", company_place->text()},
        {"tax_number", company_tax_number->text()},
    };
    // Spaces alone count as not given, and the spaces around a value are dropped.
    for (const auto& [key, value] : einvoice_fields)
        if (!value.trimmed().isEmpty())
            company.AddMember(rapidjson::StringRef(key), json::string(value.trimmed().toStdString(), alloc), alloc);

    // A pattern whose numbers would be cut to one file name could never give a
    // free number: refused before anything is stored.
    QLineEdit* const patterns[] = {invoice_number_pattern, series_patterns[0], series_patterns[1], series_patterns[2],
                                   series_patterns[3], series_patterns[4]};
    QStringList used;
    // Runs over the proforma's pattern and those of the other series, keeping in used what each
    // field stands for.
    for (QLineEdit* pattern : patterns) {
        if (!InvoiceNumberPattern(pattern->text()).fits_file_name()) {
            MessageBox::warning(this, tr("Warning"), tr("warn.number_pattern_too_long"));
            return;
        }
        // Two kinds of one pattern would number two documents alike, and one file would hold both.
        const QString as_used = pattern->text().trimmed().isEmpty() ? pattern->placeholderText() : pattern->text().trimmed();
        // An empty field counts as its grey placeholder: leaving one series empty and typing that
        // same pattern for another is refused. Upper and lower case make two patterns differ.
        if (used.contains(as_used)) {
            MessageBox::warning(this, tr("Warning"), tr("warn.number_patterns_alike"));
            return;
        }
        used << as_used;
    }
    // Each store writes the file; the first failure stops the save and is shown.
    Status status = config.set("language", code_for_label(language_combo->currentText()).toStdString());
    // Each step runs only if the one before succeeded. What was stored before a failure stays: if
    // the currency fails, the language is already written.
    if (status)
        status = config.set("currency", currency_combo->currentText().toStdString());
    if (status)
        status = config.set("invoice_format", format_combo->currentText().toStdString());
    if (status)
        status = config.set_company_info(company);
    if (status)
        status = config.set("invoice_number_pattern", invoice_number_pattern->text().toStdString());
    // The loop ends at the first failure too, through status in its condition.
    for (int i = 0; i < series_count && status; ++i)
        status = config.set(number_pattern_key(issued_kinds[i]), series_patterns[i]->text().toStdString());
    if (status)
        status = config.set(reminder_fee_key, json::Value(reminder_fee->value()));
    if (status)
        status = config.set(standard_rate_key, json::Value(standard_rate->value()));
    // The rate is now in the settings even if it was only proposed, so it counts as chosen, just
    // as load_settings would find it.
    if (status)
        rate_chosen = true;

    if (status)
        MessageBox::information(this, tr("Success"), tr("Settings saved successfully!"));
    else
        MessageBox::critical(this, tr("Error"),
                             fill(tr("Failed to save settings: {}"), {QString::fromStdString(status.error)}));
}

// Passes on the code, not the label. Nothing is stored here; the language is written by
// save_settings.
void SettingsTab::on_language_changed(const QString& label)
{
    emit language_changed(code_for_label(label));
}

// The currency decides which account problems are worth telling, so the note is brought up to date
// before others hear of the change.
void SettingsTab::on_currency_changed(const QString& code)
{
    show_bank_account_note();
    emit currency_changed(code);
}

// Stored at once, without the Save button. If that fails the user is told, but the signal is still
// sent, so its receivers follow the format shown in the combo.
void SettingsTab::on_format_changed(const QString& name)
{
    const Status stored = config.set("invoice_format", name.toStdString());
    if (!stored) {
        log_warning("Invoice format not stored: " + stored.error);
        MessageBox::critical(this, tr("Error"),
                             fill(tr("Failed to save settings: {}"), {QString::fromStdString(stored.error)}));
    }
    emit invoice_format_changed(name);
}

void SettingsTab::set_currency(const QString& code)
{
    // A code already selected sends no signal, so two places that pass the currency to each other
    // come to rest. A code not in the list is ignored.
    currency_combo->setCurrentText(code);
}

// Needs the new language to be in force already, as set_texts reads the current one.
void SettingsTab::retranslate_ui() { set_texts(); }
