#pragma once
#include "json/json_io.h"

#include <array>
#include <string_view>

// The built-in interface texts of every language, compiled into the program
// from resources/locales/<code>.json. Each table is a JSON object whose member
// order is the order a freshly written locale file has.
namespace default_locales {

// The languages with a built-in table, in the order their files are brought up to date.
inline constexpr std::array<std::string_view, 5> languages{"en", "sr", "de", "es", "zh"};

// The table of `lang`; an empty object for a language without one.
const json::Value& table(std::string_view lang);

} // namespace default_locales
