// The lenient reading of record values and the next-id rule, as plain functions.
#include "json/record_values.h"
#include "test_env.h"

// Parses each row's JSON array and checks the id that next_record_id gives for it: one past the
// greatest, or the smallest free positive one when the greatest integer is taken.
class TestRecordValues : public QObject {
    Q_OBJECT
private slots:
    void next_id_data();
    void next_id();
};

void TestRecordValues::next_id_data()
{
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<qint64>("next");
    QTest::newRow("empty") << QByteArray("[]") << qint64(1);
    QTest::newRow("greatest plus one") << QByteArray(R"([{"id": 1}, {"id": 7}, {"id": 2}])") << qint64(8);
    // Text, a fraction, a missing id and a number beyond qint64 each count as 0, so the next id is
    // 0 + 1.
    QTest::newRow("ids that are not integers count as 0")
        << QByteArray(R"([{"id": "9"}, {"id": 2.5}, {}, {"id": 18446744073709551615}])") << qint64(1);
    QTest::newRow("one below the greatest integer")
        << QByteArray(R"([{"id": 9223372036854775806}])") << qint64(9223372036854775807);
    QTest::newRow("the greatest integer taken") << QByteArray(R"([{"id": 9223372036854775807}])") << qint64(1);
    // One past the greatest would overflow; 1 and 2 are taken, -4 and the second 2 change nothing,
    // so 3 is free.
    QTest::newRow("the greatest taken, the smallest free")
        << QByteArray(R"([{"id": 2}, {"id": 9223372036854775807}, {"id": 1}, {"id": -4}, {"id": 4}, {"id": 2}])")
        << qint64(3);
}

void TestRecordValues::next_id()
{
    QFETCH(QByteArray, records);
    QFETCH(qint64, next);
    json::Document doc;
    QVERIFY(json::parse(records.toStdString(), doc));
    QCOMPARE(qint64(next_record_id(doc)), next);
}

TILLORY_TEST_MAIN(TestRecordValues)
#include "tst_record_values.moc"
