/*
 * Builds file names from invoice numbers, writes an invoice form and its lines as JSON, and reads
 * the invoice in progress back. The two text builders fill a JSON document that
 * CurrentInvoiceFile::save and save_invoice_record then put on disk. Loading goes field by field,
 * so a bad value costs that field and not the whole file. Load and save judge a present file by
 * the same read_object, so one that load reports as Failed is one that save copies aside before
 * writing.
 */
#include "invoice_files.h"

#include "file_copies.h"
#include "record_values.h"

#include <QDir>
#include <QFile>

namespace {

constexpr const char* date_form = "yyyy-MM-dd";
// Room for "invoice_" and an extension within the 255 bytes every file system takes.
constexpr int max_stem_bytes = 200;

json::Value text_value(const QString& text, json::Allocator& alloc) { return json::string(text.toStdString(), alloc); }

// An invalid date gives an empty text, which load later treats as no date.
json::Value date_value(const QDate& date, json::Allocator& alloc) { return text_value(date.toString(date_form), alloc); }

// Compares the whole stem without regard to case: "con" and "Com1" match, "COM10" does not because
// it has five characters.
bool is_device_name(const QString& stem)
{
    const QString upper = stem.toUpper();
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL")
        return true;
    return upper.size() == 4 && (upper.startsWith("COM") || upper.startsWith("LPT")) && upper[3] >= '1'
           && upper[3] <= '9';
}

QString trim_spaces_and_dots(const QString& text)
{
    int first = 0;
    int last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '.'))
        ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '.'))
        --last;
    return text.mid(first, last - first);
}

// The longest prefix of whole characters whose UTF-8 form fits in `bytes`.
QString cut_to_bytes(const QString& text, int bytes)
{
    int used = 0;
    int end = 0;
    while (end < text.size()) {
        // A surrogate pair is measured and taken in one step, so the cut cannot leave half a
        // character.
        const int width = text[end].isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
        const int size = text.mid(end, width).toUtf8().size();
        // With a limit of 200 and 198 bytes used, a three-byte "€" would make 201, so the cut
        // falls before it.
        if (used + size > bytes)
            break;
        used += size;
        end += width;
    }
    return text.left(end);
}

// The file as an invoice object, or the reason it is not one.
Status read_object(const QString& path, json::Document& doc)
{
    if (Status read = json::read_file(path, doc); !read)
        return read;
    if (!doc.IsObject())
        return Status::failure("the file does not hold an invoice object");
    return Status::success();
}

} // namespace

InvoiceForm InvoiceForm::blank(const QDate& today)
{
    InvoiceForm form;
    form.invoice_date = today;
    form.transaction_date = today;
    // Counted in calendar days, not as a month: 2024-01-31 gives 2024-03-01.
    form.due_date = today.addDays(30);
    return form;
}

QString invoice_file_stem(const QString& number)
{
    // The order matters: replace, trim, test for a device name, cut, then trim again because the
    // cut may end on a space or dot. "INV/7." becomes "INV_7." and then "INV_7".
    QString stem;
    stem.reserve(number.size());
    for (const QChar c : number) {
        const bool refused = c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("/\\:*?\"<>|").contains(c);
        stem += refused ? QChar('_') : c;
    }
    stem = trim_spaces_and_dots(stem);
    // Tested after the trim, as " CON." becomes a device name once its space and dot are gone.
    if (is_device_name(stem))
        stem += '_';
    stem = trim_spaces_and_dots(cut_to_bytes(stem, max_stem_bytes));
    return stem.isEmpty() ? QStringLiteral("draft") : stem;
}

QString saved_invoice_file_name(const QString& number) { return "invoice_" + invoice_file_stem(number) + ".json"; }

QString proposed_pdf_path(const QString& number, const QString& home)
{
    return QDir(home).filePath("Documents/invoice_" + invoice_file_stem(number) + ".pdf");
}

std::string current_invoice_text(const InvoiceForm& form, const json::Value& items, const QDate& today)
{
    json::Document doc(rapidjson::kObjectType);
    auto& alloc = doc.GetAllocator();
    // AddMember moves its value in, so the caller's lines are first deep-copied into this
    // document's allocator and stay as they were.
    doc.AddMember("items", json::Value(items, alloc), alloc);
    doc.AddMember("invoice_number", text_value(form.invoice_number, alloc), alloc);
    doc.AddMember("invoice_date", date_value(form.invoice_date, alloc), alloc);
    doc.AddMember("transaction_date", date_value(form.transaction_date, alloc), alloc);
    doc.AddMember("due_date", date_value(form.due_date, alloc), alloc);
    doc.AddMember("client", text_value(form.client, alloc), alloc);
    doc.AddMember("swift", text_value(form.swift, alloc), alloc);
    doc.AddMember("legal_clauses", text_value(form.legal_clauses, alloc), alloc);
    doc.AddMember("notes", text_value(form.notes, alloc), alloc);
    doc.AddMember("timestamp", date_value(today, alloc), alloc);
    return json::write(doc, 2);
}

