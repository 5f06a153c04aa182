#pragma once
// Shared test fixtures: a fresh HOME and working folder per test, answers for
// modal boxes and file dialogs, and captured standard output.

#include "gui/widgets/modal_seams.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <sstream>

// Answers the program's message boxes and save dialogs from queues, and records
// every box shown. A box left untaken or an answer left unused fails the test.
class UiSpy {
public:
    void queue_answer(QMessageBox::StandardButton answer) { answers << answer; }
    void queue_file_name(const QString& path) { file_names << path; }
    // Fills the next modal dialog as a user would; returns QDialog::Accepted or Rejected.
    void queue_dialog(DialogRunner::Hook answer) { dialogs.push_back(std::move(answer)); }
    // The boxes shown since the last call, oldest first.
    QList<MessageBox::Shown> take_boxes();
    // Records a failure in the running test for anything unexpected, then clears.
    void verify();
    void install();

private:
    QList<QMessageBox::StandardButton> answers;
    QStringList file_names;
    QList<DialogRunner::Hook> dialogs;
    QList<MessageBox::Shown> shown;
    QStringList unexpected;
};

UiSpy& ui();

// A box as a test expects it; `prefix` matches a text that begins with `text`
// (for failure reasons, whose wording is the system's).
struct Box {
    MessageBox::Kind kind;
    QString title;
    QString text;
    bool prefix = false;
};
inline Box information_box(const QString& title, const QString& text) { return {MessageBox::Kind::Information, title, text}; }
inline Box warning_box(const QString& title, const QString& text) { return {MessageBox::Kind::Warning, title, text}; }
inline Box critical_box(const QString& title, const QString& text) { return {MessageBox::Kind::Critical, title, text}; }
inline Box question_box(const QString& title, const QString& text) { return {MessageBox::Kind::Question, title, text}; }
inline Box starting(Box box)
{
    box.prefix = true;
    return box;
}

// Takes the boxes shown since the last take and compares them, in order, with
// `expected`; on a difference records a failure at file:line and returns false.
bool boxes_were(const QList<Box>& expected, const char* file, int line);
// These boxes were shown, and no others: QCOMPARE_BOXES(warning_box(...), ...)
// or QCOMPARE_BOXES() for none. Leaves the test function on a difference.
#define QCOMPARE_BOXES(...)                                            \
    do {                                                               \
        if (!boxes_were(QList<Box>{__VA_ARGS__}, __FILE__, __LINE__)) \
            return;                                                    \
    } while (false)

// A dialog answer for dialogs of type D; another type of dialog fails the test.
template <typename D, typename Fill>
DialogRunner::Hook answer_dialog(Fill fill)
{
    return [fill](QDialog& dialog) {
        auto* typed = dynamic_cast<D*>(&dialog);
        if (!typed) {
            QTest::qFail(qPrintable("a dialog of another type opened: " + dialog.windowTitle()), __FILE__, __LINE__);
            return int(QDialog::Rejected);
        }
        return int(fill(*typed));
    };
}

// A fresh HOME and working directory; the process-wide services are forgotten so
// that the next use creates them there. The destructor checks the UiSpy.
class TestEnv {
public:
    TestEnv();
    ~TestEnv();
    TestEnv(const TestEnv&) = delete;
    TestEnv& operator=(const TestEnv&) = delete;

    QString home() const { return dir.path() + "/home"; }
    QString work() const { return dir.path() + "/work"; }
    QString appdata() const { return home() + "/.norvale_invoice"; }
    QString work_file(const QString& name) const { return work() + '/' + name; }
    QString log_text() const;
    QString config_file() const { return appdata() + "/data/config.json"; }
    // Writes config.json as a previous run would have left it.
    void write_config(const QByteArray& text) const;
    // Puts a file where the data folder should be, so that every save fails, even for root.
    void block_config_folder() const;

private:
    QTemporaryDir dir;
};

// While alive, no file of the process may grow past `bytes`: writes fail as
// on a full disk (the signal that would end the process is ignored).
class FullDisk {
public:
    explicit FullDisk(long long bytes);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    bool active() const { return set; }

private:
    long long previous_cur;
    long long previous_max;
    bool set = false;
};

// While alive, the program's clock reads the time set here instead of the
// system's: a test names its day (a year's last second, then the next year's
// first) and passes in any year the machine is in.
class FixedClock {
public:
    explicit FixedClock(const QDateTime& at);
    ~FixedClock();
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
    void set(const QDateTime& at) { *time = at; }

private:
    std::shared_ptr<QDateTime> time;
};

// Redirects std::cout while alive.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    std::string text() const { return buffer.str(); }
    QStringList lines() const;

private:
    std::ostringstream buffer;
    std::streambuf* previous;
};

QString fixture_path(const QString& name);
// QTest::keyClicks for text in any script (keyClicks takes Latin-1 only): one
// key press and release per character, carrying the character as its text.
void type_text(QWidget* widget, const QString& text);
QByteArray read_bytes(const QString& path);
void write_bytes(const QString& path, const QByteArray& bytes);

// Runs `work` on a thread of its own and tells whether it returned within
// `seconds`: a guard for calls that must not hang (one that does is left
// blocked, and the test fails instead of waiting for ever).
bool returns_within(int seconds, std::function<void()> work);

// Process set-up common to every test executable: offscreen platform, a private
// HOME and working folder, the UiSpy installed.
void prepare_test_process();

#define TILLORY_TEST_MAIN(TestClass)                \
    int main(int argc, char** argv)                 \
    {                                               \
        prepare_test_process();                     \
        QApplication app(argc, argv);               \
        TestClass tc;                               \
        return QTest::qExec(&tc, argc, argv);       \
    }
