#pragma once
// The tax of an issued document by rate and by each ground of 0 %: a row per
// standard rate, then a row per ground, each naming why no VAT is charged
// (a reverse charge and an intra-EU supply in the law's own words in the
// document's language); the bases add up to the subtotal, the values to the VAT.

#include "invoice/vat_grounds.h"
#include "page/page_sheet.h"

namespace proforma {

// Why a ground charges no VAT, as the page prints it: the law's wording of a
// reverse charge or an intra-EU supply, then the reason and code the user gave
// (a code that only repeats the category's own is left out); empty for a
// standard rate and for a zero rate given no reason.
QString ground_text(const Translate& tr, const TaxGroup& group);

// The table, 180 mm against the text area.
void tax_breakdown(const Sheet& s);

} // namespace proforma
