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

TILLORY_TEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
