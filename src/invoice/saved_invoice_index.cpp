#include "invoice/saved_invoice_index.h"

#include "invoice/document_kind.h"

#include "core/atomic_file.h"
#include "core/regular_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QFileInfo>
#include <QHash>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <limits>
#include <mutex>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include <utility>

#include "core/folder_changes.h"
#include "core/latest_job.h"

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace {

constexpr quint32 index_version = 6; // 4: the records' seals; 5: its checksum, the files' change times; 6: the report's figures
// From this many files on, the index is written on a thread of its own.
constexpr int written_behind = 5000;
// From this many files on, the system is asked to report the folder's changes
// (inotify): below it, walking the folder again costs less than a watch, whose
// teardown waits in the kernel for 5 to 25 ms, at the latest as the process ends.
constexpr int watched_from = 5000;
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
    qint64 changed = 0; // the change time, which no one sets back by hand
    std::optional<SavedInvoice> columns; // nothing: the file holds no invoice
    quint64 walk = 0; // the last walk of the folder that found it
    // Its row of the index file and its texts: as read from the index file
    // (`packed` empty), or made when it changed; so that writing the index
    // after one change only puts rows together.
    std::string packed;
    size_t row_at = 0, texts_at = 0, texts_size = 0; // in the index file read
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
    QByteArray file_bytes; // the index file read, which the entries' rows are in
    quint64 walks = 0;
    std::shared_ptr<FolderChanges> watch;
    // Whether the last walk found only plain files, each of one name: then the
    // system's reports on the folder tell every change of them.
    bool watch_tells_all = false;
    // The changes of the last listings, each with the generation it made, for
    // callers that follow the folder; from `journal_from` on.
    quint64 generation = 0, journal_from = 0;
    bool walked = false; // the folder walked whole since the index was read
    std::vector<std::pair<quint64, SavedInvoiceChange>> journal;
    // The index file is written on a thread of its own; `written` is what it
    // looks like afterwards (size -1: unknown, read it again).
    std::shared_ptr<LatestJob> writer = std::make_shared<LatestJob>();
    std::shared_ptr<std::pair<qint64, qint64>> written;
};

QHash<QString, Held>& held_indexes()
{
    // Never taken down: a folder of 100,000 invoices would cost the exit the
    // freeing of every row, which the process's end does at once.
    static auto* const held = new QHash<QString, Held>;
    return *held;
}

// One listing at a time, whichever thread asks.
std::mutex& held_mutex()
{
    static std::mutex mutex;
    return mutex;
}

std::atomic<bool> ending{false};

// What a first listing of a folder knows so far, by folder, for a list shown
// before it ends: filled as it goes, emptied when it is done.
struct SoFar {
    bool under_way = false;
    size_t files = 0; // the files the walk looks at, once it has found them all
    std::vector<SavedInvoice> rows;
};
std::mutex& so_far_mutex()
{
    static std::mutex mutex;
    return mutex;
}
QHash<QString, SoFar>& so_far()
{
    static auto* const all = new QHash<QString, SoFar>; // never taken down, as the index is not
    return *all;
}

// Whether an application runs that, as it ends, waits for the index writes
// still going on (arranged here once).
bool wait_for_writes_at_the_end()
{
    if (!QCoreApplication::instance())
        return false;
    static const bool arranged = [] {
        qAddPostRoutine([] {
            end_saved_invoice_listings([] {
                // The writes take the lock themselves.
                std::vector<std::shared_ptr<LatestJob>> writers;
                {
                    const std::lock_guard<std::mutex> lock(held_mutex());
                    for (const Held& held : std::as_const(held_indexes()))
                        writers.push_back(held.writer);
                }
                for (const std::shared_ptr<LatestJob>& writer : writers)
                    writer->flush();
            });
        });
        return true;
    }();
    return arranged;
}

// The index file, all little-endian: a header (magic, version, rows, when it
// was made, the bytes of the texts, the CRC-32 of all the rest), one row of
// fixed size per file, then the texts of every row, one after another, in one
// UTF-8 block. Read in one go and checked whole, its checksum first: a file
// damaged anywhere, by a single byte, is rebuilt.
constexpr char index_magic[8] = {'T', 'I', 'L', 'L', 'I', 'D', 'X', '\n'};
constexpr size_t crc_at = 8 + 4 + 4 + 8 + 8;
constexpr size_t header_bytes = crc_at + 4;
enum Text { FileName, Number, DateText, Client, Currency, Problem, BasedOn, SealHash, PreviousSeal, Figures, texts };

