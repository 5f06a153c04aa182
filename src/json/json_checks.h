#pragma once
// The lexical checks of the JSON reader that its parser lacks or does slower:
// the text as a whole, surrogate escapes, numbers, runs of white space and of
// plain characters, and the wording of every fault with its byte offset.

#include <rapidjson/error/error.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace json {

namespace checks {
// What is wrong with the text as a whole (a byte-order mark, invalid UTF-8);
// empty when nothing.
std::string text_fault(std::string_view text);
std::string byte_order_mark_fault(std::string_view start);
extern const char* const not_utf8;
// A UTF-16 surrogate encoded on its own, which only a \u escape can make in a
// text that is valid UTF-8.
bool has_surrogate(const char* s, size_t n);
// Whether a \u escape may be in `text` (the byte before it given apart, for a
// text read in pieces): without one, no text read from it holds a surrogate.
bool may_escape_unicode(char before, std::string_view text);

struct Number {
    enum Kind { Int64, Uint64, Double, TooBig, Invalid } kind;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0;
};
// A number's text as its value: a whole number that fits 64 bits as an
// integer, anything else as the nearest double.
Number number(std::string_view text);

inline bool json_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
// The end of the run of white space, or of plain text characters (anything but
// a quote, a backslash or a control character), that starts at `p`.
const char* space_run_end(const char* p, const char* end);
const char* plain_run_end(const char* p, const char* end);
// What follows the value that ends at `end`; empty when only white space.
std::string trailing_fault(std::string_view text, size_t end);
// The same for the first byte after the white space, `c` at `offset`.
std::string trailing_fault(char c, size_t offset);
std::string syntax_fault(rapidjson::ParseErrorCode code, size_t offset);
std::string at_byte(size_t offset);
} // namespace checks

} // namespace json
