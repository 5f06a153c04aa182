#pragma once
// The JSON text as a stream of events, read with every check of json::parse (it
// is the same reader): for a reader that keeps only a part of a large file
// instead of building the whole document. The text comes from memory
// (EventReader) or from a file read piece by piece (FileEventReader), which
// reads no further than the handler asks: a handler that stops early leaves
// the rest of the file unread.
//
// A handler has the methods of a rapidjson handler that json::parse delivers:
// Null(), Bool(b), Int64(i), Uint64(u), Double(d), String(s, n, copy),
// Key(s, n, copy), StartObject(), EndObject(members), StartArray(),
// EndArray(elements); each returns false to stop the reading. Numbers arrive
// converted as json::parse converts them; texts are valid UTF-8 (they may hold
// NUL characters) and live only during the call.

#include "json/json_checks.h"
#include "json/json_value.h"
#include "core/status.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace json {

// The text in memory, checked as a whole before it is read.
class TextSource : public rapidjson::MemoryStream {
public:
    explicit TextSource(std::string_view text) : MemoryStream(text.data(), text.size()), text(text) {}

    std::string start();
    std::string fault() const { return {}; }
    std::string trailing() { return checks::trailing_fault(text, Tell()); }
    bool may_hold_surrogates() const { return escapes; }
    std::string_view slice(size_t from, size_t to) const { return text.substr(from, to - from); }
    void keep_from(size_t) {}

    void skip_space()
    {
        if (src_ != end_ && checks::json_space(*src_))
            src_ = checks::space_run_end(src_, end_);
    }
    template <class Put>
    void copy_plain(Put put)
    {
        const char* run = src_;
        src_ = checks::plain_run_end(src_, end_);
        put(run, size_t(src_ - run));
    }

private:
    std::string_view text;
    bool escapes = true;
};

// A file read piece by piece as the parser asks, each piece checked as UTF-8
// before the parser sees it; only the bytes from the mark of keep_from() on
// are held besides the piece being read.
class FileSource {
public:
    using Ch = char;

    explicit FileSource(const QString& path);
    ~FileSource();
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    // The stream the parser reads.
    Ch Peek() const { return next != end ? *next : '\0'; }
    Ch Take()
    {
        if (next == end)
            return '\0';
        const Ch c = *next++;
        if (next == end)
            fill();
        return c;
    }
    size_t Tell() const { return base + size_t(next - buffer); }
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    size_t PutEnd(Ch*) { return 0; }

    // The file opened and its first piece read; the fault found, if any.
    std::string start();
    // What stopped the reading before the end of the file: a read error or
    // a byte that is not UTF-8.
    std::string fault() const { return problem; }
    std::string trailing();
    bool may_hold_surrogates() const { return escapes; }
    // The text from offset `from` on must stay readable through slice().
    void keep_from(size_t from) { mark = from; }
    std::string_view slice(size_t from, size_t to) const { return {buffer + (from - base), to - from}; }

    void skip_space()
    {
        // Most calls find no space at all: the run's search is skipped then.
        while (next != end ? checks::json_space(*next) : !at_end) {
            next = checks::space_run_end(next, end);
            if (next == end)
                fill();
        }
    }
    template <class Put>
    void copy_plain(Put put)
    {
        for (;;) {
            const char* run = next;
            next = checks::plain_run_end(next, end);
            put(run, size_t(next - run));
            if (next != end || at_end)
                return;
            fill();
        }
    }

private:
    void fill();

    QFile file;
    char* buffer = nullptr;
    size_t room = 0;
    size_t base = 0;        // the file offset of buffer[0]
    const char* next = nullptr; // the byte the parser reads next
    const char* end = nullptr;  // the end of what the parser may read (checked)
    char* filled = nullptr; // the end of what was read (a character cut at the end waits here)
    size_t mark = SIZE_MAX; // kept from this file offset on
    bool at_end = false;
    bool escapes = false;
    char last_checked = '\0'; // the last byte of what was checked so far
    std::string problem;
};

} // namespace json

namespace json {
// What copy_plain hands a run of plain characters to: the parser's text stack.
template <class Stack>
auto appending_to(Stack& out)
{
    return [&out](const char* s, size_t n) {
        if (n > 0) // an empty stack has no buffer to copy nothing into
            std::memcpy(out.Push(static_cast<rapidjson::SizeType>(n)), s, n);
    };
}
} // namespace json

// The parser's two inner loops, a run at a time rather than a byte at a time
// through Peek() and Take(): white space, and the plain characters of a text.
// rapidjson does the same for its own in-memory streams.
namespace rapidjson {
template <>
inline void SkipWhitespace(json::TextSource& in)
{
    in.skip_space();
}
template <>
inline void SkipWhitespace(json::FileSource& in)
{
    in.skip_space();
}
template <>
template <>
inline void Reader::ScanCopyUnescapedString(json::TextSource& in, StackStream<char>& out)
{
    in.copy_plain(json::appending_to(out));
}
template <>
template <>
inline void Reader::ScanCopyUnescapedString(json::FileSource& in, StackStream<char>& out)
{
    in.copy_plain(json::appending_to(out));
}
} // namespace rapidjson

