/*
 * Drives the settings page through its own widgets and compares what results: the config file on
 * disk, the message boxes, the emitted signals and the state of the invoice tab. Each test makes a
 * TestEnv, writes a starting config into it where one is needed, and only then builds a
 * SettingsTab or the whole InvoiceApp, because the widgets take their first values while they are
 * built. Tests of the tab alone show its own behaviour, while those with InvoiceApp also show how
 * a choice reaches the rest of the window. Between them they fix which choices are stored at once
 * and which wait for save_settings().
 */
#include "settings/config.h"
#include "invoice/vat_rates.h"
#include "invoice/payment_codes.h"
#include "locale/simple_translator.h"
#include "gui/invoice_app.h"
#include "gui/tabs/invoice_tab.h"
#include "gui/tabs/settings_tab.h"
#include "gui/tabs/record_dialog.h"
#include "gui/widgets/combo_search.h"
#include "test_env.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTextEdit>

namespace {

// Reads the file anew on each call, so a test sees what was really written and not what the
// program holds in memory. The document is returned by value: a reference into it lasts only as
// long as the document, so a test that keeps one must first store the result in a variable.
json::Document stored(const TestEnv& env)
{
    json::Document d;
    json::read_file(env.config_file(), d);
    return d;
}

// Matches only while the interface is English; a test that saves in another language has to spell
// out that language's texts.
const Box saved_box = information_box("Success", "Settings saved successfully!");
} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot whose name ends in
// _data supplies the rows for the slot named like it without that ending. A renamed test therefore
// needs its _data slot renamed too.
class TestSettingsTab : public QObject {
    Q_OBJECT
private slots:
    void stored_format_written_once_while_built();
    void value_not_offered_shown_and_saved_as_default_data();
    void value_not_offered_shown_and_saved_as_default();
    void currency_then_language_without_saving();
    void choosing_language_stores_nothing();
    void saves_company_block_data();
    void saves_company_block();
    void invoice_number_pattern_data();
    void invoice_number_pattern();
    void series_patterns_by_language_data();
    void series_patterns_by_language();
    void pattern_past_a_file_name_refused_data();
    void pattern_past_a_file_name_refused();
    void failed_save_shows_error_not_success();
    void german_relabels_every_text();
    void bank_account_note_data();
    void bank_account_note();
    void einvoice_settings();
    void vat_id_and_tax_number_apart();
    void window_lists_countries_after_shown();
    void standard_rate_proposed_from_the_country();
    void countries_follow_the_language_and_typing_data();
    void countries_follow_the_language_and_typing();
};

// Showing a stored format while the tab is built goes through the same storing step as a choice by
// the user, so the constructor saves once and leaves a backup of the file. The test holds that to
// a single save, with no format signal to follow.
void TestSettingsTab::stored_format_written_once_while_built()
{
    TestEnv env;
    env.write_config(R"({"language": "en", "invoice_format": "ProformaClassic"})");
    // Capturing has to start before the tab exists, since the one save counted below happens
    // inside its constructor.
    StdoutCapture out;
    SettingsTab tab;
    QSignalSpy spy(&tab, &SettingsTab::invoice_format_changed);
    QCOMPARE(tab.format_combo->currentText(), QString("ProformaClassic"));
    QCOMPARE(QString::fromStdString(out.text()).count("Config saved successfully"), 1);
    QVERIFY(QFileInfo::exists(env.appdata() + "/data/config.json.backup"));
    QCOMPARE(spy.count(), 0);
}

