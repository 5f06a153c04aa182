// The rules of invoice lines: the lenient readers, validation and the totals.
#include "test_env.h"

#include "decimal.h"
#include "invoice_items.h"

#include <QRegularExpression>

namespace {
// One line, no space after ":", as the expected records below are written.
QByteArray compact(const json::Value& value)
{
    return QByteArray::fromStdString(json::write(value, 0)).replace("\n", "").replace("\": ", "\":");
}

json::Document parse(const char* text)
{
    json::Document doc;
    if (!json::parse(text, doc))
        qFatal("bad test JSON: %s", text);
    return doc;
}
} // namespace

class TestInvoiceItems : public QObject {
    Q_OBJECT

private slots:
    void parsers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("as_float"); // NaN: the default (-1 here)
        QTest::addColumn<bool>("float_warns");
        QTest::addColumn<qlonglong>("as_int"); // -99: the default
        QTest::addColumn<bool>("int_warns");
        const double d = -1;
        const qlonglong i = -99;
        QTest::newRow("€ 10") << "€ 10" << 10.0 << false << 10LL << false;
        QTest::newRow("1.234,56") << "1.234,56" << 1234.56 << false << 123456LL << false;
        QTest::newRow("1,234.56") << "1,234.56" << 1.23456 << false << 123456LL << false;
        QTest::newRow("12,5") << "12,5" << 12.5 << false << 125LL << false;
        QTest::newRow("12,50") << "12,50" << 12.5 << false << 1250LL << false;
        QTest::newRow("1,234") << "1,234" << 1234.0 << false << 1234LL << false;
        QTest::newRow("1,2,3") << "1,2,3" << 123.0 << false << 123LL << false;
        QTest::newRow("2.5") << "2.5" << 2.5 << false << 25LL << false;
        QTest::newRow("12 pcs") << "12 pcs" << d << true << 12LL << false;
        QTest::newRow("-3") << "-3" << -3.0 << false << -3LL << false;
        QTest::newRow("1-2") << "1-2" << d << true << i << true;
        QTest::newRow("abc") << "abc" << d << true << i << false;
        QTest::newRow("empty") << "" << d << false << i << false;
        QTest::newRow("USD 7 EUR") << "USD 7 EUR" << 7.0 << false << 7LL << false;
        QTest::newRow("lone minus") << "-" << d << true << i << true;
        QTest::newRow("inf is no number") << "inf" << d << true << i << false;
    }
    void parsers()
    {
        QFETCH(QString, text);
        QFETCH(double, as_float);
        QFETCH(bool, float_warns);
        QFETCH(qlonglong, as_int);
        QFETCH(bool, int_warns);
        auto lines_of = [](auto read) {
            StdoutCapture out;
            read();
            return out.lines();
        };
        const QStringList float_lines = lines_of([&] { QCOMPARE(safe_parse_float(text, -1.0), as_float); });
        QCOMPARE(float_lines.size(), float_warns ? 1 : 0);
        if (float_warns)
            QVERIFY(float_lines[0].contains("-1.0"));
        const QStringList int_lines = lines_of([&] { QCOMPARE(safe_parse_int(text, -99), as_int); });
        QCOMPARE(int_lines.size(), int_warns ? 1 : 0);
    }

    void parsers_take_numbers()
    {
        QCOMPARE(safe_parse_int(2.9), 2LL);
        QCOMPARE(safe_parse_int(-2.9), -2LL);
        const json::Document doc = parse(R"({"q": 2.9, "p": "1.234,56", "n": null, "t": true})");
        QCOMPARE(safe_parse_int(json::member(doc, "q"), 1), 2LL);
        QCOMPARE(safe_parse_float(json::member(doc, "p"), 0.0), 1234.56);
        QCOMPARE(safe_parse_float(json::member(doc, "n"), 8.0), 8.0);
        QCOMPARE(safe_parse_float(json::member(doc, "missing"), 8.0), 8.0);
        StdoutCapture out;
        QCOMPARE(safe_parse_int(json::member(doc, "t"), 1), 1LL);
        QCOMPARE(out.lines().size(), 1);
    }

    // Clamps, description lengths and the records' rounding, as one table.
    void validation_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QByteArray>("record"); // as written; empty: rejected
        const QByteArray d200(200, 'd');
        const QByteArray d197(197, 'd');
        QTest::newRow("dialog example")
            << QByteArray(R"({"name": " Tea ", "description": " Green ", "quantity": 3, "price": 10.0,)"
                             R"("discount": 10.0, "tax": 8.0, "total": 29.16})")
            << QByteArray(R"({"name":"Tea","description":"Green","quantity":3,"price":10.0,"discount":10.0,"tax":8.0,"total":29.16})");
        QTest::newRow("quantity 0") << QByteArray(R"({"name": "A", "quantity": 0, "price": 1})")
                                    << QByteArray(R"({"name":"A","description":"","quantity":1,"price":1.0,"discount":0.0,"tax":0.0,"total":1.0})");
        QTest::newRow("quantity -5") << QByteArray(R"({"name": "A", "quantity": -5, "price": 1})")
                                     << QByteArray(R"({"name":"A","description":"","quantity":1,"price":1.0,"discount":0.0,"tax":0.0,"total":1.0})");
        QTest::newRow("quantity 10000, missing price")
            << QByteArray(R"({"name": "A", "quantity": 10000})")
            << QByteArray(R"({"name":"A","description":"","quantity":9999,"price":0.0,"discount":0.0,"tax":0.0,"total":0.0})");
        QTest::newRow("price 1000000") << QByteArray(R"({"name": "A", "quantity": 1, "price": 1000000})")
                                       << QByteArray(R"({"name":"A","description":"","quantity":1,"price":999999.99,"discount":0.0,"tax":0.0,"total":999999.99})");
        QTest::newRow("price -3") << QByteArray(R"({"name": "A", "quantity": 1, "price": -3})")
                                  << QByteArray(R"({"name":"A","description":"","quantity":1,"price":0.0,"discount":0.0,"tax":0.0,"total":0.0})");
        QTest::newRow("discount 150, tax 120")
            << QByteArray(R"({"name": "A", "quantity": 2, "price": 5, "discount": 150, "tax": 120})")
            << QByteArray(R"({"name":"A","description":"","quantity":2,"price":5.0,"discount":100.0,"tax":100.0,"total":0.0})");
        QTest::newRow("missing quantity is 1, texts read leniently")
            << QByteArray(R"({"name": "A", "price": "€ 12,5", "discount": "abc"})")
            << QByteArray(R"({"name":"A","description":"","quantity":1,"price":12.5,"discount":0.0,"tax":0.0,"total":12.5})");
        QTest::newRow("0.25 at 50 %") << QByteArray(R"({"name": "A", "quantity": 1, "price": 0.25, "discount": 50, "tax": 0})")
                                      << QByteArray(R"({"name":"A","description":"","quantity":1,"price":0.25,"discount":50.0,"tax":0.0,"total":0.12})");
        QTest::newRow("0.375") << QByteArray(R"({"name": "A", "quantity": 1, "price": 0.375})")
                               << QByteArray(R"({"name":"A","description":"","quantity":1,"price":0.38,"discount":0.0,"tax":0.0,"total":0.38})");
        QTest::newRow("2.675") << QByteArray(R"({"name": "A", "quantity": 1, "price": 2.675, "discount": 0.25})")
                               << QByteArray(R"({"name":"A","description":"","quantity":1,"price":2.67,"discount":0.2,"tax":0.0,"total":2.67})");
        QTest::newRow("description 200") << ("{\"name\": \"A\", \"quantity\": 1, \"description\": \"" + d200 + "\"}")
                                         << ("{\"name\":\"A\",\"description\":\"" + d200 + "\",\"quantity\":1,\"price\":0.0,\"discount\":0.0,\"tax\":0.0,\"total\":0.0}");
        QTest::newRow("description 201") << ("{\"name\": \"A\", \"quantity\": 1, \"description\": \"" + d200 + "d\"}")
                                         << ("{\"name\":\"A\",\"description\":\"" + d197 + "...\",\"quantity\":1,\"price\":0.0,\"discount\":0.0,\"tax\":0.0,\"total\":0.0}");
        QTest::newRow("empty name") << QByteArray(R"({"name": "   ", "quantity": 1})") << QByteArray();
        QTest::newRow("no name") << QByteArray(R"({"quantity": 1})") << QByteArray();
        QTest::newRow("empty item") << QByteArray("{}") << QByteArray();
    }
    void validation()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QByteArray, record);
        const json::Document doc = parse(raw.constData());
        json::Document owner;
        json::Value got;
        QCOMPARE(validate_item_data(doc, owner.GetAllocator(), got), !record.isEmpty());
        QCOMPARE(got.IsNull() ? QByteArray() : compact(got), record);
    }

    // Code points are counted, not UTF-16 units: 199 "€" and one "𝄞" are 200.
    void description_counts_code_points()
    {
        const QString text = QString(199, QChar(0x20AC)) + QString::fromUcs4(U"𝄞");
        json::Document raw(rapidjson::kObjectType);
        raw.AddMember("name", "A", raw.GetAllocator());
        raw.AddMember("description", json::string(text.toStdString(), raw.GetAllocator()), raw.GetAllocator());
        json::Value got;
        QVERIFY(validate_item_data(raw, raw.GetAllocator(), got));
        QCOMPARE(QString::fromStdString(json::string_member(got, "description")), text);
    }

    void empty_name_says_so()
    {
        StdoutCapture out;
        json::Document owner;
        json::Value got;
        QVERIFY(!validate_item_data(parse(R"({"name": ""})"), owner.GetAllocator(), got));
        QCOMPARE(out.lines(), QStringList{"Warning: Item name is empty"});
    }

    // What the item dialog shows: two decimals of the exact double, ties to even.
    void entry_total()
    {
        QCOMPARE(decimal::fixed_half_even(entry_line_total(3, 10.0, 10.0, 8.0), 2), std::string("29.16"));
        QCOMPARE(entry_line_total(1, 0.25, 50.0, 0.0), 0.125);
        QCOMPARE(decimal::fixed_half_even(entry_line_total(1, 0.25, 50.0, 0.0), 2), std::string("0.12"));
    }

    void totals_data()
    {
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("total");
        QTest::addColumn<QByteArray>("line_totals");
        QTest::newRow("two lines")
            << QByteArray(R"([{"quantity": 2, "price": 10, "discount": 0, "tax": 8},)"
                              R"({"quantity": 1, "price": 100, "discount": 10, "tax": 20}])")
            << 110.0 << 19.6 << 129.6 << QByteArray("[21.6,108.0]");
        QTest::newRow("no tax key is 8 %") << QByteArray(R"([{"quantity": 1, "price": 100}])") << 100.0 << 8.0
                                           << 108.0 << QByteArray("[108.0]");
        QTest::newRow("texts read leniently")
            << QByteArray(R"([{"quantity": "2 pcs", "price": "€ 12,50", "discount": "0", "tax": "abc"}])") << 25.0
            << 2.0 << 27.0 << QByteArray("[27.0]");
        QTest::newRow("0.25 at 50 %") << QByteArray(R"([{"quantity": 1, "price": 0.25, "discount": 50, "tax": 0, "total": 0.12}])")
                                      << 0.125 << 0.0 << 0.125 << QByteArray("[0.125]");
        QTest::newRow("a line that is no record")
            << QByteArray(R"([5, {"quantity": 1, "price": 10, "tax": 0}])") << 10.0 << 0.0 << 10.0
            << QByteArray("[null,10.0]");
    }
    void totals()
    {
        QFETCH(QByteArray, items);
        QFETCH(double, subtotal);
        QFETCH(double, tax);
        QFETCH(double, total);
        QFETCH(QByteArray, line_totals);
        json::Document doc = parse(items.constData());
        const QByteArray before = compact(doc);
        const InvoiceTotals saved = saved_invoice_totals(doc);
        QCOMPARE(compact(doc), before); // saving changes no line
        const InvoiceTotals shown = editor_totals(doc, doc.GetAllocator());
        for (const InvoiceTotals& t : {saved, shown}) {
            QCOMPARE(t.subtotal, subtotal);
            QCOMPARE(t.tax, tax);
            QCOMPARE(t.total, total);
        }
        QByteArray got = "[";
        for (const auto& item : doc.GetArray()) {
            const json::Value* t = json::member(item, "total");
            got += (got.size() > 1 ? "," : "") + (t ? compact(*t) : QByteArray("null"));
        }
        QCOMPARE(got + "]", line_totals);
    }
};

TILLORY_TEST_MAIN(TestInvoiceItems)
#include "tst_invoice_items.moc"
