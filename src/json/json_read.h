#pragma once
// The one strict reader of every JSON file: no byte-order mark, valid UTF-8,
// valid JSON.

#include "json/json_value.h"
#include "core/status.h"

#include <QByteArray>
#include <QString>

#include <string_view>

namespace json {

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

} // namespace json
