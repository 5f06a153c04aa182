#include "gui/app_icon.h"
#include "gui/invoice_app.h"
#include "startup/services.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    start_services();
    QApplication app(argc, argv);
    set_application_identity();
    QApplication::setWindowIcon(app_icon());
    QApplication::setDesktopFileName(TILLORY_APP_ID); // the menu entry this window belongs to

    InvoiceApp window;
    window.show();
    return app.exec();
}
