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
    // A reminder is a letter of one layout, whatever the format of its invoice.
    if (invoice.format == QLatin1String("ProformaClassic") && invoice.kind != DocumentKind::Reminder)
        return proforma_classic::render(invoice, seller, pdf, tr, language);
    return proforma_universal::render(invoice, seller, pdf, tr, language);
}

Status build(const Invoice& invoice, const Party& seller, const QString& filename, const proforma::Translate& tr,
             const QString& language)
{
    QByteArray bytes;
    if (Status made = render(invoice, seller, bytes, tr, language); !made)
        return made;
    return proforma::write_pdf(filename, bytes);
}

} // namespace invoice_page