// The report's figures of a row as one text: each VAT group's category, rate,
// base, tax, reason and code (unit separators between, record separators
// after each), then a group separator and the advance invoices deducted.
QString figures_text(const SavedInvoice& v)
{
    if (!v.figures)
        return {};
    QString text;
    for (const TaxGroup& g : v.figures->tax)
        text += g.category + QChar(0x1f) + QString::number(g.rate, 'g', 17) + QChar(0x1f) + QString::number(g.base)
                + QChar(0x1f) + QString::number(g.tax) + QChar(0x1f) + g.reason + QChar(0x1f) + g.reason_code
                + QChar(0x1e);
    return text + QChar(0x1d) + v.figures->advances_deducted.join(QChar(0x1e));
}

// The figures of `text`, their categories and reasons (a handful in a folder)
// shared through `known`.
std::shared_ptr<const ReportFigures> take_figures(QStringView text, QHash<QStringView, QString>& known)
{
    if (text.isEmpty())
        return nullptr;
    auto figures = std::make_shared<ReportFigures>();
    // Each key views the text it is kept with, which lives as long as the hash.
    const auto shared = [&known](QStringView part) {
        if (const auto found = known.constFind(part); found != known.constEnd())
            return *found;
        const QString owned = part.toString();
        known.insert(QStringView(owned), owned);
        return owned;
    };
    const QLocale c = QLocale::c();
    qsizetype at = 0;
    while (at < text.size() && text[at] != QChar(0x1d)) {
        QStringView field[6];
        for (QStringView& f : field) {
            qsizetype end = at;
            while (end < text.size() && text[end] != QChar(0x1f) && text[end] != QChar(0x1e))
                ++end;
            f = text.mid(at, end - at);
            at = end < text.size() && text[end] == QChar(0x1f) ? end + 1 : end;
        }
        if (at < text.size() && text[at] == QChar(0x1e))
            ++at;
        figures->tax.push_back({shared(field[0]), c.toDouble(field[1]), c.toLongLong(field[2]), c.toLongLong(field[3]),
                                shared(field[4]), shared(field[5])});
    }
    if (at + 1 < text.size())
        figures->advances_deducted = text.mid(at + 1).toString().split(QChar(0x1e));
    return figures;
}

enum Flag : quint8 { HasDate = 1, HasDueDate = 2, HasTotal = 4, HasDue = 8 };
// size, modified, changed, date, due date, total, paid, due; kind, flags,
// document kind, seal; where the row's texts start, and each one's length.
constexpr size_t row_bytes = 8 * 8 + 4 + 4 + 4 * texts;
constexpr size_t text_at_offset = 8 * 8 + 4; // where a row tells where its texts start

// The checksum the header carries: of the whole file but the checksum itself.
quint32 index_crc(const char* bytes, size_t size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(bytes), crc_at);
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(bytes) + header_bytes, size - header_bytes);
    return quint32(crc);
}

class Bytes {
public:
    explicit Bytes(std::string& out) : out(out) {}
    template <typename T>
    void put(T value)
    {
        const T little = qToLittleEndian(value);
        out.append(reinterpret_cast<const char*>(&little), sizeof little);
    }
    void put_double(double value)
    {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        put(bits);
    }

private:
    std::string& out;
};

template <typename T>
T take(const char*& at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return qFromLittleEndian(value);
}

