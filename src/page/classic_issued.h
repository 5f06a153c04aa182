#pragma once
// An invoice, advance invoice or credit note in the classic layout: the
// proforma's blocks and look, carrying what the law asks of an issued document
// (the tax by rate and by each ground of 0 %, the seller's account with its
// payment code, both parties' full addresses) in the numbers and dates of the
// document's language, no label printed without its value.

#include "invoice/invoice.h"
#include "page/proforma_blocks.h"
#include "core/status.h"

#include <QByteArray>
#include <QString>

namespace classic_issued {

Status render(const Invoice& invoice, const Party& seller, const pdf::Sink& sink, const proforma::Translate& tr,
              const QString& language, const proforma::Progress& progress = {});

} // namespace classic_issued
