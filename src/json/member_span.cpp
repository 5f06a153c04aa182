/*
 * Finds byte offsets by scanning the JSON text itself, with no document built, so they point into
 * the caller's own bytes. value_end does the measuring, handing strings to string_end, and the
 * three public functions step from value to value with it and skip_space. Syntax goes unchecked,
 * so the text must have passed parse first.
 */
#include "json/member_span.h"

#include "json/json_read.h"

namespace json {

namespace {

bool space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

size_t skip_space(std::string_view t, size_t at)
{
    while (at < t.size() && space(t[at]))
        ++at;
    return at;
}

// Past the string that opens at `at`.
size_t string_end(std::string_view t, size_t at)
{
    // The byte after a backslash is stepped over, so an escaped quote does not end the string:
    // "a\"b" opening at 0 ends at 6.
    for (size_t i = at + 1; i < t.size(); ++i) {
        if (t[i] == '\\')
            ++i;
        else if (t[i] == '"')
            return i + 1;
    }
    return t.size();
}

// Past the value that starts at `at`.
size_t value_end(std::string_view t, size_t at)
{
    if (at >= t.size())
        return at;
    if (t[at] == '"')
        return string_end(t, at);
    if (t[at] == '{' || t[at] == '[') {
        // One counter serves both bracket kinds, as valid JSON closes them in matching order;
        // [1,{"a":2}] goes 1, 2, 1, 0 and ends at 11.
        int depth = 0;
        for (size_t i = at; i < t.size(); ++i) {
            if (t[i] == '"') {
                // Brackets inside strings must not count; the minus one makes up for the loop's
                // own increment.
                i = string_end(t, i) - 1;
            } else if (t[i] == '{' || t[i] == '[') {
                ++depth;
            } else if ((t[i] == '}' || t[i] == ']') && --depth == 0) {
                return i + 1;
            }
        }
        return t.size();
    }
    size_t i = at;
    while (i < t.size() && !space(t[i]) && t[i] != ',' && t[i] != '}' && t[i] != ']')
        ++i;
    return i;
}

std::string key_text(std::string_view quoted)
{
    if (quoted.find('\\') == std::string_view::npos)
        return std::string(quoted.substr(1, quoted.size() - 2));
    // The key keeps its quotes here, which makes it a complete JSON text that parse can unescape.
    Document doc;
    if (!parse(quoted, doc) || !doc.IsString())
        return {};
    return std::string(doc.GetString(), doc.GetStringLength());
}

} // namespace

std::optional<std::vector<MemberSpan>> object_members(std::string_view t)
{
    size_t at = skip_space(t, 0);
    if (at >= t.size() || t[at] != '{')
        return std::nullopt;
    std::vector<MemberSpan> members;
    at = skip_space(t, at + 1);
    while (at < t.size() && t[at] == '"') {
        MemberSpan m;
        m.key_start = at;
        const size_t key_end = string_end(t, at);
        m.key = key_text(t.substr(at, key_end - at));
        // Members sharing a line get the same line_start.
        const size_t newline = t.rfind('\n', at);
        m.line_start = newline == std::string_view::npos ? 0 : newline + 1;
        at = skip_space(t, key_end);
        at = skip_space(t, at + 1); // the colon
        m.value_start = at;
        m.value_end = value_end(t, at);
        members.push_back(m);
        at = skip_space(t, m.value_end);
        // After the last member `at` rests on the closing brace, which ends the loop.
        if (at < t.size() && t[at] == ',')
            at = skip_space(t, at + 1);
    }
    return members;
}

size_t object_close(std::string_view t)
{
    const size_t start = skip_space(t, 0);
    return value_end(t, start) - 1;
}

std::vector<size_t> array_element_ends(std::string_view a)
{
    std::vector<size_t> ends;
    // Starts past the bracket, so the array must open at byte 0; [1, 22] gives 2 and 6.
    size_t at = skip_space(a, 1);
    while (at < a.size() && a[at] != ']') {
        const size_t end = value_end(a, at);
        ends.push_back(end);
        at = skip_space(a, end);
        if (at < a.size() && a[at] == ',')
            at = skip_space(a, at + 1);
    }
    return ends;
}

} // namespace json
