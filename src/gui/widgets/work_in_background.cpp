#include "gui/widgets/work_in_background.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace {

WorkInBackground::Hook& progress_hook()
{
    static WorkInBackground::Hook hook;
    return hook;
}

// A busy bar that stays until the work is done: the work cannot be stopped
// halfway, so neither Escape nor the title bar closes it.
class BusyDialog : public QProgressDialog {
public:
    BusyDialog(QWidget* parent, const QString& title, const QString& text)
        : QProgressDialog(text, QString(), 0, 0, parent)
    {
        setWindowTitle(title);
        setMinimumWidth(420);
        setWindowModality(Qt::ApplicationModal);
        setMinimumDuration(0);
        setAutoClose(false);
        setAutoReset(false);
        setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    }

protected:
    void reject() override { }
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// One thread for all the work, kept while the application runs, so that what
// the work sets up per thread (Qt's font engines, the number formatters) is set
// up once. Jobs run in the order handed in.
class Worker {
public:
    Worker() : thread([this] { run(); }) { }
    ~Worker()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }
    void post(std::function<void()> job)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            jobs.push_back(std::move(job));
        }
        wake.notify_all();
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (jobs.empty())
                return;
            std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    std::thread thread;
};

Worker& worker_thread()
{
    static std::unique_ptr<Worker> worker;
    if (!worker) {
        worker = std::make_unique<Worker>();
        // Ended while Qt is still there to take down what the thread holds.
        qAddPostRoutine([] { worker.reset(); });
    }
    return *worker;
}

} // namespace

void WorkInBackground::set_hook(Hook hook) { progress_hook() = std::move(hook); }

void WorkInBackground::run(QWidget* parent, const QString& title, const QString& text,
                           const std::function<void()>& work)
{
    run(parent, title, text, std::function<void(Progress&)>([&work](Progress&) { work(); }));
}

void WorkInBackground::run(QWidget* parent, const QString& title, const QString& text,
                           const std::function<void(Progress&)>& work)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr failure;
    Progress progress;
    QElapsedTimer elapsed;
    elapsed.start();
    // The worker tells the loop through a queued call, received on this thread.
    QObject receiver;
    worker_thread().post([&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(
            &receiver,
            [&] {
                done = true;
                loop.quit();
            },
            Qt::QueuedConnection);
    });

    // First a short wait in which the window repaints but takes no input, as
    // for any action; then the dialog, which keeps input from the window, once
    // the work is seen to last.
    QTimer::singleShot(dialog_after_ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    const auto lasts = [&] {
        const double fraction = progress.get();
        if (fraction < 0)
            return true; // it does not tell
        if (fraction >= 1)
            return false;
        const double left_ms = fraction > 0 ? double(elapsed.elapsed()) * (1 - fraction) / fraction : 1e9;
        return left_ms >= dialog_least_ms;
    };
    while (!done && !lasts()) {
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    std::unique_ptr<BusyDialog> dialog;
    QTimer advancing;
    if (!done) {
        if (progress_hook()) {
            progress_hook()(title, text);
        } else {
            dialog = std::make_unique<BusyDialog>(parent, title, text);
            if (progress.get() >= 0) {
                // A bar that fills as the work goes, rather than a busy one.
                dialog->setMaximum(1000);
                QObject::connect(&advancing, &QTimer::timeout, dialog.get(),
                                 [&] { dialog->setValue(int(std::max(0.0, progress.get()) * 1000)); });
                advancing.start(100);
            }
            dialog->show();
        }
    }
    while (!done)
        loop.exec(dialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    if (failure)
        std::rethrow_exception(failure);
}