double take_double(const char*& at)
{
    const quint64 bits = take<quint64>(at);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The files' paths as dir.filePath makes them: the part before the name.
QString path_prefix(const QDir& dir)
{
    QString prefix = dir.path();
    if (!prefix.isEmpty() && !prefix.endsWith('/'))
        prefix += '/';
    return prefix;
}

// The index file into `held`, each file's path `prefix` and its name; false,
// and nothing held, for a file that does not read as one (damaged, another
// version, cut short).
bool read_index(const QString& prefix, const QString& path, Held& held)
{
    QFile file;
    // A regular file only, never through a link: a pipe named so would hold the
    // reading for ever. And far past any index of a folder one could list.
    if (!regular_file::open(file, path, qint64(1) << 30, regular_file::Links::Refuse))
        return false;
    const QByteArray bytes = file.readAll();
    if (size_t(bytes.size()) < header_bytes || std::memcmp(bytes.constData(), index_magic, sizeof index_magic) != 0)
        return false;
    {
        const char* stored = bytes.constData() + crc_at;
        if (take<quint32>(stored) != index_crc(bytes.constData(), size_t(bytes.size())))
            return false;
    }
    const char* at = bytes.constData() + sizeof index_magic;
    const quint32 version = take<quint32>(at);
    const quint32 count = take<quint32>(at);
    const qint64 made = take<qint64>(at);
    const quint64 text_bytes = take<quint64>(at);
    take<quint32>(at); // the checksum, checked above
    if (version != index_version || text_bytes > quint64(bytes.size())
        || quint64(bytes.size()) != header_bytes + quint64(count) * row_bytes + text_bytes)
        return false;
    const char* const text_block = bytes.constData() + header_bytes + size_t(count) * row_bytes;
    held.made = made;
    held.entries.reserve(int(count));
    // Clients, dates and currencies repeat from invoice to invoice: each made
    // once and shared, which spares most of the memory and its filling.
    std::unordered_map<std::string_view, QString> repeated;
    QHash<QStringView, QString> known_figures;
    auto shared = [&repeated](std::string_view utf8) {
        auto [made, is_new] = repeated.try_emplace(utf8);
        if (is_new)
            made->second = QString::fromUtf8(utf8.data(), int(utf8.size()));
        return made->second;
    };
    for (quint32 r = 0; r < count; ++r) {
        Entry entry;
        const char* const row = at;
        entry.size = take<qint64>(at);
        entry.modified = take<qint64>(at);
        entry.changed = take<qint64>(at);
        const qint64 date = take<qint64>(at), due_date = take<qint64>(at);
        const double total = take_double(at), paid = take_double(at), due = take_double(at);
        const quint8 kind = take<quint8>(at), flags = take<quint8>(at), document_kind = take<quint8>(at);
        const quint8 seal = take<quint8>(at);
        quint64 text_at = take<quint32>(at);
        const quint64 texts_from = text_at;
        QString text[texts];
        bool fits = kind <= Unreadable && document_kind < std::size(document_kinds)
                    && seal <= quint8(SavedInvoice::Seal::Broken);
        for (int t = 0; t < texts; ++t) {
            const quint32 length = take<quint32>(at);
            fits = fits && text_at + length <= text_bytes;
            if (fits && length > 0) {
                const std::string_view utf8(text_block + text_at, length);
                text[t] = t == FileName || t == Number || t == Figures ? QString::fromUtf8(utf8.data(), int(length))
                                                                       : shared(utf8);
            }
            text_at += length;
        }
        if (!fits || text[FileName].isEmpty()) {
            held.entries.clear();
            return false;
        }
        entry.name = text[FileName];
        entry.row_at = size_t(row - bytes.constData());
        entry.texts_at = size_t(text_block - bytes.constData()) + texts_from;
        entry.texts_size = size_t(text_at - texts_from);
        if (kind != NoInvoice) {
            SavedInvoice columns;
            columns.path = prefix + entry.name;
            columns.file_name = entry.name;
            columns.readable = kind == Invoice;
            columns.problem = std::move(text[Problem]);
            columns.number = std::move(text[Number]);
            columns.invoice_date_text = std::move(text[DateText]);
            if (flags & HasDate)
                columns.invoice_date = QDate::fromJulianDay(date);
            columns.client = std::move(text[Client]);
            if (flags & HasTotal)
                columns.total = total;
            columns.currency = std::move(text[Currency]);
            columns.kind = document_kinds[document_kind];
            columns.based_on = std::move(text[BasedOn]);
            if (flags & HasDueDate)
                columns.due_date = QDate::fromJulianDay(due_date);
            columns.paid = paid;
            if (flags & HasDue)
                columns.due = due;
            columns.seal = SavedInvoice::Seal(seal);
            columns.seal_hash = std::move(text[SealHash]);
            columns.previous_seal = std::move(text[PreviousSeal]);
            columns.figures = take_figures(text[Figures], known_figures);
            entry.columns = std::move(columns);
        }
        held.entries.insert(QFile::encodeName(entry.name), std::move(entry));
    }
    held.file_bytes = bytes;
    return true;
}

// The entry's row, with no place for its texts yet, followed by its texts.
std::string pack(const Entry& e)
{
    std::string packed;
    Bytes out(packed);
    const std::optional<SavedInvoice>& c = e.columns;
    static const SavedInvoice none;
    const SavedInvoice& v = c ? *c : none;
    const quint8 flags = (v.invoice_date.isValid() ? HasDate : 0) | (v.due_date.isValid() ? HasDueDate : 0)
                         | (v.total ? HasTotal : 0) | (v.due ? HasDue : 0);
    out.put(qint64(e.size));
    out.put(qint64(e.modified));
    out.put(qint64(e.changed));
    out.put(qint64(v.invoice_date.isValid() ? v.invoice_date.toJulianDay() : 0));
    out.put(qint64(v.due_date.isValid() ? v.due_date.toJulianDay() : 0));
    out.put_double(v.total.value_or(0));
    out.put_double(v.paid);
    out.put_double(v.due.value_or(0));
    out.put(quint8(!c ? NoInvoice : c->readable ? Invoice : Unreadable));
    out.put(flags);
    out.put(quint8(std::find(std::begin(document_kinds), std::end(document_kinds), v.kind)
                   - std::begin(document_kinds)));
    out.put(quint8(v.seal));
    out.put(quint32(0)); // where its texts start: known only as the file is put together
    QByteArray texts;
    const QString figures = figures_text(v);
    for (const QString* t : {&e.name, &v.number, &v.invoice_date_text, &v.client, &v.currency, &v.problem,
                             &v.based_on, &v.seal_hash, &v.previous_seal, &figures}) {
        const QByteArray utf8 = t->toUtf8();
        out.put(quint32(utf8.size()));
        texts += utf8;
    }
    packed.append(texts.constData(), size_t(texts.size()));
    return packed;
}

// The index file's bytes from the entries' rows; nothing when its texts would
// not fit its counts.
std::optional<std::string> index_bytes(const Held& held)
{
    const char* const file = held.file_bytes.constData();
    auto row_of = [&](const Entry& e) {
        return e.packed.empty() ? std::string_view(file + e.row_at, row_bytes)
                                : std::string_view(e.packed).substr(0, row_bytes);
    };
    auto texts_of = [&](const Entry& e) {
        return e.packed.empty() ? std::string_view(file + e.texts_at, e.texts_size)
                                : std::string_view(e.packed).substr(row_bytes);
    };
    size_t text_size = 0;
    for (const Entry& e : held.entries)
        text_size += texts_of(e).size();
    if (text_size > std::numeric_limits<quint32>::max())
        return std::nullopt;
    std::string bytes;
    bytes.reserve(header_bytes + size_t(held.entries.size()) * row_bytes + text_size);
    Bytes out(bytes);
    bytes.append(index_magic, sizeof index_magic);
    out.put(quint32(index_version));
    out.put(quint32(held.entries.size()));
    out.put(qint64(held.made));
    out.put(quint64(text_size));
    out.put(quint32(0)); // the checksum, once the rest is there
    quint32 text_at = 0;
    for (const Entry& e : held.entries) {
        const size_t row_at = bytes.size();
        bytes.append(row_of(e));
        const quint32 little = qToLittleEndian(text_at);
        std::memcpy(&bytes[row_at + text_at_offset], &little, sizeof little);
        text_at += quint32(texts_of(e).size());
    }
    for (const Entry& e : held.entries)
        bytes.append(texts_of(e));
    const quint32 crc = qToLittleEndian(index_crc(bytes.data(), bytes.size()));
    std::memcpy(&bytes[crc_at], &crc, sizeof crc);
    return bytes;
}

// Waits up to two seconds, less as the application ends: a large index is
// written a moment after a change, once for the changes of that moment.
std::mutex moment_mutex;
std::condition_variable moment;

void wait_a_moment()
{
    std::unique_lock<std::mutex> lock(moment_mutex);
    moment.wait_for(lock, std::chrono::seconds(2), [] { return ending.load(); });
}

// Whether a folder with no index to tell how many files it holds holds so many
// that it is watched: its own size tells roughly (a few dozen bytes a name),
// so that its first walk is made under the watch, never walked again for
// want of one.
bool looks_watched(const QString& folder)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    return ::stat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode)
           && st.st_size >= qint64(watched_from) * 16;
