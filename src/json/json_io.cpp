#include "json/json_io.h"

#include "core/regular_file.h"
#include "json/json_events.h"
#include "core/decimal.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <simdjson.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <functional>
#include <type_traits>
#include <new>
#include <utility>

#include <sys/mman.h>
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace json {

namespace checks {

std::string at_byte(size_t offset) { return " (at byte " + std::to_string(offset) + ")"; }

const char* const not_utf8 = "the file is not valid UTF-8 (invalid encoding)";

std::string byte_order_mark_fault(std::string_view start)
{
    // The common parsers skip a byte-order mark silently; our files must not have one.
    if (start.size() >= 3 && std::memcmp(start.data(), "\xEF\xBB\xBF", 3) == 0)
        return "the file starts with a byte-order mark";
    return {};
}

std::string text_fault(std::string_view text)
{
    if (std::string fault = byte_order_mark_fault(text); !fault.empty())
        return fault;
    // A vectorised check is several times faster than the parser's own one.
    if (!simdjson::validate_utf8(text.data(), text.size()))
        return not_utf8;
    return {};
}

bool may_escape_unicode(char before, std::string_view text)
{
    if (text.empty())
        return false;
    if (before == '\\' && text[0] == 'u')
        return true;
    // A backslash at the end is seen again as the next piece's `before`.
    const char* end = text.data() + text.size();
    for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(p, '\\', size_t(end - p)))); p += 2)
        if (p + 1 == end || p[1] == 'u')
            return p + 1 != end;
    return false;
}

// The input is checked as UTF-8 before parsing, so only a \u escape of a lone
// low surrogate can make one (ED A0..BF xx); the parser refuses a lone high one itself.
bool has_surrogate(const char* s, size_t n)
{
    const char* end = s + n;
    for (const char* p = s; (p = static_cast<const char*>(std::memchr(p, 0xED, size_t(end - p)))); ++p)
        if (p + 1 < end && static_cast<unsigned char>(p[1]) >= 0xA0)
            return true;
    return false;
}

namespace {
// Whether a number text that the converter found out of range is too small
// (it then reads as zero, the nearest double) rather than too large: from the
// place of its first significant digit and its exponent.
bool underflows(std::string_view number)
{
    size_t i = number[0] == '-' ? 1 : 0;
    long order = -1;
    bool seen = false;
    for (; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i)
        if (seen || number[i] != '0') {
            seen = true;
            ++order;
        }
    if (i < number.size() && number[i] == '.')
        for (++i; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i)
            if (!seen) {
                if (number[i] != '0')
                    seen = true;
                else
                    --order;
            }
    long exponent = 0;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        const bool negative = i < number.size() && number[i] == '-';
        if (i < number.size() && (number[i] == '-' || number[i] == '+'))
            ++i;
        for (; i < number.size(); ++i)
            exponent = std::min(exponent * 10 + (number[i] - '0'), 100000000L);
        if (negative)
            exponent = -exponent;
    }
    return order + exponent < 0;
}

} // namespace

namespace {
struct ByteClasses {
    bool space[256] = {};
    bool plain[256] = {};
    constexpr ByteClasses()
    {
        for (int c = 0; c < 256; ++c)
            plain[c] = c >= 0x20 && c != '"' && c != '\\';
        for (unsigned char c : {' ', '\n', '\r', '\t'})
            space[c] = true;
    }
};
constexpr ByteClasses byte_classes;
} // namespace

// Sixteen bytes at a time where the processor can (a mask of the bytes that
// end the run, the first found by its lowest bit), then byte by byte.
const char* space_run_end(const char* p, const char* end)
{
#ifdef __SSE2__
    const __m128i space = _mm_set1_epi8(' '), newline = _mm_set1_epi8('\n'), ret = _mm_set1_epi8('\r'),
                  tab = _mm_set1_epi8('\t');
    for (; end - p >= 16; p += 16) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i white = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(s, space), _mm_cmpeq_epi8(s, newline)),
                                           _mm_or_si128(_mm_cmpeq_epi8(s, ret), _mm_cmpeq_epi8(s, tab)));
        if (const unsigned other = ~unsigned(_mm_movemask_epi8(white)) & 0xFFFF)
            return p + __builtin_ctz(other);
    }
