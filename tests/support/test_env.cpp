/*
 * Isolates tests from the user's files, the system's clock and modal windows. prepare_test_process
 * installs the UiSpy's hooks once; from then on boxes, file dialogs and modal dialogs take their
 * answers from queues filled beforehand, and the destructor of a TestEnv checks that nothing is
 * left over. The services are dropped at both ends of a TestEnv, because they live as long as the
 * process and would carry one test's state into the next. FullDisk, FixedClock and StdoutCapture
 * change process-wide state and undo it when they go out of scope.
 */
#include "test_env.h"

#include <chrono>
#include <future>
#include <thread>

#include "core/clock.h"
#include "settings/config.h"
#include "locale/i18n.h"
#include "core/logger.h"
#include "locale/simple_translator.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <iostream>
#include <sys/resource.h>

namespace {
const char* kind_name(MessageBox::Kind kind)
{
    switch (kind) {
    case MessageBox::Kind::Information: return "information";
    case MessageBox::Kind::Warning: return "warning";
    case MessageBox::Kind::Critical: return "critical";
    case MessageBox::Kind::Question: return "question";
    }
    return "?";
}

void forget_services()
{
    reset_translator();
    reset_i18n();
    reset_config();
    reset_logger();
}
} // namespace

UiSpy& ui()
{
    static UiSpy spy;
    return spy;
}

void UiSpy::install()
{
    // The hooks hold `this`, so the spy must live as long as they do; the static one that ui()
    // returns does.
    MessageBox::set_hook([this](const MessageBox::Shown& box) {
        shown << box;
        if (box.kind != MessageBox::Kind::Question)
            return QMessageBox::Ok;
        // The box is still answered, with No, so the program runs on instead of waiting for a
        // user; verify() reports the missing answer later.
        if (answers.isEmpty()) {
            unexpected << QString("question \"%1\" with no queued answer").arg(box.text);
            return QMessageBox::No;
        }
        return answers.takeFirst();
    });
    FileDialog::set_hook([this](const QString& caption, const QString&, const QString&) {
        if (file_names.isEmpty()) {
            unexpected << QString("file dialog \"%1\" with no queued name").arg(caption);
            return QString();
        }
        return file_names.takeFirst();
    });
    DialogRunner::set_hook([this](QDialog& dialog) {
        if (dialogs.isEmpty()) {
            unexpected << QString("dialog \"%1\" with no queued answer").arg(dialog.windowTitle());
            return int(QDialog::Rejected);
        }
        // The answer leaves the queue before it runs, so a second dialog opened from within it
        // gets the next one.
        return dialogs.takeFirst()(dialog);
    });
}

bool boxes_were(const QList<Box>& expected, const char* file, int line)
{
    const QList<MessageBox::Shown> shown = ui().take_boxes();
    const auto describe = [](MessageBox::Kind kind, const QString& title, const QString& text) {
        return QString("%1 \"%2\": \"%3\"").arg(kind_name(kind), title, text);
    };
    bool same = shown.size() == expected.size();
    for (int i = 0; same && i < shown.size(); ++i) {
        const Box& e = expected[i];
        // A prefix needs something after it: "Cannot save: " does not match a box with just that
        // text, but matches "Cannot save: disk full".
        same = shown[i].kind == e.kind && shown[i].title == e.title
               && (e.prefix ? shown[i].text.startsWith(e.text) && shown[i].text.size() > e.text.size()
                            : shown[i].text == e.text);
    }
    if (same)
        return true;
    QStringList was, wanted;
    for (const auto& s : shown)
        was << describe(s.kind, s.title, s.text);
    for (const auto& e : expected)
        wanted << describe(e.kind, e.title, e.text + (e.prefix ? "..." : ""));
    QTest::qFail(qPrintable("boxes shown: [" + was.join("; ") + "]\n   expected: [" + wanted.join("; ") + "]"), file,
                 line);
    return false;
}

QList<MessageBox::Shown> UiSpy::take_boxes()
{
    // The swap empties the record, so verify() no longer counts a box taken here as unexpected.
    QList<MessageBox::Shown> result;
    result.swap(shown);
    return result;
}