#else
    Q_UNUSED(folder);
    return false;
#endif
}

// One file found by a walk of the folder: its name in the system's encoding,
// whether it is a plain file (a link followed) and then its size and time, and
// whether it is a link or has other names (changes the folder does not see).
struct Found {
    const char* name;
    bool regular;
    qint64 size;
    qint64 modified;
    qint64 changed;
    bool elsewhere;
};

#ifdef Q_OS_UNIX
qint64 nanoseconds(const timespec& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; }
#endif

// Calls `visit` with each invoice_*.json of `folder`, in the folder's order,
// or with `newest_first` the last changed first (all found before the first
// visit): a first listing that reads them all thus knows the top of the list
// soon.
template <typename Visit>
void walk(const QString& folder, Visit visit, bool newest_first = false,
          const std::function<void(size_t)>& found_all = {})
{
    struct Kept {
        std::string name;
        Found file;
    };
    std::vector<Kept> kept;
    const auto found = [&](const char* name, const Found& file) {
        if (!newest_first) {
            visit(file);
            return;
        }
        kept.push_back({name, file});
    };
#ifdef Q_OS_UNIX
    // One pass: the names as the system gives them, each stat made relative to
    // the open folder, no path built and no local-time conversion.
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    const int fd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        if (ending.load(std::memory_order_relaxed))
            break;
        if (!counts(e->d_name))
            continue;
        struct stat st {};
        const bool known = ::fstatat(fd, e->d_name, &st, 0) == 0;
        found(e->d_name, Found{e->d_name, known && S_ISREG(st.st_mode), qint64(st.st_size), nanoseconds(st.st_mtim),
                               nanoseconds(st.st_ctim), e->d_type != DT_REG || st.st_nlink != 1});
    }
    ::closedir(dir);
