#include "json_io.h"
#include "test_env.h"

#include <cmath>
#include <limits>

class TestJsonIo : public QObject {
    Q_OBJECT
private slots:
    void writes_doubles_data();
    void writes_doubles();
    void escapes_strings_data();
    void escapes_strings();
    void writes_nested_layout();
    void refuses_bad_input_data();
    void refuses_bad_input();
    void keeps_member_order_and_values();
    void replaces_file_whole();
};

void TestJsonIo::writes_doubles_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 100.0 << "100.0";
    QTest::newRow("fraction") << 12.5 << "12.5";
    QTest::newRow("zero") << 0.0 << "0.0";
    QTest::newRow("negative zero") << -0.0 << "-0.0";
    QTest::newRow("sum not exact") << 0.1 + 0.2 << "0.30000000000000004";
    QTest::newRow("2.675") << 2.675 << "2.675";
    QTest::newRow("negative") << -999999.99 << "-999999.99";
    QTest::newRow("1e15 fixed") << 1e15 << "1000000000000000.0";
    QTest::newRow("1e16 exponent") << 1e16 << "1e+16";
    QTest::newRow("1.5e300") << 1.5e300 << "1.5e+300";
    QTest::newRow("1e-4 fixed") << 0.0001 << "0.0001";
    QTest::newRow("1e-5 exponent") << 0.00001 << "1e-05";
    QTest::newRow("smallest") << 5e-324 << "5e-324";
    QTest::newRow("largest") << std::numeric_limits<double>::max() << "1.7976931348623157e+308";
    QTest::newRow("nan") << std::nan("") << "null";
}

void TestJsonIo::writes_doubles()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    std::string out;
    json::append_double(out, value);
    QCOMPARE(QString::fromStdString(out), text);
    if (std::isfinite(value)) { // and it reads back as the same double
        json::Document d;
        QVERIFY(json::parse(out, d));
        QCOMPARE(d.GetDouble(), value);
    }
}

void TestJsonIo::escapes_strings_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("quote and backslash") << QByteArray("a\"b\\c") << QByteArray(R"("a\"b\\c")");
    QTest::newRow("short escapes") << QByteArray("\n\r\t\b\f") << QByteArray(R"("\n\r\t\b\f")");
    QTest::newRow("other control") << QByteArray("\x01\x1f", 2) << QByteArray(R"("\u0001\u001f")");
    QTest::newRow("nul") << QByteArray("a\0b", 3) << QByteArray(R"("a\u0000b")");
    QTest::newRow("non-ascii as is") << QByteArray("Đurić 乳业 🔄") << QByteArray("\"Đurić 乳业 🔄\"");
    QTest::newRow("slash and del") << QByteArray("a/b\x7f") << QByteArray("\"a/b\x7f\"");
}

void TestJsonIo::escapes_strings()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, written);
    json::Document d;
    d.SetString(raw.constData(), static_cast<rapidjson::SizeType>(raw.size()), d.GetAllocator());
    const std::string out = json::write(d, 4);
    QCOMPARE(QByteArray::fromStdString(out), written);
    json::Document back;
    QVERIFY(json::parse(out, back));
    QCOMPARE(QByteArray(back.GetString(), static_cast<int>(back.GetStringLength())), raw);
}

void TestJsonIo::writes_nested_layout()
{
    json::Document d;
    QVERIFY(json::parse(R"({"b":[],"a":{},"list":[1,{"x":true,"y":null}],"n":-7,"big":18446744073709551615})", d));
    QCOMPARE(QString::fromStdString(json::write(d, 2)),
             QString("{\n"
                     "  \"b\": [],\n"
                     "  \"a\": {},\n"
                     "  \"list\": [\n"
                     "    1,\n"
                     "    {\n"
                     "      \"x\": true,\n"
                     "      \"y\": null\n"
                     "    }\n"
                     "  ],\n"
                     "  \"n\": -7,\n"
                     "  \"big\": 18446744073709551615\n"
                     "}"));
    json::Document empty;
    empty.SetArray();
    QCOMPARE(QString::fromStdString(json::write(empty, 4)), QString("[]"));
}

void TestJsonIo::refuses_bad_input_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[]") << "byte-order mark";
    QTest::newRow("invalid utf-8") << QByteArray("[\"caf\xE9\"]") << "encoding";
    QTest::newRow("truncated") << QByteArray("[{\"a\": 1}") << "";
    QTest::newRow("trailing comma") << QByteArray("[1,]") << "";
    QTest::newRow("two values") << QByteArray("[] []") << "";
    QTest::newRow("empty") << QByteArray("") << "";
    QTest::newRow("nan literal") << QByteArray("[NaN]") << "";
}

void TestJsonIo::refuses_bad_input()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    json::Document d;
    const Status parsed = json::parse(std::string_view(text.constData(), static_cast<size_t>(text.size())), d);
    QVERIFY(!parsed);
    const std::string& error = parsed.error;
    QVERIFY2(QString::fromStdString(error).contains(reason, Qt::CaseInsensitive), error.c_str());
}

void TestJsonIo::keeps_member_order_and_values()
{
    const std::string text = "{\n    \"z\": 1,\n    \"a\": 100.0,\n    \"m\": \"x\",\n    \"b\": 12.5\n}";
    json::Document d;
    QVERIFY(json::parse(text, d));
    QCOMPARE(json::write(d, 4), text);
}

void TestJsonIo::replaces_file_whole()
{
    TestEnv env;
    const QString path = env.work_file("out.json");
    write_bytes(path, "old content that is longer than the new one");
    QVERIFY(json::write_file(path, "[]"));
    QCOMPARE(read_bytes(path), QByteArray("[]"));
    const Status failed = json::write_file(env.work_file("missing/out.json"), "[]");
    QVERIFY(!failed);
    QVERIFY(!failed.error.empty());
    json::Document d;
    QVERIFY(!json::read_file(env.work_file("absent.json"), d));
}

TILLORY_TEST_MAIN(TestJsonIo)
#include "tst_json_io.moc"
