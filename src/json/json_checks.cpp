#include "json/json_checks.h"

#include <rapidjson/error/en.h>
#include <simdjson.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#ifdef __SSE2__
#include <emmintrin.h>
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

} // namespace json
