/*
 * Turns an invoice into JSON text and back for two files: the invoice in progress, which
 * CurrentInvoiceFile loads and saves, and the saved record named after its number. Both are read
 * by read_stored_invoice, which fills a StoredInvoice and notes in its `changes` what it could not
 * take as written; stored_document then makes a full Invoice of it. A non-empty `changes` steers
 * the rest: CurrentInvoiceFile copies the file aside before replacing it, and add_payment refuses
 * to touch the record. CurrentInvoiceFile carries state from load() to save(), so load() comes
 * first. add_payment edits a record's text in place.
 */
#include "invoice/invoice_files.h"

#include "core/clock.h"
#include "core/file_copies.h"
#include "core/regular_file.h"
#include "invoice/document_kind.h"
#include "invoice/invoice_items.h"
#include "invoice/invoice_totals.h"
#include "invoice/party_records.h"
#include "invoice/record_seal.h"
#include "json/member_span.h"
#include "json/record_values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Dates are both written and parsed with this form, so a change here would make the dates of files
// already on disk unreadable.
constexpr const char* date_form = "yyyy-MM-dd";
// Room for "invoice_" and an extension within the 255 bytes every file system takes.
constexpr int max_stem_bytes = 200;

json::Value text_value(const QString& text, json::Allocator& alloc) { return json::string(text.toStdString(), alloc); }

// An invalid date becomes an empty string, which the reader reports as read.not_date instead of
// taking it.
json::Value date_value(const QDate& date, json::Allocator& alloc) { return text_value(date.toString(date_form), alloc); }

// An amount as the record keeps it: the figure in the currency's minor units.
json::Value amount_value(double amount, const QString& currency)
{
    // Going through whole minor units drops what the currency cannot hold: with two places 12.341
    // becomes 1234 and is written as 12.34.
    const int places = money_places(currency);
    return json::Value(Money{to_minor(amount, places), places}.value());
}

// AddMember and PushBack move their argument and leave it null, so each entry is built afresh
// inside the loop. No payments gives an empty list, which add_payment later replaces whole.
json::Value payment_records(const Invoice& invoice, json::Allocator& alloc)
{
    json::Value list(rapidjson::kArrayType);
    for (const Payment& payment : invoice.payments) {
        json::Value record(rapidjson::kObjectType);
        record.AddMember("date", date_value(payment.date, alloc), alloc);
        record.AddMember("amount", amount_value(payment.amount, invoice.currency), alloc);
        record.AddMember("note", text_value(payment.note, alloc), alloc);
        list.PushBack(record, alloc);
    }
    return list;
}

json::Value advance_records(const Invoice& invoice, json::Allocator& alloc)
{
    json::Value list(rapidjson::kArrayType);
    for (const AdvanceDeduction& advance : invoice.advances) {
        json::Value record(rapidjson::kObjectType);
        record.AddMember("number", text_value(advance.number, alloc), alloc);
        record.AddMember("date", date_value(advance.date, alloc), alloc);
        record.AddMember("amount", amount_value(advance.amount, invoice.currency), alloc);
        // An advance without a breakdown gets no key at all: advance_parts_of turns an empty list
        // down, so writing one would be reported as a change at the next read.
        if (!advance.parts.empty()) {
            json::Value parts(rapidjson::kArrayType);
            for (const AdvancePart& part : advance.parts) {
                json::Value entry(rapidjson::kObjectType);
                entry.AddMember("category", text_value(part.category, alloc), alloc);
                // The rate is a percentage, not money, so it is written as it stands and not cut
                // to the currency's places.
                entry.AddMember("rate", json::Value(part.rate), alloc);
                entry.AddMember("base", amount_value(part.base, invoice.currency), alloc);
                entry.AddMember("tax", amount_value(part.tax, invoice.currency), alloc);
                parts.PushBack(entry, alloc);
            }
            record.AddMember("vat_breakdown", parts, alloc);
        }
        list.PushBack(record, alloc);
    }
    return list;
}