#else
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::directory_iterator names(fs::path(QFile::encodeName(folder).toStdString()), error), end;
         !error && names != end && !ending.load(std::memory_order_relaxed); names.increment(error)) {
        const fs::directory_entry& file = *names;
        const std::string name = file.path().filename().string();
        if (!counts(name.c_str()))
            continue;
        std::error_code failed;
        const bool regular = file.is_regular_file(failed) && !failed;
        const qint64 size = regular ? qint64(file.file_size(failed)) : 0;
        const qint64 modified = regular ? qint64(file.last_write_time(failed).time_since_epoch().count()) : 0;
        found(name.c_str(), Found{name.c_str(), regular && !failed, size, modified, 0, true});
    }
#endif
    if (!newest_first)
        return;
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Kept& a, const Kept& b) { return a.file.modified > b.file.modified; });
    if (found_all)
        found_all(kept.size());
    for (Kept& k : kept) {
        if (ending.load(std::memory_order_relaxed))
            break;
        k.file.name = k.name.c_str();
        visit(k.file);
    }
}

} // namespace

namespace {

// The index file's size and time, as a listing compares them; none for
// anything but a regular file under its name (a link, a pipe), which the next
// write replaces.
std::pair<qint64, qint64> index_stamp(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {-1, 0};
    return {qint64(st.st_size), nanoseconds(st.st_ctim)}; // any change to it, a copy put back too
#else
    const QFileInfo info(path);
    return info.exists() ? std::pair<qint64, qint64>{info.size(), info.lastModified().toMSecsSinceEpoch()}
                         : std::pair<qint64, qint64>{-1, 0};
#endif
}

// Past this many changes since a caller's last listing, it starts again from
// the whole list: by then that costs no more than the changes.
constexpr size_t journal_limit = 1000;

// What one listing changed, entry by entry.
using Changes = std::vector<SavedInvoiceChange>;

// One file as it is now: read again, or added; its entry.
const Entry& look_at(Held& held, const QByteArray& key, const Found& file, const ReadSavedInvoice& read,
                     Changes& changes)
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
    found->changed = file.regular ? file.changed : 0;
    std::optional<SavedInvoice> before = std::move(found->columns);
    found->columns = read(found->name);
    found->packed = pack(*found);
    if (before || found->columns)
        changes.push_back({std::move(before), found->columns});
    return *found;
}

