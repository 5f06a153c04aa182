#include "cli/headless_app.h"

#include "startup/services.h"

std::unique_ptr<QCoreApplication> command_app()
{
    // Qt keeps references to both for the application's life.
    static int argc = 1;
    static char name[] = "tillory";
    static char* argv[] = {name, nullptr};
    auto app = std::make_unique<QCoreApplication>(argc, argv);
    set_application_identity();
    return app;
}