// What a document was made from and what it deducts, in both files when there is any.
void add_lineage(json::Document& doc, const Invoice& invoice, json::Allocator& alloc)
{
    // Left out when invalid, since an empty text under this key would be read back as
    // read.not_date.
    if (invoice.based_on_date.isValid())
        doc.AddMember("based_on_date", date_value(invoice.based_on_date, alloc), alloc);
    if (!invoice.advances.empty())
        doc.AddMember("advances", advance_records(invoice, alloc), alloc);
    // A quote is the one origin marked here; the reader takes a missing key to mean the document
    // was not based on a quote.
    if (invoice.based_on_quote)
        doc.AddMember("based_on_kind", text_value(kind_key(DocumentKind::Quote), alloc), alloc);
    if (invoice.kind == DocumentKind::Reminder) {
        const ReminderFacts& r = invoice.reminder;
        json::Value facts(rapidjson::kObjectType);
        facts.AddMember("level", r.level, alloc);
        facts.AddMember("invoice_due_date", date_value(r.invoice_due_date, alloc), alloc);
        facts.AddMember("invoice_total", amount_value(r.invoice_total, invoice.currency), alloc);
        facts.AddMember("paid", amount_value(r.paid, invoice.currency), alloc);
        facts.AddMember("due", amount_value(r.due, invoice.currency), alloc);
        doc.AddMember("reminder", facts, alloc);
    }
}

// Names Windows keeps for devices, in upper or lower case: "com1" and "LPT9" match, while "COM0"
// and "COM10" do not.
bool is_device_name(const QString& stem)
{
    const QString upper = stem.toUpper();
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL")
        return true;
    // The size is tested first, so that upper[3] is read only when there is a fourth character.
    return upper.size() == 4 && (upper.startsWith("COM") || upper.startsWith("LPT")) && upper[3] >= '1'
           && upper[3] <= '9';
}

// Only the ends are trimmed: " .A.1. " gives "A.1". A text of nothing but spaces and dots gives an
// empty one, as `first` runs up to `last`.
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
        // A surrogate pair is taken as one step, so the cut cannot leave half a character. With
        // room for 5 bytes, "ééé" gives "éé": 2 and 2 fit, and the third would make 6.
        const int width = text[end].isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
        const int size = text.mid(end, width).toUtf8().size();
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
    // The size is looked at before the content is loaded, so an oversized file is never parsed. A
    // missing file has size 0 here and is left for json::read_file to report.
    if (const qint64 size = QFileInfo(path).size(); size > max_invoice_file_bytes)
        return Status::failure(std::string(regular_file::too_large) + ": " + std::to_string(size) + " bytes.");
    if (Status read = json::read_file(path, doc); !read)
        return read;
    // Valid JSON may also be a list or a bare number; the callers go on to look up members, which
    // needs an object at the root.
    if (!doc.IsObject())
        return Status::failure("the file does not hold an invoice object");
    return Status::success();
}

} // namespace

namespace {
// The number with what no file system takes replaced, not yet cut to size.
QString clean_stem(const QString& number)
{
    // Each refused character becomes one underscore, so "FV/1:2" gives "FV_1_2", while invisible
    // ones vanish without a trace. The result may be empty; invoice_file_stem deals with that.
    QString stem;
    stem.reserve(number.size());
    for (const QChar c : number) {
        // Invisible format characters (a right-to-left override, a zero-width space)
        // would make the name read otherwise than it is.
        if (c.category() == QChar::Other_Format)
            continue;
        const bool refused = c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("/\\:*?\"<>|").contains(c);
        stem += refused ? QChar('_') : c;
    }
    // Trimmed before the device test, so that " con." is first brought down to "con" and then
    // becomes "con_".
    stem = trim_spaces_and_dots(stem);
    if (is_device_name(stem))
        stem += '_';
    return stem;
}
} // namespace

QString invoice_file_stem(const QString& number)
{
    // Trimmed a second time because the cut may fall right after a space or a dot. Different
    // numbers can share a stem, as "1/2" and "1_2" both give "1_2", so a file's name alone does
    // not tell whose record it holds.
    const QString stem = trim_spaces_and_dots(cut_to_bytes(clean_stem(number), max_stem_bytes));
    return stem.isEmpty() ? QStringLiteral("draft") : stem;
}

bool number_fits_file_name(const QString& number)
{
    // Measured before the cut: beyond this size invoice_file_stem drops the tail, and two long
    // numbers that differ only there would get the same file name. An empty number fits.
    return clean_stem(number).toUtf8().size() <= max_stem_bytes;
}

QString saved_invoice_file_name(const QString& number) { return "invoice_" + invoice_file_stem(number) + ".json"; }

