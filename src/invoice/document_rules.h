#pragma once
// What a document's steps and its save may do, so that the books keep their
// word: a sale is invoiced once, the credit notes of an invoice together never
// credit more than it holds, an advance is money received within its
// proforma, and an issued document is numbered in its own series and never
// changes kind. Plain rules over documents already read; the callers read the
// records and tell the user what a refusal says.

#include "invoice/invoice.h"
#include "invoice/invoice_files.h"
#include "invoice/saved_invoice.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Why a step or a save is refused: a key of the locale tables and its arguments.
struct Refusal {
    const char* key = nullptr;
    QStringList args;
};

// The saved documents of `kind` made from the one numbered `number`, read
// from their records, in the order `saved` lists them (newest first).
std::vector<Invoice> documents_made_from(const QString& number, DocumentKind kind,
                                         const std::vector<SavedInvoice>& saved);

// The advance invoices that an invoice made now deducts: those that none of
// `invoices` (made from the same proforma already) deducts.
std::vector<Invoice> advances_not_deducted(const std::vector<Invoice>& advances, const std::vector<Invoice>& invoices);

// What an advance may still receive against `proforma`, in minor units: its
// total less the advance invoices made from it already.
long long advance_room(const Invoice& proforma, const std::vector<Invoice>& advances);

// What of `invoice` is left to credit once `notes` (its credit notes) are: its
// lines in order, each reduced by the quantities the notes credited, those
// credited in full left out.
std::vector<InvoiceLine> credit_room(const Invoice& invoice, const std::vector<Invoice>& notes);

// Why `note` would credit more than `invoice` holds beside `others`, its other
// credit notes: a line the invoice does not hold, a quantity or an amount past
// what is left. Nothing when it stays within.
std::optional<Refusal> credit_refusal(const Invoice& note, const Invoice& invoice, const std::vector<Invoice>& others);

// Why `document` may not be saved as it is: an issued kind with no number,
// not made by its step (from the document it names), or numbered outside its
// series (`series_pattern` for its invoice date); or a kind other than that of
// `existing`, the record its file name holds. Nothing when it may.
std::optional<Refusal> save_refusal(const Invoice& document, const QString& series_pattern,
                                    const StoredInvoice* existing);
