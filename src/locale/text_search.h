#pragma once
// Finding entries by a few typed letters, whatever their case and accents:
// "cevapi" finds "Ćevapi", "o" finds "Öl", "d" finds "Đurić", "ss" finds
// "Straße", 中 finds 中. A text is folded once (compatibility decomposition,
// combining marks dropped, case folded, and đ ß ø ł æ œ ı ħ written as plain
// letters), and the folded forms are searched.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// `text` folded as above. Line breaks and other control characters become
// U+0000, which no typed text matches across.
QString fold_for_search(QStringView text);

// Whether `text` contains `typed`, both folded; an empty `typed` is in every text.
bool search_contains(QStringView text, QStringView typed);

// Whether every text that contains `typed` contains `previous` too, so that a
// search for `typed` may look only among the entries found for `previous`.
bool search_narrows(QStringView typed, QStringView previous);

// Many entries folded once, to be searched at every keystroke. An entry may
// have several parts (a product's name and code): a match never spans two.
class SearchIndex {
public:
    void clear();
    void reserve(size_t entries, size_t bytes);
    // One entry; "\n" in it separates parts.
    void append(QStringView entry);
    // One entry from UTF-8 parts (as the editor's lists keep their texts), without a QString.
    void append_utf8(std::initializer_list<std::string_view> parts);
    int size() const { return static_cast<int>(starts.size()); }

    // The positions of the entries that contain `typed`, in order; every entry
    // when `typed` folds to nothing.
    std::vector<int> find(QStringView typed) const;
    // The same among `among` only (positions in order).
    std::vector<int> find_among(QStringView typed, const std::vector<int>& among) const;

private:
    std::string folded;                // every entry folded, in UTF-8, each followed by a NUL
    std::vector<std::uint32_t> starts; // where each entry starts in `folded`
};
