#pragma once
// Where the members of a JSON object lie in its text, byte by byte: for a
// writer that changes one member and leaves every other byte of a file as it
// was (a payment added to a record edited by hand keeps that hand's figures
// and spacing). The text must be valid JSON (json::parse said so).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace json {

struct MemberSpan {
    std::string key;         // unescaped
    size_t line_start = 0;   // the start of the line the key stands on
    size_t key_start = 0;    // its opening quote
    size_t value_start = 0;
    size_t value_end = 0;    // past the value's last byte
};

// The members of the object `text` holds, in order; nothing when it holds no object.
std::optional<std::vector<MemberSpan>> object_members(std::string_view text);
// Where the object's closing brace is.
size_t object_close(std::string_view text);
// The end of each element of the array whose text is `array` (valid JSON), in order.
std::vector<size_t> array_element_ends(std::string_view array);

} // namespace json
