// The editor's copies of the price list and the client register, read record by
// record from the files: hand-edited shapes, damaged files, the register look-up.
#include "hostile_json.h"
#include "test_env.h"

#include "invoice/invoice_parties.h"
#include "invoice/master_lists.h"

namespace {
QByteArray compact(const json::Value& value)
{
    return QByteArray::fromStdString(json::write(value, 0)).replace("\n", "");
}

// `list` as pricelist.json in the working folder, then the catalogue read from
// that file and the one taken from the same list already read.
std::vector<ProductCatalogue> catalogues_of(const TestEnv& env, const QByteArray& list)
{
    write_bytes(env.work_file("pricelist.json"), list);
    json::Document read;
    if (!json::parse(list.toStdString(), read))
        return {};
    std::vector<ProductCatalogue> made(2);
    if (made[0].load("pricelist.json", nullptr) != Loaded::Read
        || made[1].load("pricelist.json", nullptr, &read) != Loaded::Read)
        return {};
    return made;
}

QStringList displays_of(const ClientDirectory& clients)
{
    QStringList displays;
    for (int i = 0; i < clients.size(); ++i)
        displays << clients.display_text(i);
    return displays;
}
} // namespace

class TestMasterLists : public QObject {
    Q_OBJECT

private slots:
    // A value of another kind where a text belongs shows as its JSON text; the
    // first of a repeated key counts; a member of a nested object is not the record's.
    void product_texts_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("code");
        QTest::newRow("texts") << QByteArray(R"({"description": "zeleni", "code": "Č-1", "name": "Čaj"})") << "Čaj"
                               << "zeleni" << "Č-1";
        QTest::newRow("number") << QByteArray(R"({"name": 12, "description": 1.50, "code": 7})") << "12" << "1.5"
                                << "7";
        QTest::newRow("true and null") << QByteArray(R"({"name": true, "description": null})") << "true" << ""
                                       << "";
        QTest::newRow("object and list")
            << QByteArray(R"({"name": {"a": [1, "b"]}, "description": []})") << "{\n\"a\": [\n1,\n\"b\"\n]\n}" << "[]"
            << "";
        QTest::newRow("repeated key") << QByteArray(R"({"name": "first", "name": "second"})") << "first" << ""
                                      << "";
        QTest::newRow("nested member")
            << QByteArray(R"({"meta": {"name": "inner", "x": [{"name": "deeper"}]}, "name": "outer"})") << "outer" << ""
            << "";
        QTest::newRow("escapes") << QByteArray("{\"name\": \"a\\\"b\\u00e9\\n\"}") << "a\"bé\n" << "" << "";
    }
    void product_texts()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, code);
        TestEnv env;
        // Read from the file, or taken from the same list already read: the same catalogue.
        const std::vector<ProductCatalogue> made = catalogues_of(env, "[" + record + ", {\"name\": \"after\", \"code\": \"A\"}]");
        QCOMPARE(made.size(), size_t(2));
        for (const ProductCatalogue& products : made) {
            QCOMPARE(products.record_count(), 2);
            QCOMPARE(products.name(0), name);
            QCOMPARE(products.description(0), description);
            QCOMPARE(products.code(0), code);
            QCOMPARE(QString::fromUtf8(products.name_utf8(0).data(), int(products.name_utf8(0).size())), name);
            QCOMPARE(products.name(1), QString("after"));
            QCOMPARE(products.code(1), QString("A"));
        }
    }

    void product_prices_data()
    {
        QTest::addColumn<QByteArray>("price");
        QTest::addColumn<double>("value"); // -1: not a number
        QTest::newRow("integer") << QByteArray("3") << 3.0;
        QTest::newRow("negative") << QByteArray("-2") << -2.0;
        QTest::newRow("beyond 64 bits") << QByteArray("18446744073709551616") << 18446744073709551616.0;
        QTest::newRow("fraction") << QByteArray("2.675") << 2.675;
        QTest::newRow("text") << QByteArray("\"12\"") << -1.0;
        QTest::newRow("null") << QByteArray("null") << -1.0;
        QTest::newRow("list") << QByteArray("[1]") << -1.0;
    }
    void product_prices()
    {
        QFETCH(QByteArray, price);
        QFETCH(double, value);
        TestEnv env;
        const std::vector<ProductCatalogue> made = catalogues_of(env, R"([{"name": "A", "price": )" + price + R"(, "price": 7}])");
        QCOMPARE(made.size(), size_t(2));
        for (const ProductCatalogue& products : made)
            QCOMPARE(products.price(0).value_or(-1), value);
    }

    // Records that are no objects count, with nothing in them.
    void records_of_other_kinds()
    {
        TestEnv env;
        const QByteArray list = R"([1, "x", [{"name": "in a list"}], null, {}, {"name": "Z", "company": "Co"}])";
        write_bytes(env.work_file("pricelist.json"), list);
        write_bytes(env.work_file("clients.json"), list);
        ProductCatalogue products;
        QCOMPARE(products.load("pricelist.json", nullptr), Loaded::Read);
        QCOMPARE(products.record_count(), 6);
        QCOMPARE(products.named(), std::vector<int>{5});
        QCOMPARE(products.price(0).value_or(-1), 0.0);
        ClientDirectory clients;
        QCOMPARE(clients.load("clients.json", nullptr), Loaded::Read);
        QCOMPARE(displays_of(clients), (QStringList{" - ", " - ", " - ", " - ", " - ", "Z - Co"}));
        json::Document record;
        QVERIFY(read_client_record("clients.json", "Z - Co", record, nullptr));
        QCOMPARE(compact(record), QByteArray(R"({"name": "Z","company": "Co"})"));
        QVERIFY(read_client_record("clients.json", " - ", record, nullptr));
        QCOMPARE(compact(record), QByteArray("{}")); // the first record that is an object
    }

    void not_a_list_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("object") << QByteArray(R"({"name": "A"})") << "the file does not hold a list of records";
        QTest::newRow("text") << QByteArray(R"("A")") << "the file does not hold a list of records";
        QTest::newRow("object, damaged") << QByteArray(R"({"name": "A")") << "Missing a comma or '}' after an object member.";
        QTest::newRow("list, damaged at the end")
            << QByteArray(R"([{"name": "A", "company": "B"}, {"name": )") << "Invalid value.";
        QTest::newRow("empty") << QByteArray("") << "The document is empty.";
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[]") << "the file starts with a byte-order mark";
        for (const HostileText& h : hostile_json_texts(R"([{"name": "A", "company": "B"}, {"name": )", "}]"))
            QTest::addRow("%s", h.name) << h.text << h.reason;
    }
    // What cannot be read fails with the reader's reason: the catalogue is left
    // empty, the directory as it was, and the look-up finds nothing before the fault.
    void not_a_list()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        TestEnv env;
        write_bytes(env.work_file("clients.json"), R"([{"name": "Old"}])");
        ClientDirectory clients;
        QCOMPARE(clients.load("clients.json", nullptr), Loaded::Read);
        write_bytes(env.work_file("pricelist.json"), text);
        write_bytes(env.work_file("clients.json"), text);
        std::string error;
        ProductCatalogue products;
        QCOMPARE(products.load("pricelist.json", &error), Loaded::Failed);
        QVERIFY2(QString::fromStdString(error).contains(reason), error.c_str());
        QVERIFY(products.empty());
        error.clear();
        QCOMPARE(clients.load("clients.json", &error), Loaded::Failed);
        QVERIFY2(QString::fromStdString(error).contains(reason), error.c_str());
        QCOMPARE(displays_of(clients), QStringList{"Old - "});
        json::Document record;
        error.clear();
        QVERIFY(!read_client_record("clients.json", "Nobody - ", record, &error));
        QVERIFY2(QString::fromStdString(error).contains(reason), error.c_str());
    }

    // The look-up reads the register only up to the first match: the record as
    // it stands in the file, whatever follows it.
    void client_record_first_match()
    {
        TestEnv env;
        write_bytes(env.work_file("clients.json"),
                    R"([{"name": "Ann", "company": "Acme", "swift": "FIRST", "notes": {"a": [1.50]}},)"
                    R"( {"company": "Acme", "name": "Ann", "swift": "SECOND"}, {"name": )");
        json::Document record;
        std::string error;
        QVERIFY(read_client_record("clients.json", "Ann - Acme", record, &error));
        QVERIFY(error.empty());
        QCOMPARE(compact(record), QByteArray(R"({"name": "Ann","company": "Acme","swift": "FIRST","notes": {"a": [1.5]}})"));
        QVERIFY(!read_client_record("clients.json", "Ann", record, &error));
        QVERIFY(!error.empty()); // read to the damaged end
        QVERIFY(!read_client_record("absent.json", "Ann - Acme", record, &error));
    }

    // The register is read as a stream: the look-up reads no further than its
    // match, so damage beyond it goes unread, while a full load refuses the
    // file; a matching record larger than what is read at a time comes whole.
    void client_look_up_reads_no_further_than_its_match()
    {
        TestEnv env;
        const QByteArray notes(300000, 'n');
        QByteArray text = R"([{"name": "Ann", "company": "Acme", "swift": "FIRST"})";
        for (int i = 0; i < 3000; ++i)
            text += ", {\"name\": \"C" + QByteArray::number(i) + "\", \"company\": \"Čaj 绿茶\", \"swift\": \"S"
                    + QByteArray::number(i) + "\"}";
        text += ", {\"name\": \"Big\", \"company\": \"B\", \"notes\": \"" + notes + "\", \"swift\": \"LAST\"}";
        write_bytes(env.work_file("clients.json"), text + ", \"\xFF\"]");
        json::Document record;
        std::string error;
        QVERIFY(read_client_record("clients.json", "Ann - Acme", record, &error));
        QCOMPARE(json::string_member(record, "swift"), std::string("FIRST"));
        QVERIFY(read_client_record("clients.json", "C2999 - Čaj 绿茶", record, &error));
        QCOMPARE(json::string_member(record, "swift"), std::string("S2999"));
        QVERIFY(read_client_record("clients.json", "Big - B", record, &error));
        QCOMPARE(json::string_member(record, "notes").size(), size_t(notes.size()));
        QCOMPARE(json::string_member(record, "swift"), std::string("LAST"));
        QVERIFY(error.empty());

        QVERIFY(!read_client_record("clients.json", "Nobody - X", record, &error));
        QCOMPARE(QString::fromStdString(error), QString("the file is not valid UTF-8 (invalid encoding)"));
        ClientDirectory clients;
        error.clear();
        QCOMPARE(clients.load("clients.json", &error), Loaded::Failed);
        QCOMPARE(QString::fromStdString(error), QString("the file is not valid UTF-8 (invalid encoding)"));
    }

    // Name and company of other kinds make the display text as the list shows it.
    void client_display_of_other_kinds()
    {
        TestEnv env;
        const QByteArray list =
            R"([{"name": 7, "company": null, "city": ["Niš"], "swift": false}, {"name": "Čedo", "company": "Đ"}])";
        write_bytes(env.work_file("clients.json"), list);
        json::Document read;
        QVERIFY(json::parse(list.toStdString(), read));
        ClientDirectory clients;
        QCOMPARE(clients.load("clients.json", nullptr, &read), Loaded::Read);
        QCOMPARE(displays_of(clients), (QStringList{"7 - ", "Čedo - Đ"}));
        QCOMPARE(clients.find("Čedo - Đ"), 1);
        QCOMPARE(clients.find("Čedo - đ"), -1);
        QCOMPARE(clients.load("clients.json", nullptr), Loaded::Read);
        QCOMPARE(displays_of(clients), (QStringList{"7 - ", "Čedo - Đ"}));
        QCOMPARE(clients.find("7 - "), 0);
        json::Document record;
        QVERIFY(read_client_record("clients.json", "7 - ", record, nullptr));
        const Party first = buyer_party(record);
        QCOMPARE(first.name, QString("7 - "));
        QCOMPARE(first.city, QString("[\n\"Niš\"\n]"));
        QCOMPARE(first.swift, QString("false"));
        QVERIFY(read_client_record("clients.json", "Čedo - Đ", record, nullptr));
        // A text no file can hold matches nothing.
        const QString lone = QString("Čedo - ") + QChar(0xD800);
        QVERIFY(!read_client_record("clients.json", lone, record, nullptr));
        QCOMPARE(clients.find(lone), -1);
    }

    // A product's unit code as stored, else the one its unit's word names.
    void product_units()
    {
        TestEnv env;
        const std::vector<ProductCatalogue> made = catalogues_of(
            env, R"([{"name": "Rad", "unit": "Std."}, {"name": "Kabl", "unit": "m", "unit_code": "mtr"},)"
                 R"( {"name": "Paket", "unit": "Karton"}, {"name": "Ništa"}])");
        QCOMPARE(made.size(), size_t(2));
        for (const ProductCatalogue& products : made) {
            QCOMPARE(products.unit(0), QString("Std."));
            QCOMPARE(products.unit_code(0), QString("HUR"));
            QCOMPARE(products.unit_code(1), QString("MTR"));
            QCOMPARE(products.unit_code(2), QString("C62"));
            QCOMPARE(products.unit_code(3), QString());
            QCOMPARE(products.name(3), QString("Ništa"));
        }
    }

    // The parties' e-invoice texts; a country code missing is the one the country's name gives.
    void party_codes()
    {
        json::Document company, client;
        QVERIFY(json::parse(R"({"name": "Firma", "country": "Nemačka", "contact_name": "Ana",)"
                            R"( "place_of_issue": "Beograd"})", company));
        QVERIFY(json::parse(R"({"name": "Eva", "company": "Kunde AG", "country": "Srbija", "country_code": "at",)"
                            R"( "zip_code": "1010", "buyer_reference": "991-1234-56"})", client));
        const Party seller = seller_party(company);
        QCOMPARE(seller.country_code, QString("DE"));
        QCOMPARE(seller.contact_name, QString("Ana"));
        QCOMPARE(seller.place_of_issue, QString("Beograd"));
        const Party buyer = buyer_party(client);
        QCOMPARE(buyer.country_code, QString("AT")); // as chosen, over the free text
        QCOMPARE(buyer.zip_code, QString("1010"));
        QCOMPARE(buyer.buyer_reference, QString("991-1234-56"));
    }
};

TILLORY_TEST_MAIN(TestMasterLists)
#include "tst_master_lists.moc"
