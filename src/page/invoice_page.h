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

// Writes the page to `filename`, replaced only by a complete document. `tr` gives
// the texts of `language`, whose number style the Universal page follows.
Status build(const Invoice& invoice, const Party& seller, const QString& filename, const proforma::Translate& tr,
             const QString& language, const proforma::Progress& progress = {});

} // namespace invoice_page
