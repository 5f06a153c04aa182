#pragma once
// How a final invoice settles the advance invoices it deducts. It states the
// whole supply, deducts each advance with its net amount and its VAT at each
// rate, and owes the VAT of what remains alone, never an advance's VAT a
// second time (§ 14 (5) UStG and UStAE 14.8 (7); the Serbian final invoice
// after an advance invoice, čl. 42 ZPDV; a Spanish or British final invoice
// deducts its deposits the same way). The page and the e-invoice read these
// figures from here.

#include "invoice/invoice.h"
#include "invoice/invoice_totals.h"
#include "invoice/vat_grounds.h"

#include <vector>

// What a final invoice keeps of `advance_invoice`: its net amount and VAT by
// category and rate, as its own breakdown gives them.
std::vector<AdvancePart> advance_parts(const Invoice& advance_invoice);

// One advance's part, deducted from one group of the supply.
struct DeductedPart {
    size_t advance = 0; // in the invoice's advances
    size_t group = 0;   // in Settlement::supply and Settlement::remaining
    long long base = 0;
    long long tax = 0;
};

struct Settlement {
    // Every advance deducted with its net amount and VAT: as kept, or, for a
    // record saved before they were, worked out from its total where the
    // supply has one rate alone. Otherwise the advances are deducted by their
    // totals only, as such records were issued.
    bool itemised = false;
    std::vector<TaxGroup> supply;       // the lines by category and rate (tax_groups)
    std::vector<DeductedPart> deducted; // advance by advance, in their order
    // Each group of the supply less what is deducted from it; its VAT is the
    // supply's less the advances', as each was stated.
    std::vector<TaxGroup> remaining;
    long long base = 0; // what remains, net
    long long tax = 0;  // its VAT
    long long total = 0;
};

// The settlement of `invoice`, whose lines' money is `money`; not itemised
// without advances.
Settlement advance_settlement(const Invoice& invoice, const MoneyTotals& money);
