#include "invoice/saved_invoice_index.h"

#include "invoice/document_kind.h"

#include "json/json_io.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <utility>

#include "core/folder_changes.h"
#include "core/latest_job.h"

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace {

constexpr int index_version = 2;
// From this many files on, the index is written on a thread of its own.
constexpr int written_behind = 5000;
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

enum Kind { NoInvoice = 0, Invoice = 1, Unreadable = 2 };

struct Entry {
    QString name; // the file name as listed
    qint64 size = -1;
    qint64 modified = 0;
    std::optional<SavedInvoice> columns; // nothing: the file holds no invoice
    quint64 walk = 0; // the last walk of the folder that found it
};

bool counts(const char* name)
{
    const size_t length = std::strlen(name);
    return length >= 13 && std::strncmp(name, "invoice_", 8) == 0 && std::strcmp(name + length - 5, ".json") == 0;
}

// The index of one folder as this run knows it, and the index file it came from.
struct Held {
    qint64 file_size = -1, file_modified = 0;
    qint64 made = 0; // when the listing that wrote it began
    QHash<QByteArray, Entry> entries; // by the file name in the system's encoding
    quint64 walks = 0;
    std::shared_ptr<FolderChanges> watch;
    // Whether the last walk found only plain files, each of one name: then the
    // system's reports on the folder tell every change of them.
    bool watch_tells_all = false;
    std::shared_ptr<const std::vector<SavedInvoice>> listed; // none: to be made again
    // The index file is written on a thread of its own; `written` is what it
    // looks like afterwards (size -1: unknown, read it again).
    std::shared_ptr<LatestJob> writer = std::make_shared<LatestJob>();
    std::shared_ptr<std::pair<qint64, qint64>> written;
};

QHash<QString, Held>& held_indexes()
{
    static QHash<QString, Held> held;
    return held;
}

// Whether an application runs that, as it ends, waits for the index writes
// still going on (arranged here once).
bool wait_for_writes_at_the_end()
{
    if (!QCoreApplication::instance())
        return false;
    static const bool arranged = [] {
        qAddPostRoutine([] {
            for (Held& held : held_indexes())
                held.writer->flush();
        });
        return true;
    }();
    return arranged;
}

QString text_of(const json::Value& v) { return QString::fromUtf8(v.GetString(), int(v.GetStringLength())); }

// The index file into `held`; false, and nothing held, for a file that does
// not read as one (damaged, another version, edited by hand).
bool read_index(const QDir& dir, const QString& path, Held& held)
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
    // The files' paths as dir.filePath makes them, its part before the name made once.
    QString prefix = dir.path();
    if (!prefix.isEmpty() && !prefix.endsWith('/'))
        prefix += '/';
    held.entries.reserve(int(files->value.Size()));
    for (const json::Value& row : files->value.GetArray()) {
        if (!row.IsArray() || row.Size() != 16 || !row[11].IsString() || !row[12].IsString()
            || !(row[13].IsInt64() || row[13].IsNull()) || !row[14].IsNumber()
            || !(row[15].IsNumber() || row[15].IsNull()) || !row[0].IsString() || !row[1].IsInt64() || !row[2].IsInt64()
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
        entry.name = text_of(row[0]);
        if (entry.columns) {
            entry.columns->file_name = entry.name;
            entry.columns->path = prefix + entry.name;
        }
        held.entries.insert(QFile::encodeName(entry.name), std::move(entry));
    }
    return true;
}

Status write_index(const QString& path, const QHash<QByteArray, Entry>& entries, qint64 made)
{
    json::Document doc(rapidjson::kObjectType);
    auto& a = doc.GetAllocator();
    doc.AddMember("version", index_version, a);
    doc.AddMember("made", int64_t(made), a);
    json::Value files(rapidjson::kArrayType);
    files.Reserve(rapidjson::SizeType(entries.size()), a);
    auto text = [&a](const QString& s) { return json::string(s.toStdString(), a); };
    for (auto e = entries.cbegin(); e != entries.cend(); ++e) {
        const std::optional<SavedInvoice>& c = e->columns;
        json::Value row(rapidjson::kArrayType);
        row.PushBack(text(e->name), a).PushBack(int64_t(e->size), a).PushBack(int64_t(e->modified), a);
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

// One file found by a walk of the folder: its name in the system's encoding,
// whether it is a plain file (a link followed) and then its size and time, and
// whether it is a link or has other names (changes the folder does not see).
struct Found {
    const char* name;
    bool regular;
    qint64 size;
    qint64 modified;
    bool elsewhere;
};

// Calls `visit` with each invoice_*.json of `folder`, in the folder's order.
template <typename Visit>
void walk(const QString& folder, Visit visit)
{
#ifdef Q_OS_UNIX
    // One pass: the names as the system gives them, each stat made relative to
    // the open folder, no path built and no local-time conversion.
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    const int fd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        if (!counts(e->d_name))
            continue;
        struct stat st {};
        const bool known = ::fstatat(fd, e->d_name, &st, 0) == 0;
        visit(Found{e->d_name, known && S_ISREG(st.st_mode), qint64(st.st_size),
                    qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                    e->d_type != DT_REG || st.st_nlink != 1});
    }
    ::closedir(dir);
#else
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::directory_iterator names(fs::path(QFile::encodeName(folder).toStdString()), error), end;
         !error && names != end; names.increment(error)) {
        const fs::directory_entry& file = *names;
        const std::string name = file.path().filename().string();
        if (!counts(name.c_str()))
            continue;
        std::error_code failed;
        const bool regular = file.is_regular_file(failed) && !failed;
        const qint64 size = regular ? qint64(file.file_size(failed)) : 0;
        const qint64 modified = regular ? qint64(file.last_write_time(failed).time_since_epoch().count()) : 0;
        visit(Found{name.c_str(), regular && !failed, size, modified, true});
    }
#endif
}

} // namespace

