#include "app_icon.h"
#include "config.h"
#include "i18n.h"
#include "invoice_app.h"
#include "logger.h"
#include "simple_translator.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // The services come first, in this order, before the application object.
    app_logger();
    i18n();
    translator();
    config();

    QApplication app(argc, argv);
    QApplication::setApplicationName("Tillory");
    QApplication::setApplicationVersion(TILLORY_VERSION);
    QApplication::setOrganizationName("Norvale");
    QApplication::setWindowIcon(app_icon());
    QApplication::setDesktopFileName(TILLORY_APP_ID); // the menu entry this window belongs to

    InvoiceApp window;
    window.show();
    return app.exec();
}
