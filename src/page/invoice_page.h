#pragma once
// The printed invoice in the layout its format names: "ProformaClassic" or
// "Universal" (any other name).

#include "invoice/invoice.h"
#include "page/proforma_blocks.h"
#include "core/status.h"

#include <QString>

namespace invoice_page {

// Loads what a page needs (the font files) ahead of the first one; GUI thread
// only. After it, build may run on another thread, one page at a time.
void prepare();

// The language the page is printed in: the invoice's own, or `interface_language`.
QString document_language(const Invoice& invoice, const QString& interface_language);

// The page as bytes, in the layout of the invoice's format.
Status render(const Invoice& invoice, const Party& seller, QByteArray& pdf, const proforma::Translate& tr,
              const QString& language);

// Writes the page to `filename`, replaced only by a complete document. `tr` gives
// the texts of `language`, whose number style the Universal page follows.
Status build(const Invoice& invoice, const Party& seller, const QString& filename, const proforma::Translate& tr,
             const QString& language);

} // namespace invoice_page