std::string current_invoice_text(const Invoice& invoice, const QDate& today)
{
    // Holds no subtotal on purpose of the reader: read_stored_invoice takes that key as the mark
    // of a saved record when "tax_rounding" is missing. Parties and payments are not written here
    // either; they belong to the saved record.
    json::Document doc(rapidjson::kObjectType);
    auto& alloc = doc.GetAllocator();
    doc.AddMember("items", line_records(invoice.lines, invoice.currency, alloc, invoice.tax_rounding), alloc);
    doc.AddMember("invoice_number", text_value(invoice.number, alloc), alloc);
    doc.AddMember("invoice_date", date_value(invoice.invoice_date, alloc), alloc);
    doc.AddMember("transaction_date", date_value(invoice.transaction_date, alloc), alloc);
    doc.AddMember("due_date", date_value(invoice.due_date, alloc), alloc);
    doc.AddMember("client", text_value(invoice.client, alloc), alloc);
    doc.AddMember("swift", text_value(invoice.swift, alloc), alloc);
    doc.AddMember("legal_clauses", text_value(invoice.legal_clauses, alloc), alloc);
    doc.AddMember("notes", text_value(invoice.notes, alloc), alloc);
    // The day of writing, for information: read_stored_invoice does not look at this key.
    doc.AddMember("timestamp", date_value(today, alloc), alloc);
    if (!invoice.document_language.isEmpty())
        doc.AddMember("document_language", text_value(invoice.document_language, alloc), alloc);
    doc.AddMember("currency", text_value(invoice.currency, alloc), alloc);
    // A proforma's file stays as it always was.
    if (invoice.kind != DocumentKind::Proforma)
        doc.AddMember("kind", text_value(kind_key(invoice.kind), alloc), alloc);
    if (!invoice.based_on.isEmpty())
        doc.AddMember("based_on", text_value(invoice.based_on, alloc), alloc);
    add_lineage(doc, invoice, alloc);
    // Written only when the format is the record's own. Without the key the reader leaves the
    // format unset, and stored_document falls back to the one its caller passes.
    if (invoice.format_of_record)
        doc.AddMember("format", text_value(invoice.format, alloc), alloc);
    // Per rate needs no key here, because a file with neither "tax_rounding" nor "subtotal" is
    // read as per rate.
    if (invoice.tax_rounding == TaxRounding::PerLine)
        doc.AddMember("tax_rounding", "per_line", alloc);
    if (!invoice.correction_reason.isEmpty())
        doc.AddMember("correction_reason", text_value(invoice.correction_reason, alloc), alloc);
    return json::write(doc, 2);
}

std::string saved_invoice_text(const Invoice& invoice, const QString* sealed_after)
{
    // What was issued: the printed figures, worked out here from the lines.
    const MoneyTotals money = money_totals(invoice);
    // Unlike the file in progress, this one has the totals, both parties and the payments, and
    // writes "kind" and "based_on" whatever they hold. It has no "swift", so a document made from
    // the record alone has that field empty.
    json::Document doc(rapidjson::kObjectType);
    auto& alloc = doc.GetAllocator();
    doc.AddMember("invoice_number", text_value(invoice.number, alloc), alloc);
    doc.AddMember("invoice_date", date_value(invoice.invoice_date, alloc), alloc);
    doc.AddMember("transaction_date", date_value(invoice.transaction_date, alloc), alloc);
    doc.AddMember("due_date", date_value(invoice.due_date, alloc), alloc);
    doc.AddMember("client", text_value(invoice.client, alloc), alloc);
    doc.AddMember("items", line_records(invoice.lines, invoice.currency, alloc, invoice.tax_rounding), alloc);
    // Besides being a figure, this key tells a saved record from an invoice in progress when the
    // rounding rule is not named.
    doc.AddMember("subtotal", json::Value(money.money(money.subtotal).value()), alloc);
    doc.AddMember("tax", json::Value(money.money(money.tax).value()), alloc);
    doc.AddMember("total", json::Value(money.money(money.total).value()), alloc);
    doc.AddMember("legal_clauses", text_value(invoice.legal_clauses, alloc), alloc);
    doc.AddMember("notes", text_value(invoice.notes, alloc), alloc);
    doc.AddMember("currency", text_value(invoice.currency, alloc), alloc);
    doc.AddMember("format", text_value(invoice.format, alloc), alloc);
    if (!invoice.document_language.isEmpty())
        doc.AddMember("document_language", text_value(invoice.document_language, alloc), alloc);
    doc.AddMember("kind", text_value(kind_key(invoice.kind), alloc), alloc);
    doc.AddMember("based_on", text_value(invoice.based_on, alloc), alloc);
    doc.AddMember("seller", party_record_object(invoice.seller_record, alloc), alloc);
    doc.AddMember("buyer", party_record_object(invoice.buyer_record, alloc), alloc);
    doc.AddMember("payments", payment_records(invoice, alloc), alloc);
    add_lineage(doc, invoice, alloc);
    // Both rules are named outright, since a saved record without this key would be read as per
    // line.
    doc.AddMember("tax_rounding", invoice.tax_rounding == TaxRounding::PerLine ? "per_line" : "per_rate", alloc);
    if (!invoice.correction_reason.isEmpty())
        doc.AddMember("correction_reason", text_value(invoice.correction_reason, alloc), alloc);
    // Null means no seal. The call comes once every other member is in place; a member added after
    // it would not have been there when the seal was made.
    if (sealed_after)
        seal_record(doc, *sealed_after);
    return json::write(doc, 4);
}

