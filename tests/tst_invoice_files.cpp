// The invoice's files, the safe file name, and the editor's copies of the
// price list and the client register.
#include "invoice_lines.h"
#include "test_env.h"

#include "core/file_copies.h"
#include "invoice/invoice_files.h"
#include "invoice/document_kind.h"
#include "invoice/invoice_parties.h"
#include "invoice/invoice_totals.h"
#include "invoice/master_lists.h"
#include "locale/default_locales.h"

#include <QDir>
#include <QFile>

namespace {
// Malformed JSON here is a mistake in the test itself, so qFatal ends the whole run at once
// instead of letting a half-read document fail some later comparison.
json::Document parse(const QByteArray& text)
{
    json::Document doc;
    if (!json::parse(text.toStdString(), doc))
        qFatal("bad test JSON: %s", text.constData());
    return doc;
}

// The total is taken as given and set after invoice_line has filled the rest, so a test can hand
// in a line whose total doesn't match its figures. saved_record_figures relies on this with totals
// of 0 and 999.
InvoiceLine line(QString name, QString description, double quantity, double price, double discount, double tax,
                 double total)
{
    InvoiceLine l = invoice_line(name, quantity, price, discount, tax);
    l.description = std::move(description);
    l.total = total;
    return l;
}

// Two tests compare text made from this invoice byte for byte with fixture files, so changing a
// value here means changing the fixtures too. The quotes, the line break and the Serbian and
// Chinese letters are there to go through JSON escaping and UTF-8.
Invoice sample_invoice()
{
    Invoice invoice;
    invoice.number = "2024-017";
    invoice.invoice_date = QDate(2024, 3, 5);
    invoice.transaction_date = QDate(2024, 3, 4);
    invoice.due_date = QDate(2024, 4, 4);
    invoice.client = "Jovana Petrović - Šumadija d.o.o.";
    invoice.swift = "AAAARSBG";
    invoice.legal_clauses = "Plaćanje u roku od 30 dana.";
    invoice.notes = "Prva linija\nDruga linija";
    // The totals agree with the figures: 3 × 10 less 10 % is 27, plus 8 % VAT is 29.16; 12.50 plus
    // 8 % is 13.50.
    invoice.lines = {line("Čaj od nane", "Zeleni čaj \"Ruža\"", 3, 10, 10, 8, 29.16),
                     line("Kafa 咖啡", "", 1, 12.5, 0, 8, 13.5)};
    return invoice;
}

// Sorted by name and without folders, so a test can compare the whole list or its size and notice
// a file that shouldn't have been left behind.
QStringList files_in(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }
} // namespace