void TestSettingsTab::value_not_offered_shown_and_saved_as_default_data()
{
    QTest::addColumn<QByteArray>("stored_text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("saved");
    // What the invoice tab uses, which can differ from what the settings page shows: with SEK
    // stored, the page falls back to USD while the invoice tab goes on with SEK.
    QTest::addColumn<QString>("tabs_currency");
    // With no currency stored the tabs use USD, so this row changes nothing but the language: "fr"
    // is shown as English and replaced by "en" on saving.
    QTest::newRow("language fr") << QByteArray(R"({"language": "fr"})") << "language" << "English" << "en"
                                 << "USD";
    // The other tabs keep the stored code: saving tells no tab.
    QTest::newRow("currency SEK") << QByteArray(R"({"language": "en", "currency": "SEK"})") << "currency"
                                  << "USD" << "USD" << "SEK";
}

void TestSettingsTab::value_not_offered_shown_and_saved_as_default()
{
    QFETCH(QByteArray, stored_text);
    QFETCH(QString, key);
    QFETCH(QString, shown);
    QFETCH(QString, saved);
    QFETCH(QString, tabs_currency);
    TestEnv env;
    env.write_config(stored_text);
    StdoutCapture out;
    InvoiceApp app;
    // The key selects both the combo to look at and the member to read back. Whatever is not
    // "language" is taken as the currency, so a row for a third setting would need a branch here.
    QComboBox* combo = key == "language" ? app.settings_tab->language_combo : app.settings_tab->currency_combo;
    QCOMPARE(combo->currentText(), shown);
    QCOMPARE(app.invoice_tab->currency(), tabs_currency);
    app.settings_tab->save_settings();
    QCOMPARE_BOXES(saved_box);
    QCOMPARE(QString::fromStdString(json::string_member(stored(env), key.toStdString())), saved);
    // Asked again after the save: the file now holds USD in the SEK row, yet the invoice tab must
    // still answer SEK.
    QCOMPARE(app.invoice_tab->currency(), tabs_currency);
}

// A chosen currency reaches the invoice tab at once but is not stored. A language switch then
// applies the stored currency again, so the unsaved EUR gives way to RSD both in the invoice tab
// and in the combo. Any test that sets both must set the language first.
void TestSettingsTab::currency_then_language_without_saving()
{
    TestEnv env;
    env.write_config(R"({"language": "en", "currency": "RSD"})");
    StdoutCapture out;
    InvoiceApp app;
    app.settings_tab->currency_combo->setCurrentText("EUR");
    QCOMPARE(app.invoice_tab->currency(), QString("EUR"));
    app.settings_tab->language_combo->setCurrentText("Deutsch");
    QCOMPARE(app.invoice_tab->currency(), QString("RSD"));
    QCOMPARE(app.settings_tab->currency_combo->currentText(), QString("RSD"));
}

// Language and currency are only announced by signal and wait for Save, whereas the invoice format
// is written as soon as it is chosen. No config is written beforehand, so the mere existence of
// the file tells whether something was stored.
void TestSettingsTab::choosing_language_stores_nothing()
{
    TestEnv env;
    StdoutCapture out;
    SettingsTab tab;
    QSignalSpy languages(&tab, &SettingsTab::language_changed);
    QSignalSpy currencies(&tab, &SettingsTab::currency_changed);
    QSignalSpy formats(&tab, &SettingsTab::invoice_format_changed);
    tab.language_combo->setCurrentText("中文");
    tab.currency_combo->setCurrentText("JPY");
    // takeFirst removes the entry it returns, so the spies are empty again and the count at the
    // end covers only the two set_currency calls.
    QCOMPARE(languages.takeFirst().at(0).toString(), QString("zh"));
    QCOMPARE(currencies.takeFirst().at(0).toString(), QString("JPY"));
    // Must come before the format is chosen, because that choice creates the file.
    QVERIFY(!QFileInfo::exists(env.config_file()));
    tab.format_combo->setCurrentText("ProformaClassic"); // a format is stored at once
    QCOMPARE(formats.takeFirst().at(0).toString(), QString("ProformaClassic"));
    QCOMPARE(json::string_member(stored(env), "invoice_format"), std::string("ProformaClassic"));
    tab.set_currency("XYZ"); // not offered: nothing happens
    tab.set_currency("JPY"); // already shown: nothing happens
    QCOMPARE(currencies.count(), 0);
}

void TestSettingsTab::saves_company_block_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("block");
    // The block lists the keys in the order they are stored. Country code, contact, place of issue
    // and tax number are missing from it because they are left out when empty, while the older
    // keys are written even as empty strings. Inside the raw literal \n stays two characters,
    // which the JSON parser turns into the line break typed in the address.
    QTest::newRow("three-line address")
        << "Mlekara Đurić" << "Ulica 1\nSprat 2\n11000 Beograd"
        << QByteArray(R"({"name":"Mlekara Đurić","address":"Ulica 1\nSprat 2\n11000 Beograd","city":"",)"
                      R"("zip_code":"","country":"","phone":"","email":"","tax_id":"","registration_number":"",)"
                      R"("bank_account":"","swift":""})");
    QTest::newRow("all empty") << "" << ""
                               << QByteArray(R"({"name":"","address":"","city":"","zip_code":"","country":"",)"
                                             R"("phone":"","email":"","tax_id":"","registration_number":"",)"
                                             R"("bank_account":"","swift":""})");
}

