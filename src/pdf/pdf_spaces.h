#pragma once
// The white space of the printed page, shared by the faces and the line breaking.

namespace pdf {

// Every run of it prints as one space (or, where typed line breaks are kept, the
// line breaks among it end lines).
inline bool is_space(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x3000 || c == 0x2028 || c == 0x2029
           || c == '\v' || c == '\f';
}

// Characters that end a line where typed line breaks are kept ("\r\n" is one break).
inline bool is_line_break(char32_t c)
{
    return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029;
}

} // namespace pdf