// Qt Test finds the private slots through the meta-object and runs a slot once per row of the slot
// with the same name plus "_data". Tests that touch files make their own TestEnv first, so that
// none sees another's files.
class TestInvoiceFiles : public QObject {
    Q_OBJECT

private slots:
    // The rows pin four treatments that are easy to mix up: a refused character becomes an
    // underscore, an invisible one disappears, spaces and dots at the ends are trimmed, and a name
    // with nothing left becomes "draft".
    void file_stem_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("file_name");
        QTest::newRow("ordinary") << "2024-017" << "invoice_2024-017.json";
        QTest::newRow("empty") << "" << "invoice_draft.json";
        QTest::newRow("slash") << "1/2024" << "invoice_1_2024.json";
        // The backslash becomes an underscore and the leading dots are trimmed, so "..\x" ends as
        // "_x". With the prefix's own underscore that makes two in a row, and the name can't climb
        // to a parent folder.
        QTest::newRow("up and back") << "..\\x" << "invoice__x.json";
        QTest::newRow("colon") << "a:b" << "invoice_a_b.json";
        // Nine refused characters give nine underscores, one each and not merged, after the one
        // that belongs to the prefix.
        QTest::newRow("all refused") << "/\\:*?\"<>|" << "invoice__________.json";
        QTest::newRow("control") << "a\tb\nc" << "invoice_a_b_c.json";
        // The escape takes exactly four hex digits, so "fdp" after it is plain text. Shown with
        // the override, "fdp.exe" would read as "exe.pdf"; dropping the character makes the name
        // read as it is stored.
        QTest::newRow("right-to-left override") << QString::fromUtf8("INV\u202Efdp.exe") << "invoice_INVfdp.exe.json";
        QTest::newRow("zero-width space") << QString::fromUtf8("12\u200B3") << "invoice_123.json";
        // Windows reserves names such as CON and COM1 to COM9 in either case. The underscore goes
        // after the name, whose own case is kept, as the next row shows.
        QTest::newRow("device") << "CON" << "invoice_CON_.json";
        QTest::newRow("device, any case") << "com7" << "invoice_com7_.json";
        QTest::newRow("not a device") << "COM0" << "invoice_COM0.json";
        QTest::newRow("spaces and dots") << " . 12 . " << "invoice_12.json";
        // Trimming leaves nothing here, so the test for an empty name has to come after the
        // trimming and not only before it.
        QTest::newRow("only dots") << "..." << "invoice_draft.json";
        QTest::newRow("inner spaces kept") << "A 12" << "invoice_A 12.json";
        QTest::newRow("non-ASCII kept") << "Račun 7 号" << "invoice_Račun 7 号.json";
        // 150 two-byte characters are 300 bytes: cut to 100 whole characters.
        QTest::newRow("long") << QString(150, QChar(0x0161)) << "invoice_" + QString(100, QChar(0x0161)) + ".json";
        // Sixty four-byte characters are 240 bytes; the 50 kept are 200 bytes, as many as the 100
        // two-byte ones above. Each clef is a surrogate pair in a QString, so a cut between its
        // halves would leave a broken character at the end.
        QTest::newRow("long, four-byte") << QString::fromUcs4(U"𝄞").repeated(60)
                                         << "invoice_" + QString::fromUcs4(U"𝄞").repeated(50) + ".json";
    }
    void file_stem()
    {
        QFETCH(QString, number);
        QFETCH(QString, file_name);
        QCOMPARE(saved_invoice_file_name(number), file_name);
    }

    // The date passed in beside the invoice is the one written as "timestamp". It is an argument,
    // so the text doesn't depend on the day the test runs.
    void current_invoice_form()
    {
        const std::string text = current_invoice_text(sample_invoice(), QDate(2024, 3, 6));
        // Compared as bytes, not as parsed JSON, so member order, indentation and escaping count
        // as part of the file's form.
        QCOMPARE(QByteArray::fromStdString(text), read_bytes(fixture_path("current_invoice_written.json")));
        // A document language is kept after the other members, the currency last.
        Invoice german = sample_invoice();
        german.document_language = "de";
        german.currency = "JPY";
        const QByteArray with_language = QByteArray::fromStdString(current_invoice_text(german, QDate(2024, 3, 6)));
        // The expected end includes the closing brace, so a line break after it would fail as
        // well.
        QVERIFY(with_language.endsWith(
            "\"timestamp\": \"2024-03-06\",\n  \"document_language\": \"de\",\n  \"currency\": \"JPY\"\n}"));
        StoredInvoice stored;
        TestEnv env;
        write_bytes(env.work_file("current_invoice.json"), with_language);
        QVERIFY(read_stored_invoice(env.work_file("current_invoice.json"), stored));
        // Compared as an optional, so a currency that was not read at all fails here instead of
        // passing for some default.
        QCOMPARE(stored.currency, std::optional<QString>("JPY"));
    }

    // Goes from an invoice to a file and back: the name is made from the number, the bytes are
    // compared with the fixture, and the file is then read into a document that must match the one
    // saved.
    void saved_record_form()
    {
        TestEnv env;
        Invoice invoice = sample_invoice();
        invoice.number = "1/2024";
        invoice.client = "Bob - ";
        invoice.legal_clauses.clear();
        invoice.notes = "Hvala!\n谢谢";
        // 2 × 10 plus 8 % is 21.60; 100 less 10 % is 90, plus 20 % is 108.
        invoice.lines = {line("Čaj", "", 2, 10, 0, 8, 21.6), line("Servis", "Godišnji", 1, 100, 10, 20, 108)};
        invoice.currency = "EUR";
        invoice.format = "ProformaClassic";
        invoice.kind = DocumentKind::Invoice;
        invoice.based_on = "P-7/2024";
        invoice.based_on_date = QDate(2024, 3, 1);
        invoice.seller_record = {{"name", "Žito d.o.o."}, {"city", "Novi Sad"}};
        invoice.buyer_record = {{"name", "Bob"}, {"pib", "123"}};
        invoice.payments = {{QDate(2024, 3, 10), 50.5, "Avans"}};
        QString written;
        QVERIFY(save_invoice_record(invoice, &written));
        QCOMPARE(written, QString("invoice_1_2024.json"));
        // The record must be the only file in the folder, so a temporary file left over from
        // writing, or a current_invoice.json written on the side, fails the test.
        QCOMPARE(files_in(env.work()), QStringList{"invoice_1_2024.json"});
        QCOMPARE(read_bytes(env.work_file(written)), read_bytes(fixture_path("saved_invoice_written.json")));

        // Read back, the document is what was saved.
        StoredInvoice stored;
        QVERIFY(read_stored_invoice(env.work_file(written), stored));
        QVERIFY(stored.changes.isEmpty());
        // The date, currency and format passed here differ on purpose from the saved ones. The
        // checks for EUR and ProformaClassic below show that what the record holds wins over these
        // arguments.
        const Invoice back = stored_document(stored, QDate(2030, 1, 1), "USD", "Universal");
        // The casts give QCOMPARE plain numbers that it can print when the kinds differ.
        QCOMPARE(int(back.kind), int(DocumentKind::Invoice));
        QCOMPARE(back.based_on, QString("P-7/2024"));
        QCOMPARE(back.based_on_date, QDate(2024, 3, 1));
        QCOMPARE(back.seller_record, invoice.seller_record);
        QCOMPARE(back.buyer_record, invoice.buyer_record);
        QCOMPARE(back.payments, invoice.payments);
        QCOMPARE(back.currency, QString("EUR"));
        QCOMPARE(back.format, QString("ProformaClassic"));
    }

    // A record written before documents had kinds opens as the proforma it was;
    // a kind no one knows, or a payment without its amount, is told.
    void record_of_earlier_versions()
    {
        TestEnv env;
        write_bytes(env.work_file("old.json"), R"({"invoice_number": "2024-001", "items": []})");
        StoredInvoice stored;
        QVERIFY(read_stored_invoice(env.work_file("old.json"), stored));
        QVERIFY(stored.changes.isEmpty());
        QCOMPARE(int(stored.kind), int(DocumentKind::Proforma));
        QVERIFY(stored.payments.empty());

        // Two changes are expected: the unknown kind, and the second payment, which has neither a
        // real date nor an amount. The first payment is kept, so one bad entry doesn't cost the
        // whole list.
        write_bytes(env.work_file("odd.json"),
                   R"({"kind": "receipt", "payments": [{"date": "2024-01-02", "amount": 5}, {"date": "x"}]})");
        QVERIFY(read_stored_invoice(env.work_file("odd.json"), stored));
        QCOMPARE(int(stored.kind), int(DocumentKind::Proforma));
        QCOMPARE(stored.payments.size(), size_t(1));
        QCOMPARE(stored.changes.size(), 2);
    }

    // A record issued before each rate's VAT was rounded once keeps the figures
    // it was issued with (the lines' own VAT summed), and says so when saved
    // again; a record in progress and one written now follow the rate's rounding.
    void earlier_records_keep_their_figures()
    {
        TestEnv env;
        // Both files get these same lines, so the cent between their taxes comes from how each
        // record is treated, not from its amounts. A is 4 × 35.76 = 143.04 with 14.30 VAT; C is
        // 54.57 less 10 % = 49.11 with 4.91 VAT.
        const QByteArray items = R"([{"name": "A", "quantity": 4, "price": 35.76, "tax": 10},)"
                                 R"({"name": "C", "quantity": 1, "price": 54.57, "discount": 10, "tax": 10}])";
        write_bytes(env.work_file("old.json"), R"({"invoice_number": "R-1", "items": )" + items
                                                   + R"(, "subtotal": 192.15, "tax": 19.21, "total": 211.36,)"
                                                     R"( "currency": "EUR", "kind": "invoice"})");
        write_bytes(env.work_file("current_invoice.json"), R"({"invoice_number": "R-2", "items": )" + items + "}");
        StoredInvoice old, current;
        QVERIFY(read_stored_invoice(env.work_file("old.json"), old));
        QVERIFY(read_stored_invoice(env.work_file("current_invoice.json"), current));
        QVERIFY(old.changes.isEmpty());
        const Invoice issued = stored_document(old, QDate(2030, 1, 1), "EUR", "Universal");
        const Invoice draft = stored_document(current, QDate(2030, 1, 1), "EUR", "Universal");
        // money_totals counts in hundredths here, so 1921 is 19.21. The LL suffix is needed
        // because QCOMPARE wants both sides to have the same type.
        QCOMPARE(money_totals(issued).tax, 1921LL); // 14.30 + 4.91
        QCOMPARE(money_totals(draft).tax, 1922LL);  // 192.15 × 10 % = 19.215
        // The rounding is written into the saved record under "tax_rounding", so the choice is
        // stated there and needn't be worked out again from the figures. The amounts are in whole
        // currency units, not hundredths.
        const json::Document again = parse(QByteArray::fromStdString(saved_invoice_text(issued)));
        QCOMPARE(json::member(again, "tax")->GetDouble(), 19.21);
        QCOMPARE(QString(json::member(again, "tax_rounding")->GetString()), QString("per_line"));
        const json::Document now = parse(QByteArray::fromStdString(saved_invoice_text(draft)));
        QCOMPARE(json::member(now, "tax")->GetDouble(), 19.22);
        QCOMPARE(QString(json::member(now, "tax_rounding")->GetString()), QString("per_rate"));
        // The text of an invoice in progress leaves the rounding out; only a saved record states
        // it.
        QVERIFY(!QByteArray::fromStdString(current_invoice_text(draft, QDate(2030, 1, 1))).contains("tax_rounding"));
    }

    // The record holds what was issued, worked out by the writer: a stale line
    // total is not trusted, sums are of the printed figures, whole quantities stay integers.
    void saved_record_figures()
    {
        Invoice invoice = sample_invoice();
        invoice.currency = "EUR";
        // The totals of 0 and 999 are deliberately wrong, so each total checked below can only
        // come from the writer's own sums. A and C share the 10 % rate, which is what brings out
        // the odd cent in the VAT.
        invoice.lines = {line("A", "", 4, 35.76, 0, 10, 0), line("B", "", 8, 37.73, 0, 20, 999),
                         line("C", "", 1, 54.57, 10, 10, 0), line("D", "", 1.5, 10, 0, 0, 0)};
        const json::Document record = parse(QByteArray::fromStdString(saved_invoice_text(invoice)));
        // GetArray returns a light wrapper that the reference keeps alive, but its elements still
        // belong to record, which has to outlive items.
        const auto& items = json::member(record, "items")->GetArray();
        // Takes out the line breaks and the space after each key, so an expected item can be
        // written on one line. The order of members and the way numbers are written stay as they
        // were.
        auto compact = [](const json::Value& v) {
            return QByteArray::fromStdString(json::write(v, 0)).replace("\n", "").replace("\": ", "\":");
        };
        // A's net 143.04 and its own VAT of 14.30 make 157.34, yet 157.35 is expected. VAT at 10 %
        // is rounded once for A and C together, to 19.22, a cent more than 14.30 + 4.91, and A's
        // total takes that cent. Quantity 4 is written without a decimal point, while discount,
        // tax and total have one even when whole.
        QCOMPARE(compact(items[0]) + compact(items[3]),
                 QByteArray(R"({"name":"A","description":"","quantity":4,"price":35.76,"discount":0.0,"tax":10.0,"total":157.35})"
                             R"({"name":"D","description":"","quantity":1.5,"price":10.0,"discount":0.0,"tax":0.0,"total":15.0})"));
        // 8 × 37.73 is 301.84, and 20 % of it is 60.368, rounded to 60.37, which gives 362.21 in
        // place of the 999 handed in.
        QCOMPARE(json::member(items[1], "total")->GetDouble(), 362.21);
        QCOMPARE(json::member(items[2], "total")->GetDouble(), 54.02);
        // The net amounts after discount: 143.04 + 301.84 + 49.11 + 15.00.
        QCOMPARE(json::member(record, "subtotal")->GetDouble(), 508.99);
        QCOMPARE(json::member(record, "tax")->GetDouble(), 79.59); // 19.215 → 19.22 at 10 %, 60.37 at 20 %
        // Reached both ways: 508.99 + 79.59, and the four line totals 157.35 + 362.21 + 54.02 +
        // 15.00. Without the extra cent on A the lines would add up to 588.57.
        QCOMPARE(json::member(record, "total")->GetDouble(), 588.58);
    }

    void restore_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("number"); // "-": absent
        QTest::addColumn<QDate>("invoice_date"); // invalid: absent
        QTest::addColumn<int>("changes");
        QTest::newRow("full") << QByteArray(R"({"items": [{"name": "A", "quantity": 1}], "invoice_number": "7",)"
                                              R"("invoice_date": "2024-03-05"})")
                              << 1 << "7" << QDate(2024, 3, 5) << 0;
        // Every value dropped counts as a change, so that the file is kept before it is replaced.
        QTest::newRow("date not yyyy-MM-dd")
            << QByteArray(R"({"items": [{"name": "A", "quantity": 1}], "invoice_date": "05.03.2024"})") << 1 << "-"
            << QDate() << 1;
        // The first of the two values stands, and the second is counted as one change.
        QTest::newRow("key given twice")
            << QByteArray(R"({"items": [], "invoice_number": "7", "invoice_number": "8"})") << 0 << "7" << QDate() << 1;
        // One character too many: 32768 nines are cut to 32767 and the cut is a change, so the
        // number is shortened and not dropped.
        QTest::newRow("number past the field's 32767 characters")
            << QByteArray("{\"items\": [], \"invoice_number\": \"" + QByteArray(32768, '9') + "\"}") << 0
            << QString(32767, '9') << QDate() << 1;
        // An empty list is a proper value and not a loss, so no change is counted.
        QTest::newRow("empty items") << QByteArray(R"({"items": [], "invoice_number": "7"})") << 0 << "7" << QDate() << 0;
        // A member of the wrong type doesn't make the load fail: the file counts as read, with no
        // lines and one change.
        QTest::newRow("items not a list") << QByteArray(R"({"items": 5})") << 0 << "-" << QDate() << 1;
        // The number 7 is not taken as the text "7". The line without a name still counts as an
        // item.
        QTest::newRow("number of the wrong type") << QByteArray(R"({"items": [{"quantity": 1}], "invoice_number": 7})") << 1 << "-"
                                                  << QDate() << 1;
    }
    void restore()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, items);
        QFETCH(QString, number);
        QFETCH(QDate, invoice_date);
        QFETCH(int, changes);
        TestEnv env;
        write_bytes(env.work_file("current_invoice.json"), file);
        CurrentInvoiceFile current;
        StoredInvoice stored;
        // Expected for every row: damage inside a file that parses as JSON is reported through
        // changes, while Failed is for a file that can't be read as a whole.
        QCOMPARE(current.load(stored, nullptr), Loaded::Read);
        QCOMPARE(static_cast<int>(stored.lines.size()), items);
        // The dash stands for an absent value, which works because no row uses it as a real
        // number.
        QCOMPARE(stored.invoice_number.value_or("-"), number);
        QCOMPARE(stored.invoice_date.value_or(QDate()), invoice_date);
        QCOMPARE(static_cast<int>(stored.changes.size()), changes);
    }

    // What was read otherwise is told in the order read, with the key and the
    // value as the file writes them, in the language asked for.
    void changes_in_a_language_data()
    {
        // Each row lists the same nine changes in the same order. Keys and values stay as in the
        // file; the wording, the quotation marks and the word for a proforma are what differ.
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("en") << "en"
                            << QStringList{"line 1: name \" A \" read as \"A\"",
                                           "line 1: price \"abc\" read as 0.00",
                                           "line 1: colour left out",
                                           "line 2: not a record, left out",
                                           "notes is given twice; the second is left out",
                                           "invoice_number is not a text",
                                           "due_date \"31.12.2024\" is not a date (yyyy-MM-dd); left out",
                                           "kind \"receipt\" is no kind of document; read as a proforma",
                                           "payments entry 1 has no date or amount; left out"};
        QTest::newRow("de") << "de"
                            << QStringList{"Position 1: name „ A “ gelesen als „A“",
                                           "Position 1: price „abc“ gelesen als 0.00",
                                           "Position 1: colour weggelassen",
                                           "Position 2: kein Datensatz; weggelassen",
                                           "notes ist doppelt angegeben; die zweite Angabe wurde weggelassen",
                                           "invoice_number ist kein Text",
                                           "due_date „31.12.2024“ ist kein Datum (yyyy-MM-dd); weggelassen",
                                           "kind „receipt“ ist keine Dokumentart; als Proforma gelesen",
                                           "payments, Eintrag 1: ohne Datum oder Betrag; weggelassen"};
        QTest::newRow("sr") << "sr"
                            << QStringList{"stavka 1: name „ A “ pročitano kao „A“",
                                           "stavka 1: price „abc“ pročitano kao 0.00",
                                           "stavka 1: colour izostavljeno",
                                           "stavka 2: nije zapis; izostavljena",
                                           "notes je naveden dva puta; drugi je izostavljen",
                                           "invoice_number nije tekst",
                                           "due_date „31.12.2024“ nije datum (yyyy-MM-dd); izostavljeno",
                                           "kind „receipt“ nije vrsta dokumenta; pročitano kao predračun",
                                           "payments, unos 1: nema datum ili iznos; izostavljen"};
    }
    void changes_in_a_language()
    {
        QFETCH(QString, lang);
        QFETCH(QStringList, told);
        TestEnv env;
        // Written so that each kind of change turns up once: a name with outer spaces, a price
        // that is text, an unknown member, an item that is the number 7, a repeated key, a number
        // in place of a text, a date in another format, an unknown kind and an unusable payment.
        // Lines and payments are counted from one when told.
        write_bytes(env.work_file("current_invoice.json"),
                    R"({"items": [{"name": " A ", "quantity": 1, "price": "abc", "colour": "red"}, 7],)"
                    R"( "notes": "n", "notes": "m", "invoice_number": 12, "due_date": "31.12.2024",)"
                    R"( "kind": "receipt", "payments": [{"date": "x"}]})");
        CurrentInvoiceFile current;
        StoredInvoice stored;
        QCOMPARE(current.load(stored, nullptr), Loaded::Read);
        const json::Value& table = default_locales::table(lang.toStdString());
        // The changes are kept as data and put into words only here, through a lookup of each
        // text's key. One load could therefore be told in several languages.
        QCOMPARE(change_texts(stored.changes, [&table](const QString& key) {
                     return QString::fromStdString(json::string_member(table, key.toStdString()));
                 }),
                 told);
        // Called without a lookup, change_texts gives its own English, which has to match the
        // English locale table word for word.
        if (lang == "en") // the log's and the command line's English
            QCOMPARE(change_texts(stored.changes), told);
    }

    // A file that does not read is kept beside itself before it is replaced, once.
    void unreadable_kept_aside()
    {
        // The load and both saves go through one CurrentInvoiceFile, since it has to remember from
        // the failed load that the file on disk needs keeping before the first save replaces it.
        TestEnv env;
        write_bytes(env.work_file("current_invoice.json"), "{ damaged");
        CurrentInvoiceFile current;
        StoredInvoice stored;
        std::string error;
        QCOMPARE(current.load(stored, &error), Loaded::Failed);
        QVERIFY(!error.empty());
        QString kept;
        QVERIFY(current.save(Invoice::blank(QDate(2024, 1, 1)), &kept));
        const QStringList files = files_in(env.work());
        // The new invoice and the copy of the damaged one.
        QCOMPARE(files.size(), 2);
        // Only the start of the name is checked, as what follows "unreadable-" isn't fixed by the
        // test.
        QVERIFY(kept.startsWith("current_invoice.json.unreadable-"));
        QCOMPARE(read_bytes(env.work_file(kept)), QByteArray("{ damaged"));
        // The file on disk is now one this object wrote itself, so a second save makes no further
        // copy and the folder still holds two files.
        QVERIFY(current.save(Invoice::blank(QDate(2024, 1, 1)), &kept));
        QCOMPARE(files_in(env.work()).size(), 2);
    }

    void absent_file()
    {
        TestEnv env;
        CurrentInvoiceFile current;
        StoredInvoice stored;
        // A missing file has its own result, apart from Failed, so a first start needn't be
        // treated as an error.
        QCOMPARE(current.load(stored, nullptr), Loaded::Absent);
    }

    void client_display_texts()
    {
        const json::Document clients = parse(R"([{"name": "Ann", "company": "Acme"}, {"name": "Bob"}])");
        QCOMPARE(client_display_text(clients[0]), QString("Ann - Acme"));
        // The separator stays even without a company, trailing space included. saved_record_form
        // uses "Bob - " as its client for the same reason.
        QCOMPARE(client_display_text(clients[1]), QString("Bob - "));
    }

    void client_register()
    {
        TestEnv env;
        // The second and third records share the name Bob, so the name alone can't tell them apart
        // and the display text has to.
        write_bytes(env.work_file("clients.json"),
                    R"([{"name": "Ann", "company": "Acme", "address": "Main 1", "city": "Novi Sad", "pib": "123",)"
                         R"("swift": "ANNSWIFT"},)"
                        R"({"name": "Bob", "swift": ""}, {"name": "Bob", "company": "Dup", "swift": "SECOND"}])");
        ClientDirectory directory;
        QCOMPARE(directory.load("clients.json", nullptr), Loaded::Read);
        QCOMPARE(directory.size(), 3);
        QStringList displays;
        for (int i = 0; i < directory.size(); ++i)
            displays << directory.display_text(i);
        QCOMPARE(displays, (QStringList{"Ann - Acme", "Bob - ", "Bob - Dup"}));
        // The buyer: the record of that display text, read from the file.
        json::Document record;
        QVERIFY(read_client_record("clients.json", "Ann - Acme", record, nullptr));
        const Party ann = buyer_party(record);
        // The buyer's name is the whole display text, not the bare "Ann", and the tax number comes
        // from the member "pib".
        QCOMPARE(QStringList({ann.name, ann.address, ann.city, ann.tax_id, ann.swift}),
                 QStringList({"Ann - Acme", "Main 1", "Novi Sad", "123", "ANNSWIFT"}));
        // A buyer who isn't in the register keeps the text given as the name, with the other
        // details empty.
        const Party unknown = unknown_buyer("Zed");
        QCOMPARE(unknown.name, QString("Zed"));
        QVERIFY(unknown.address.isEmpty() && unknown.swift.isEmpty());

        QVERIFY(read_client_record("clients.json", "Bob - Dup", record, nullptr));
        QCOMPARE(json::string_member(record, "swift"), std::string("SECOND"));
        // The whole display text has to match: "Bob" finds nothing although two records have that
        // name.
        QVERIFY(!read_client_record("clients.json", "Bob", record, nullptr));

        // An unreadable register leaves the directory as it was.
        write_bytes(env.work_file("clients.json"), "[");
        std::string error;
        QCOMPARE(directory.load("clients.json", &error), Loaded::Failed);
        // The three clients from the earlier load are still there. The product catalogue does the
        // opposite and is empty after a failed load.
        QCOMPARE(directory.size(), 3);
    }

    void product_catalogue()
    {
        TestEnv env;
        write_bytes(env.work_file("pricelist.json"),
                    R"([{"name": "", "price": 1}, {"name": "Čaj", "description": "zeleni", "price": 2.5},)"
                        R"({"name": "Čaj", "description": "second", "price": 9}, {"name": "Kafa"},)"
                        R"({"name": "Bad", "price": "12"}])");
        ProductCatalogue products;
        QCOMPARE(products.load("pricelist.json", nullptr), Loaded::Read);
        QCOMPARE(products.record_count(), 5);
        // The nameless record is skipped but the others aren't renumbered: these are positions in
        // the file's list, the same ones description and price take.
        QCOMPARE(products.named(), (std::vector<int>{1, 2, 3, 4}));
        QCOMPARE(products.first_named("Čaj"), 1);
        QCOMPARE(products.description(1), QString("zeleni"));
        QCOMPARE(products.price(1).value_or(-1), 2.5);
        // A missing price reads as 0.0, while a price that is text gives no value at all, as the
        // next line shows. The fallback of -1 keeps the two apart.
        QCOMPARE(products.price(3).value_or(-1), 0.0);
        QVERIFY(!products.price(4));
        QCOMPARE(products.first_named("Nothing"), -1);
        // Valid JSON, but an object and not a list, so it counts as a failed load.
        write_bytes(env.work_file("pricelist.json"), "{}");
        QCOMPARE(products.load("pricelist.json", nullptr), Loaded::Failed);
        QVERIFY(products.empty());
    }

    // The copies are made by bare file name, which is found in the folder that env.work_file
    // writes to, so the TestEnv has to exist first.
    void copy_beside()
    {
        TestEnv env;
        write_bytes(env.work_file("pricelist.json"), "[]");
        QString first, second;
        QVERIFY(keep_copy_beside("pricelist.json", "cleared", &first));
        QVERIFY(keep_copy_beside("pricelist.json", "cleared", &second));
        QVERIFY(first.startsWith("pricelist.json.cleared-"));
        // Two copies made right after each other with the same label need different names, or the
        // second would replace the first.
        QVERIFY(first != second);
        QCOMPARE(read_bytes(env.work_file(second)), QByteArray("[]"));
        // With nothing to copy the call reports failure. The name of the copy is optional and is
        // left out here.
        QVERIFY(!keep_copy_beside("missing.json", "cleared"));
    }
};

// The test class is declared in this source file and not in a header, so its generated moc code
// has to be included at the end, after the class is complete.
TILLORY_TEST_MAIN(TestInvoiceFiles)
#include "tst_invoice_files.moc"
