// One program per data folder: a second start finds the first and brings its
// window to the front instead of becoming a second writer.
#include "test_env.h"

#include "gui/single_instance.h"

#include <QSignalSpy>

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void second_start_brings_the_first_to_the_front();
    void other_folders_run_apart();
    void a_record_is_handed_over_data();
    void a_record_is_handed_over();
};

void TestSingleInstance::second_start_brings_the_first_to_the_front()
{
    TestEnv env;
    {
        SingleInstance first(env.appdata(), env.work());
        QVERIFY(first.lock());
        first.listen();
        QSignalSpy asked(&first, &SingleInstance::activation_requested);

        // The same folders named otherwise (a trailing slash) are the same pair.
        SingleInstance second(env.appdata() + '/', env.work() + "/.");
        QVERIFY(!second.lock());
        QVERIFY(second.ask_running_to_front());
        QTRY_COMPARE(asked.count(), 1);
    }
    // The first gone (its lock with it): the next start runs.
    SingleInstance next(env.appdata(), env.work());
    QVERIFY(next.lock());
}

void TestSingleInstance::other_folders_run_apart()
{
    TestEnv env;
    QDir(env.work()).mkdir("other");
    SingleInstance here(env.appdata(), env.work());
    SingleInstance there(env.appdata(), env.work_file("other"));
    QVERIFY(here.key() != there.key());
    QVERIFY(here.lock());
    QVERIFY(there.lock());
}

void TestSingleInstance::a_record_is_handed_over_data()
{
    QTest::addColumn<QString>("record");
    QTest::newRow("plain") << "/home/ana/Tillory/invoice_INV-2027-001.json";
    QTest::newRow("spaces, letters, a percent") << QString::fromUtf8("/home/ana/Računi 100%/invoice_Nº 7.json");
    QTest::newRow("a line break and the words themselves") << "/tmp/a\nopen /etc/passwd\nfront/invoice_1.json";
}

// A later start given a saved record brings the window up and hands the
// record over, whatever its path holds.
void TestSingleInstance::a_record_is_handed_over()
{
    QFETCH(QString, record);
    TestEnv env;
    SingleInstance first(env.appdata(), env.work());
    QVERIFY(first.lock());
    first.listen();
    QSignalSpy asked(&first, &SingleInstance::activation_requested);
    QSignalSpy opened(&first, &SingleInstance::record_requested);

    SingleInstance second(env.appdata(), env.work());
    QVERIFY(!second.lock());
    QVERIFY(second.ask_running_to_front(record));
    QTRY_COMPARE(opened.count(), 1);
    QCOMPARE(asked.count(), 1);
    QCOMPARE(opened.first().first().toString(), record);

    // A start without one only brings the window up.
    QVERIFY(second.ask_running_to_front());
    QTRY_COMPARE(asked.count(), 2);
    QTest::qWait(100);
    QCOMPARE(opened.count(), 1);
}

TILLORY_TEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
