#pragma once
// One reader and writer for every JSON file of the program.
// Reading is strict (no byte-order mark, valid UTF-8, valid JSON); writing keeps
// member order and produces the indented, unescaped-UTF-8 form our files use.

#include "core/atomic_file.h"
#include "core/status.h"

#include <rapidjson/document.h>

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

namespace json {

using Document = rapidjson::Document;
using Value = rapidjson::Value;
using Allocator = Document::AllocatorType;

// The deepest nesting of arrays and objects a file may have. Our files need
// three levels; the bound keeps every walk over a parsed value (reading,
// writing, copying) shallow, and the written text within a few hundred times
// the size of what was read, whatever a damaged file holds.
constexpr int max_depth = 256;

// Parses `text` into `out`; a failure carries the reason and leaves `out` null.
// Refused: a byte-order mark, invalid UTF-8, invalid JSON, a lone surrogate
// escape, nesting deeper than `max_depth`, a number beyond the double range,
// and anything but white space after the value. A number reads as the nearest
// double (std::from_chars), a whole number that fits 64 bits as an integer.
Status parse(std::string_view text, Document& out);

// Reads a whole file and parses it, the file read piece by piece (json_events.h:
// a file's faults are found in file order). A missing or unreadable file is an error too.
Status read_file(const QString& path, Document& out);

// Reads a whole file's bytes; a missing or unreadable file is an error, with
// the same reason as read_file gives, and so is a file past `max_size` bytes
// (not read; no bound when negative). Only regular files are read.
Status read_bytes(const QString& path, QByteArray& bytes, qint64 max_size = -1);

// Serialises `value` with `indent` spaces per level, one member a line, `": "`
// after keys, non-ASCII as it is, no newline after the last bracket.
// `size_hint`, when known (say, the size the file had when read), saves the
// text's repeated regrowth on large files.
std::string write(const Value& value, int indent, size_t size_hint = 0);

// Appends the JSON text of one double: shortest round-trip digits, always with
// a fraction or an exponent (100.0, 12.5, 1e+16, 1e-05).
void append_double(std::string& out, double value);

// Replaces `path` with `content` in one step (atomic_file.h): a crash or a full
// disk never leaves a truncated file, and a failure names its cause.
// Text that is not valid UTF-8 is refused and nothing is written.
Status write_file(const QString& path, std::string_view content, const atomic_file::Options& options = {});

// The same replacement for bytes of any kind: a damaged file kept aside as it
// was, or a backup copy.
Status write_bytes_file(const QString& path, std::string_view bytes);

// Replaces `path` with the text of `value` as write() lays it out, written to
// the disk piece by piece as it is made: a large list is never held twice,
// once as values and once as text. Refused like write_file. `options` as for
// atomic_file::replace (the old file kept aside in the same step).
Status write_value_file(const QString& path, const Value& value, int indent, const atomic_file::Options& options = {});

// Writes a file that does not exist yet, atomically like write_file. Fails when
// the file exists.
Status create_file(const QString& path, std::string_view content);

// Convenience: a string value copied into `alloc`.
inline Value string(std::string_view s, Allocator& alloc)
{
    return Value(s.data(), static_cast<rapidjson::SizeType>(s.size()), alloc);
}

inline std::string_view view(const Value& v)
{
    return v.IsString() ? std::string_view(v.GetString(), v.GetStringLength()) : std::string_view();
}

// The member `key` of an object, or nullptr when `object` is not an object or lacks it.
const Value* member(const Value& object, std::string_view key);

// Text of a string member, or `fallback` when it is absent or not a string.
std::string string_member(const Value& object, std::string_view key, std::string_view fallback = {});

} // namespace json
