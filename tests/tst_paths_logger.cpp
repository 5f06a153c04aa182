/*
 * Checks where the application folder is placed and created, and what the logger writes to its
 * file and to the console. Each test makes a TestEnv before it calls the code under test, then
 * compares paths with env.appdata() or reads the log back with env.log_text(). Tests that look at
 * the console also hold a StderrCapture, which takes over descriptor 2 for the whole process until
 * it is destroyed. It is declared after the TestEnv, so standard error is restored before the
 * environment is torn down.
 */
#include "core/logger.h"
#include "core/paths.h"
#include "test_env.h"

#include <QDir>
#include <QRegularExpression>

#include <cstdio>
#include <unistd.h>

namespace {
// Captures what is written to the process's standard error while alive.
class StderrCapture {
public:
    StderrCapture()
    {
        // Output buffered before the switch belongs to the real standard error, so it is pushed
        // out first.
        std::fflush(stderr);
        // The duplicate keeps the real standard error open, because dup2 below closes descriptor 2
        // before reusing its number.
        saved = dup(2);
        file = std::tmpfile();
        dup2(fileno(file), 2);
    }
    ~StderrCapture()
    {
        std::fflush(stderr);
        // Pending text was flushed into the temporary file just before, so none of it appears on
        // the restored console.
        dup2(saved, 2);
        close(saved);
        std::fclose(file);
    }
    QString text()
    {
        std::fflush(stderr);
        QByteArray out;
        // Descriptor 2 and the stream share one file offset. Rewinding moves it to the start, and
        // reading to the end puts it back where later output is appended.
        std::rewind(file);
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file)) > 0)
            out.append(buf, static_cast<int>(n));
        return QString::fromUtf8(out);
    }

private:
    int saved;
    std::FILE* file;
};
} // namespace

class TestPathsLogger : public QObject {
    Q_OBJECT
private slots:
    void appdata_rule_data();
    void appdata_rule();
    void ensure_app_dirs_creates_tree();
    void log_lines_and_outputs();
    void second_setup_doubles_nothing();
    void restart_appends();
    void runs_without_log_file();
};

void TestPathsLogger::appdata_rule_data()
{
    QTest::addColumn<bool>("windows");
    QTest::addColumn<bool>("appdata_set");
    QTest::addColumn<QString>("appdata");
    QTest::addColumn<QString>("expected"); // relative to the home or working folder
    QTest::newRow("windows, APPDATA unset") << true << false << "" << "HOME/AppData/Roaming/Norvale/InvoiceApp";
    QTest::newRow("windows, APPDATA set") << true << true << "ROOT/roam" << "ROOT/roam/Norvale/InvoiceApp";
    // An empty value is not the same as an unset one: the path becomes relative and ends up under
    // the working folder.
    QTest::newRow("windows, APPDATA empty") << true << true << "" << "CWD/Norvale/InvoiceApp";
    QTest::newRow("other, APPDATA ignored") << false << true << "ROOT/roam" << "HOME/.norvale_invoice";
    QTest::newRow("other, dots resolved") << false << false << "" << "HOME/.norvale_invoice";
}

void TestPathsLogger::appdata_rule()
{
    QFETCH(bool, windows);
    QFETCH(bool, appdata_set);
    QFETCH(QString, appdata);
    QFETCH(QString, expected);
    TestEnv env;
    const QString root = QDir(env.home() + "/..").canonicalPath();
    // Fills the placeholders with canonical paths, so "ROOT/roam" becomes a folder beside the test
    // home and symbolic links cannot make equal folders compare unequal.
    const auto expand = [&](QString s) {
        return s.replace("HOME", QDir(env.home()).canonicalPath()).replace("ROOT", root).replace("CWD",
                                                                              QDir::current().canonicalPath());
    };
    std::optional<std::string> env_value;
    if (appdata_set)
        env_value = expand(appdata).toStdString();
    // A home given with "x/.." in it must come back resolved.
    const QString home = env.home() + "/sub/..";
    // The folder has to exist, or a lookup through the file system could not resolve "sub/..".
    QDir().mkpath(env.home() + "/sub");
    QCOMPARE(appdata_dir_for(windows, env_value, home), expand(expected));
}

void TestPathsLogger::ensure_app_dirs_creates_tree()
{
    TestEnv env;
    QVERIFY(!QDir(env.appdata()).exists());
    QCOMPARE(appdata_dir(), env.appdata());
    QVERIFY(!QDir(env.appdata()).exists()); // appdata_dir creates nothing
    bool ok = false;
    QCOMPARE(ensure_app_dirs(&ok), env.appdata());
    QVERIFY(ok);
    QDir dir(env.appdata());
    // entryList sorts by name and the whole list is compared, so an extra folder fails as well as
    // a missing one.
    QCOMPARE(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"data", "logs"}));
    QCOMPARE(QDir(env.appdata() + "/data/locales").entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList({"en", "sr"}));
    QCOMPARE(ensure_app_dirs(), env.appdata());
}

void TestPathsLogger::log_lines_and_outputs()
{
    TestEnv env;
    StderrCapture err;
    log_info("Tillory started");
    log_warning("Missing i18n key: x.y (lang=de)");
    log_error("Error refreshing data: boom");
    const QStringList lines = env.log_text().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    const QRegularExpression stamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d - InvoiceApp - )");
    for (const QString& line : lines)
        QVERIFY2(stamp.match(line).hasMatch(), qPrintable(line));
    QVERIFY(lines[0].endsWith(" - InvoiceApp - INFO - Tillory started"));
    QVERIFY(lines[1].endsWith(" - InvoiceApp - WARNING - Missing i18n key: x.y (lang=de)"));
    QVERIFY(lines[2].endsWith(" - InvoiceApp - ERROR - Error refreshing data: boom"));
    const QStringList console = err.text().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(console.size(), 2); // INFO never reaches the console
    QVERIFY(console[0].endsWith("WARNING - Missing i18n key: x.y (lang=de)"));
    QVERIFY(console[1].endsWith("ERROR - Error refreshing data: boom"));
}

void TestPathsLogger::second_setup_doubles_nothing()
{
    TestEnv env;
    StderrCapture err;
    setup_logger();
    setup_logger();
    log_warning("once");
    // A second set of outputs would write the message twice and make these counts 2.
    QCOMPARE(env.log_text().count("once"), 1);
    QCOMPARE(err.text().count("once"), 1);
}

void TestPathsLogger::restart_appends()
{
    TestEnv env;
    log_info("first run");
    reset_logger(); // as a new process would
    log_info("second run");
    const QString text = env.log_text();
    QVERIFY(text.contains("first run"));
    QVERIFY(text.contains("second run"));
}

void TestPathsLogger::runs_without_log_file()
{
    TestEnv env;
    QDir().mkpath(env.appdata());
    // A plain file named logs prevents a folder of that name, so the log file cannot be opened.
    write_bytes(env.appdata() + "/logs", "a file where the folder should be");
    StderrCapture err;
    setup_logger();
    log_info("kept nowhere");
    log_warning("still on the console");
    const QString text = err.text();
    // The notice comes once, although two messages are logged after the setup.
    QCOMPARE(text.count("cannot open the log file"), 1);
    QVERIFY(text.contains("WARNING - still on the console"));
    QVERIFY(!text.contains("kept nowhere"));
}

TILLORY_TEST_MAIN(TestPathsLogger)
#include "tst_paths_logger.moc"
