#pragma once
// The printed invoice in the layout its format names: "ProformaClassic" or
// "Universal" (any other name).

#include "invoice/invoice.h"
#include "page/proforma_blocks.h"
#include "core/status.h"

#include <QString>

namespace invoice_page {

// Reads the font files a page may need ahead of the first one, while the user
// is still choosing where to save.
void prepare();

// The language the page is printed in: the invoice's own, or `interface_language`.
QString document_language(const Invoice& invoice, const QString& interface_language);

// The page as bytes, in the layout of the invoice's format.
Status render(const Invoice& invoice, const Party& seller, QByteArray& pdf, const proforma::Translate& tr,
              const QString& language);
// The same written into `sink` page by page as it is laid out, telling
// `progress` how far it got (0 to 1) as it goes.
Status render(const Invoice& invoice, const Party& seller, const pdf::Sink& sink, const proforma::Translate& tr,
              const QString& language, const proforma::Progress& progress = {});

// Writes the page to `filename`, replaced only by a complete document. `tr` gives
// the texts of `language`, whose number style the Universal page follows.
Status build(const Invoice& invoice, const Party& seller, const QString& filename, const proforma::Translate& tr,
             const QString& language, const proforma::Progress& progress = {});

} // namespace invoice_page
