#include "page/invoice_page.h"

#include "pdf/pdf_layout.h"
#include "page/proforma_classic.h"
#include "page/proforma_universal.h"

namespace invoice_page {

void prepare() { proforma_classic::prepare(); }

QString document_language(const Invoice& invoice, const QString& interface_language)
{
    return invoice.document_language.isEmpty() ? interface_language : invoice.document_language;
}

Status build(const Invoice& invoice, const Party& seller, const QString& filename, const proforma::Translate& tr,
             const QString& language, const proforma::Progress& progress)
{
    if (invoice.format == QLatin1String("ProformaClassic"))
        return proforma_classic::build(invoice, seller, filename, tr, language, progress);
    // Written into the file as the pages are made: a long invoice is never held whole.
    return proforma::write_pdf(filename, [&](const pdf::Sink& sink) {
        return proforma_universal::render(invoice, seller, sink, tr, language, progress);
    });
}

} // namespace invoice_page