// Unlike the invoice in progress, the record carries totals, currency and format but neither swift
// nor the date of writing. Members appear in the file in the order they are added.
std::string saved_invoice_text(const InvoiceForm& form, const json::Value& items, const InvoiceTotals& totals,
                               const QString& currency, const QString& format)
{
    json::Document doc(rapidjson::kObjectType);
    auto& alloc = doc.GetAllocator();
    doc.AddMember("invoice_number", text_value(form.invoice_number, alloc), alloc);
    doc.AddMember("invoice_date", date_value(form.invoice_date, alloc), alloc);
    doc.AddMember("transaction_date", date_value(form.transaction_date, alloc), alloc);
    doc.AddMember("due_date", date_value(form.due_date, alloc), alloc);
    doc.AddMember("client", text_value(form.client, alloc), alloc);
    doc.AddMember("items", json::Value(items, alloc), alloc);
    doc.AddMember("subtotal", json::Value(totals.subtotal), alloc);
    doc.AddMember("tax", json::Value(totals.tax), alloc);
    doc.AddMember("total", json::Value(totals.total), alloc);
    doc.AddMember("legal_clauses", text_value(form.legal_clauses, alloc), alloc);
    doc.AddMember("notes", text_value(form.notes, alloc), alloc);
    doc.AddMember("currency", text_value(currency, alloc), alloc);
    doc.AddMember("format", text_value(format, alloc), alloc);
    return json::write(doc, 4);
}

CurrentInvoiceFile::CurrentInvoiceFile(QString path) : file(std::move(path)) {}

CurrentInvoiceFile::Loaded CurrentInvoiceFile::load(StoredInvoice& stored, std::string* error)
{
    stored = StoredInvoice();
    // Set before the early returns, so stored.items is an empty array and not null when the file
    // is absent or fails to read.
    stored.items.SetArray();
    if (!QFile::exists(file))
        return Loaded::Absent;
    json::Document doc;
    if (Status read = read_object(file, doc); !read) {
        if (error)
            *error = read.error;
        return Loaded::Failed;
    }
    // Copied with the allocator of stored.items because doc, which owns the values read, is gone
    // once load returns.
    if (const json::Value* items = json::member(doc, "items"); items && items->IsArray())
        stored.items.CopyFrom(*items, stored.items.GetAllocator());

    // A missing key leaves the field unset without a note; a value of another type also leaves it
    // unset but adds a problem.
    auto text = [&](const char* key, std::optional<QString>& out) {
        const json::Value* value = json::member(doc, key);
        if (!value)
            return;
        if (value->IsString())
            out = record_text(value);
        else
            stored.problems.push_back(std::string(key) + " is not a text");
    };
    // Goes through text, so a date stored as a number is noted as a problem. A text that is no
    // real date, such as "2024-02-30", leaves the field unset with no note.
    auto date = [&](const char* key, std::optional<QDate>& out) {
        std::optional<QString> written;
        text(key, written);
        if (!written)
            return;
        const QDate read = QDate::fromString(*written, date_form);
        if (read.isValid())
            out = read;
    };
    text("invoice_number", stored.invoice_number);
    date("invoice_date", stored.invoice_date);
    date("transaction_date", stored.transaction_date);
    date("due_date", stored.due_date);
    text("client", stored.client);
    text("swift", stored.swift);
    text("legal_clauses", stored.legal_clauses);
    text("notes", stored.notes);
    return Loaded::Read;
}

Status CurrentInvoiceFile::save(const InvoiceForm& form, const json::Value& items, QString* kept_as)
{
    // A file that no longer reads (damaged, or edited by hand) is kept for recovery.
    if (QFile::exists(file)) {
        json::Document doc;
        if (!read_object(file, doc)) {
            QString copy;
            // Returning here leaves the unreadable file in place, since the write below has not
            // begun.
            if (Status kept = keep_copy_beside(file, "unreadable", &copy); !kept)
                return kept;
            if (kept_as)
                *kept_as = copy;
        }
    }
    return json::write_file(file, current_invoice_text(form, items, QDate::currentDate()));
}

Status save_invoice_record(const InvoiceForm& form, const json::Value& items, const QString& currency,
                           const QString& format, QString* written)
{
    const QString name = saved_invoice_file_name(form.invoice_number);
    // The totals are worked out from the lines here, so the stored sums follow the items being
    // saved.
    const std::string text = saved_invoice_text(form, items, saved_invoice_totals(items), currency, format);
    if (Status saved = json::write_file(name, text); !saved)
        return saved;
    if (written)
        *written = name;
    return Status::success();
}