namespace json {

// Reads JSON text from a Source (TextSource, FileSource) into a handler.
template <class Source>
class BasicEventReader {
public:
    template <class... Args>
    explicit BasicEventReader(Args&&... args) : source(std::forward<Args>(args)...)
    {
    }

    // Reads the whole text into `handler`. Refused as json::parse refuses; a
    // handler that returns false stops the reading with a failure too, and
    // stopped() tells that it was the handler's own choice.
    template <class Handler>
    Status read(Handler& handler);

    // The offset of the byte read next. In StartObject/StartArray the bracket
    // is at offset() - 1; in EndObject/EndArray offset() is just past it.
    size_t offset() const { return source.Tell(); }
    // The text between two offsets; for a file, only what keep_from() kept.
    std::string_view slice(size_t from, size_t to) const { return source.slice(from, to); }
    void keep_from(size_t from) { source.keep_from(from); }
    bool stopped() const { return stopped_by_handler; }

private:
    template <class Handler>
    class Checked;

    Source source;
    bool stopped_by_handler = false;
};

using EventReader = BasicEventReader<TextSource>;
using FileEventReader = BasicEventReader<FileSource>;

// Reads `text` into `handler`; see EventReader::read.
template <class Handler>
Status parse_events(std::string_view text, Handler& handler)
{
    EventReader reader(text);
    return reader.read(handler);
}

// The checks the parser lacks, between it and the handler: the nesting depth,
// lone surrogates, and numbers (handed over as their text) converted by the
// standard library.
template <class Source>
template <class Handler>
class BasicEventReader<Source>::Checked {
public:
    Checked(Handler& handler, const Source& in) : handler(handler), in(in) {}

    const std::string& reason() const { return why; }

    bool Null() { return handler.Null(); }
    bool Bool(bool b) { return handler.Bool(b); }
    // With numbers read as their text, the parser calls none of these.
    bool Int(int) { return false; }
    bool Uint(unsigned) { return false; }
    bool Int64(int64_t) { return false; }
    bool Uint64(uint64_t) { return false; }
    bool Double(double) { return false; }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool) { return number(std::string_view(s, n)); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return text(s, n) && handler.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return text(s, n) && handler.Key(s, n, copy); }
    bool StartObject() { return deeper() && handler.StartObject(); }
    bool EndObject(rapidjson::SizeType members)
    {
        --depth;
        return handler.EndObject(members);
    }
    bool StartArray() { return deeper() && handler.StartArray(); }
    bool EndArray(rapidjson::SizeType elements)
    {
        --depth;
        return handler.EndArray(elements);
    }

private:
    bool fail(std::string reason)
    {
        why = std::move(reason);
        return false;
    }

    bool deeper()
    {
        if (++depth <= max_depth)
            return true;
        return fail("The value is nested deeper than " + std::to_string(max_depth) + " levels."
                    + checks::at_byte(in.Tell() - 1));
    }

    bool text(const char* s, size_t n)
    {
        if (!in.may_hold_surrogates() || !checks::has_surrogate(s, n))
            return true;
        return fail("A text holds a lone surrogate escape (\\uD800 to \\uDFFF)." + checks::at_byte(in.Tell()));
    }

    bool number(std::string_view t)
    {
        const checks::Number n = checks::number(t);
        switch (n.kind) {
        case checks::Number::Int64: return handler.Int64(n.i);
        case checks::Number::Uint64: return handler.Uint64(n.u);
        case checks::Number::Double: return handler.Double(n.d);
        case checks::Number::TooBig:
            return fail("Number too big to be stored in double." + checks::at_byte(in.Tell() - t.size()));
        case checks::Number::Invalid: break;
        }
        return fail("Invalid value." + checks::at_byte(in.Tell() - t.size()));
    }

    Handler& handler;
    const Source& in;
    int depth = 0;
    std::string why;
};

template <class Source>
template <class Handler>
Status BasicEventReader<Source>::read(Handler& handler)
{
    if (std::string fault = source.start(); !fault.empty())
        return Status::failure(std::move(fault));
    Checked<Handler> checked(handler, source);
    rapidjson::Reader reader;
    // Numbers come as their text; the parser stops after the value, and what
    // follows it is checked apart: its end-of-input mark is a NUL byte, which
    // would otherwise hide the rest of the text.
    const rapidjson::ParseResult result =
        reader.Parse<rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseStopWhenDoneFlag>(source, checked);
    if (result.IsError()) {
        if (!checked.reason().empty())
            return Status::failure(checked.reason());
        stopped_by_handler = result.Code() == rapidjson::kParseErrorTermination;
        // A file that stopped early (a byte not UTF-8, a read error) looks
        // cut short to the parser; the cause is what stopped it.
        if (std::string fault = source.fault(); !fault.empty() && !stopped_by_handler)
            return Status::failure(std::move(fault));
        return Status::failure(checks::syntax_fault(result.Code(), result.Offset()));
    }
    if (std::string fault = source.trailing(); !fault.empty())
        return Status::failure(std::move(fault));
    return Status::success();
}

} // namespace json
