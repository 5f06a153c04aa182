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

// The table of `lang`; an empty object for a language without one. Read from
// the program's resources at each call and kept by the caller alone: after the
// start's check of the locale files no table stays in memory.
json::Document table(std::string_view lang);

// Texts the table of `lang` held in earlier versions and holds no more, by key,
// each an array of texts (resources/locales/replaced/<code>.json). A locale
// file still holding one of them was never changed by its user, and takes the
// table's text instead; an empty object where no text was replaced.
const json::Value& replaced(std::string_view lang);

// Whether `text` is one of the replaced defaults of `key` in `lang`.
bool is_replaced_default(std::string_view lang, const json::Value& key, const json::Value& text);

} // namespace default_locales
