#include "startup/services.h"

#include "core/atomic_file.h"
#include "settings/config.h"
#include "invoice/invoice_files.h"
#include "locale/i18n.h"
#include "core/logger.h"
#include "page/documents_folder.h"
#include "locale/simple_translator.h"

#include <QCoreApplication>
#include <QDir>

void start_services()
{
    app_logger();
    i18n();
    translator();
    config();
    // The invoice in progress is saved at every change; a kill during a save
    // leaves its temporary in the working folder.
    atomic_file::remove_stale_temporaries(CurrentInvoiceFile().path());
    // So do saved invoices and printed pages (proposed in the Documents folder).
    atomic_file::remove_stale_temporaries_of(QDir::currentPath(), QStringLiteral("invoice_*.json"));
    atomic_file::remove_stale_temporaries_of(QDir::currentPath(), QStringLiteral("*.pdf"));
    atomic_file::remove_stale_temporaries_of(documents_folder(), QStringLiteral("*.pdf"));
}

void set_application_identity()
{
    QCoreApplication::setApplicationName("Tillory");
    QCoreApplication::setApplicationVersion(TILLORY_VERSION);
    QCoreApplication::setOrganizationName("Norvale");
}
