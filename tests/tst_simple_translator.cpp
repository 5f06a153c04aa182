// English screen texts to keys, and the language switch.
#include "locale/i18n.h"
#include "locale/simple_translator.h"
#include "test_env.h"

// Covers three steps that build on each other: the map from English screen texts to keys, tr(),
// which accepts either such a text or a key, and the free function set_language(), which switches
// the language and prints the change.
class TestSimpleTranslator : public QObject {
    Q_OBJECT
private slots:
    void literal_map_size();
    void literal_map_data();
    void literal_map();
    void translate_data();
    void translate();
    void set_language_data();
    void set_language();
};

void TestSimpleTranslator::literal_map_size()
{
    TestEnv env;
    // Pins the number of entries, so adding or removing a screen text means changing it here. The
    // cast gives QCOMPARE the same type on both sides.
    QCOMPARE(int(SimpleTranslator::literal_to_key().size()), 166);
}

void TestSimpleTranslator::literal_map_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key"); // empty: no entry

    QTest::newRow("B: Total:") << "Total:" << "common.total";
    QTest::newRow("B: Notes:") << "Notes:" << "invoice.notes";
    QTest::newRow("B: Tax:") << "Tax:" << "pdf.vat";
    // Shares its key with "Tax:" above, which is why translate_data() expects "Tax:" to come out
    // as "VAT:" in English.
    QTest::newRow("A: VAT:") << "VAT:" << "pdf.vat";
    QTest::newRow("shared: Client Information") << "Client Information" << "client.info_title";
    QTest::newRow("shared: Email:") << "Email:" << "company.email_colon";
    QTest::newRow("shared: Invoice Number:") << "Invoice Number:" << "pdf.invoice_number";
    QTest::newRow("shared: Invoice Date:") << "Invoice Date:" << "pdf.invoice_date";
    QTest::newRow("shared: Transaction Date:") << "Transaction Date:" << "pdf.transaction_date";
    QTest::newRow("shared: Due Date:") << "Due Date:" << "pdf.due_date";
    QTest::newRow("emoji") << QString::fromUtf8("🔄 Refresh All") << "actions.refresh_all";
    // The lookup takes the whole text, line breaks included, so one changed character in the
    // message would lose its translation.
    QTest::newRow("line breaks")
        << "Are you sure you want to clear ALL data?\n\nThis will remove:\n- All invoice items\n"
           "- All pricelist items\n- All client data\n\nThis action cannot be undone!"
        << "confirm.clear_all_text";
    QTest::newRow("SWIFT placeholder") << "SWIFT code will appear here when client is selected"
                                       << "invoice.swift_placeholder";
    QTest::newRow("clear failed") << "Failed to clear data: {}" << "err.clear_data";
    // Not found by its text. The invoice title is reached by its key pdf.invoice_title instead, as
    // a row of translate_data() does.
    QTest::newRow("C: INVOICE") << "INVOICE" << "";
    QTest::newRow("C: Currency: {}") << "Currency: {}" << "";
    QTest::newRow("C: output VAT") << "{}% Output VAT - Sales without down pay (Good,Service)" << "";
    QTest::newRow("C: payment purpose") << "Invoice {}" << "";
}

void TestSimpleTranslator::literal_map()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    TestEnv env;
    const auto& map = SimpleTranslator::literal_to_key();
    const auto it = map.find(text.toStdString());
    // A missing text becomes an empty string, so rows with and without an entry share one
    // comparison.
    QCOMPARE(it == map.end() ? QString() : QString::fromStdString(it->second), key);
}

void TestSimpleTranslator::translate_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("warns");

    QTest::newRow("de text") << "de" << "Settings" << "Einstellungen" << false;
    QTest::newRow("de key") << "de" << "pdf.invoice_title" << "RECHNUNG" << false;
    QTest::newRow("de filter") << "de" << "PDF Files (*.pdf)" << "PDF-Dateien (*.pdf)" << false;
    // Keys contain dots too, so the full stop of a sentence must not make it pass for a key. The
    // next row asks the same of three dots.
    QTest::newRow("de full stops") << "de" << "Please select an item to edit."
                                   << QString::fromUtf8("Bitte wählen Sie einen Artikel zum Bearbeiten aus.") << false;
    QTest::newRow("de dots") << "de" << "Additional notes or terms..."
                             << QString::fromUtf8("Zusätzliche Anmerkungen oder Bedingungen...") << false;
    // English is looked up as well and not handed back as it came: the text leads to common.total,
    // whose English wording has no colon.
    QTest::newRow("en Total:") << "en" << "Total:" << "Total" << false;
    QTest::newRow("en Tax:") << "en" << "Tax:" << "VAT:" << false;
    // The {} marks come back untouched, for the caller to fill in.
    QTest::newRow("es placeholders") << "es" << "Page: {} of {}" << QString::fromUtf8("Página: {} de {}") << false;
    QTest::newRow("zh shared text") << "zh" << "Client Information" << QString::fromUtf8("客户信息") << false;
    QTest::newRow("sr emoji") << "sr" << QString::fromUtf8("🔄 Refresh All") << QString::fromUtf8("🔄 Osvezi sve") << false;
    // The map has "Email:" with its colon but not this text. An unknown text is returned unchanged
    // and logged.
    QTest::newRow("text not in map") << "de" << "Email" << "Email" << true;
    // Blanks are not trimmed before the lookup, so one extra blank makes a known text unknown.
    QTest::newRow("leading space") << "de" << " Settings" << " Settings" << true;
    QTest::newRow("trailing space") << "es" << "Settings " << "Settings " << true;
}

void TestSimpleTranslator::translate()
{
    QFETCH(QString, lang);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(bool, warns);
    TestEnv env;
    StdoutCapture out;
    // The language stays with the shared translator, so the row's own language has to be set
    // before tr() is called.
    translator().set_language(lang);
    QCOMPARE(translator().tr(text), expected);
    const QString warning = " - WARNING - Missing i18n key: " + text + " (lang=" + lang + ")";
    QCOMPARE(env.log_text().contains(warning), warns);
    // Also rules out a warning about some other text, which the comparison above would let through
    // in the rows that must stay silent.
    QCOMPARE(env.log_text().contains("Missing i18n key"), warns);
}

void TestSimpleTranslator::set_language_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("invoice"); // "Invoice" afterwards

    QTest::newRow("zh") << "zh" << QString::fromUtf8("发票");
    // A language without translations is still accepted and becomes the current one, while the
    // texts fall back to English.
    QTest::newRow("no locale folder") << "xx" << "Invoice";
}

void TestSimpleTranslator::set_language()
{
    QFETCH(QString, lang);
    QFETCH(QString, invoice);
    TestEnv env;
    // Called ahead of the capture so that anything printed on first use stays out of out.lines(),
    // which must hold exactly one line.
    translator();
    StdoutCapture out;
    // The :: is needed: inside this class the plain name would mean the test slot.
    QVERIFY(::set_language(lang));
    QCOMPARE(out.lines(), QStringList{"Language set to: " + lang});
    QCOMPARE(QString::fromStdString(i18n().current_lang()), lang);
    QCOMPARE(translator().tr("Invoice"), invoice);
    // The fallback to English for xx must not be logged as a missing key either.
    QVERIFY(!env.log_text().contains("Missing i18n key"));
}

TILLORY_TEST_MAIN(TestSimpleTranslator)
#include "tst_simple_translator.moc"
