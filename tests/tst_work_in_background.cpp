// Work run off the window's thread: its result handed back, a progress dialog
// announced when it runs long, its failure passed on to the caller.
#include "gui/widgets/work_in_background.h"
#include "test_env.h"

#include <QThread>
#include <QWidget>
#include <QtTest>

#include <atomic>
#include <functional>
#include <stdexcept>

class TestWorkInBackground : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { WorkInBackground::set_hook({}); }

    void result_from_another_thread()
    {
        TestEnv env;
        QWidget window;
        QThread* gui = QThread::currentThread();
        int announced = 0;
        WorkInBackground::set_hook([&](const QString&, const QString&) { ++announced; });
        const QString result = WorkInBackground::run<QString>(&window, "Saving", "/tmp/a.pdf", [&] {
            return QThread::currentThread() == gui ? QString("same thread") : QString("worker");
        });
        QCOMPARE(result, QString("worker"));
        QCOMPARE(announced, 0); // done at once: no dialog
    }

    // Work that is still running after the wait gets the dialog, with its title;
    // here it ends only once the dialog was announced.
    void long_work_shows_the_dialog()
    {
        TestEnv env;
        QWidget window;
        std::atomic<bool> shown{false};
        QString title, text;
        WorkInBackground::set_hook([&](const QString& t, const QString& x) {
            title = t;
            text = x;
            shown = true;
        });
        const int result = WorkInBackground::run<int>(&window, "Save PDF Invoice", "/tmp/invoice_7.pdf", [&] {
            while (!shown)
                QThread::msleep(5);
            return 42;
        });
        QCOMPARE(result, 42);
        QCOMPARE(title, QString("Save PDF Invoice"));
        QCOMPARE(text, QString("/tmp/invoice_7.pdf"));
    }

    // Work that tells how far it got is shown the dialog only when what is left
    // will last; work that tells nothing, as soon as it runs long.
    void dialog_only_for_work_that_will_last_data()
    {
        QTest::addColumn<double>("told");    // how far it says it got at once (-1: nothing)
        QTest::addColumn<int>("lasts_ms");   // how long it runs in all
        QTest::addColumn<bool>("shown");
        QTest::newRow("nearly done at half a second") << 0.9 << 700 << false;
        QTest::newRow("far from done") << 0.1 << 1500 << true;
        QTest::newRow("tells nothing") << -1.0 << 700 << true;
    }
    void dialog_only_for_work_that_will_last()
    {
        QFETCH(double, told);
        QFETCH(int, lasts_ms);
        QFETCH(bool, shown);
        TestEnv env;
        QWidget window;
        std::atomic<bool> announced{false};
        WorkInBackground::set_hook([&](const QString&, const QString&) { announced = true; });
        WorkInBackground::run(&window, "Saving", "/tmp/a.pdf",
                              std::function<void(WorkInBackground::Progress&)>([&](WorkInBackground::Progress& p) {
                                  if (told >= 0)
                                      p.set(told);
                                  QThread::msleep(lasts_ms);
                              }));
        QCOMPARE(announced.load(), shown);
    }

    void failure_reaches_the_caller()
    {
        TestEnv env;
        QWidget window;
        bool caught = false;
        try {
            WorkInBackground::run(&window, "Saving", "/tmp/a.pdf", [] { throw std::runtime_error("disk full"); });
        } catch (const std::runtime_error& e) {
            caught = QString(e.what()) == "disk full";
        }
        QVERIFY(caught);
    }
};

TILLORY_TEST_MAIN(TestWorkInBackground)
#include "tst_work_in_background.moc"