void TestSettingsTab::saves_company_block()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QByteArray, block);
    TestEnv env;
    StdoutCapture out;
    SettingsTab tab;
    tab.company_name->setText(name);
    tab.company_address->setPlainText(address);
    tab.save_settings();
    QCOMPARE_BOXES(saved_box);
    json::Document expected;
    QVERIFY(json::parse(block.toStdString(), expected));
    const json::Document file = stored(env);
    // Both sides go through the same writer, so spacing in the expected text does not matter, but
    // a missing, additional or reordered key makes the comparison fail.
    QCOMPARE(QString::fromStdString(json::write(file["company_info"], 0)),
             QString::fromStdString(json::write(expected, 0)));
    // One save stores twelve times, in order (the six number patterns, the reminder fee, then the standard rate).
    QCOMPARE(QString::fromStdString(out.text()).count("Config saved successfully"), 12);
}

void TestSettingsTab::invoice_number_pattern_data()
{
    QTest::addColumn<QByteArray>("stored_text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed"); // empty: left as shown
    QTest::addColumn<QString>("saved");
    QTest::newRow("default") << QByteArray(R"({"language": "en"})") << "{YYYY}-{NNN}" << "" << "{YYYY}-{NNN}";
    // A slash is allowed in a pattern and comes back unchanged: R-{YY}/{NNNN} is shown and saved
    // just as it was stored.
    QTest::newRow("stored") << QByteArray(R"({"language": "en", "invoice_number_pattern": "R-{YY}/{NNNN}"})")
                            << "R-{YY}/{NNNN}" << "" << "R-{YY}/{NNNN}";
    QTest::newRow("typed") << QByteArray(R"({"language": "en"})") << "{YYYY}-{NNN}" << "{YYYY}{MM}-{NN}"
                           << "{YYYY}{MM}-{NN}";
}

// A top-level key of its own, beside company_info, stored with the rest on Save Settings.
void TestSettingsTab::invoice_number_pattern()
{
    QFETCH(QByteArray, stored_text);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    TestEnv env;
    env.write_config(stored_text);
    StdoutCapture out;
    SettingsTab tab;
    QCOMPARE(tab.invoice_number_pattern->text(), shown);
    if (!typed.isEmpty())
        tab.invoice_number_pattern->setText(typed);
    tab.save_settings();
    QCOMPARE_BOXES(saved_box);
    const json::Document file = stored(env);
    QCOMPARE(QString::fromStdString(json::string_member(file, "invoice_number_pattern")), saved);
    // Guards the place of the key: the pattern belongs at the top level, and a copy inside
    // company_info would fail here.
    QVERIFY(!json::member(file["company_info"], "invoice_number_pattern"));
    // The issued documents' series beside it, each its own: none typed is kept
    // empty, so that a series goes on as it was numbered (number_series).
    QVERIFY(json::member(file, "invoice_number_pattern_invoice"));
    QCOMPARE(QString::fromStdString(json::string_member(file, "invoice_number_pattern_invoice")), QString());
    QCOMPARE(QString::fromStdString(json::string_member(file, "invoice_number_pattern_credit_note")), QString());
}