#endif
    while (p != end && byte_classes.space[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

const char* plain_run_end(const char* p, const char* end)
{
#ifdef __SSE2__
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), control = _mm_set1_epi8(0x1F);
    for (; end - p >= 16; p += 16) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // max(s, 0x1F) == 0x1F for a byte below 0x20, taken as unsigned
        const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(s, quote), _mm_cmpeq_epi8(s, backslash)),
                                          _mm_cmpeq_epi8(_mm_max_epu8(s, control), control));
        if (const unsigned found = unsigned(_mm_movemask_epi8(stop)))
            return p + __builtin_ctz(found);
    }
#endif
    while (p != end && byte_classes.plain[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

Number number(std::string_view t)
{
    const char* first = t.data();
    const char* last = first + t.size();
    Number n{Number::Invalid};
    // A whole number keeps its integer form when it fits, as the writer
    // writes it back (ids and quantities stay integers).
    // (A loop: find_first_of looks each character up in the set with memchr.)
    if (std::none_of(t.begin(), t.end(), [](char c) { return c == '.' || c == 'e' || c == 'E'; })) {
        if (t[0] == '-') {
            if (const auto r = std::from_chars(first, last, n.i); r.ec == std::errc() && r.ptr == last) {
                n.kind = Number::Int64;
                return n;
            }
        } else if (const auto r = std::from_chars(first, last, n.u); r.ec == std::errc() && r.ptr == last) {
            n.kind = Number::Uint64;
            return n;
        }
    }
    const auto r = std::from_chars(first, last, n.d);
    if (r.ec == std::errc() && r.ptr == last) {
        n.kind = Number::Double;
    } else if (r.ec == std::errc::result_out_of_range && r.ptr == last) {
        n.kind = underflows(t) ? Number::Double : Number::TooBig;
        n.d = t[0] == '-' ? -0.0 : 0.0;
    }
    return n;
}

std::string trailing_fault(char c, size_t offset)
{
    return std::string(c == '\0' ? "A NUL byte follows the value; only white space may."
                                  : "The document root must not be followed by other values.")
           + at_byte(offset);
}

std::string trailing_fault(std::string_view text, size_t end)
{
    while (end < text.size() && json_space(text[end]))
        ++end;
    if (end == text.size())
        return {};
    return trailing_fault(text[end], end);
}

std::string syntax_fault(rapidjson::ParseErrorCode code, size_t offset)
{
    return std::string(rapidjson::GetParseError_En(code)) + at_byte(offset);
}

} // namespace checks

std::string TextSource::start()
{
    escapes = checks::may_escape_unicode('\0', text);
    return checks::text_fault(text);
}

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

void append_double(std::string& out, double value)
{
    if (!std::isfinite(value)) {
        out += "null"; // JSON has no NaN or infinity
        return;
    }
    // Shortest round-trip digits, laid out as a fixed number for exponents
    // -4..15 and in exponent form beyond that.
    const decimal::Shortest s = decimal::shortest(value);
    const bool negative = s.negative;
    const std::string& digits = s.digits;
    const int exp = s.exponent + static_cast<int>(digits.size()) - 1;

    if (negative)
        out += '-';
    if (exp >= -4 && exp < 16) {
        const int point = exp + 1; // digits before the decimal point
        if (point <= 0) {
            out += "0.";
            out.append(static_cast<size_t>(-point), '0');
            out += digits;
        } else if (point >= static_cast<int>(digits.size())) {
            out += digits;
            out.append(static_cast<size_t>(point) - digits.size(), '0');
            out += ".0";
        } else {
            out.append(digits, 0, static_cast<size_t>(point));
            out += '.';
            out.append(digits, static_cast<size_t>(point), std::string::npos);
        }
    } else {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1, std::string::npos);
        }
        char e[16];
        std::snprintf(e, sizeof e, "e%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
        out += e;
    }
}

namespace {

void append_string(std::string& out, const char* s, size_t n)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const char* run = s;
    for (const char* p = s; p != s + n; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(run, static_cast<size_t>(p - run));
        run = p + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    out.append(run, static_cast<size_t>(s + n - run));
    out += '"';
}

// The text being written, handed on in pieces when a taker is given: each
// piece ends between two values, so on a character boundary.
class Writer {
public:
    using Taker = std::function<Status(std::string_view)>;

