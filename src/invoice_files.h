#pragma once
// The invoice's files: the invoice in progress (current_invoice.json, 2-space
// indentation, rewritten at each added or removed line) and the saved invoice
// records (invoice_<number>.json, 4-space), both in the working folder.

#include "invoice_items.h"
#include "json_io.h"
#include "status.h"

#include <QDate>
#include <QString>
#include <optional>
#include <string>
#include <vector>

// The fields of the invoice form, as one value.
struct InvoiceForm {
    QString invoice_number;
    QDate invoice_date;
    QDate transaction_date;
    QDate due_date;
    QString client; // the client display text chosen, empty without clients
    QString swift;
    QString legal_clauses;
    QString notes;

    // A fresh form: no number, today's dates, due in 30 days.
    static InvoiceForm blank(const QDate& today);
};

// The invoice number made safe as part of a file name: characters no file
// system takes (/ \ : * ? " < > | and control characters) become "_", leading
// and trailing spaces and dots go, a Windows device name (CON, NUL, COM1...)
// gets a "_", and the result is cut to whole characters whose UTF-8 fits in 200
// bytes; what is left empty gives "draft". Ordinary numbers stay as typed.
QString invoice_file_stem(const QString& number);
// "invoice_<stem>.json", relative to the working folder.
QString saved_invoice_file_name(const QString& number);
// <home>/Documents/invoice_<stem>.pdf, whether or not the folder exists.
QString proposed_pdf_path(const QString& number, const QString& home);

// The text of current_invoice.json: items, number, dates, client, swift,
// legal_clauses, notes and `today` as the date of writing.
std::string current_invoice_text(const InvoiceForm& form, const json::Value& items, const QDate& today);

// The text of a saved invoice record, totals given.
std::string saved_invoice_text(const InvoiceForm& form, const json::Value& items, const InvoiceTotals& totals,
                               const QString& currency, const QString& format);

// What the invoice in progress holds, each field only when stored as its type.
struct StoredInvoice {
    json::Document items; // the lines as stored (an array; empty when none)
    std::optional<QString> invoice_number;
    std::optional<QDate> invoice_date, transaction_date, due_date; // only dates that read "yyyy-MM-dd"
    std::optional<QString> client, swift, legal_clauses, notes;
    std::vector<std::string> problems; // values of the wrong type, skipped
};

// current_invoice.json, with one writer. A file that no longer reads as an
// invoice is copied beside itself before a write replaces it.
class CurrentInvoiceFile {
public:
    enum class Loaded { Read, Absent, Failed };

    explicit CurrentInvoiceFile(QString path = QStringLiteral("current_invoice.json"));
    const QString& path() const { return file; }

    // Reads the file into `stored`; Failed puts the reason into `error`.
    Loaded load(StoredInvoice& stored, std::string* error);
    // Writes the form and lines over the file. A present file that does not read
    // is first kept aside (the write stops when that fails); `kept_as` then gets where.
    Status save(const InvoiceForm& form, const json::Value& items, QString* kept_as = nullptr);

private:
    QString file;
};

// Writes a saved invoice record in the working folder; `written` gets the file name used.
Status save_invoice_record(const InvoiceForm& form, const json::Value& items, const QString& currency,
                           const QString& format, QString* written);
