#include "cli/command_line.h"
#include "core/paths.h"
#include "gui/app_icon.h"
#include "gui/invoice_app.h"
#include "gui/single_instance.h"
#include "gui/widgets/modal_seams.h"
#include "locale/simple_translator.h"
#include "startup/services.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <csignal>
#include <cstdio>

int main(int argc, char* argv[])
{
    // A file grown past a limit (ulimit -f) is a failed write, as on a full
    // disk, which the writer reports, removing its temporary: not the end of
    // the process with the temporary left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    // A command runs without the window and without its lock, beside an open one.
    if (const std::optional<int> code = run_command_line(argc, argv))
        return *code;
    // A saved record given (a file manager opening it) is opened in its own
    // folder: that folder is the one whose data it belongs with.
    const QString record = window_record(argc, argv);
    if (!record.isEmpty() && !QDir::setCurrent(QFileInfo(record).absolutePath())) {
        std::fputs("Tillory cannot enter the record's folder.\n", stderr);
        return 1;
    }
    // Before anything is read or tidied: a copy already on these folders owns them.
    SingleInstance instance(appdata_dir(), QDir::currentPath());
    const SingleInstance::Lock locked = instance.lock();
    if (locked == SingleInstance::Lock::Held) {
        QCoreApplication asking(argc, argv);
        if (instance.ask_running_to_front(record))
            return 0;
        std::fputs("Tillory is already running on this folder and did not answer.\n", stderr);
        return 1;
    }
    start_services();
    QApplication app(argc, argv);
    set_application_identity();
    QApplication::setWindowIcon(app_icon());
    QApplication::setDesktopFileName(TILLORY_APP_ID); // the menu entry this window belongs to

    InvoiceApp window;
    instance.listen();
    QObject::connect(&instance, &SingleInstance::activation_requested, &window, [&window] {
        window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window.show();
        window.raise();
        window.activateWindow();
    });
    QObject::connect(&instance, &SingleInstance::record_requested, &window, &InvoiceApp::open_record);
    window.show();
    if (!record.isEmpty())
        QMetaObject::invokeMethod(&window, [&window, record] { window.open_record(record); }, Qt::QueuedConnection);
    // What the start leaves for later runs behind the window, once it shows.
    QTimer::singleShot(0, &app, tidy_working_folders);
    // A second copy could start on this folder unseen: the user is told so.
    if (locked == SingleInstance::Lock::NotMade)
        QMetaObject::invokeMethod(&window, [&window, &instance] {
            MessageBox::warning(&window, translator().tr(QStringLiteral("Warning")),
                                fill(translator().tr(QStringLiteral("warn.lock_not_made")), {instance.lock_problem()}));
        }, Qt::QueuedConnection);
    return app.exec();
}
