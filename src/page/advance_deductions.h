#pragma once
// A final invoice's advances as the page deducts them: the supply at each
// rate, each advance invoice's net amount and VAT taken off it, what remains
// and its VAT, then the amount due (advance_settlement), the same in both
// formats.

#include "page/page_sheet.h"

#include <optional>

namespace proforma {

// The table, 180 mm against the text area; none unless the invoice deducts
// advances whose net amounts and VAT are known (else the advances are
// deducted by their totals, document_blocks::advances).
std::optional<pdf::Table> advance_deductions(const Sheet& s);

// Whether the page deducts `invoice`'s advances so.
bool deducts_advances_itemised(const Invoice& invoice, const MoneyTotals& money);

} // namespace proforma
