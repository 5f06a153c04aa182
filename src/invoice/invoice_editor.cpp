/*
 * Holds the document being edited and keeps its printed line totals in step with its numbers. The
 * sums are worked out on demand and kept in `kept_money`; a change to lines, currency or tax
 * rounding must drop or extend them, or stale figures are shown. A document comes in whole through
 * restore, which open and duplicate prepare a record for, or through take_made and reset.
 * `issued_saved` marks one that stands as an issued record, and save_step decides what a save may
 * do to the record already under its name.
 */
#include "invoice/invoice_editor.h"

#include "core/clock.h"
#include "invoice/document_kind.h"
#include "invoice/invoice_items.h"
#include "invoice/invoice_numbers.h"
#include "invoice/invoice_totals.h"
#include "invoice/saved_invoices.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

// The defaults are kept beside the document because reset, and records that lack a currency or
// format, fall back on them later.
InvoiceEditor::InvoiceEditor(const QString& default_currency, const QString& format, const QDate& today)
    : doc(Invoice::blank(today))
    , currency_default(default_currency)
    , format_default(format)
{
    doc.currency = default_currency;
    doc.format = format;
}

void InvoiceEditor::set_default_format(const QString& format)
{
    format_default = format;
    if (!doc.format_of_record)
        doc.format = format;
}

void InvoiceEditor::set_default_currency(const QString& currency)
{
    currency_default = currency;
    // Prices already entered are in the document's currency; changing it under them would relabel
    // the amounts without converting them.
    if (doc.lines.empty()) {
        doc.currency = currency;
        kept_money.reset();
    }
}

// The reference holds only until `kept_money` is next reset, so fetch it again after a change.
const MoneyTotals& InvoiceEditor::money() const
{
    if (!kept_money)
        kept_money = money_totals(doc);
    return *kept_money;
}

void InvoiceEditor::add_line(InvoiceLine line)
{
    // With sums at hand only the new line is worked out and added to them. The kept lines and the
    // document's must stay equal in number and order, since refresh_totals hands both to
    // set_line_totals.
    if (kept_money) {
        add_line_money(*kept_money, line);
        line.total = kept_money->money(kept_money->lines.back().total).value();
    }
    doc.lines.push_back(std::move(line));
    refresh_totals();
}

bool InvoiceEditor::reduce_quantity(int row, double quantity)
{
    // Quantities change only on a credit note not yet issued, and only downwards.
    if (doc.kind != DocumentKind::CreditNote || issued_saved || row < 0 || row >= static_cast<int>(doc.lines.size()))
        return false;
    // Held to three decimals before the limits are tested, so 1.2346 is judged and stored as
    // 1.235.
    const double held = std::round(quantity * 1000) / 1000;
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(held >= item_limits::min_quantity) || held > doc.lines[static_cast<size_t>(row)].quantity)
        return false;
    doc.lines[static_cast<size_t>(row)].quantity = held;
    kept_money.reset();
    refresh_totals();
    return true;
}

bool InvoiceEditor::remove_line(int row)
{
    if (row < 0 || row >= static_cast<int>(doc.lines.size()))
        return false;
    doc.lines.erase(doc.lines.begin() + row);
    kept_money.reset();
    return true;
}

void InvoiceEditor::refresh_totals() { set_line_totals(doc.lines, money()); }

void InvoiceEditor::restore(const StoredInvoice& stored, const std::function<bool(const QString&)>& client_known)
{
    doc.lines = stored.lines;
    kept_money.reset();
    // A document is shown, saved and printed in its own currency; one stored
    // without a currency is in Settings' currency, as it always was.
    doc.currency = stored.currency && !stored.currency->isEmpty() ? *stored.currency : currency_default;
    // A saved record is printed in its own format, not in the one Settings hold today.
    doc.format_of_record = stored.format && !stored.format->isEmpty();
    doc.format = doc.format_of_record ? *stored.format : format_default;
    // From here a value the record lacks leaves the document's own in place; the document language
    // is the exception and is emptied.
    if (stored.invoice_number)
        doc.number = *stored.invoice_number;
    for (const auto& [field, date] : {std::pair{&doc.invoice_date, &stored.invoice_date},
                                      {&doc.transaction_date, &stored.transaction_date},
                                      {&doc.due_date, &stored.due_date}})
        if (*date)
            *field = **date;
    if (stored.legal_clauses)
        doc.legal_clauses = *stored.legal_clauses;
    if (stored.notes)
        doc.notes = *stored.notes;
    doc.document_language = stored.document_language.value_or(QString());
    // A client the caller no longer knows is not chosen.
    if (stored.client && client_known(*stored.client))
        doc.client = *stored.client;
    if (stored.swift)
        doc.swift = *stored.swift;
    take_document_keys(doc, stored);
    // Comes last, since the sums depend on the lines, the currency and the tax rounding together.
    refresh_totals();
}

void InvoiceEditor::reset(const QDate& today, const QString& first_client)
{
    doc = Invoice::blank(today);
    kept_money.reset();
    // A blank document brings a currency and format of its own, so the defaults are set after it.
    doc.format = format_default;
    doc.currency = currency_default;
    doc.client = first_client;
    issued_saved = false;
}

