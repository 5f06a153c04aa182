#include "gui/widgets/work_in_background.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <exception>
#include <memory>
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
    BusyDialog(QWidget* parent, const QString& title) : QProgressDialog(QString(), QString(), 0, 0, parent)
    {
        setWindowTitle(title);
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

} // namespace

void WorkInBackground::set_hook(Hook hook) { progress_hook() = std::move(hook); }

void WorkInBackground::run(QWidget* parent, const QString& title, const std::function<void()>& work)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr failure;
    // The worker tells the loop through a queued call, received on this thread.
    QObject receiver;
    std::thread worker([&] {
        try {
            work();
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
    // for any action; then the dialog, which keeps input from the window.
    QTimer::singleShot(dialog_after_ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    std::unique_ptr<BusyDialog> dialog;
    if (!done) {
        if (progress_hook()) {
            progress_hook()(title);
        } else {
            dialog = std::make_unique<BusyDialog>(parent, title);
            dialog->show();
        }
    }
    while (!done)
        loop.exec(dialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}