// Takes the path and reads nothing: what save() needs to know about the file on disk is gathered
// by load().
CurrentInvoiceFile::CurrentInvoiceFile(QString path) : file(std::move(path)) {}

namespace {
// An advance's VAT breakdown as kept: each part a rate, a net amount and its
// VAT, together what was received; nothing when it is not that.
std::optional<std::vector<AdvancePart>> advance_parts_of(const json::Value& list, double amount, int places)
{
    // All or nothing: one bad entry, or a sum that is off, drops the whole breakdown. An empty
    // list counts as bad too.
    if (!list.IsArray() || list.Empty())
        return std::nullopt;
    std::vector<AdvancePart> parts;
    long long gross = 0;
    const auto number = [](const json::Value& entry, const char* key) -> std::optional<double> {
        const json::Value* value = json::member(entry, key);
        if (!value || !value->IsNumber() || !std::isfinite(value->GetDouble()))
            return std::nullopt;
        return value->GetDouble();
    };
    for (const json::Value& entry : list.GetArray()) {
        if (!entry.IsObject())
            return std::nullopt;
        const std::optional<double> rate = number(entry, "rate");
        const std::optional<double> base = number(entry, "base");
        const std::optional<double> tax = number(entry, "tax");
        const json::Value* category = json::member(entry, "category");
        // A category may be missing, but not of another type; a rate must lie from 0 to 100, both
        // ends included.
        if (!rate || !base || !tax || *rate < 0 || *rate > 100 || (category && !category->IsString()))
            return std::nullopt;
        parts.push_back({category ? record_text(category) : QString(), *rate, *base, *tax});
        // Summed in whole minor units so that the comparison below is exact. An advance of 123.00
        // with base 100.00 and tax 23.00 gives 10000 + 2300 = 12300 and is kept; a tax of 22.99
        // gives 12299 and is not.
        gross += to_minor(*base, places) + to_minor(*tax, places);
    }
    if (gross != to_minor(amount, places))
        return std::nullopt;
    return parts;
}

// The keys of a document's kind, lineage, parties and payments; a record
// without them is the proforma it always was.
template <typename Text, typename Date>
void read_document_keys(const json::Document& doc, StoredInvoice& stored, Text& text, Date& date)
{
    // `text` and `date` are the caller's own lambdas, so the keys read here follow the same type
    // checks and add to the same list of changes. The currency must already be in `stored`,
    // because the advances below are checked in its minor units.
    std::optional<QString> kind;
    text("kind", kind);
    if (kind) {
        // An unknown kind leaves the default in place and is noted, with no more than 40
        // characters of what was written.
        if (const std::optional<DocumentKind> known = kind_from_key(*kind))
            stored.kind = *known;
        else
            stored.changes << ReadChange{"read.kind_unknown", {kind->left(40)}};
    }
    text("based_on", stored.based_on, max_number_length);
    date("based_on_date", stored.based_on_date);
    for (const char* key : {"seller", "buyer"}) {
        const json::Value* party = json::member(doc, key);
        if (!party)
            continue;
        // A party of the wrong type is noted and skipped; the loop goes on, so a bad seller does
        // not cost the buyer.
        if (!party->IsObject()) {
            stored.changes << ReadChange{"read.not_record", {QString::fromLatin1(key)}};
            continue;
        }
        (key[0] == 's' ? stored.seller_record : stored.buyer_record) = party_record_of(*party);
    }
    // A payment or an advance needs a date and an amount; one without them is left out.
    auto entries = [&](const char* key, auto&& take) {
        const json::Value* list = json::member(doc, key);
        if (!list)
            return;
        if (!list->IsArray()) {
            stored.changes << ReadChange{"read.not_list", {QString::fromLatin1(key)}};
            return;
        }
        // Counts from 1 and includes the entries left out, so the number in a note is the entry's
        // place in the file's list.
        int position = 0;
        for (const json::Value& entry : list->GetArray()) {
            ++position;
            // An entry that is no object yields two nulls here and so falls out as incomplete
            // below, without a case of its own.
            const json::Value* when = entry.IsObject() ? json::member(entry, "date") : nullptr;
            const json::Value* amount = entry.IsObject() ? json::member(entry, "amount") : nullptr;
            const QDate day = when && when->IsString() ? QDate::fromString(record_text(when), date_form) : QDate();
            if (!day.isValid() || !amount || !amount->IsNumber() || !std::isfinite(amount->GetDouble())) {
                stored.changes << ReadChange{"read.entry_incomplete", {QString::fromLatin1(key), QString::number(position)}};
                continue;
            }
            // Money received is never below zero: a negative entry is no payment.
            if (amount->GetDouble() < 0) {
                // Noted with the figure as written. An amount of exactly zero passes, though
                // add_payment would not take one.
                stored.changes << ReadChange{"read.entry_negative",
                                             {QString::fromLatin1(key), QString::number(position),
                                              QString::fromStdString(json::write(*amount, 0))}};
                continue;
            }
            take(entry, day, amount->GetDouble());
        }
    };
    entries("payments", [&](const json::Value& entry, const QDate& day, double amount) {
        stored.payments.push_back({day, amount, record_text(json::member(entry, "note"))});
    });
    // A file without a currency is checked with the places that money_places gives for an empty
    // one.
    const int places = money_places(stored.currency.value_or(QString()));
    int advance_position = 0;
    entries("advances", [&](const json::Value& entry, const QDate& day, double amount) {
        ++advance_position;
        AdvanceDeduction advance{record_text(json::member(entry, "number")), day, amount, {}};
        if (const json::Value* parts = json::member(entry, "vat_breakdown")) {
            // When the breakdown fails, the advance itself stays with its date and amount, only
            // without parts, and the note keeps that from passing unseen.
            if (std::optional<std::vector<AdvancePart>> read = advance_parts_of(*parts, amount, places))
                advance.parts = std::move(*read);
            else
                stored.changes << ReadChange{"read.advance_breakdown", {QString::number(advance_position)}};
        }
        stored.advances.push_back(std::move(advance));
    });
    std::optional<QString> based_on_kind;
    text("based_on_kind", based_on_kind);
    // An unset value compares as unequal, so a missing key gives false, as does the key of another
    // kind.
    stored.based_on_quote = based_on_kind == kind_key(DocumentKind::Quote);
    if (const json::Value* facts = json::member(doc, "reminder")) {
        if (!facts->IsObject()) {
            stored.changes << ReadChange{"read.not_record", {QStringLiteral("reminder")}};
            // Leaves the whole function, not just this block: a key read further down would be
            // missed whenever the reminder is malformed.
            return;
        }
        ReminderFacts r;
        const json::Value* level = json::member(*facts, "level");
        // A reminder's level is at least 1: a missing one, a text, a fraction, 0 or -2 all give 1.
        r.level = level && level->IsInt() ? std::max(1, level->GetInt()) : 1;
        r.invoice_due_date = QDate::fromString(record_text(json::member(*facts, "invoice_due_date")), date_form);
        r.invoice_total = record_number(json::member(*facts, "invoice_total"));
        r.paid = record_number(json::member(*facts, "paid"));
        r.due = record_number(json::member(*facts, "due"));
        stored.reminder = r;
    }
}
} // namespace

