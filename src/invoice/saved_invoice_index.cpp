#include "invoice/saved_invoice_index.h"

#include "invoice/document_kind.h"

#include "json/json_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <chrono>
#include <filesystem>

#ifdef Q_OS_UNIX
#include "core/file_stamp.h"
#endif

namespace {

constexpr int index_version = 2;
// A file changed within this long of the index being made may have changed
// again without its size or time showing it (the time's resolution): such a
// file is read again until the index is younger than that. Times are counted
// as the files' times are: nanoseconds since 1970 on Unix, the file system
// clock's own units elsewhere.
#ifdef Q_OS_UNIX
constexpr qint64 settle = 2'000'000'000;
qint64 file_clock_now()
{
    return qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count());
}
#else
using FileClock = std::filesystem::file_time_type::clock;
const qint64 settle = qint64(std::chrono::duration_cast<FileClock::duration>(std::chrono::seconds(2)).count());
qint64 file_clock_now() { return qint64(FileClock::now().time_since_epoch().count()); }
#endif

// A regular file's size and modification time (following a link), in one
// system call where there is one.
bool size_and_time(const std::filesystem::directory_entry& file, qint64& size, qint64& modified)
{
#ifdef Q_OS_UNIX
    const FileStamp stamp = FileStamp::of_native(file.path().c_str());
    size = stamp.size;
    modified = stamp.modified_ns;
    return stamp.regular;
#else
    std::error_code error;
    if (!file.is_regular_file(error))
        return false;
    size = qint64(file.file_size(error));
    modified = error ? 0 : qint64(file.last_write_time(error).time_since_epoch().count());
    return !error;
#endif
}

enum Kind { NoInvoice = 0, Invoice = 1, Unreadable = 2 };

struct Entry {
    qint64 size = -1;
    qint64 modified = 0;
    std::optional<SavedInvoice> columns; // nothing: the file holds no invoice
};

// The index of one folder as this run knows it, and the index file it came from.
struct Held {
    qint64 file_size = -1, file_modified = 0;
    qint64 made = 0; // when the listing that wrote it began
    QHash<QString, Entry> entries;
};

QHash<QString, Held>& held_indexes()
{
    static QHash<QString, Held> held;
    return held;
}

QString text_of(const json::Value& v) { return QString::fromUtf8(v.GetString(), int(v.GetStringLength())); }

// The index file into `held`; false, and nothing held, for a file that does
// not read as one (damaged, another version, edited by hand).
bool read_index(const QString& path, Held& held)
{
    json::Document doc;
    if (!json::read_file(path, doc) || !doc.IsObject())
        return false;
    const auto version = doc.FindMember("version");
    const auto made = doc.FindMember("made");
    const auto files = doc.FindMember("files");
    if (version == doc.MemberEnd() || !version->value.IsInt() || version->value.GetInt() != index_version
        || made == doc.MemberEnd() || !made->value.IsInt64() || files == doc.MemberEnd() || !files->value.IsArray())
        return false;
    held.made = made->value.GetInt64();
    for (const json::Value& row : files->value.GetArray()) {
        if (!row.IsArray() || row.Size() != 16 || !row[11].IsString() || !row[12].IsString()
            || !(row[13].IsInt64() || row[13].IsNull()) || !row[14].IsNumber() || !(row[15].IsNumber() || row[15].IsNull()) || !row[0].IsString() || !row[1].IsInt64() || !row[2].IsInt64()
            || !row[3].IsInt() || !row[4].IsString() || !row[5].IsString() || !(row[6].IsInt64() || row[6].IsNull())
            || !row[7].IsString() || !(row[8].IsNumber() || row[8].IsNull()) || !row[9].IsString()
            || !row[10].IsString()) {
            held.entries.clear();
            return false;
        }
        Entry entry;
        entry.size = row[1].GetInt64();
        entry.modified = row[2].GetInt64();
        const int kind = row[3].GetInt();
        if (kind != NoInvoice) {
            SavedInvoice columns;
            columns.readable = kind == Invoice;
            columns.number = text_of(row[4]);
            columns.invoice_date_text = text_of(row[5]);
            if (!row[6].IsNull())
                columns.invoice_date = QDate::fromJulianDay(row[6].GetInt64());
            columns.client = text_of(row[7]);
            if (!row[8].IsNull())
                columns.total = row[8].GetDouble();
            columns.currency = text_of(row[9]);
            columns.problem = text_of(row[10]);
            columns.kind = kind_from_key(text_of(row[11])).value_or(DocumentKind::Proforma);
            columns.based_on = text_of(row[12]);
            if (!row[13].IsNull())
                columns.due_date = QDate::fromJulianDay(row[13].GetInt64());
            columns.paid = row[14].GetDouble();
            if (!row[15].IsNull())
                columns.due = row[15].GetDouble();
            entry.columns = std::move(columns);
        }
        held.entries.insert(text_of(row[0]), std::move(entry));
    }
    return true;
}