// A series pattern once saved is shown and kept; none saved shows in grey the
// usage of the interface's language for a new series.
void TestSettingsTab::series_patterns_by_language_data()
{
    QTest::addColumn<QByteArray>("stored_text");
    QTest::addColumn<QStringList>("texts");        // invoice, advance invoice, credit note
    QTest::addColumn<QStringList>("placeholders");
    QTest::newRow("English") << QByteArray(R"({"language": "en"})") << QStringList{"", "", ""}
                             << QStringList{"INV-{YYYY}-{NNN}", "ADV-{YYYY}-{NNN}", "CN-{YYYY}-{NNN}"};
    QTest::newRow("German") << QByteArray(R"({"language": "de"})") << QStringList{"", "", ""}
                            << QStringList{"RE-{YYYY}-{NNN}", "AZ-{YYYY}-{NNN}", "RK-{YYYY}-{NNN}"};
    QTest::newRow("Spanish, rectificativas apart") << QByteArray(R"({"language": "es"})") << QStringList{"", "", ""}
                                                   << QStringList{"F-{YYYY}-{NNN}", "FA-{YYYY}-{NNN}", "R-{YYYY}-{NNN}"};
    QTest::newRow("Serbian") << QByteArray(R"({"language": "sr"})") << QStringList{"", "", ""}
                             << QStringList{"{NNN}/{YYYY}", "AV-{NNN}/{YYYY}", "KO-{NNN}/{YYYY}"};
    // Text and placeholder are independent. The stored INV- pattern fills the invoice field
    // although the language is German, while the grey hint behind it is still the German RE-
    // pattern.
    QTest::newRow("saved before") << QByteArray(R"({"language": "de", "invoice_number_pattern_invoice": "INV-{YYYY}-{NNN}"})")
                                  << QStringList{"INV-{YYYY}-{NNN}", "", ""}
                                  << QStringList{"RE-{YYYY}-{NNN}", "AZ-{YYYY}-{NNN}", "RK-{YYYY}-{NNN}"};
}

void TestSettingsTab::series_patterns_by_language()
{
    QFETCH(QByteArray, stored_text);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, placeholders);
    TestEnv env;
    env.write_config(stored_text);
    json::Document config;
    // The row's text is parsed a second time just to learn its language. No InvoiceApp is built
    // here to apply it, and the placeholders depend on the language in force when the tab is
    // built.
    QVERIFY(json::parse(stored_text.toStdString(), config));
    set_language(QString::fromStdString(json::string_member(config, "language"))); // as the window applies it
    SettingsTab tab;
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(tab.series_patterns[i]->text(), texts[i]);
        QCOMPARE(tab.series_patterns[i]->placeholderText(), placeholders[i]);
    }
    tab.save_settings();
    // The success box is worded in the interface language, so saved_box would not match the German
    // rows; the boxes are taken here without a comparison.
    ui().take_boxes();
    // A placeholder must not be saved as if it had been typed: where the invoice field was empty
    // the stored value stays empty, and in the last row it stays INV-{YYYY}-{NNN}.
    QCOMPARE(QString::fromStdString(json::string_member(stored(env), "invoice_number_pattern_invoice")), texts[0]);
}

// A pattern whose numbers cannot fit a file name is refused with a message,
// and nothing of the form is stored.
void TestSettingsTab::pattern_past_a_file_name_refused_data()
{
    QTest::addColumn<int>("field"); // -1 the proforma's, else the series of invoice, advance, credit note
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("told");
    const QString too_long = "The invoice number pattern is too long: its numbers would not fit in a file name, and "
                             "every invoice would share one file. Please shorten it.";
    const QString alike = "Each kind of document needs a number pattern of its own: two alike would number two "
                          "documents the same.";
    // The pattern is 205 characters long before any number is filled in: 200 letters and the five
    // of {NNN}.
    QTest::newRow("too long") << -1 << QString(200, QLatin1Char('x')) + "{NNN}" << too_long;
    QTest::newRow("a series too long") << 2 << QString(200, QLatin1Char('x')) + "{NNN}" << too_long;
    // {YYYY}-{NNN} is what the proforma field shows when nothing is stored, so typing it for
    // invoices makes two kinds alike without the proforma field being touched.
    QTest::newRow("invoices as proformas") << 0 << "{YYYY}-{NNN}" << alike;
    // Two rules meet here. The invoice field is empty, yet it counts as its English default
    // INV-{YYYY}-{NNN}, and the leading space typed for credit notes does not make the pattern a
    // different one.
    QTest::newRow("credit notes as invoices") << 2 << " INV-{YYYY}-{NNN}" << alike;
}

