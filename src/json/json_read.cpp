#include "json/json_read.h"

#include "core/regular_file.h"
#include "json/json_events.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

#include <sys/mman.h>
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace json {

namespace {
// Fills `out` from an event reader, through `Fill` when given (a handler made
// of the document and the reader); a refused text leaves it null.
template <typename Fill = void, typename Reader, typename... Args>
Status populate(Reader& reader, Document& out, Args&&... args)
{
    Status read;
    auto generate = [&](Document& doc) {
        if constexpr (std::is_void_v<Fill>) {
            read = reader.read(doc);
        } else {
            Fill fill(doc, reader, std::forward<Args>(args)...);
            read = reader.read(fill);
        }
        return read.ok;
    };
    out.Populate(generate);
    if (!read)
        out.SetNull();
    return read;
}
} // namespace

Status parse(std::string_view text, Document& out)
{
    EventReader reader(text);
    return populate(reader, out);
}

Status read_bytes(const QString& path, QByteArray& bytes, qint64 max_size)
{
    // Unbuffered, straight into `bytes` at the size the file has when opened:
    // no copy, no more system calls than needed, and a reader of many files
    // reuses one block.
    QFile file;
    if (Status opened = regular_file::open(file, path, max_size); !opened)
        return opened;
    const qint64 size = file.size();
    if (size >= std::numeric_limits<int>::max())
        return Status::failure("The file is too large: " + std::to_string(size) + " bytes.");
    bytes.resize(static_cast<int>(size));
    qint64 got = 0;
    while (got < bytes.size()) {
        const qint64 read = file.read(bytes.data() + got, bytes.size() - got);
        if (read <= 0)
            break;
        got += read;
    }
    bytes.resize(static_cast<int>(got));
    if (file.error() != QFileDevice::NoError)
        return Status::failure(file.errorString().toStdString());
    return Status::success();
}

namespace {
// A large file's document is filled in one large block of memory rather than
// in the pool's default 64 KiB pieces, and the block is asked to be backed by
// large pages as the document grows into it: fresh memory costs a page fault
// per page touched, one per 2 MiB with large pages where the system allows
// them (elsewhere the advice does nothing). Only what the rest of the file
// will surely fill is advised, so that the document's last large page is not
// taken whole for a few bytes; the block itself is only reserved, and what the
// document does not use stays out of the process's memory.
class LargeFill {
public:
    LargeFill(Document& doc, const FileEventReader& reader, qint64 file_size)
        : doc(doc), reader(reader), file_size(size_t(std::max<qint64>(file_size, 0)))
    {
        Allocator& pool = doc.GetAllocator();
        // The documents of our files take 1.2 to 1.5 times their text; the
        // rest of the block is room for the records added later.
        const size_t wanted = this->file_size * 2;
        if (wanted < 4 * large_page || pool.Capacity() != 0)
            return; // small, or a pool in use already
        const size_t block = std::min(wanted, size_t(256) << 20);
        pool.~Allocator();
        new (&pool) Allocator(block);
        // The block is made now (the pool makes it for its first value) so
        // that the advice can reach it before any of it is touched.
        if (void* first = pool.Malloc(1)) {
            start = reinterpret_cast<std::uintptr_t>(first);
            block_end = start + block - 64;
            advised = (start + page - 1) & ~(page - 1);
        }
    }

    bool Null() { return doc.Null(); }
    bool Bool(bool b) { return doc.Bool(b); }
    bool Int64(std::int64_t i) { return doc.Int64(i); }
    bool Uint64(std::uint64_t u) { return doc.Uint64(u); }
    bool Double(double d) { return doc.Double(d); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return doc.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return doc.Key(s, n, copy); }
    bool StartObject() { return doc.StartObject(); }
    bool EndObject(rapidjson::SizeType members)
    {
        const bool ok = doc.EndObject(members);
        if (start != 0)
            advise();
        return ok;
    }
    bool StartArray() { return doc.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) { return doc.EndArray(elements); }

private:
    static constexpr size_t page = 4096, large_page = size_t(2) << 20;

    void advise()
    {
        const size_t used = doc.GetAllocator().Size();
        const std::uintptr_t used_end = start + used;
        if (used_end + large_page <= advised)
            return;
        // What the rest of the text will fill at the rate seen so far, less a tenth.
        const size_t read = std::max<size_t>(reader.offset(), 1);
        const double rate = double(used) / double(read);
        const double rest = read < file_size ? rate * double(file_size - read) * 0.9 : 0;
        const std::uintptr_t until =
            std::min({used_end + size_t(std::min(rest, 1e15)), used_end + 4 * large_page, block_end})
            & ~(large_page - 1);
        if (until > advised) {
            void* const from = reinterpret_cast<void*>(advised);
            madvise(from, until - advised, MADV_HUGEPAGE);
            // Made present in one call rather than a fault at a time; a
            // kernel without the call (before 5.14) refuses it, and the pages
            // come as they are touched.
            madvise(from, until - advised, MADV_POPULATE_WRITE);
            advised = until;
        }
    }

    Document& doc;
    const FileEventReader& reader;
    const size_t file_size;
    std::uintptr_t start = 0, block_end = 0, advised = 0;
};
} // namespace

Status read_file(const QString& path, Document& out)
{
    // Read piece by piece: the file's text is never held beside the document.
    FileEventReader reader(path);
    return populate<LargeFill>(reader, out, QFileInfo(path).size());
}

} // namespace json