namespace {

// The index file's size and time, as a listing compares them.
std::pair<qint64, qint64> index_stamp(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? std::pair<qint64, qint64>{info.size(), info.lastModified().toMSecsSinceEpoch()}
                         : std::pair<qint64, qint64>{-1, 0};
}

// One file as it is now: read again, added, or gone (false).
bool look_at(Held& held, const QByteArray& key, const Found& file, const ReadSavedInvoice& read)
{
    auto found = held.entries.find(key);
    if (found == held.entries.end()) {
        Entry entry;
        entry.name = QFile::decodeName(key);
        found = held.entries.insert(QByteArray(key.constData(), key.size()), std::move(entry)); // a copy of its own
    }
    found->walk = held.walks;
    // A pipe, a device or a dangling link is listed as what it is (the reader
    // refuses it unopened), but never kept as known.
    found->size = file.regular ? file.size : -1;
    found->modified = file.regular ? file.modified : 0;
    found->columns = read(found->name);
    return true;
}

#ifdef Q_OS_UNIX
// The files the system reported, each read again whatever its size and time:
// a report tells of a change that they may not show. True when any was there
// before or is now.
bool look_at_reported(Held& held, const QDir& dir, const QSet<QByteArray>& reported, const ReadSavedInvoice& read)
{
    bool changed = false;
    for (const QByteArray& name : reported) {
        const QByteArray path = QFile::encodeName(dir.filePath(QFile::decodeName(name)));
        struct stat st {};
        if (::stat(path.constData(), &st) != 0) {
            changed = held.entries.remove(name) > 0 || changed;
            continue;
        }
        struct stat link {};
        const bool elsewhere = ::lstat(path.constData(), &link) != 0 || S_ISLNK(link.st_mode) || st.st_nlink != 1;
        held.watch_tells_all = held.watch_tells_all && !elsewhere;
        changed = look_at(held, name,
                          Found{name.constData(), S_ISREG(st.st_mode), qint64(st.st_size),
                                qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, elsewhere},
                          read)
                  || changed;
    }
    return changed;
}
#else
// No reports where the folder is not watched: never called.
bool look_at_reported(Held&, const QDir&, const QSet<QByteArray>&, const ReadSavedInvoice&) { return true; }
#endif

} // namespace

std::shared_ptr<const std::vector<SavedInvoice>> indexed_saved_invoices(const QString& folder,
                                                                        const ReadSavedInvoice& read)
{
    const QDir dir(folder);
    const QString index_path = dir.filePath(saved_invoice_index_file);
    Held& held = held_indexes()[dir.absolutePath()];
    bool changed = false;
    // The index file as this run last wrote or read it, or read again.
    held.writer->flush();
    if (held.written) {
        held.file_size = held.written->first;
        held.file_modified = held.written->second;
        held.written.reset();
    }
    const auto [index_size, index_modified] = index_stamp(index_path);
    if (index_size != held.file_size || index_modified != held.file_modified) {
        Held fresh;
        fresh.watch = std::move(held.watch);
        fresh.writer = std::move(held.writer);
        held = std::move(fresh);
        if (index_size < 0 || !read_index(dir, index_path, held)) {
            held.entries.clear();
            held.made = 0;
            changed = true;
        }
        held.file_size = index_size;
        held.file_modified = index_modified;
    }

    // What the system reported since the last look, asked before looking, so
    // that what changes meanwhile is reported next time.
    if (!held.watch || !held.watch->watching())
        held.watch = std::make_shared<FolderChanges>(dir.absolutePath(), counts);
    QSet<QByteArray> reported;
    const bool everything = held.watch->changed(reported);
    const qint64 started = file_clock_now();
    ++held.walks;
    if (!everything && held.watch_tells_all && held.listed && !changed) {
        changed = look_at_reported(held, dir, reported, read);
    } else {
        bool tells_all = true;
        walk(folder, [&](const Found& file) {
            tells_all = tells_all && !file.elsewhere;
            const QByteArray key = QByteArray::fromRawData(file.name, int(std::strlen(file.name)));
            const auto found = held.entries.find(key);
            if (found != held.entries.end() && file.regular && found->size == file.size
                && found->modified == file.modified && file.modified < held.made - settle) {
                found->walk = held.walks;
                return;
            }
            changed = look_at(held, key, file, read) || changed;
        });
        for (auto e = held.entries.begin(); e != held.entries.end();) { // the files gone
            if (e->walk == held.walks) {
                ++e;
            } else {
                e = held.entries.erase(e);
                changed = true;
            }
        }
        held.watch_tells_all = tells_all;
    }
    if (changed) {
        held.made = started;
        held.listed.reset();
        auto written = std::make_shared<std::pair<qint64, qint64>>(-1, 0);
        held.written = written;
        auto write = [index_path, entries = held.entries, made = held.made, written] {
            if (write_index(index_path, entries, made))
                *written = index_stamp(index_path);
        };
        // A large index is written behind the listing, so that a list after one
        // saved invoice does not wait for megabytes: it only spares reading. An
        // application running waits for the write as it ends; without one, the
        // write is not left to the end of the process.
        if (held.entries.size() >= written_behind && wait_for_writes_at_the_end())
            held.writer->post(std::move(write));
        else
            write();
    }
    if (!held.listed) {
        auto invoices = std::make_shared<std::vector<SavedInvoice>>();
        invoices->reserve(size_t(held.entries.size()));
        for (const Entry& e : std::as_const(held.entries))
            if (e.columns)
                invoices->push_back(*e.columns);
        held.listed = std::move(invoices);
    }
    return held.listed;
}