void TestSettingsTab::pattern_past_a_file_name_refused()
{
    QFETCH(int, field);
    QFETCH(QString, pattern);
    QFETCH(QString, told);
    TestEnv env;
    env.write_config(R"({"language": "en"})");
    SettingsTab tab;
    // Taken after the tab is built, because building it can itself write the file, as
    // stored_format_written_once_while_built shows. An earlier copy could differ for that reason
    // alone.
    const QByteArray before = read_bytes(env.config_file());
    (field < 0 ? tab.invoice_number_pattern : tab.series_patterns[field])->setText(pattern);
    // A valid change made along with the refused pattern. If the save stored some fields before
    // checking the patterns, this name would reach the file and the byte comparison would fail.
    tab.company_name->setText("Acme");
    tab.save_settings();
    QCOMPARE_BOXES(warning_box("Warning", told));
    QCOMPARE(read_bytes(env.config_file()), before);
}

void TestSettingsTab::failed_save_shows_error_not_success()
{
    TestEnv env;
    StdoutCapture out;
    SettingsTab tab;
    // Blocked only after the tab is built, so that construction runs normally and the save is the
    // step that fails.
    env.block_config_folder();
    tab.save_settings();
    // Only the start of the message is compared, since the text after the colon gives the cause.
    // As the list of boxes is compared as a whole, a success box shown beside the error would fail
    // too.
    QCOMPARE_BOXES(starting(critical_box("Error", "Failed to save settings: ")));
}

// Every label of the tab follows the language; before, the row labels and the
// button kept the English texts they were built with.
void TestSettingsTab::german_relabels_every_text()
{
    TestEnv env;
    StdoutCapture out;
    InvoiceApp app;
    app.settings_tab->language_combo->setCurrentText("Deutsch");
    QCOMPARE(app.settings_tab->system_group->title(), QString("Systemeinstellungen"));
    QCOMPARE(app.settings_tab->company_group->title(), QString("Firmeninformationen"));
    QStringList labels;
    // findChildren searches all levels below the tab, so labels nested in the group boxes are
    // included, and a row label left untranslated is found wherever it sits.
    for (auto* label : app.settings_tab->findChildren<QLabel*>())
        labels << label->text();
    for (const char* german : {"Sprache:", "Währung:", "Rechnungsformat:", "Firmenname:", "Adresse:", "E-Mail:"})
        QVERIFY2(labels.contains(QString::fromUtf8(german)), german);
    for (const char* english : {"Language:", "Currency:", "Company Name:", "Address:"})
        QVERIFY2(!labels.contains(english), english);
    QStringList buttons;
    for (auto* button : app.settings_tab->findChildren<QPushButton*>())
        buttons << button->text();
    // Compares the complete list: the tab must hold exactly one push button. Adding another one
    // anywhere below the tab means extending this list.
    QCOMPARE(buttons, QStringList({"Einstellungen speichern"}));
    QVERIFY(!QFileInfo::exists(env.config_file())); // not stored until saved
}

// Beside the account, in the interface language: why no payment code can be drawn.
void TestSettingsTab::bank_account_note_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("note"); // empty: hidden
    QTest::newRow("SEPA IBAN") << "DE89 3704 0044 0532 0130 00" << "English" << "EUR" << "";
    QTest::newRow("Serbian account") << "160-12345-95" << "English" << "RSD" << "";
    // The same account as in the row above, in its long form: 160, then 12345 filled up with zeros
    // to thirteen digits, then 95.
    QTest::newRow("Serbian IBAN") << "RS35160000000001234595" << "Srpski" << "RSD" << "";
    QTest::newRow("none") << "" << "English" << "EUR" << "";
    QTest::newRow("not an IBAN") << "12345" << "English" << "EUR"
                                 << "No payment code: this is not a valid IBAN or Serbian account.";
    // The valid IBAN of the first row with its check digits lowered from 89 to 88, so the digits
    // are the only thing wrong.
    QTest::newRow("check digits") << "DE88 3704 0044 0532 0130 00" << "Deutsch" << "EUR"
                                  << "Kein Zahlungscode: Die Prüfziffern sind falsch.";
    QTest::newRow("outside SEPA") << "TR330006100519786457841326" << "Srpski" << "EUR"
                                  << "Nema koda za plaćanje: zemlja banke nije u SEPA području.";
    // One digit too many: 23 characters where a German IBAN has 22. The check digits 54 do fit
    // this longer number, so the length is the only thing that can be reported. The currency is
    // RSD, which shows that the note is not limited to EUR.
    QTest::newRow("length") << "DE543704004405320130001" << "Español" << "RSD"
                            << "Sin código de pago: la longitud del IBAN no corresponde a su país.";
    QTest::newRow("Chinese") << "TR330006100519786457841326" << "中文" << "EUR"
                             << "无法生成付款码：银行所在国家不在 SEPA 区域内。";
    // A currency without payment codes takes any account; a mistyped IBAN is still told.
    QTest::newRow("Chinese account, CNY") << "6222 0202 0000 1234 567" << "中文" << "CNY" << "";
    QTest::newRow("not an IBAN, USD") << "12345" << "English" << "USD" << "";
    // The same account that is refused for EUR. Lying outside SEPA only matters where a payment
    // code could be drawn, so with GBP the note stays hidden.
    QTest::newRow("outside SEPA, GBP") << "TR330006100519786457841326" << "English" << "GBP" << "";
    QTest::newRow("check digits, USD") << "DE88 3704 0044 0532 0130 00" << "English" << "USD"
                                       << "No payment code: the check digits are wrong.";
}

