// The built-in tables of the five languages agree with each other.
#include "locale/default_locales.h"
#include "test_env.h"

#include <QSet>

namespace {

// The UTF-8 of the table becomes a QString here, so the Serbian and Chinese texts compare by
// letter with the expected ones and not by byte.
QString text_of(const json::Value& table, const QString& key)
{
    return QString::fromStdString(json::string_member(table, key.toStdString()));
}

// Keeps the order in which the table stores its members and repeats a key that stands there twice.
// each_language compares these lists whole, so a moved, missing or doubled key fails as well as a
// misspelt one.
QStringList keys_of(const json::Value& table)
{
    QStringList keys;
    for (const auto& m : table.GetObject())
        keys << QString::fromUtf8(m.name.GetString());
    return keys;
}

// The space belongs to the prefix: a translation that keeps the symbol but drops the space counts
// as not having it.
const QString refresh_prefix = QString::fromUtf8("🔄 ");

} // namespace

// English is the yardstick: each_language compares the four other tables with it key by key. The
// two other tests pin exact wordings, fixed_rows with one key in four languages per row,
// trade_terms with one language and one key per row. Qt Test calls each _data slot first and then
// runs the slot of the same name once per row.
class TestLocaleTables : public QObject {
    Q_OBJECT
private slots:
    void each_language_data();
    void each_language();
    void fixed_rows_data();
    void fixed_rows();
    void trade_terms_data();
    void trade_terms();
};

void TestLocaleTables::each_language_data()
{
    QTest::addColumn<QString>("lang");
    // The keys whose text equals the English one. The list is exact: a key fails if it is listed
    // and has a wording of its own, and also if it equals English and is not listed.
    QTest::addColumn<QStringList>("same_as_english");

    QTest::newRow("sr") << "sr" << QStringList{"client.id", "client.swift", "company.email", "company.email_colon",
                                               "client.email", "open.status", "pdf.tax_ground_row", "mail.subject",
                                               "pdf.settlement_row", "settings.einvoice_facturx"};
    QTest::newRow("de") << "de" << QStringList{"client.id", "client.swift", "client.name", "common.name_colon",
                                               "kind.proforma", "open.status", "pdf.tax_ground_row", "mail.subject",
                                               "pdf.settlement_row", "settings.einvoice_facturx"};
    QTest::newRow("es") << "es" << QStringList{"client.id", "client.swift", "msg.error", "common.total", "common.total_colon",
                                               "invoice.subtotal", "pdf.discount_percent", "pdf.base",
                                               "kind.proforma", "pdf.tax_ground_row", "mail.subject",
                                               "pdf.settlement_row", "settings.einvoice_facturx"};
    // The empty list demands that each Chinese text differs from the English one, even client.id
    // and client.swift, which the three other languages share with English.
    QTest::newRow("zh") << "zh" << QStringList{};
}

void TestLocaleTables::each_language()
{
    QFETCH(QString, lang);
    QFETCH(QStringList, same_as_english);
    TestEnv env;
    const json::Value& en = default_locales::table("en");
    const json::Value& table = default_locales::table(lang.toStdString());

    // Comes before the loop because the loop looks up the English keys in this table. QCOMPARE
    // leaves the function on a mismatch, so the lookups below run only when both tables have the
    // same keys.
    QCOMPARE(keys_of(table), keys_of(en));
    QSet<QString> same;
    for (const QString& key : keys_of(en)) {
        const QString english = text_of(en, key);
        const QString text = text_of(table, key);
        // The row name tells only the language, so the messages carry the key. The test stops at
        // the first key that fails; further bad keys of the same table show up in the next run.
        QVERIFY2(!text.isEmpty(), qPrintable(key));
        // Only the number of placeholders must agree, not the words or spaces around them: "VAT {}
        // %" and "增值税 {}%" both count one.
        QVERIFY2(text.count("{}") == english.count("{}"), qPrintable(key));
        // Comparing two booleans makes the rule work both ways: the prefix must be there where
        // English has it and must be absent where English has none.
        QVERIFY2(english.startsWith(refresh_prefix) == text.startsWith(refresh_prefix), qPrintable(key));
        QVERIFY2(english.contains('\n') == text.contains('\n'), qPrintable(key));
        if (text == english)
            same << key;
        if (lang == "zh") {
            // Chinese closes a label with the full-width colon U+FF1A where English has ':', as in
            // "币种：".
            QVERIFY2(english.endsWith(':') == text.endsWith(QChar(0xFF1A)), qPrintable(key));
            // These half-width marks are refused anywhere in a Chinese text, not only at its end.
            // Parentheses and the percent sign are not among them, so "税率(%)" passes.
            for (const QChar c : QStringLiteral(",:;!?"))
                QVERIFY2(!text.contains(c), qPrintable(key + ": " + text));
        } else {
            QVERIFY2(english.endsWith(':') == text.endsWith(':'), qPrintable(key));
        }
    }
    // Compared as sets, so the order of the keys in the data rows does not matter.
    QCOMPARE(same, QSet<QString>(same_as_english.begin(), same_as_english.end()));
}

