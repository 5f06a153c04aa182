#include "startup/services.h"

#include "core/atomic_file.h"
#include "settings/config.h"
#include "invoice/invoice_files.h"
#include "locale/i18n.h"
#include "core/logger.h"
#include "locale/simple_translator.h"

#include <QCoreApplication>

void start_services()
{
    app_logger();
    i18n();
    translator();
    config();
    // The invoice in progress is saved at every change; a kill during a save
    // leaves its temporary in the working folder.
    atomic_file::remove_stale_temporaries(CurrentInvoiceFile().path());
}

void set_application_identity()
{
    QCoreApplication::setApplicationName("Tillory");
    QCoreApplication::setApplicationVersion(TILLORY_VERSION);
    QCoreApplication::setOrganizationName("Norvale");
}