void TestSettingsTab::bank_account_note()
{
    QFETCH(QString, account);
    QFETCH(QString, language);
    QFETCH(QString, currency);
    QFETCH(QString, note);
    TestEnv env;
    StdoutCapture out;
    InvoiceApp app;
    SettingsTab& tab = *app.settings_tab;
    // A language switch brings the stored currency back: the currency after it.
    tab.language_combo->setCurrentText(language);
    tab.currency_combo->setCurrentText(currency);
    tab.company_bank->setText(account);
    QCOMPARE(tab.bank_account_note->text(), note);
    // The window is never shown in this test, so isVisible() would be false in every row.
    // isVisibleTo(&tab) tells instead whether the note would appear once the tab does.
    QCOMPARE(tab.bank_account_note->isVisibleTo(&tab), !note.isEmpty());
    // The note follows the currency chosen afterwards too.
    tab.currency_combo->setCurrentText("EUR");
    // With EUR the note must show exactly when account_problem finds something. The row with 12345
    // and USD, for example, starts with the note hidden and must show it now, although the account
    // was not touched.
    QCOMPARE(tab.bank_account_note->isVisibleTo(&tab),
             payment_codes::account_problem(account) != payment_codes::AccountProblem::None);
}


// The company's country, contact and place of issue go to the company block
// after its keys on Save; the e-invoice format and the beside-the-PDF choice
// are stored when changed, as the invoice format is, and shown again.
// Where a country has both, the VAT ID and the tax number have a row each;
// the tax number is stored after the block's other keys, and a file without
// it opens as before.
void TestSettingsTab::vat_id_and_tax_number_apart()
{
    TestEnv env;
    env.write_config(R"({"language": "en", "company_info": {"country": "Deutschland", "country_code": "DE",
        "tax_id": "DE123456789"}})");
    {
        // The tab and the capture live only in this block, so both are gone before the file is
        // examined and before the second capture starts further down.
        StdoutCapture out;
        SettingsTab tab;
        QVERIFY(tab.company_tax_number->isVisibleTo(&tab));
        // A stored tax_id must not spill over into the second row: without a tax_number in the
        // file that row starts empty.
        QCOMPARE(tab.company_tax_number->text(), QString());
        tab.company_tax_number->setText("214/5678/1234");
        tab.save_settings();
        QCOMPARE_BOXES(saved_box);
    }
    const json::Document file = stored(env);
    QCOMPARE(QString::fromStdString(json::string_member(file["company_info"], "tax_id")), QString("DE123456789"));
    QCOMPARE(QString::fromStdString(json::string_member(file["company_info"], "tax_number")), QString("214/5678/1234"));
    const auto& members = file["company_info"].GetObject();
    // Being last is part of the stored format, so a key added to the block has to go before
    // tax_number. Stepping back from end() needs at least one member, which the comparisons above
    // have already shown to exist.
    QCOMPARE(QString((members.end() - 1)->name.GetString()), QString("tax_number"));
    // Serbia gives one number, the PIB: no second row.
    TestEnv serbia;
    serbia.write_config(R"({"language": "en", "company_info": {"country_code": "RS", "tax_id": "101134702"}})");
    StdoutCapture out;
    SettingsTab serbian;
    QVERIFY(!serbian.company_tax_number->isVisibleTo(&serbian));
}