// A file gone.
void forget(Held& held, QHash<QByteArray, Entry>::iterator gone, Changes& changes)
{
    if (gone->columns)
        changes.push_back({std::move(gone->columns), std::nullopt});
    held.entries.erase(gone);
}

#ifdef Q_OS_UNIX
// The files the system reported, each read again whatever its size and time:
// a report tells of a change that they may not show.
void look_at_reported(Held& held, const QDir& dir, const QSet<QByteArray>& reported, const ReadSavedInvoice& read,
                      Changes& changes, bool& changed)
{
    for (const QByteArray& name : reported) {
        const QByteArray path = QFile::encodeName(dir.filePath(QFile::decodeName(name)));
        struct stat st {};
        if (::stat(path.constData(), &st) != 0) {
            const auto gone = held.entries.find(name);
            if (gone != held.entries.end()) {
                forget(held, gone, changes);
                changed = true;
            }
            continue;
        }
        struct stat link {};
        const bool elsewhere = ::lstat(path.constData(), &link) != 0 || S_ISLNK(link.st_mode) || st.st_nlink != 1;
        held.watch_tells_all = held.watch_tells_all && !elsewhere;
        look_at(held, name,
                Found{name.constData(), S_ISREG(st.st_mode), qint64(st.st_size), nanoseconds(st.st_mtim),
                      nanoseconds(st.st_ctim), elsewhere},
                read, changes);
        changed = true;
    }
}
#else
// No reports where the folder is not watched: never called.
void look_at_reported(Held&, const QDir&, const QSet<QByteArray>&, const ReadSavedInvoice&, Changes&, bool&) {}
#endif

// Writes the index file from the rows `held` has when called; its size and
// time into `written` once written.
void write_index(const Held& held, const QString& folder, std::pair<qint64, qint64>& written)
{
    const QDir dir(folder);
    const std::optional<std::string> bytes = index_bytes(held);
    atomic_file::Options options;
    options.sync = false; // rebuilt from the invoices when lost
    options.regular_only = true; // never written through a link or into a pipe
    const QString index_path = dir.filePath(saved_invoice_index_file);
    if (bytes && atomic_file::replace(index_path, *bytes, options))
        written = index_stamp(index_path);
    QFile::remove(dir.filePath(old_saved_invoice_index_file));
}

// The index file written after a change. A large one is written behind the
// listing, a moment later, from the rows as they are then, so that a list
// after one saved invoice does not wait for megabytes: the index only spares
// reading. An application running waits for the write as it ends; without
// one, the write is not left to the end of the process.
void write_after_change(Held& held, const QString& folder)
{
    auto written = std::make_shared<std::pair<qint64, qint64>>(-1, 0);
    held.written = written;
    if (held.entries.size() < written_behind || !wait_for_writes_at_the_end()) {
        write_index(held, folder, *written);
        return;
    }
    held.writer->post([folder, written] {
        wait_a_moment();
        const std::lock_guard<std::mutex> lock(held_mutex());
        const auto held = held_indexes().constFind(folder);
        if (held != held_indexes().constEnd())
            write_index(*held, folder, *written);
    });
}

} // namespace

