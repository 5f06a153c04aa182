#pragma once
// The kinds of document and what each one's files and series are called.

#include "invoice/invoice.h"

#include <QString>
#include <optional>

// "proforma", "invoice", "advance_invoice", "credit_note", "reminder", "quote": the saved record's `kind`.
QString kind_key(DocumentKind kind);
// The kind a record's `kind` names; nothing for a text that names none.
std::optional<DocumentKind> kind_from_key(const QString& key);

// The proforma's default pattern, as it always was.
inline constexpr char default_invoice_number_pattern[] = "{YYYY}-{NNN}";

// Whether a saved document of this kind is issued: it counts for tax and is
// never changed under its number. A proforma is not.
inline bool is_issued(DocumentKind kind) { return kind != DocumentKind::Proforma && kind != DocumentKind::Quote; }
// Whether the document counts for tax (VAT, e-invoices): an invoice, an advance
// invoice, a credit note. A reminder is issued, but asks again what an invoice asked.
inline bool is_tax_document(DocumentKind kind)
{
    return kind == DocumentKind::Invoice || kind == DocumentKind::AdvanceInvoice || kind == DocumentKind::CreditNote;
}

// The configuration key of the kind's number pattern; the proforma keeps the
// key it always had.
const char* number_pattern_key(DocumentKind kind);
// The kind's default pattern. The proforma's starts with its year's digits, each
// other one with letters of its own, so no two kinds can give the same number.
const char* default_number_pattern(DocumentKind kind);

// Whether payments are recorded against the document: a reminder's are its
// invoice's, and a credit note is not paid. A quote offers, and is paid as
// the proforma or invoice made of it.
inline bool takes_payments(DocumentKind kind)
{
    return kind != DocumentKind::Reminder && kind != DocumentKind::CreditNote && kind != DocumentKind::Quote;
}

// The kinds a new sale starts as, chosen in the form: a proforma or a quote.
inline bool is_offer(DocumentKind kind) { return kind == DocumentKind::Proforma || kind == DocumentKind::Quote; }

// Every kind, in the order of DocumentKind (the index keeps a kind by its place here).
inline constexpr DocumentKind document_kinds[] = {DocumentKind::Proforma, DocumentKind::Invoice,
                                                  DocumentKind::AdvanceInvoice, DocumentKind::CreditNote,
                                                  DocumentKind::Reminder, DocumentKind::Quote};
