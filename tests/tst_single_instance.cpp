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
    void the_lock_holds_however_the_folder_is_reached_data();
    void the_lock_holds_however_the_folder_is_reached();
    void a_lock_made_nowhere_is_told();
};

void TestSingleInstance::second_start_brings_the_first_to_the_front()
{
    TestEnv env;
    {
        SingleInstance first(env.appdata(), env.work());
        QCOMPARE(first.lock(), SingleInstance::Lock::Taken);
        first.listen();
        QSignalSpy asked(&first, &SingleInstance::activation_requested);

        // The same folders named otherwise (a trailing slash) are the same pair.
        SingleInstance second(env.appdata() + '/', env.work() + "/.");
        QCOMPARE(second.lock(), SingleInstance::Lock::Held);
        QVERIFY(second.ask_running_to_front());
        QTRY_COMPARE(asked.count(), 1);
    }
    // The first gone (its lock with it): the next start runs.
    SingleInstance next(env.appdata(), env.work());
    QCOMPARE(next.lock(), SingleInstance::Lock::Taken);
}

void TestSingleInstance::other_folders_run_apart()
{
    TestEnv env;
    QDir(env.work()).mkdir("other");
    SingleInstance here(env.appdata(), env.work());
    SingleInstance there(env.appdata(), env.work_file("other"));
    QVERIFY(here.key() != there.key());
    QCOMPARE(here.lock(), SingleInstance::Lock::Taken);
    QCOMPARE(there.lock(), SingleInstance::Lock::Taken);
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
    QCOMPARE(first.lock(), SingleInstance::Lock::Taken);
    first.listen();
    QSignalSpy asked(&first, &SingleInstance::activation_requested);
    QSignalSpy opened(&first, &SingleInstance::record_requested);

    SingleInstance second(env.appdata(), env.work());
    QCOMPARE(second.lock(), SingleInstance::Lock::Held);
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

// One copy per working folder, whichever path leads to it and whatever HOME
// each copy has; the lock kept in the folder itself, or where the folder takes
// no file, in the app-data folder by the folder's device and inode.
void TestSingleInstance::the_lock_holds_however_the_folder_is_reached_data()
{
    QTest::addColumn<QString>("second_folder"); // "": the same path
    QTest::addColumn<bool>("second_home");      // the second copy with a HOME of its own
    QTest::addColumn<bool>("home_blocked");     // the app-data folder takes no file
    QTest::addColumn<QString>("folder");        // the working folder: "" the test's own
    QTest::newRow("the same folder") << "" << false << false << "";
    QTest::newRow("through a link to it") << "link" << false << false << "";
    QTest::newRow("with another HOME") << "" << true << false << "";
    QTest::newRow("HOME takes no file") << "" << false << true << "";
    QTest::newRow("the folder takes no file") << "" << false << false << "/proc";
}

void TestSingleInstance::the_lock_holds_however_the_folder_is_reached()
{
    QFETCH(QString, second_folder);
    QFETCH(bool, second_home);
    QFETCH(bool, home_blocked);
    QFETCH(QString, folder);
    TestEnv env;
    const QString work = folder.isEmpty() ? env.work() : folder;
    if (home_blocked) // a file where the app-data folder should be: nothing goes into it
        write_bytes(env.appdata(), "not a folder");
    QString other = work;
    if (second_folder == "link") {
        other = env.home() + "/to_work";
        QVERIFY(QFile::link(work, other));
    }
    const QString other_appdata = second_home ? env.home() + "/other_home/.norvale_invoice" : env.appdata();
    SingleInstance first(env.appdata(), work);
    QCOMPARE(first.lock(), SingleInstance::Lock::Taken);
    first.listen();
    QSignalSpy asked(&first, &SingleInstance::activation_requested);
    SingleInstance second(other_appdata, other);
    QCOMPARE(second.lock(), SingleInstance::Lock::Held);
    QVERIFY(second.ask_running_to_front());
    QTRY_COMPARE(asked.count(), 1);
    QCOMPARE(QFileInfo::exists(work + "/.tillory_lock"), folder.isEmpty());
}

// Where neither the folder nor HOME takes the lock (a full disk, here a limit
// on the size of files), the start says why instead of running unguarded unseen.
void TestSingleInstance::a_lock_made_nowhere_is_told()
{
    TestEnv env;
    SingleInstance::Lock locked;
    QString problem;
    {
        const FullDisk full(0);
        QVERIFY(full.active());
        SingleInstance instance(env.appdata(), env.work());
        locked = instance.lock();
        problem = instance.lock_problem();
    }
    QCOMPARE(locked, SingleInstance::Lock::NotMade);
    QVERIFY2(problem.contains(QDir::toNativeSeparators(env.work_file(".tillory_lock"))), qPrintable(problem));
    QVERIFY2(problem.contains(QDir::toNativeSeparators(env.appdata())), qPrintable(problem));
}

TILLORY_TEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
