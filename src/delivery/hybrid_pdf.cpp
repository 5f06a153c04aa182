/*
 * Makes the e-invoice XML, the printed page and the PDF that joins them one after another in
 * memory. Only the last step touches `path`, so a failure before it leaves a file already there as
 * it was.
 */
#include "delivery/hybrid_pdf.h"

#include "core/atomic_file.h"
#include "einvoice/einvoice_file.h"
#include "einvoice/facturx.h"
#include "page/invoice_page.h"

Status write_hybrid_pdf(const Invoice& document, const Party& seller, const Party& buyer, const QString& path,
                        const proforma::Translate& tr, const QString& language, const QString& level,
                        QStringList* missing)
{
    Invoice printed = document;
    printed.buyer = buyer;
    QStringList gaps;
    const std::optional<QByteArray> cii = einvoice_xml(printed, seller, buyer, level, EinvoiceSyntax::Cii, &gaps);
    // Collected in a local list first, because the failure's text needs the gaps even when the
    // caller passes no `missing`.
    if (missing)
        *missing = gaps;
    if (!cii)
        return Status::failure(gaps.join('\n').toStdString());
    QByteArray page;
    if (Status made = invoice_page::render(printed, seller, page, tr, language); !made)
        return made;
    QByteArray hybrid;
    // A level that profile_named does not know is embedded as EN 16931.
    const EinvoiceProfile profile = profile_named(level).value_or(EinvoiceProfile::En16931);
    if (Status made = facturx_pdf(page, *cii, profile, document.number, document.invoice_date, hybrid); !made)
        return made;
    if (Status saved = atomic_file::replace(path, std::string_view(hybrid.constData(), size_t(hybrid.size()))); !saved)
        return Status::failure("cannot write " + path.toStdString() + ": " + saved.error);
    return Status::success();
}