Status read_stored_invoice(const QString& path, StoredInvoice& stored)
{
    // Cleared first, so nothing of an earlier read survives a failure. Success means only that the
    // file held an object; a caller that needs the record exactly as written must also find
    // `changes` empty.
    stored = StoredInvoice();
    json::Document doc;
    if (Status read = read_object(path, doc); !read)
        return read;
    if (const json::Value* items = json::member(doc, "items")) {
        if (items->IsArray()) {
            // Moves on for lines that restore_line gives up as well, so the position it is told is
            // the place in the file, counted from 0, and not the index in `lines`.
            int position = 0;
            for (const json::Value& item : items->GetArray())
                if (std::optional<InvoiceLine> line = restore_line(item, position++, stored.changes))
                    stored.lines.push_back(std::move(*line));
        } else {
            stored.changes << ReadChange{"read.not_list", {QStringLiteral("items")}};
        }
    }

    // A missing key leaves `out` unset and is no change, while a value of another type is noted
    // and also left unset. A max_length of -1 means no limit.
    auto text = [&](const char* key, std::optional<QString>& out, int max_length = -1) {
        const json::Value* value = json::member(doc, key);
        if (!value)
            return;
        if (!value->IsString()) {
            stored.changes << ReadChange{"read.not_text", {QString::fromLatin1(key)}};
            return;
        }
        out = record_text(value);
        if (max_length >= 0 && out->size() > max_length) {
            out->truncate(max_length);
            // The limit counts UTF-16 units, so the cut may fall inside a surrogate pair. The half
            // left at the end is dropped, and the text is then one unit shorter than the limit.
            if (!out->isEmpty() && out->at(out->size() - 1).isHighSurrogate())
                out->chop(1);
            stored.changes << ReadChange{"read.too_long", {QString::fromLatin1(key), QString::number(max_length)}};
        }
    };
    auto date = [&](const char* key, std::optional<QDate>& out) {
        std::optional<QString> written;
        // Goes through `text`, so a value that is not a string is noted once, as read.not_text,
        // and does not get a second note as a bad date.
        text(key, written);
        if (!written)
            return;
        const QDate read = QDate::fromString(*written, date_form);
        if (read.isValid())
            out = read;
        else
            stored.changes << ReadChange{"read.not_date", {QString::fromLatin1(key), written->left(40)}};
    };
    // A key given twice is read once, the first time (as every reader here does).
    QSet<QString> keys;
    // Only notes the repeats, and does not choose between them. The note matters because the later
    // value is not read and would be lost when the file is written again; a key given three times
    // is noted twice.
    for (const auto& m : doc.GetObject()) {
        const QString key = QString::fromUtf8(m.name.GetString(), static_cast<int>(m.name.GetStringLength()));
        if (keys.contains(key))
            stored.changes << ReadChange{"read.given_twice", {key}};
        keys.insert(key);
    }
    text("invoice_number", stored.invoice_number, max_number_length);
    date("invoice_date", stored.invoice_date);
    date("transaction_date", stored.transaction_date);
    date("due_date", stored.due_date);
    text("client", stored.client);
    text("swift", stored.swift);
    text("legal_clauses", stored.legal_clauses, max_text_length);
    text("notes", stored.notes, max_text_length);
    text("document_language", stored.document_language);
    text("currency", stored.currency);
    text("format", stored.format);
    text("correction_reason", stored.correction_reason, max_text_length);
    // Must come after "currency" is read: the VAT breakdowns of advances are compared in that
    // currency's minor units.
    read_document_keys(doc, stored, text, date);
    // A saved record (it holds its subtotal) written before the key was issued
    // by the per-line rule; an invoice in progress is counted by today's.
    std::optional<QString> rounding;
    // Any other text counts as a missing key. So a file with a "subtotal" and no usable rule is
    // read as per line, and one with neither as per rate.
    text("tax_rounding", rounding);
    if (rounding && *rounding == QLatin1String("per_line"))
        stored.tax_rounding = TaxRounding::PerLine;
    else if (rounding && *rounding == QLatin1String("per_rate"))
        stored.tax_rounding = TaxRounding::PerRate;
    else
        stored.tax_rounding = json::member(doc, "subtotal") ? TaxRounding::PerLine : TaxRounding::PerRate;
    return Status::success();
}

