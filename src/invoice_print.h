#pragma once
// The two records the printed invoice is laid out from, assembled from the
// editor's form, its lines, the chosen client's summary and the company details.

#include "invoice_files.h"
#include "invoice_sources.h"
#include "json_io.h"

// invoice_number (as typed), invoice_date, transaction_date, valid_until
// ("dd.MM.yyyy"), items, buyer and consignee (the same summary), notes, legal_clauses.
json::Document invoice_record_for_print(const InvoiceForm& form, const json::Value& items,
                                        const ClientSummary& buyer);

// The ten company texts of the configuration's company_info block, each empty
// when the block lacks it (or holds no text there).
json::Document company_record_for_print(const json::Value& company_info);
