/*
 * Ties each document kind to its text key, the key of its number pattern and its default pattern.
 * The way back from a text key compares against the same switch, so both directions agree.
 */
#include "invoice/document_kind.h"

QString kind_key(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::Invoice: return QStringLiteral("invoice");
    case DocumentKind::AdvanceInvoice: return QStringLiteral("advance_invoice");
    case DocumentKind::CreditNote: return QStringLiteral("credit_note");
    case DocumentKind::Reminder: return QStringLiteral("reminder");
    case DocumentKind::Quote: return QStringLiteral("quote");
    // Leaves the switch for the return below, which also answers for a value outside the enum.
    case DocumentKind::Proforma: break;
    }
    return QStringLiteral("proforma");
}

std::optional<DocumentKind> kind_from_key(const QString& key)
{
    // The match is exact, case included; a kind absent from document_kinds would have a key yet
    // never be found by it.
    for (DocumentKind kind : document_kinds)
        if (kind_key(kind) == key)
            return kind;
    return std::nullopt;
}

const char* number_pattern_key(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::Invoice: return "invoice_number_pattern_invoice";
    case DocumentKind::AdvanceInvoice: return "invoice_number_pattern_advance_invoice";
    case DocumentKind::CreditNote: return "invoice_number_pattern_credit_note";
    case DocumentKind::Reminder: return "invoice_number_pattern_reminder";
    case DocumentKind::Quote: return "invoice_number_pattern_quote";
    case DocumentKind::Proforma: break;
    }
    // Proforma's key alone carries no kind suffix.
    return "invoice_number_pattern";
}

const char* default_number_pattern(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::Invoice: return "INV-{YYYY}-{NNN}";
    case DocumentKind::AdvanceInvoice: return "ADV-{YYYY}-{NNN}";
    case DocumentKind::CreditNote: return "CN-{YYYY}-{NNN}";
    case DocumentKind::Reminder: return "REM-{YYYY}-{NNN}";
    case DocumentKind::Quote: return "QUO-{YYYY}-{NNN}";
    case DocumentKind::Proforma: break;
    }
    // Proforma shares this constant instead of spelling out a pattern here.
    return default_invoice_number_pattern;
}
