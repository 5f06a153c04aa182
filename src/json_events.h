#pragma once
// The JSON text as a stream of events, read with every check of json::parse (it
// is the same reader): for a reader that keeps only a part of a large file
// instead of building the whole document.
//
// A handler has the methods of a rapidjson handler that json::parse delivers:
// Null(), Bool(b), Int64(i), Uint64(u), Double(d), String(s, n, copy),
// Key(s, n, copy), StartObject(), EndObject(members), StartArray(),
// EndArray(elements); each returns false to stop the reading. Numbers arrive
// converted as json::parse converts them; texts are valid UTF-8 (they may hold
// NUL characters) and live only during the call.

#include "json_io.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace json {

namespace checks {
// What is wrong with the text as a whole (a byte-order mark, invalid UTF-8);
// empty when nothing.
std::string text_fault(std::string_view text);
// A UTF-16 surrogate encoded on its own, which only a \u escape can make in a
// text that is valid UTF-8.
bool has_surrogate(const char* s, size_t n);

struct Number {
    enum Kind { Int64, Uint64, Double, TooBig, Invalid } kind;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0;
};
// A number's text as its value: a whole number that fits 64 bits as an
// integer, anything else as the nearest double.
Number number(std::string_view text);

// What follows the value that ends at `end`; empty when only white space.
std::string trailing_fault(std::string_view text, size_t end);
std::string syntax_fault(rapidjson::ParseErrorCode code, size_t offset);
std::string at_byte(size_t offset);
} // namespace checks

class EventReader {
public:
    explicit EventReader(std::string_view text) : source(text), in(text.data(), text.size()) {}

    // Reads the whole text into `handler`. Refused as json::parse refuses; a
    // handler that returns false stops the reading with a failure too, and
    // stopped() tells that it was the handler's own choice.
    template <class Handler>
    Status read(Handler& handler);

    // The offset of the byte read next. In StartObject/StartArray the bracket
    // is at offset() - 1; in EndObject/EndArray offset() is just past it.
    size_t offset() const { return in.Tell(); }
    std::string_view text() const { return source; }
    bool stopped() const { return stopped_by_handler; }

private:
    template <class Handler>
    class Checked;

    std::string_view source;
    rapidjson::MemoryStream in;
    bool stopped_by_handler = false;
};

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
template <class Handler>
class EventReader::Checked {
public:
    Checked(Handler& handler, const rapidjson::MemoryStream& in) : handler(handler), in(in) {}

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
        if (!checks::has_surrogate(s, n))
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
    const rapidjson::MemoryStream& in;
    int depth = 0;
    std::string why;
};

template <class Handler>
Status EventReader::read(Handler& handler)
{
    if (std::string fault = checks::text_fault(source); !fault.empty())
        return Status::failure(std::move(fault));
    Checked<Handler> checked(handler, in);
    rapidjson::Reader reader;
    // Numbers come as their text; the parser stops after the value, and what
    // follows it is checked apart: its end-of-input mark is a NUL byte, which
    // would otherwise hide the rest of the text.
    const rapidjson::ParseResult result =
        reader.Parse<rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseStopWhenDoneFlag>(in, checked);
    if (result.IsError()) {
        if (!checked.reason().empty())
            return Status::failure(checked.reason());
        stopped_by_handler = result.Code() == rapidjson::kParseErrorTermination;
        return Status::failure(checks::syntax_fault(result.Code(), result.Offset()));
    }
    if (std::string fault = checks::trailing_fault(source, in.Tell()); !fault.empty())
        return Status::failure(std::move(fault));
    return Status::success();
}

} // namespace json