Status write_index(const QString& path, const Held& held)
{
    json::Document doc(rapidjson::kObjectType);
    auto& a = doc.GetAllocator();
    doc.AddMember("version", index_version, a);
    doc.AddMember("made", int64_t(held.made), a);
    json::Value files(rapidjson::kArrayType);
    files.Reserve(rapidjson::SizeType(held.entries.size()), a);
    auto text = [&a](const QString& s) { return json::string(s.toStdString(), a); };
    for (auto e = held.entries.cbegin(); e != held.entries.cend(); ++e) {
        const std::optional<SavedInvoice>& c = e->columns;
        json::Value row(rapidjson::kArrayType);
        row.PushBack(text(e.key()), a).PushBack(int64_t(e->size), a).PushBack(int64_t(e->modified), a);
        row.PushBack(!c ? NoInvoice : c->readable ? Invoice : Unreadable, a);
        row.PushBack(text(c ? c->number : QString()), a).PushBack(text(c ? c->invoice_date_text : QString()), a);
        if (c && c->invoice_date.isValid())
            row.PushBack(int64_t(c->invoice_date.toJulianDay()), a);
        else
            row.PushBack(json::Value(), a);
        row.PushBack(text(c ? c->client : QString()), a);
        if (c && c->total)
            row.PushBack(*c->total, a);
        else
            row.PushBack(json::Value(), a);
        row.PushBack(text(c ? c->currency : QString()), a).PushBack(text(c ? c->problem : QString()), a);
        row.PushBack(text(kind_key(c ? c->kind : DocumentKind::Proforma)), a).PushBack(text(c ? c->based_on : QString()), a);
        if (c && c->due_date.isValid())
            row.PushBack(int64_t(c->due_date.toJulianDay()), a);
        else
            row.PushBack(json::Value(), a);
        row.PushBack(c ? c->paid : 0.0, a);
        if (c && c->due)
            row.PushBack(*c->due, a);
        else
            row.PushBack(json::Value(), a);
        files.PushBack(row, a);
    }
    doc.AddMember("files", files, a);
    atomic_file::Options options;
    options.sync = false; // rebuilt from the invoices when lost
    return json::write_value_file(path, doc, 0, options);
}

} // namespace

std::vector<SavedInvoice> indexed_saved_invoices(const QString& folder, const ReadSavedInvoice& read)
{
    const QDir dir(folder);
    const QString index_path = dir.filePath(saved_invoice_index_file);
    Held& held = held_indexes()[dir.absolutePath()];
    bool changed = false;
    // The index file as this run last saw it, or read again.
    const QFileInfo index_info(index_path);
    const qint64 index_size = index_info.exists() ? index_info.size() : -1;
    const qint64 index_modified = index_size >= 0 ? index_info.lastModified().toMSecsSinceEpoch() : 0;
    if (index_size != held.file_size || index_modified != held.file_modified) {
        held = Held();
        if (index_size < 0 || !read_index(index_path, held)) {
            held = Held();
            changed = true;
        }
        held.file_size = index_size;
        held.file_modified = index_modified;
    }

    const qint64 started = file_clock_now();
    QHash<QString, Entry> now;
    now.reserve(held.entries.size());
    int kept = 0;
    // The standard library's directory walk: its sizes and times cost no
    // conversion to local time, which QFileInfo's do for every file.
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::directory_iterator names(fs::path(QFile::encodeName(folder).toStdString()), error), end;
         !error && names != end; names.increment(error)) {
        const fs::directory_entry& file = *names;
        const QString name = QFile::decodeName(file.path().filename().string().c_str());
        if (!name.startsWith(QLatin1String("invoice_")) || !name.endsWith(QLatin1String(".json")))
            continue;
        qint64 size = 0, modified = 0;
        if (!size_and_time(file, size, modified)) {
            // A pipe, a device or a dangling link: listed as what it is (the
            // reader refuses it unopened), never kept in the index.
            Entry entry;
            entry.columns = read(name);
            now.insert(name, std::move(entry));
            changed = true;
            continue;
        }
        auto found = held.entries.find(name);
        if (found != held.entries.end() && found->size == size && found->modified == modified
            && modified < held.made - settle) {
            now.insert(name, std::move(*found));
            ++kept;
            continue;
        }
        if (found != held.entries.end())
            ++kept;
        Entry entry;
        entry.size = size;
        entry.modified = modified;
        entry.columns = read(name);
        now.insert(name, std::move(entry));
        changed = true;
    }
    if (kept != held.entries.size())
        changed = true; // files gone
    held.entries = std::move(now);
    if (changed) {
        held.made = started;
        if (write_index(index_path, held)) {
            const QFileInfo written(index_path);
            held.file_size = written.size();
            held.file_modified = written.lastModified().toMSecsSinceEpoch();
        } else {
            held.file_size = -1; // read the folder's index again next time
        }
    }

    std::vector<SavedInvoice> invoices;
    invoices.reserve(size_t(held.entries.size()));
    for (auto e = held.entries.cbegin(); e != held.entries.cend(); ++e) {
        if (!e->columns)
            continue;
        SavedInvoice invoice = *e->columns;
        invoice.file_name = e.key();
        invoice.path = dir.filePath(e.key());
        invoices.push_back(std::move(invoice));
    }
    return invoices;
}
