/*
 * Puts one document into a folder as separate files, the PDF before the e-invoice. A failed PDF
 * ends the work with its own status, while a failed e-invoice still returns success and leaves its
 * reasons in `files`.
 */
#include "delivery/document_files.h"

#include "einvoice/einvoice_file.h"
#include "invoice/document_kind.h"
#include "page/documents_folder.h"
#include "page/invoice_page.h"

#include <QDir>
#include <QFileInfo>

QString document_pdf_name(const QString& number) { return QFileInfo(documents_pdf_path(number)).fileName(); }

Status write_document_files(const Invoice& document, const Party& seller, const Party& buyer, const QString& folder,
                            const proforma::Translate& tr, const QString& language, const QString& profile,
                            DocumentFiles& files)
{
    // Cleared before anything can fail, so a reused `files` does not keep an earlier document's
    // paths.
    files = {};
    const QDir into(folder);
    Invoice printed = document;
    printed.buyer = buyer;
    const QString pdf = into.filePath(document_pdf_name(document.number));
    if (Status made = invoice_page::build(printed, seller, pdf, tr, language); !made)
        return made;
    files.pdf = pdf;
    if (profile.isEmpty() || !is_tax_document(document.kind))
        return Status::success();
    const QString xml = into.filePath(einvoice_file_name(document.number));
    QStringList missing;
    // The named gaps take precedence; the status's text stands in only when `missing` stayed
    // empty.
    if (Status written = write_einvoice(printed, seller, buyer, profile, xml, &missing); written)
        files.einvoice = xml;
    else
        files.not_written = missing.isEmpty() ? QStringList{QString::fromStdString(written.error)} : missing;
    return Status::success();
}