void TestSettingsTab::einvoice_settings()
{
    TestEnv env;
    env.write_config(R"({"language": "en", "company_info": {"country": "Nemačka"}})");
    {
        StdoutCapture out;
        SettingsTab tab;
        // The reference for "nothing stored yet". It has to be read after the tab is built, and
        // compared before the e-invoice format is chosen, since that choice writes the file at
        // once.
        const QByteArray before = read_bytes(env.config_file());
        // Without a code, the one the typed country names.
        QCOMPARE(tab.company_country_code->currentText(), QString("Germany"));
        // The combo is addressed by country code and not by row or name, because the rows are
        // named in the interface language. findData gives -1 for an unknown code, which would
        // clear the selection; the next line would notice.
        tab.company_country_code->setCurrentIndex(tab.company_country_code->findData("RS"));
        QCOMPARE(tab.company_country_code->currentText(), QString("Serbia"));
        tab.company_contact->setText("Ana Anić");
        tab.company_place->setText("Beograd");
        QCOMPARE(read_bytes(env.config_file()), before); // not stored until saved
        tab.einvoice_combo->setCurrentIndex(tab.einvoice_combo->findData("sef"));
        tab.einvoice_beside_pdf->setChecked(true);
        // Read before save_settings(), so the value can only have come from the change itself.
        QCOMPARE(QString::fromStdString(json::string_member(stored(env), "einvoice_profile")), QString("sef"));
        QVERIFY(stored(env)["einvoice_beside_pdf"].GetBool());
        tab.save_settings();
        QCOMPARE_BOXES(saved_box);
    }
    const json::Document file = stored(env);
    json::Document expected;
    // The typed country and the code are stored separately: choosing Serbia sets country_code to
    // RS but leaves the country text at "Nemačka". The additional keys follow swift in a fixed
    // order, and the empty tax number is left out.
    QVERIFY(json::parse(R"({"name":"","address":"","city":"","zip_code":"","country":"Nemačka","phone":"",)"
                        R"("email":"","tax_id":"","registration_number":"","bank_account":"","swift":"","country_code":"RS",)"
                        R"("contact_name":"Ana Anić","place_of_issue":"Beograd"})",
                        expected));
    QCOMPARE(QString::fromStdString(json::write(file["company_info"], 0)),
             QString::fromStdString(json::write(expected, 0)));
    // A second tab built from the saved file, proving that the values are read back and not just
    // written.
    SettingsTab again;
    QCOMPARE(again.company_country_code->currentData().toString(), QString("RS"));
    QCOMPARE(again.company_contact->text(), QString("Ana Anić"));
    QCOMPARE(again.einvoice_combo->currentData().toString(), QString("sef"));
    QVERIFY(again.einvoice_beside_pdf->isChecked());
}

// The window's Settings name the stored country at once and list every
// country once shown; a save in between keeps the stored one.
void TestSettingsTab::window_lists_countries_after_shown()
{
    TestEnv env;
    env.write_config(R"({"language": "de", "company_info": {"country_code": "RS"}})");
    StdoutCapture out;
    set_language("de"); // as the window applies the stored language
    // In this mode the combo starts without the full list, but it must already hold the stored
    // country, since a save can happen before the window is ever shown.
    SettingsTab tab(nullptr, SettingsTab::CountryList::AfterShown);
    QCOMPARE(tab.company_country_code->currentData().toString(), QString("RS"));
    QCOMPARE(tab.company_country_code->currentText(), QString("Serbien"));
    tab.save_settings();
    QCOMPARE_BOXES(information_box("Erfolg", "Einstellungen erfolgreich gespeichert!"));
    QCOMPARE(QString::fromStdString(json::string_member(stored(env)["company_info"], "country_code")), QString("RS"));
    tab.show();
    // The list is filled some time after show(), so this keeps running the event loop until the
    // rows are there or the wait times out. A plain check straight after show() would come too
    // early.
    QTRY_VERIFY(tab.company_country_code->count() > 200);
    // Filling the list must not move the selection: the code and the German name have to be the
    // same as before.
    QCOMPARE(tab.company_country_code->currentData().toString(), QString("RS"));
    QCOMPARE(tab.company_country_code->currentText(), QString("Serbien"));
    QVERIFY(tab.company_country_code->findData("DE") > 0);
}

