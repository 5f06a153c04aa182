#pragma once
// The "Universal" proforma page: the classic page's blocks in the same order
// and look, within the page's margins, typeset for the document's language (its
// numbers, dates, address order and tax-rate names; no word or amount broken,
// typed line breaks kept, "page N of M" on every page of a long invoice), and a
// page a customer can pay from: the tax per rate under the
// totals, then the payment instructions with a payment code when the currency
// and the account allow one. On any thread, one page at a time.

#include "invoice/invoice.h"
#include "page/proforma_blocks.h"
#include "core/status.h"

#include <QByteArray>
#include <QString>

namespace proforma_universal {

// `tr` gives the texts of the document's `language` ("de"), which also sets its
// numbers, dates and the order of an address without a known country.
Status render(const Invoice& invoice, const Party& seller, QByteArray& pdf, const proforma::Translate& tr,
              const QString& language);
// The same written into `sink` page by page as it is laid out, telling
// `progress` how far it got (0 to 1) as it goes.
Status render(const Invoice& invoice, const Party& seller, const pdf::Sink& sink, const proforma::Translate& tr,
              const QString& language, const proforma::Progress& progress = {});

} // namespace proforma_universal
