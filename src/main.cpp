#include "invoice_app.h"
#include "services.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    start_services();
    QApplication app(argc, argv);
    set_application_identity();

    InvoiceApp window;
    window.show();
    return app.exec();
}