    Writer(int indent, Taker take = {}) : indent(indent), take(std::move(take)) {}

    void value(const Value& v, int depth);
    std::string& text() { return out; }
    // Hands on what is left; the first refusal of the taker.
    Status finish()
    {
        if (outcome && take && !out.empty())
            outcome = take(out);
        return outcome;
    }

private:
    static constexpr size_t piece = size_t(1) << 18;

    void newline(int depth)
    {
        out += '\n';
        out.append(static_cast<size_t>(indent * depth), ' ');
    }
    // Between two values: hands a full piece on. False once the taker refused.
    bool next()
    {
        if (take && out.size() >= piece && outcome) {
            outcome = take(out);
            out.clear();
        }
        return outcome.ok;
    }

    const int indent;
    const Taker take;
    std::string out;
    Status outcome;
};

void Writer::value(const Value& v, int depth)
{
    switch (v.GetType()) {
    case rapidjson::kNullType: out += "null"; break;
    case rapidjson::kFalseType: out += "false"; break;
    case rapidjson::kTrueType: out += "true"; break;
    case rapidjson::kStringType: append_string(out, v.GetString(), v.GetStringLength()); break;
    case rapidjson::kNumberType:
        if (v.IsInt64())
            out += std::to_string(v.GetInt64());
        else if (v.IsUint64())
            out += std::to_string(v.GetUint64());
        else
            append_double(out, v.GetDouble());
        break;
    case rapidjson::kArrayType: {
        if (v.Empty()) {
            out += "[]";
            break;
        }
        out += '[';
        bool first = true;
        for (const auto& item : v.GetArray()) {
            if (!first)
                out += ',';
            first = false;
            newline(depth + 1);
            value(item, depth + 1);
            if (!next())
                return;
        }
        newline(depth);
        out += ']';
        break;
    }
    case rapidjson::kObjectType: {
        if (v.MemberCount() == 0) {
            out += "{}";
            break;
        }
        out += '{';
        bool first = true;
        for (const auto& m : v.GetObject()) {
            if (!first)
                out += ',';
            first = false;
            newline(depth + 1);
            append_string(out, m.name.GetString(), m.name.GetStringLength());
            out += ": ";
            value(m.value, depth + 1);
            if (!next())
                return;
        }
        newline(depth);
        out += '}';
        break;
    }
    }
}

const char* const not_utf8 = "the text to write is not valid UTF-8";

} // namespace

std::string write(const Value& value, int indent, size_t size_hint)
{
    Writer writer(indent);
    writer.text().reserve(size_hint);
    writer.value(value, 0);
    return std::move(writer.text());
}

Status write_bytes_file(const QString& path, std::string_view bytes)
{
    return atomic_file::replace(path, bytes);
}

Status write_file(const QString& path, std::string_view content, const atomic_file::Options& options)
{
    // What the next start could not read is never put in place of a file.
    if (!simdjson::validate_utf8(content.data(), content.size()))
        return Status::failure(not_utf8);
    return atomic_file::replace(path, content, options);
}

Status write_value_file(const QString& path, const Value& value, int indent, const atomic_file::Options& options)
{
    const auto produce = [&](atomic_file::Output& file) {
        Writer writer(indent, [&file](std::string_view piece) {
            if (!simdjson::validate_utf8(piece.data(), piece.size()))
                return Status::failure(not_utf8);
            return file.write(piece);
        });
        writer.value(value, 0);
        return writer.finish();
    };
    return atomic_file::replace(path, produce, options);
}

Status create_file(const QString& path, std::string_view content)
{
    if (QFileInfo::exists(path))
        return Status::failure("the file exists already: '" + path.toStdString() + "'");
    return write_file(path, content);
}

const Value* member(const Value& object, std::string_view key)
{
    if (!object.IsObject())
        return nullptr;
    const auto it = object.FindMember(Value(rapidjson::StringRef(key.data(), key.size())));
    return it == object.MemberEnd() ? nullptr : &it->value;
}

std::string string_member(const Value& object, std::string_view key, std::string_view fallback)
{
    const Value* v = member(object, key);
    return std::string(v && v->IsString() ? view(*v) : fallback);
}

} // namespace json
