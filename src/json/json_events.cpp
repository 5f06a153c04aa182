#include "json/json_events.h"

#include "core/regular_file.h"

#include <simdjson.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace json {

std::string TextSource::start()
{
    escapes = checks::may_escape_unicode('\0', text);
    return checks::text_fault(text);
}

namespace {
// Read at a time: large enough that the calls cost nothing beside the
// parsing, small enough to stay in the processor's cache.
constexpr size_t piece = size_t(64) << 10;

// Where the last character of [first, last) starts when it is cut short, or
// `last` when the text ends with a whole character (or with bytes that no
// character starts with, which the UTF-8 check refuses).
const char* whole_characters_end(const char* first, const char* last)
{
    const char* p = last;
    for (int back = 0; back < 4 && p > first; ++back) {
        const auto c = static_cast<unsigned char>(*--p);
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return last - p < length ? p : last;
    }
    return last;
}
// Where the valid UTF-8 that starts at `first` ends (between two characters),
// when [first, last) is not valid as a whole: the longest checked prefix.
const char* valid_utf8_end(const char* first, const char* last)
{
    const auto valid_until = [&](size_t length) {
        const char* cut = whole_characters_end(first, first + length);
        return simdjson::validate_utf8(first, size_t(cut - first)) ? cut : nullptr;
    };
    size_t good = 0, bad = size_t(last - first);
    const char* found = first;
    while (bad - good > 1) {
        const size_t middle = good + (bad - good) / 2;
        if (const char* cut = valid_until(middle)) {
            good = middle;
            found = cut;
        } else {
            bad = middle;
        }
    }
    return found;
}
} // namespace

FileSource::FileSource(const QString& path) : file(path) {}

FileSource::~FileSource() { std::free(buffer); }

std::string FileSource::start()
{
    const QString path = file.fileName();
    if (Status opened = regular_file::open(file, path); !opened)
        return opened.error;
    // A fault further on is met when the parser gets there.
    fill();
    return checks::byte_order_mark_fault({buffer, size_t(filled - buffer)});
}

void FileSource::fill()
{
    while (next == end && !at_end) {
        // What the parser read and nothing asks to keep goes.
        const size_t keep = std::min(mark, Tell());
        const size_t drop = keep > base ? keep - base : 0;
        const size_t held = size_t(filled - buffer) - drop;
        if (drop > 0)
            std::memmove(buffer, buffer + drop, held);
        base += drop;
        const size_t read_from = size_t(end - buffer) - drop; // what was checked already
        if (room - held < piece) {
            const size_t grown = std::max(room * 2, held + piece);
            char* larger = static_cast<char*>(std::realloc(buffer, grown));
            if (!larger)
                throw std::bad_alloc();
            buffer = larger;
            room = grown;
        }
        next = end = buffer + read_from;
        filled = buffer + held;

        const qint64 n = file.read(filled, qint64(room - held));
        if (n < 0) {
            problem = file.errorString().toStdString();
            at_end = true;
            return;
        }
        at_end = n == 0;
        filled += n;
        const char* checked_end = at_end ? filled : whole_characters_end(end, filled);
        if (!simdjson::validate_utf8(end, size_t(checked_end - end))) {
            // The parser reads up to the fault; there the file ends for it.
            checked_end = valid_utf8_end(end, checked_end);
            problem = checks::not_utf8;
            at_end = true;
        }
        const std::string_view readable(end, size_t(checked_end - end));
        // The byte before the piece is passed apart: the parser may have
        // let it go already.
        escapes = escapes || checks::may_escape_unicode(last_checked, readable);
        if (!readable.empty())
            last_checked = readable.back();
        end = checked_end;
    }
}

std::string FileSource::trailing()
{
    while (checks::json_space(Peek()))
        Take();
    if (next == end)
        return problem;
    return checks::trailing_fault(Peek(), Tell());
}

} // namespace json
