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

Status render(const Invoice& invoice, const Party& seller, QByteArray& pdf, const proforma::Translate& tr,
              const QString& language)
{
    pdf.clear();
    return render(invoice, seller, proforma::sink_into(pdf), tr, language);
}

Status render(const Invoice& invoice, const Party& seller, const pdf::Sink& sink, const proforma::Translate& tr,
              const QString& language, const proforma::Progress& progress)
{
    // A reminder is a letter of one layout, whatever the format of its invoice.
    if (invoice.format == QLatin1String("ProformaClassic") && invoice.kind != DocumentKind::Reminder)
        return proforma_classic::render(invoice, seller, sink, tr, language, progress);
    return proforma_universal::render(invoice, seller, sink, tr, language, progress);
}

Status build(const Invoice& invoice, const Party& seller, const QString& filename, const proforma::Translate& tr,
             const QString& language, const proforma::Progress& progress)
{
    // Written into the file as the pages are made: a long invoice is never held whole.
    return proforma::write_pdf(filename, [&](const pdf::Sink& sink) {
        return render(invoice, seller, sink, tr, language, progress);
    });
}

} // namespace invoice_page
