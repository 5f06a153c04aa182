#pragma once
// The invoice's files: the invoice in progress (current_invoice.json, 2-space
// indentation, rewritten at each added or removed line) and the saved invoice
// records (invoice_<number>.json, 4-space), both in the working folder.

#include "invoice/invoice.h"
#include "invoice/read_changes.h"
#include "json/json_io.h"
#include "core/file_stamp.h"
#include "core/status.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QString>
#include <optional>
#include <string>
#include <vector>

// The invoice number made safe as part of a file name: characters no file
// system takes (/ \ : * ? " < > | and control characters) become "_", leading
// and trailing spaces and dots go, a Windows device name (CON, NUL, COM1...)
// gets a "_", and the result is cut to whole characters whose UTF-8 fits in 200
// bytes; what is left empty gives "draft". Ordinary numbers stay as typed.
QString invoice_file_stem(const QString& number);
// An invoice file past this size is not read: a 100,000-line invoice takes
// about a third of it, so a larger file is no invoice of ours.
inline constexpr qint64 max_invoice_file_bytes = qint64(64) << 20;

// The longest number the number field holds, and the longest notes or legal
// clauses: about thirty pages, far past any invoice's, and still quick to show.
inline constexpr int max_number_length = 32767;
inline constexpr int max_text_length = 100000;

// Whether `number` gives a file name without being cut to fit.
bool number_fits_file_name(const QString& number);
// "invoice_<stem>.json", relative to the working folder.
QString saved_invoice_file_name(const QString& number);

// The text of current_invoice.json: items, number, dates, client, swift,
// legal_clauses, notes, `today` as the date of writing, document_language
// when one is chosen, the invoice's currency; for a document other than a
// proforma its kind, and what it is based on and deducts when anything; the
// page format when it is a saved record's own; the tax_rounding only for a
// document of the earlier, per-line rule; a credit note's reason when given.
std::string current_invoice_text(const Invoice& invoice, const QDate& today);

// The text of a saved invoice record: every line's total and the record's
// subtotal, tax and total are the printed figures, worked out from the lines in
// the invoice's currency; document_language when one is chosen; then the kind,
// based_on, the seller and the buyer as saved, the payments, based_on_date
// and advances when there are any, and the tax_rounding its figures follow
// ("per_rate", or "per_line" for a document issued by the earlier rule), a
// credit note's correction_reason when it has one; with
// `sealed_after`, the seal of the record before it in its series (empty for
// the first) and its own (record_seal.h).
std::string saved_invoice_text(const Invoice& invoice, const QString* sealed_after = nullptr);

// What the invoice in progress holds, each field only when stored as its type.
struct StoredInvoice {
    std::vector<InvoiceLine> lines; // read and held to the item limits
    std::optional<QString> invoice_number;
    std::optional<QDate> invoice_date, transaction_date, due_date; // only dates that read "yyyy-MM-dd"
    std::optional<QString> client, swift, legal_clauses, notes, document_language;
    std::optional<QString> currency; // files of earlier versions of the invoice in progress hold none
    std::optional<QString> format; // saved records, and a document in progress opened from one
    DocumentKind kind = DocumentKind::Proforma; // files without one hold proformas
    std::optional<QString> based_on;
    std::optional<QDate> based_on_date;
    PartyRecord seller_record, buyer_record; // saved records only
    std::vector<Payment> payments;
    std::vector<AdvanceDeduction> advances;
    std::optional<ReminderFacts> reminder; // a payment reminder's
    std::optional<QString> correction_reason; // a credit note's
    bool based_on_quote = false;
    // As the file says; a saved record without the key was issued by the
    // per-line rule, an invoice in progress without it follows today's.
    TaxRounding tax_rounding = TaxRounding::PerRate;
    // What was read otherwise than as stored, or left out: a value of the wrong
    // type, a number out of range, a line that is not a record.
    ReadChanges changes;
};

// Whether `stored` is an invoice record: every saved record holds its number
// or its lines; other JSON objects (the settings, say) hold neither.
inline bool holds_invoice_record(const StoredInvoice& stored) { return stored.invoice_number || !stored.lines.empty(); }

// The document `stored` holds: what it lacks is as in a blank invoice of
// `today`, in `currency` and `format`.
Invoice stored_document(const StoredInvoice& stored, const QDate& today, const QString& currency,
                        const QString& format);

// The document's kind, lineage, parties as saved, payments and advances, as `stored` holds them.
void take_document_keys(Invoice& invoice, const StoredInvoice& stored);

// Reads the invoice in progress or a saved invoice record (they share their
// members) into `stored`; fails when the file is not a JSON object.
Status read_stored_invoice(const QString& path, StoredInvoice& stored);

// current_invoice.json, with one writer. A file that no longer reads as an
// invoice is copied beside itself before a write replaces it.
class CurrentInvoiceFile {
public:
    explicit CurrentInvoiceFile(QString path = QStringLiteral("current_invoice.json"));
    const QString& path() const { return file; }

    // Reads the file into `stored`; Failed puts the reason into `error`.
    Loaded load(StoredInvoice& stored, std::string* error);
    // Copies the file beside itself (as <file>.<tag>-<date-time>), once for the
    // same content: a later call for unchanged content gives the same copy.
    Status keep_aside(const QString& tag, QString* kept_as);
    // Writes the invoice over the file. A present file that does not read, or
    // that was read with changes, is first kept aside (the write stops when that
    // fails: the file is not replaced until a copy exists); `kept_as` then gets where.
    Status save(const Invoice& invoice, QString* kept_as = nullptr);

    // Whether the file is no longer what was last read or written here (its
    // size or modification time differ, or it came or went): another program
    // wrote it.
    bool changed_elsewhere() const;

private:
    QString file;
    KnownStamp known;          // as last read or written here
    QString owed_tag;          // what the copy owed is named: unreadable or changed
    bool copy_owed = false;    // read with changes or not at all, and not yet kept aside
    QString kept_copy; // the last copy kept aside, and what it was a copy of
    QDateTime kept_modified;
    qint64 kept_size = -1;
};

// Adds `payment` (above zero) to the saved record at `path`, which must read
// without a change: appended to the file's own payments (the member added at
// its end when it has none), every other byte of the file as it was.
Status add_payment(const QString& path, const Payment& payment);

// Writes a saved invoice record in the working folder; `written` gets the file
// name used. With `keep_old_as`, the file it replaces goes to that name in the
// same step (nothing is kept when the write fails); with `sealed_after`, sealed
// after that record of its series (saved_invoices.h: save_document_record).
Status save_invoice_record(const Invoice& invoice, QString* written, const QString& keep_old_as = {},
                           const QString* sealed_after = nullptr);
