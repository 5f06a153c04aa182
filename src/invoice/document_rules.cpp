/*
 * Measures how much of a proforma or an invoice earlier documents have used up, and refuses steps
 * and saves that break the rules. Records are read in documents_made_from alone; the other
 * functions work on documents handed to them, such as the ones it returns. Quantities are compared
 * in thousandths and amounts in minor units, so no limit hangs on a floating-point remainder. A
 * refusal is returned as a value, and an empty result means the step may go on.
 */
#include "invoice/document_rules.h"

#include "core/clock.h"
#include "invoice/document_kind.h"
#include "invoice/document_money.h"
#include "invoice/invoice_numbers.h"
#include "invoice/invoice_totals.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// A line as a credit note names it: everything but its quantity.
QString line_key(const InvoiceLine& line)
{
    // Fixed decimals give equal numbers equal text, so 20 and 19.9999999 both read "20.00". The
    // zero character keeps neighbouring fields apart: "ab" with "c" differs from "a" with "bc".
    return QStringList{line.name,
                       line.description,
                       QString::number(line.price, 'f', 2),
                       QString::number(line.discount, 'f', 1),
                       QString::number(line.tax, 'f', 1),
                       line.unit_code,
                       line.vat_category}
        .join(QChar(0));
}

// Quantities in thousandths, as the lines hold them.
long long thousandths(double quantity) { return std::llround(quantity * 1000); }

// Lines with the same key add up, within one note and across notes: 1.5 and 0.25 give 1750.
QHash<QString, long long> credited_quantities(const std::vector<Invoice>& notes)
{
    QHash<QString, long long> credited;
    for (const Invoice& note : notes)
        for (const InvoiceLine& line : note.lines)
            credited[line_key(line)] += thousandths(line.quantity);
    return credited;
}

long long total_of(const Invoice& document) { return money_totals(document).total; }

QString amount_text(long long minor, const QString& currency)
{
    return Money{minor, money_places(currency)}.fixed() + ' ' + currency;
}

} // namespace

std::vector<Invoice> documents_made_from(const QString& number, DocumentKind kind,
                                         const std::vector<SavedInvoice>& saved)
{
    std::vector<Invoice> made;
    // An empty number would match the records that name no origin.
    if (number.isEmpty())
        return made;
    for (const SavedInvoice& listed : saved) {
        // The listing already holds kind and origin, so only matching records are opened.
        if (!listed.readable || listed.kind != kind || listed.based_on != number)
            continue;
        StoredInvoice stored;
        if (read_stored_invoice(listed.path, stored))
            made.push_back(stored_document(stored, Clock::today(), listed.currency, QString()));
    }
    return made;
}

std::vector<Invoice> advances_not_deducted(const std::vector<Invoice>& advances, const std::vector<Invoice>& invoices)
{
    std::vector<Invoice> left;
    for (const Invoice& advance : advances) {
        // Matched by number alone: one invoice that names the advance uses it up whole.
        const bool deducted = std::any_of(invoices.begin(), invoices.end(), [&](const Invoice& invoice) {
            return std::any_of(invoice.advances.begin(), invoice.advances.end(),
                               [&](const AdvanceDeduction& d) { return d.number == advance.number; });
        });
        if (!deducted)
            left.push_back(advance);
    }
    return left;
}

long long advance_room(const Invoice& proforma, const std::vector<Invoice>& advances)
{
    const int places = money_places(proforma.currency);
    long long room = total_of(proforma);
    // An advance's minor units are first turned into a value, then into the proforma's places: 500
    // at no decimals becomes 50000 at two.
    for (const Invoice& advance : advances)
        room -= to_minor(Money{total_of(advance), money_places(advance.currency)}.value(), places);
    return std::max(0LL, room);
}

std::vector<InvoiceLine> credit_room(const Invoice& invoice, const std::vector<Invoice>& notes)
{
    QHash<QString, long long> credited = credited_quantities(notes);
    std::vector<InvoiceLine> left;
    for (const InvoiceLine& line : invoice.lines) {
        // A reference into the table, so what this line uses up is gone for later lines with the
        // same key. With 4 credited against equal lines of 2 and 3, the first is left out and the
        // second keeps 1.
        long long& taken = credited[line_key(line)];
        const long long held = thousandths(line.quantity);
        const long long used = std::min(held, taken);
        taken -= used;
        if (held - used <= 0)
            continue;
        InvoiceLine rest = line;
        rest.quantity = static_cast<double>(held - used) / 1000;
        left.push_back(rest);
    }
    // The copied lines still carry the totals of their full quantities.
    refresh_line_totals(left, invoice.currency);
    return left;
}

std::optional<Refusal> credit_refusal(const Invoice& note, const Invoice& invoice, const std::vector<Invoice>& others)
{
    QHash<QString, long long> room;
    for (const InvoiceLine& line : credit_room(invoice, others))
        room[line_key(line)] += thousandths(line.quantity);
    QHash<QString, long long> asked;
    for (const InvoiceLine& line : note.lines) {
        const QString key = line_key(line);
        // Refuses a line with no room even at quantity 0, which the comparison below would let
        // pass.
        if (!room.contains(key) && asked.value(key) == 0)
            return Refusal{"warn.credit_line_not_left", {line.name, invoice.number}};
        // Summed over the note's lines, so a split quantity cannot slip by: with 3 left, two lines
        // of 2 reach 4000 against 3000 and are refused.
        asked[key] += thousandths(line.quantity);
        if (asked[key] > room.value(key))
            return Refusal{"warn.credit_line_not_left", {line.name, invoice.number}};
    }
    // The amount has its own limit beside the quantities: an invoice of 10000 with 7000 credited
    // leaves 3000, and a note of 3001 is refused.
    long long left = total_of(invoice);
    for (const Invoice& other : others)
        left -= total_of(other);
    if (total_of(note) > left)
        return Refusal{"warn.credit_above_invoice",
                       {invoice.number, amount_text(std::max(0LL, left), invoice.currency)}};
    return std::nullopt;
}

std::optional<Refusal> save_refusal(const Invoice& document, const QString& series_pattern,
                                    const StoredInvoice* existing)
{
    const QString kind_name = QStringLiteral("kind.") + kind_key(document.kind);
    // Comes before the exemption of proformas and quotes, so these cannot replace a record of
    // another kind either.
    if (existing && existing->kind != document.kind)
        return Refusal{"warn.kind_never_changes",
                       {saved_invoice_file_name(document.number), QStringLiteral("kind.") + kind_key(existing->kind)}};
    if (!is_issued(document.kind))
        return std::nullopt;
    // A number of spaces alone counts as none.
    if (document.number.trimmed().isEmpty())
        return Refusal{"warn.issued_needs_number", {kind_name}};
    // Each issued kind is made by its own step from the document it names.
    if (document.based_on.isEmpty())
        return Refusal{document.kind == DocumentKind::CreditNote || document.kind == DocumentKind::Reminder
                           ? "warn.make_from_invoice"
                           : "warn.make_from_proforma",
                       {}};
    // The last argument shows the user a number that fits: the series' first for the invoice date.
    if (!InvoiceNumberPattern(series_pattern).running_number(document.number, document.invoice_date))
        return Refusal{"warn.number_not_in_series",
                       {document.number, kind_name,
                        InvoiceNumberPattern(series_pattern).number(document.invoice_date, 1)}};
    return std::nullopt;
}
