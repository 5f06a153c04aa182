/*
 * Fills a folder with a period's journal as CSV and the document files of its rows. The journal
 * comes first, and a failure there, or in making the folder, ends the export. After that, a row
 * that cannot be read or written is noted in the problems and the loop goes on, so success can
 * come with problems and with fewer documents than rows.
 */
#include "delivery/bookkeeper_export.h"

#include "core/atomic_file.h"
#include "core/clock.h"
#include "delivery/document_files.h"
#include "invoice/document_parties.h"
#include "invoice/invoice_files.h"
#include "locale/i18n.h"
#include "page/invoice_page.h"

#include <QDir>
#include <QFileInfo>

QString journal_file_name(const PeriodReport& report)
{
    // A report from 2024-01-01 to 2024-03-31 gives journal_2024-01-01_2024-03-31.csv.
    return QStringLiteral("journal_%1_%2.csv").arg(report.from.toString(Qt::ISODate), report.to.toString(Qt::ISODate));
}

Status export_for_bookkeeper(const PeriodReport& report, const QString& data_folder, const QString& folder,
                             const QString& language, const CsvStyle& style, const QString& profile,
                             const json::Value& company_info, BookkeeperFiles& done)
{
    // Cleared before the first early return, so a reused result never shows an earlier run's files
    // or problems.
    done = {};
    if (!QDir().mkpath(folder))
        return Status::failure("cannot make the folder " + folder.toStdString());
    const QDir into(folder);
    const QByteArray journal = journal_csv(report, i18n().texts_of(language.toStdString()), style);
    done.journal = into.filePath(journal_file_name(report));
    if (Status saved = atomic_file::replace(done.journal, std::string_view(journal.constData(), size_t(journal.size())));
        !saved)
        return Status::failure("cannot write " + done.journal.toStdString() + ": " + saved.error);
    const QDir data(data_folder);
    for (const JournalRow& row : report.journal) {
        StoredInvoice stored;
        if (Status read = read_stored_invoice(data.filePath(row.file_name), stored); !read) {
            done.problems << row.file_name + ": " + QString::fromStdString(read.error);
            continue;
        }
        Invoice document = stored_document(stored, Clock::today(), row.currency, QStringLiteral("Universal"));
        const Party seller = printed_seller(document, company_info);
        const Party buyer = printed_buyer(
            document, buyer_from_register(data.filePath(QStringLiteral("clients.json")), document.client, document.swift));
        // Settled for each document, so its texts and its files agree; the journal above uses
        // `language` itself.
        const QString printed_in = invoice_page::document_language(document, language);
        DocumentFiles files;
        if (Status written = write_document_files(document, seller, buyer, folder, i18n().texts_of(printed_in.toStdString()),
                                                  printed_in, profile, files);
            !written) {
            done.problems << row.number + ": " + QString::fromStdString(written.error);
            continue;
        }
        // Counted once the write succeeds; entries in not_written are reported without taking the
        // document out of the count.
        ++done.documents;
        for (const QString& why : files.not_written)
            done.problems << row.number + ": " + why;
    }
    return Status::success();
}