Invoice stored_document(const StoredInvoice& stored, const QDate& today, const QString& currency,
                        const QString& format)
{
    // The blank invoice supplies the dates for those the record lacks. The other missing fields
    // become empty, apart from currency and format, where an empty text also counts as missing and
    // gives way to the caller's default.
    Invoice invoice = Invoice::blank(today);
    invoice.lines = stored.lines;
    invoice.number = stored.invoice_number.value_or(QString());
    invoice.invoice_date = stored.invoice_date.value_or(invoice.invoice_date);
    invoice.transaction_date = stored.transaction_date.value_or(invoice.transaction_date);
    invoice.due_date = stored.due_date.value_or(invoice.due_date);
    invoice.client = stored.client.value_or(QString());
    invoice.swift = stored.swift.value_or(QString());
    invoice.legal_clauses = stored.legal_clauses.value_or(QString());
    invoice.notes = stored.notes.value_or(QString());
    invoice.document_language = stored.document_language.value_or(QString());
    invoice.currency = stored.currency && !stored.currency->isEmpty() ? *stored.currency : currency;
    invoice.format = stored.format && !stored.format->isEmpty() ? *stored.format : format;
    // Before the line totals, because it brings in the tax rounding they are worked out with.
    take_document_keys(invoice, stored);
    refresh_line_totals(invoice.lines, invoice.currency, invoice.tax_rounding);
    return invoice;
}