void UiSpy::verify()
{
    QStringList problems = unexpected;
    for (const auto& box : shown)
        problems << QString("unexpected %1 box \"%2\": \"%3\"").arg(kind_name(box.kind), box.title, box.text);
    if (!answers.isEmpty())
        problems << QString("%1 queued answer(s) left unused").arg(answers.size());
    if (!file_names.isEmpty())
        problems << QString("%1 queued file name(s) left unused").arg(file_names.size());
    if (!dialogs.isEmpty())
        problems << QString("%1 queued dialog answer(s) left unused").arg(dialogs.size());
    // Emptied with or without problems, so that one test's leftovers do not fail the next.
    answers.clear();
    file_names.clear();
    dialogs.clear();
    shown.clear();
    unexpected.clear();
    if (!problems.isEmpty())
        QTest::qFail(qPrintable(problems.join("; ")), __FILE__, __LINE__);
}

TestEnv::TestEnv()
{
    forget_services();
    QDir().mkpath(home());
    QDir().mkpath(work());
    qputenv("HOME", home().toUtf8());
    qunsetenv("APPDATA");
    QDir::setCurrent(work());
}

TestEnv::~TestEnv()
{
    ui().verify();
    forget_services();
    // `dir` is deleted after this body, so the process moves out of the work folder first.
    QDir::setCurrent(QDir::tempPath());
}

QString TestEnv::log_text() const
{
    return QString::fromUtf8(read_bytes(appdata() + "/logs/app.log"));
}

void TestEnv::write_config(const QByteArray& text) const
{
    QDir().mkpath(appdata() + "/data");
    write_bytes(config_file(), text);
}

void TestEnv::block_config_folder() const
{
    // A folder left by write_config has to go first, since a file cannot take the name of an
    // existing folder.
    QDir(appdata() + "/data").removeRecursively();
    write_bytes(appdata() + "/data", "a file where the data folder should be");
}

FixedClock::FixedClock(const QDateTime& at) : time(std::make_shared<QDateTime>(at))
{
    // The hook holds its own share of the time: it sees what set() stores, and the time exists as
    // long as the hook does.
    Clock::set_hook([time = time] { return *time; });
}

FixedClock::~FixedClock() { Clock::set_hook({}); }

FullDisk::FullDisk(long long bytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    previous_cur = static_cast<long long>(limit.rlim_cur);
    previous_max = static_cast<long long>(limit.rlim_max);
    // By default SIGXFSZ ends a process that writes past the limit; with the signal ignored, the
    // write returns an error (EFBIG) that the program can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit goes down. An unprivileged process could not raise a lowered hard limit
    // again, and the destructor has to restore both.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FullDisk::~FullDisk()
{
    const rlimit limit{static_cast<rlim_t>(previous_cur), static_cast<rlim_t>(previous_max)};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, SIG_DFL);
}

StdoutCapture::StdoutCapture() : previous(std::cout.rdbuf(buffer.rdbuf())) {}
StdoutCapture::~StdoutCapture() { std::cout.rdbuf(previous); }

QStringList StdoutCapture::lines() const
{
    return QString::fromStdString(buffer.str()).split('\n', Qt::SkipEmptyParts);
}

QString fixture_path(const QString& name) { return QStringLiteral(TILLORY_FIXTURES) + '/' + name; }

void type_text(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QByteArray read_bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool returns_within(int seconds, std::function<void()> work)
{
    // Shared with the detached thread, which may still be running `work` and set the promise after
    // a timeout has ended this function. The future of a promise does not block when destroyed, as
    // one from std::async would.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([done, work = std::move(work)] {
        work();
        done->set_value();
    }).detach();
    return finished.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready;
}

void write_bytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A short write counts as a failure too, and qFatal ends the whole process rather than one
    // test.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write test file %s", qPrintable(path));
}

void prepare_test_process()
{
    // A platform set by the caller wins, so the tests can also run with real windows. QApplication
    // reads the variable when it is constructed, so it is set before that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing a test does may reach the real user's files, even outside a TestEnv.
    static QTemporaryDir process_dir;
    QDir().mkpath(process_dir.path() + "/home");
    qputenv("HOME", (process_dir.path() + "/home").toUtf8());
    qunsetenv("APPDATA");
    QDir::setCurrent(process_dir.path());
    ui().install();
}