IndexedInvoices indexed_saved_invoices(const QString& folder, const ReadSavedInvoice& read, quint64 since)
{
    static std::atomic<quint64> generations{0}; // never the same twice, whichever folder
    const std::lock_guard<std::mutex> lock(held_mutex());
    if (ending)
        return {};
    const QDir dir(folder);
    const QString index_path = dir.filePath(saved_invoice_index_file);
    Held& held = held_indexes()[dir.absolutePath()];
    bool changed = false;
    // While this run's own index write is under way, what it holds is newer
    // than any index file; once written, the file as written is ours.
    if (held.writer->idle()) {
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
            if (index_size < 0 || !read_index(path_prefix(dir), index_path, held)) {
                held.entries.clear();
                held.made = 0;
                changed = true;
            }
            held.file_size = index_size;
            held.file_modified = index_modified;
            held.generation = held.journal_from = ++generations;
        }
    }

    // What the system reported since the last look, asked before looking, so
    // that what changes meanwhile is reported next time.
    if ((!held.watch || !held.watch->watching())
        && (held.entries.size() >= watched_from || (held.entries.empty() && looks_watched(folder))))
        held.watch = std::make_shared<FolderChanges>(dir.absolutePath(), counts);
    QSet<QByteArray> reported;
    const bool everything = !held.watch || held.watch->changed(reported);
    const qint64 started = file_clock_now();
    ++held.walks;
    Changes changes;
    if (!everything && held.watch_tells_all && held.walked && !changed) {
        look_at_reported(held, dir, reported, read, changes, changed);
    } else {
        // A first walk of this run with no index to trust reads every file,
        // which takes long in a folder of thousands: it reads the newest
        // first, and what it knows is shown meanwhile.
        const bool first = !held.walked && held.entries.empty();
        SoFar* known = nullptr; // only this listing adds to the store, under held_mutex
        if (first) {
            const std::lock_guard<std::mutex> shown(so_far_mutex());
            known = &so_far()[dir.absolutePath()];
            known->under_way = true;
            known->files = 0;
            known->rows.clear();
        }
        bool tells_all = true;
        auto compare = [&](const Found& file) {
            tells_all = tells_all && !file.elsewhere;
            const QByteArray key = QByteArray::fromRawData(file.name, int(std::strlen(file.name)));
            const auto found = held.entries.find(key);
            if (found != held.entries.end() && file.regular && found->size == file.size
                && found->modified == file.modified && found->changed == file.changed
                && std::max(file.modified, file.changed) < held.made - settle) {
                found->walk = held.walks;
                return;
            }
            const Entry& made = look_at(held, key, file, read, changes);
            changed = true;
            if (known && made.columns) {
                const std::lock_guard<std::mutex> shown(so_far_mutex());
                known->rows.push_back(*made.columns);
            }
        };
        walk(folder, compare, first, [&](size_t files) {
            const std::lock_guard<std::mutex> shown(so_far_mutex());
            if (known)
                known->files = files;
        });
        if (known) {
            const std::lock_guard<std::mutex> shown(so_far_mutex());
            known->under_way = false;
            known->files = 0;
            std::vector<SavedInvoice>().swap(known->rows);
        }
        if (ending) {
            // Cut short: what this run holds is dropped, and read again from the index file if asked.
            held.file_size = -2;
            return {};
        }
        for (auto e = held.entries.begin(); e != held.entries.end();) { // the files gone
            if (e->walk == held.walks) {
                ++e;
            } else {
                const auto gone = e++;
                forget(held, gone, changes);
                changed = true;
            }
        }
        held.watch_tells_all = tells_all;
        held.walked = true;
    }
    if (changed) {
        held.made = started;
        held.generation = ++generations;
        if (held.journal.size() + changes.size() > journal_limit) {
            held.journal.clear();
            held.journal_from = held.generation;
        } else {
            for (SavedInvoiceChange& change : changes)
                held.journal.emplace_back(held.generation, std::move(change));
        }
        write_after_change(held, dir.absolutePath());
    }

    IndexedInvoices result;
    result.generation = held.generation;
    if (since != 0 && since >= held.journal_from && since <= held.generation) {
        for (const auto& [generation, change] : held.journal)
            if (generation > since)
                result.changes.push_back(change);
        return result;
    }
    result.whole.emplace();
    result.whole->reserve(room_for_saved_invoices(size_t(held.entries.size())));
    for (const Entry& e : std::as_const(held.entries))
        if (e.columns)
            result.whole->push_back(*e.columns);
    return result;
}

std::optional<ListingSoFar> saved_invoices_so_far(const QString& folder, std::vector<SavedInvoice>* rows,
                                                  size_t at_least)
{
    const std::lock_guard<std::mutex> shown(so_far_mutex());
    const auto known = so_far().constFind(QDir(folder).absolutePath());
    if (known == so_far().constEnd() || !known->under_way)
        return std::nullopt;
    if (rows && known->rows.size() >= at_least)
        *rows = known->rows;
    return ListingSoFar{known->rows.size(), known->files};
}

void end_saved_invoice_listings(const std::function<void()>& meanwhile)
{
    {
        const std::lock_guard<std::mutex> lock(moment_mutex);
        ending = true;
    }
    moment.notify_all();
    meanwhile();
    ending = false;
}
