#include "cli/headless_app.h"

#include "startup/services.h"

std::unique_ptr<QGuiApplication> headless_gui_app()
{
    // Qt keeps references to both for the application's life.
    static int argc = 1;
    static char name[] = "tillory";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    set_application_identity();
    return app;
}