void TestLocaleTables::fixed_rows_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("texts"); // sr, de, es, zh

    // Four separate parameters make the compiler refuse a row with a language left out. fixed_rows
    // relies on that, as it reads texts[0] to texts[3]. The key is also the row name, so a failure
    // names it.
    auto row = [](const char* key, const char* sr, const char* de, const char* es, const char* zh) {
        QTest::newRow(key) << key << QStringList{QString::fromUtf8(sr), QString::fromUtf8(de), QString::fromUtf8(es), QString::fromUtf8(zh)};
    };
    row("tabs.settings", "Podešavanja", "Einstellungen", "Configuración", "设置");
    row("tabs.pricelist", "Cenovnik", "Preisliste", "Lista de precios", "价格表");
    row("tabs.clients", "Klijenti", "Kunden", "Clientes", "客户");
    row("tabs.invoice", "Faktura", "Rechnung", "Factura", "发票");
    row("actions.refresh_all", "🔄 Osveži sve", "🔄 Alles aktualisieren", "🔄 Actualizar todo", "🔄 全部刷新");
    row("paging.page_of", "Strana: {} od {}", "Seite: {} von {}", "Página: {} de {}", "页：{} / {}");
    row("invoice.tax8", "PDV (8%):", "Steuer (8%):", "Impuesto (8%):", "税 (8%)：");
    // A seller's invoice in Chinese is a commercial invoice, not the tax office's fapiao.
    row("pdf.invoice_title", "FAKTURA", "RECHNUNG", "FACTURA", "商业发票");
    // The Chinese text has the full-width comma inside its parentheses, since each_language
    // refuses ',' there.
    row("pdf.output_vat_sales", "{}% Izlazni PDV - Prodaja bez avansa (Roba,Usluga)",
        "{}% Ausgangssteuer - Verkauf ohne Anzahlung (Ware,Service)",
        "{}% IVA de salida - Ventas sin pago inicial (Bien,Servicio)", "{}% 销项增值税 - 无预付款销售（商品，服务）");
    row("pdf.payment_purpose", "Faktura {}", "Rechnung {}", "Factura {}", "商业发票 {}");
}

void TestLocaleTables::fixed_rows()
{
    QFETCH(QString, key);
    QFETCH(QStringList, texts);
    TestEnv env;
    // Must stay in the order of the texts in each row, as the index i picks both the table and the
    // expected text.
    const QStringList langs{"sr", "de", "es", "zh"};
    for (int i = 0; i < langs.size(); ++i)
        QCOMPARE(text_of(default_locales::table(langs[i].toStdString()), key), texts[i]);
}

// Words as the businesses that read the invoices use them.
void TestLocaleTables::trade_terms_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");

    // The row name needs both parts, because one key can come with several languages:
    // pdf.tax_rate_row has five rows.
    auto row = [](const char* lang, const char* key, const char* text) {
        QTest::addRow("%s %s", lang, key) << lang << key << QString::fromUtf8(text);
    };
    row("sr", "common.action", "Radnja");
    row("sr", "pdf.client", "Kupac:");
    row("sr", "pdf.invoice_date", "Datum izdavanja:");
    row("sr", "invoice.date", "Datum izdavanja:");
    row("sr", "warn.add_one_item", "Dodajte bar jednu stavku u fakturu.");
    row("es", "pdf.vat_no", "NIF-IVA:");
    row("es", "invoice.notes", "Observaciones");
    row("es", "client.notes", "Observaciones:");
    row("es", "actions.clear", "Vaciar");
    row("es", "confirm.clear_invoice", "¿Seguro que desea vaciar la factura?");
    row("es", "warn.select_item_edit", "Seleccione un artículo para editarlo.");
    row("es", "warn.select_item_delete", "Seleccione un artículo para eliminarlo.");
    row("es", "confirm.delete_item", "¿Seguro que desea eliminar este artículo?");
    row("de", "common.product", "Artikel");
    row("de", "common.product_colon", "Artikel:");
    row("de", "warn.select_item_delete", "Bitte wählen Sie einen Artikel zum Löschen aus.");
    row("de", "confirm.delete_item", "Möchten Sie diesen Artikel wirklich löschen?");
    row("de", "invoice.totals", "Summen");
    row("zh", "settings.currency", "币种：");
    row("zh", "header.currency_label", "币种：{}");
    row("zh", "company.bank_account", "银行账号：");
    row("zh", "client.bank_account", "银行账号");
    row("zh", "common.tax_percent", "税率(%)");
    row("zh", "common.discount_percent_colon", "折扣(%)：");
    row("de", "pdf.swift_address", "BIC/SWIFT:");
    // Serbian with its letters, as a Serbian bookkeeper writes.
    row("sr", "pdf.proforma_title", "PREDRAČUN");
    row("sr", "invoice.subtotal", "Međuzbir:");
    row("sr", "company.country", "Država:");
    row("sr", "company.registration", "Matični broj:");
    row("sr", "pdf.payment_instructions", "UPUTSTVO ZA PLAĆANJE");
    row("sr", "company.bank_account", "Tekući račun:");
    // A tax rate and a buyer's VAT ID as each country names them.
    row("en", "pdf.tax_rate_row", "VAT {} %");
    row("de", "pdf.tax_rate_row", "MwSt. {} %");
    row("sr", "pdf.tax_rate_row", "PDV {} %");
    row("es", "pdf.tax_rate_row", "IVA {} %");
    // No space before the percent sign, unlike the four rows above. The comparison is exact, so
    // the space counts.
    row("zh", "pdf.tax_rate_row", "增值税 {}%");
    row("de", "pdf.vat_id", "USt-IdNr.:");
    row("es", "pdf.swift_address", "Código SWIFT/BIC:");
    row("zh", "pdf.swift_address", "SWIFT 代码：");
}

// English is among the languages here, so this test also pins an English text, which each_language
// takes as given.
void TestLocaleTables::trade_terms()
{
    QFETCH(QString, lang);
    QFETCH(QString, key);
    QFETCH(QString, text);
    TestEnv env;
    QCOMPARE(text_of(default_locales::table(lang.toStdString()), key), text);
}

// The include after this line brings in what moc generates. It is needed because the class with
// Q_OBJECT is declared in a source file and not in a header.
TILLORY_TEST_MAIN(TestLocaleTables)
#include "tst_locale_tables.moc"
