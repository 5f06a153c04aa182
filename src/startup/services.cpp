#include "startup/services.h"

#include "core/atomic_file.h"
#include "core/latest_job.h"
#include "core/logger.h"
#include "invoice/invoice_files.h"
#include "invoice/saved_invoice_index.h"
#include "locale/i18n.h"
#include "locale/simple_translator.h"
#include "page/documents_folder.h"
#include "settings/config.h"

#include <QCoreApplication>
#include <QDir>

#include <atomic>

void start_services()
{
    app_logger();
    i18n();
    translator();
    config();
}

namespace {

std::atomic<bool> tidying_ends{false};

void tidy(const QString& work, const QString& documents)
{
    // Every file the program replaces in its working folder, and what it prints there.
    atomic_file::remove_stale_temporaries_in(
        work,
        {CurrentInvoiceFile().path(), QStringLiteral("pricelist.json"), QStringLiteral("clients.json"),
         QStringLiteral("invoice_*.json"), QString::fromLatin1(saved_invoice_index_file), QStringLiteral("*.pdf"),
         QStringLiteral("*.xml")},
        &tidying_ends);
    // Print PDF proposes the Documents folder; an e-invoice goes beside its PDF.
    if (QDir(documents).absolutePath() != QDir(work).absolutePath())
        atomic_file::remove_stale_temporaries_in(documents, {QStringLiteral("*.pdf"), QStringLiteral("*.xml")},
                                                 &tidying_ends);
}

} // namespace

void tidy_working_folders()
{
    const QString work = QDir::currentPath(), documents = documents_folder();
    if (!QCoreApplication::instance()) {
        tidy(work, documents);
        return;
    }
    static LatestJob* const job = [] {
        // Never destroyed: the end only stops the walk and waits for it.
        auto* made = new LatestJob;
        qAddPostRoutine([] {
            tidying_ends = true;
            job->flush();
            tidying_ends = false;
        });
        return made;
    }();
    job->post([work, documents] { tidy(work, documents); });
}

void set_application_identity()
{
    QCoreApplication::setApplicationName("Tillory");
    QCoreApplication::setApplicationVersion(TILLORY_VERSION);
    QCoreApplication::setOrganizationName("Norvale");
}