void take_document_keys(Invoice& invoice, const StoredInvoice& stored)
{
    // Each of these fields is overwritten, so a key the record lacks clears what the invoice held.
    // Lines, dates, client, currency and format are left alone. As the tax rounding may change
    // here, line totals counted before this call need refreshing after it.
    invoice.kind = stored.kind;
    invoice.based_on = stored.based_on.value_or(QString());
    invoice.based_on_date = stored.based_on_date.value_or(QDate());
    invoice.seller_record = stored.seller_record;
    invoice.buyer_record = stored.buyer_record;
    invoice.payments = stored.payments;
    invoice.advances = stored.advances;
    invoice.tax_rounding = stored.tax_rounding;
    invoice.reminder = stored.reminder.value_or(ReminderFacts());
    invoice.based_on_quote = stored.based_on_quote;
    invoice.correction_reason = stored.correction_reason.value_or(QString());
}

// Measured against what was remembered at the last load or the last save that succeeded.
bool CurrentInvoiceFile::changed_elsewhere() const { return known.changed(file); }

Loaded CurrentInvoiceFile::load(StoredInvoice& stored, std::string* error)
{
    stored = StoredInvoice();
    // Remembered before the file is read: if another program writes it during the read, it then
    // differs from what was remembered and shows as changed. Remembering afterwards would hide
    // that write.
    known.remember(file);
    copy_owed = false;
    // No file is a normal start and not a failure: `error` is left alone and no copy is owed.
    if (!QFileInfo::exists(file))
        return Loaded::Absent;
    if (Status read = read_stored_invoice(file, stored); !read) {
        if (error)
            *error = read.error;
        // The owed copy is only noted here. It is made by save(), when the file is about to be
        // replaced, so just looking at a damaged file leaves nothing beside it.
        copy_owed = true;
        owed_tag = QStringLiteral("unreadable");
        return Loaded::Failed;
    }
    // The tag is set even when nothing is owed; save() uses it only together with copy_owed.
    copy_owed = !stored.changes.isEmpty();
    owed_tag = QStringLiteral("changed");
    return Loaded::Read;
}

Status CurrentInvoiceFile::keep_aside(const QString& tag, QString* kept_as)
{
    const QFileInfo info(file);
    // The same time and size as when the last copy was made means that copy still holds this
    // content, so it is named again instead of adding another one at every save.
    if (!kept_copy.isEmpty() && info.lastModified() == kept_modified && info.size() == kept_size) {
        copy_owed = false;
        if (kept_as)
            *kept_as = kept_copy;
        return Status::success();
    }
    QString copy;
    // On failure copy_owed stays set, so the next save tries again before it replaces anything.
    if (Status kept = keep_copy_beside(file, tag, &copy); !kept)
        return kept;
    kept_copy = copy;
    kept_modified = info.lastModified();
    kept_size = info.size();
    copy_owed = false;
    if (kept_as)
        *kept_as = copy;
    return Status::success();
}

Status CurrentInvoiceFile::save(const Invoice& invoice, QString* kept_as)
{
    // What was read with changes (or not at all) is kept as it is before it goes.
    if (copy_owed && QFile::exists(file)) {
        if (Status kept = keep_aside(owed_tag, kept_as); !kept)
            return Status::failure("the file as it was could not be copied aside, so it is not replaced: " + kept.error);
    }
    // A file that no longer reads (damaged, or edited by hand) is kept for recovery.
    if (QFile::exists(file)) {
        // Read afresh, because the file may have been damaged or replaced since load(). This looks
        // only at size, syntax and an object at the root, not at single fields.
        json::Document doc;
        if (!read_object(file, doc)) {
            if (Status kept = keep_aside("unreadable", kept_as); !kept)
                return kept;
        }
    }
    const Status written = json::write_file(file, current_invoice_text(invoice, Clock::today()));
    // Only a write that succeeded becomes the known state. After a failed one, changed_elsewhere()
    // still compares with the earlier state.
    if (written) {
        known.remember(file);
        copy_owed = false;
    }
    return written;
}

