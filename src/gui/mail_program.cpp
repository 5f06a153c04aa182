/*
 * Runs xdg-email as a process that deletes itself once it fails to start or ends, and calls
 * `unanswered` at most once.
 */
#include "gui/mail_program.h"

#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

void hand_to_mail_program(const QStringList& arguments, QObject* context, std::function<void()> unanswered)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty()) {
        // Deferred to the event loop, so the caller has returned before the callback runs; dropped
        // if `context` dies first.
        QTimer::singleShot(0, context, unanswered);
        return;
    }
    // No parent: the mail program it starts may outlive the window, and a
    // QProcess destroyed with its owner would end it.
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    QPointer<QObject> owner(context);
    QObject::connect(process, &QProcess::errorOccurred, process, [process, owner, unanswered](QProcess::ProcessError error) {
        // A crash also emits finished(), which answers for it below; a failed start never does, so
        // it is handled here.
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        if (owner)
            unanswered();
    });
    QObject::connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), process,
                     [process, owner, unanswered](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         // Exit code 3 or a crash calls back; a normal exit with 0 stays silent.
                         if (owner && (status != QProcess::NormalExit || code != 0))
                             unanswered();
                     });
    process->start(program, arguments);
}
