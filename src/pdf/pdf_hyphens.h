#pragma once
// Where a word may be hyphenated, by the language's TeX patterns that Debian
// ships for LibreOffice (hyphen-de, hyphen-es, hyphen-en-gb, hyphen-sr),
// read through libhyphen.
#include <QString>

#include <vector>

namespace pdf {

// The positions in `word` (in UTF-16 units, from 1 to size-1) after which a
// line may break with a hyphen, ascending, by the patterns of `language`
// ("de", "es", "en", "sr"); none for a language without patterns (Chinese),
// a word without letters, or when the patterns are not installed. Any thread.
std::vector<int> hyphen_points(const QString& word, const QString& language);

} // namespace pdf