// The standard rate is proposed from the company's country and follows its
// choice until one is typed or stored; Save stores it, and new lines start at it.
void TestSettingsTab::standard_rate_proposed_from_the_country()
{
    TestEnv env;
    env.write_config(R"({"language": "en", "company_info": {"country": "Deutschland"}})");
    StdoutCapture out;
    SettingsTab tab;
    QCOMPARE(tab.standard_rate->value(), 19.0);
    // Neighbouring entries always differ in country, so each step is a real change of selection.
    // The list ends with DE, which brings the combo back to the company's stored country.
    const QList<QPair<QString, double>> countries{{"RS", 20}, {"ES", 21}, {"GB", 20}, {"CN", 13}, {"DE", 19}};
    for (const auto& [code, rate] : countries) {
        tab.company_country_code->setCurrentIndex(tab.company_country_code->findData(code));
        QCOMPARE(tab.standard_rate->value(), rate);
    }
    // Asks the stored config and not the form. No rate has been saved, so the rate comes from the
    // stored country "Deutschland", giving 19.
    QCOMPARE(new_line_vat_rate(config()), 19.0); // nothing stored: the company's country
    tab.standard_rate->setValue(7);
    // Serbia would propose 20, as in the loop above, so a value still at 7 shows that the typed
    // rate has precedence.
    tab.company_country_code->setCurrentIndex(tab.company_country_code->findData("RS"));
    QCOMPARE(tab.standard_rate->value(), 7.0); // typed: kept
    tab.save_settings();
    QCOMPARE_BOXES(saved_box);
    QCOMPARE(stored(env)["standard_tax_rate"].GetDouble(), 7.0);
    QCOMPARE(new_line_vat_rate(config()), 7.0);
    SettingsTab again;
    QCOMPARE(again.standard_rate->value(), 7.0);
    // A rate read from the file counts like a typed one: China would propose 13, but 7 stays.
    again.company_country_code->setCurrentIndex(again.company_country_code->findData("CN"));
    QCOMPARE(again.standard_rate->value(), 7.0); // stored: kept
}

// After a language switch the countries are named in the new language at
// once; typing a country's name in any of the five languages picks it.
void TestSettingsTab::countries_follow_the_language_and_typing_data()
{
    // The name as the language combo lists it, not a code, because it is passed to setCurrentText.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Deutschland, English") << "English" << "Deutschland" << "DE" << "Germany";
    QTest::newRow("Srbija, English") << "English" << "Srbija" << "RS" << "Serbia";
    QTest::newRow("Srbija, Deutsch") << "Deutsch" << "Srbija" << "RS" << "Serbien";
    QTest::newRow("Germany, Srpski") << "Srpski" << "Germany" << "DE" << "Nemačka";
    QTest::newRow("España, 中文") << "中文" << "España" << "ES" << "西班牙";
    QTest::newRow("德国, Español") << "Español" << "德国" << "DE" << "Alemania";
}

void TestSettingsTab::countries_follow_the_language_and_typing()
{
    QFETCH(QString, language);
    QFETCH(QString, typed);
    QFETCH(QString, code);
    QFETCH(QString, shown);
    TestEnv env;
    StdoutCapture out;
    InvoiceApp app;
    SettingsTab& tab = *app.settings_tab;
    app.show();
    // The full list only arrives once the window has been shown, and the search needs it. Waiting
    // for it before the switch also means that rows already present have to be renamed.
    QTRY_VERIFY(tab.company_country_code->count() > 200);
    tab.language_combo->setCurrentText(language);
    // Checked before anything is typed, so that the renaming is proved apart from the search.
    QCOMPARE(tab.company_country_code->itemText(tab.company_country_code->findData(code)), shown);
    auto* search = tab.company_country_code->findChild<ComboSearch*>();
    QVERIFY(search);
    search->start(typed);
    // Exactly one row: a country matched by its names in several languages must not be listed more
    // than once.
    QCOMPARE(search->shown_rows().size(), size_t(1));
    // The argument counts within the rows the search shows, not within the combo, so 0 is the
    // single match found above.
    search->choose(0);
    QCOMPARE(chosen_country(tab.company_country_code), code);
    QCOMPARE(tab.company_country_code->currentText(), shown);
}

TILLORY_TEST_MAIN(TestSettingsTab)
#include "tst_settings_tab.moc"
