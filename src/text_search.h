#pragma once
// Finding entries by a few typed letters, whatever their case and accents:
// "cevapi" finds "Ćevapi", "o" finds "Öl", "d" finds "Đurić", "ss" finds
// "Straße", 中 finds 中. A text is folded once (compatibility decomposition,
// combining marks dropped, case folded, and đ ß ø ł æ œ ı written as plain
// letters), and the folded forms are searched.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// `text` folded as above. Line breaks and other control characters become
// U+0000, which no typed text matches across.
QString fold_for_search(QStringView text);

// Whether `text` contains `typed`, both folded; an empty `typed` is in every text.
bool search_contains(QStringView text, QStringView typed);

// Many entries folded once, to be searched at every keystroke. An entry may
// have several parts (a product's name and code) joined by "\n": a match never
// spans two parts.
class SearchIndex {
public:
    void clear();
    void reserve(size_t entries, size_t characters);
    void append(QStringView entry);
    // The same for UTF-8 text (as the editor's lists keep it), without a QString.
    void append_utf8(std::string_view entry);
    int size() const { return static_cast<int>(starts.size()); }

    // The positions of the entries that contain `typed`, in order; every entry
    // when `typed` folds to nothing.
    std::vector<int> find(QStringView typed) const;

private:
    void close_entry();

    std::u16string folded;            // every entry, each followed by U+0000
    std::vector<std::uint32_t> starts; // where each entry starts in `folded`
};