Status save_invoice_record(const Invoice& invoice, QString* written, const QString& keep_old_as,
                           const QString* sealed_after)
{
    // Does not ask whether a file of this name may be replaced; InvoiceEditor::save_step works
    // that out from the record already there.
    const QString name = saved_invoice_file_name(invoice.number);
    atomic_file::Options options;
    options.keep_old_as = keep_old_as;
    if (Status saved = json::write_file(name, saved_invoice_text(invoice, sealed_after), options); !saved)
        return saved;
    // Set only after the write succeeded, so on failure the caller's string is untouched. Null is
    // allowed.
    if (written)
        *written = name;
    return Status::success();
}

Status add_payment(const QString& path, const Payment& payment)
{
    // Written as a negation so that NaN is refused along with zero and negative amounts: every
    // comparison with NaN is false.
    if (!(payment.amount > 0))
        return Status::failure("a payment is an amount above zero");
    StoredInvoice stored;
    if (Status read = read_stored_invoice(path, stored); !read)
        return read;
    // A record that reads with changes may hold repeated keys or a "payments" that is no list.
    // Refusing it here lets the editing below count on a single well-formed list, or none.
    if (!stored.changes.isEmpty())
        return Status::failure("the record does not read as it was saved: "
                               + change_texts(stored.changes).join("; ").toStdString());
    // Read again as raw bytes, because the edit needs positions in the text, which the parsed
    // invoice does not have.
    QByteArray bytes;
    if (Status read = json::read_bytes(path, bytes, max_invoice_file_bytes); !read)
        return read;
    const std::string text = bytes.toStdString();
    const std::optional<std::vector<json::MemberSpan>> members = json::object_members(text);
    if (!members || members->empty())
        return Status::failure("the file does not hold an invoice object");
    // The payment as the writer writes one, indented as the file indents its members.
    json::Document entry(rapidjson::kObjectType);
    auto& alloc = entry.GetAllocator();
    entry.AddMember("date", date_value(payment.date, alloc), alloc);
    entry.AddMember("amount", amount_value(payment.amount, stored.currency.value_or(QString())), alloc);
    entry.AddMember("note", text_value(payment.note, alloc), alloc);
    const json::MemberSpan& first = members->front();
    // What stands before the first key on its line. In an indented file that is blank, say four
    // spaces; in a one-line file it includes the opening brace, so `lined` is false and the
    // payment is added without line breaks.
    const std::string unit = text.substr(first.line_start, first.key_start - first.line_start);
    const bool lined = !unit.empty() && unit.find_first_not_of(" \t") == std::string::npos;
    const std::string member_indent = lined ? unit : std::string();
    const std::string break_line = lined ? "\n" : "";
    std::string record = json::write(entry, static_cast<int>(member_indent.size()));
    // The entry's lines after the first move two levels deeper. With four spaces, a field the
    // writer put at 4 lands at 12 and the closing brace at 8, level with the opening one placed by
    // `element`. The inserted blanks hold no line break, so the search goes on to the next line.
    for (size_t at = record.find('\n'); at != std::string::npos; at = record.find('\n', at + 1))
        record.insert(at + 1, member_indent + member_indent);
    const std::string element = break_line + member_indent + member_indent + record;
    const std::string new_list = "[" + element + break_line + member_indent + "]";
    // Only the payments change: every other byte of the record stays as it is.
    std::string changed = text;
    // The positions found are those of `text`. They hold for `changed` too, because just one of
    // the three edits below is made to it.
    const auto payments = std::find_if(members->begin(), members->end(),
                                       [](const json::MemberSpan& m) { return m.key == "payments"; });
    if (payments == members->end()) {
        // Without the key, the new list goes in as the last member, right after the value that was
        // last until now.
        changed.insert(members->back().value_end, "," + break_line + member_indent + "\"payments\": " + new_list);
    } else {
        const std::string_view list(text.data() + payments->value_start, payments->value_end - payments->value_start);
        const std::vector<size_t> ends = json::array_element_ends(list);
        // An empty list is replaced whole. Otherwise the entry goes in straight after the last
        // element, with a comma before it, and the blanks and bracket that closed the list stay
        // behind it.
        if (ends.empty())
            changed.replace(payments->value_start, list.size(), new_list);
        else
            changed.insert(payments->value_start + ends.back(), "," + element);
    }
    // The text was put together by hand, so it is parsed once more before it replaces the record;
    // if it does not parse, the file stays untouched.
    json::Document check;
    if (Status parsed = json::parse(changed, check); !parsed)
        return Status::failure("the payment could not be added to the record's text: " + parsed.error);
    return json::write_file(path, changed);
}
