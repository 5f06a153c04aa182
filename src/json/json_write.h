#pragma once
// The one writer of every JSON file: member order kept, indented,
// unescaped UTF-8, each file replaced in one step.

#include "json/json_value.h"
#include "core/atomic_file.h"
#include "core/status.h"

#include <QString>

#include <string>
#include <string_view>

namespace json {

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


// Replaces `path` with the text of `value` as write() lays it out, written to
// the disk piece by piece as it is made: a large list is never held twice,
// once as values and once as text. Refused like write_file. `options` as for
// atomic_file::replace (the old file kept aside in the same step).
Status write_value_file(const QString& path, const Value& value, int indent, const atomic_file::Options& options = {});

// Writes a file that does not exist yet, atomically like write_file. Fails when
// the file exists.
Status create_file(const QString& path, std::string_view content);

} // namespace json