void InvoiceEditor::open(const StoredInvoice& stored, const QString& path,
                         const std::function<bool(const QString&)>& client_known)
{
    StoredInvoice opened = stored;
    opened.swift.reset(); // the saved record holds none: the register's, through the client
    restore(opened, client_known);
    // Asked after restore, which replaces the document's content. An issued kind is not enough:
    // its file must exist as well.
    issued_saved = is_issued(doc.kind) && QFileInfo(path).isFile();
}

void InvoiceEditor::duplicate(const StoredInvoice& stored, const QString& number, const QDate& today,
                              const std::function<bool(const QString&)>& client_known)
{
    StoredInvoice copy = stored;
    copy.swift.reset();
    copy.invoice_date = copy.transaction_date = today;
    // A copy made on 2 May is due on 1 June.
    copy.due_date = today.addDays(30);
    copy.invoice_number = number;
    // Origin, parties, payments and advances belong to the first document; carried over, its
    // payments would count against what the copy asks.
    copy.based_on.reset();
    copy.based_on_date.reset();
    copy.seller_record.clear();
    copy.buyer_record.clear();
    copy.payments.clear();
    copy.advances.clear();
    copy.correction_reason.reset();
    copy.tax_rounding = TaxRounding::PerRate; // a new document, by today's rule
    copy.format.reset(); // a new document: Settings' format
    copy.kind = DocumentKind::Proforma; // a new sale, made into issued documents by their steps
    restore(copy, client_known);
    issued_saved = false;
}

void InvoiceEditor::take_made(Invoice made)
{
    doc = std::move(made);
    doc.tax_rounding = TaxRounding::PerRate; // a new document, by today's rule
    kept_money.reset();
    refresh_totals();
    issued_saved = false;
    // A file name left here would make save_step answer Ask for that name.
    changed_file.clear();
}

void InvoiceEditor::check_issued(const QString& folder)
{
    // Both marks are cleared first, so each early return leaves a plain draft.
    issued_saved = false;
    taken_by.clear();
    const QString name = saved_invoice_file_name(doc.number);
    const QString file = QDir(folder.isEmpty() ? QDir::currentPath() : folder).filePath(name);
    StoredInvoice stored;
    if (!QFileInfo(file).isFile() || !read_stored_invoice(file, stored) || !is_issued(stored.kind))
        return;
    // Another content under an issued number stays a draft: the number is that record's alone.
    if (!is_record_of(doc, stored)) {
        taken_by = name;
        return;
    }
    // The record is what was issued: its parties, its format and the payments since.
    issued_saved = true;
    doc.seller_record = stored.seller_record;
    doc.buyer_record = stored.buyer_record;
    doc.payments = stored.payments;
    // The rule can change the sums: two lines of 10.06 at 5 % give VAT of 1.00 rounded per line
    // (0.50 twice) but 1.01 per rate (1.006).
    if (doc.tax_rounding != stored.tax_rounding) {
        doc.tax_rounding = stored.tax_rounding;
        kept_money.reset();
        refresh_totals();
    }
    if (stored.format && !stored.format->isEmpty()) {
        doc.format = *stored.format;
        doc.format_of_record = true;
    }
}

// Payments, parties, format and tax rounding are not compared, because check_issued takes them
// from the record once it matches.
bool is_record_of(const Invoice& d, const StoredInvoice& r)
{
    // A record without a currency matches whatever the document has; other absent values count as
    // empty.
    const QString currency = r.currency && !r.currency->isEmpty() ? *r.currency : d.currency;
    return r.kind == d.kind && r.invoice_number.value_or(QString()) == d.number
           && r.invoice_date.value_or(QDate()) == d.invoice_date
           && r.transaction_date.value_or(QDate()) == d.transaction_date
           && r.due_date.value_or(QDate()) == d.due_date && same_lines(r.lines, d.lines) && currency == d.currency
           && r.legal_clauses.value_or(QString()) == d.legal_clauses && r.notes.value_or(QString()) == d.notes
           && r.based_on.value_or(QString()) == d.based_on && r.advances == d.advances
           && r.correction_reason.value_or(QString()) == d.correction_reason;
}

InvoiceEditor::SaveStep InvoiceEditor::save_step(bool existing_read, const StoredInvoice& existing) const
{
    // An issued record is never written over, even by identical content.
    if (existing_read && is_issued(existing.kind))
        return SaveStep::Refuse;
    // Another document under this name (another number that cleans to it,
    // client, date or lines), or one opened with changes, is replaced only
    // when the user agrees.
    const bool same = existing_read && existing.changes.isEmpty() && existing.invoice_number == doc.number
                      && existing.client == doc.client && existing.invoice_date == doc.invoice_date
                      && same_lines(existing.lines, doc.lines)
                      && changed_file != saved_invoice_file_name(doc.number);
    // Without a record read there is nothing to compare, so the answer is Ask. A record that lacks
    // a number never counts as the same, not even for a document whose number is empty.
    return same ? SaveStep::Write : SaveStep::Ask;
}
