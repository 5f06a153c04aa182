/*
 * Searches texts by folding both sides through one table and comparing the results. The table is
 * built once from Qt's Unicode data; after that, folding is one lookup per UTF-16 unit.
 * SearchIndex keeps its entries in a single folded string with a parallel list of starts, so
 * find() scans one string and maps each hit back to its entry. Typed text loses its U+0000 before
 * the search, so no match can run from one entry into the next.
 */
#include "text_search.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

// Letters that have no decomposition but that people type without their stroke.
struct Plain {
    char16_t letter;
    const char16_t* as;
};
constexpr std::array<Plain, 8> plain_letters{{
    {u'\u00DF', u"ss"}, // ß (ẞ folds to it)
    {u'\u0111', u"d"},  // đ (Đ folds to it)
    {u'\u00F8', u"o"},  // ø
    {u'\u0142', u"l"},  // ł
    {u'\u00E6', u"ae"}, // æ
    {u'\u0153', u"oe"}, // œ
    {u'\u0131', u"i"},  // ı
    {u'\u0127', u"h"},  // ħ
}};

// Spacing combining marks are left out, so they survive folding: in several scripts they are vowel
// signs, and words would merge without them.
bool is_mark(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing;
}

void append_plain(std::u16string& out, char16_t c)
{
    for (const Plain& p : plain_letters)
        if (p.letter == c) {
            out += p.as;
            return;
        }
    out += c;
}

// The folded form of every UTF-16 unit, made once: unit u folds to
// pool[at[u] .. at[u + 1]). Surrogates stay as they are, so that characters
// beyond the first plane pass unchanged; control characters become U+0000.
class FoldTable {
public:
    FoldTable()
    {
        pool.reserve(70000);
        // The counter is wider than 16 bits because a 16-bit one would wrap at 0xFFFF and never
        // end the loop.
        for (std::uint32_t u = 0; u <= 0xFFFF; ++u) {
            at[u] = static_cast<std::uint32_t>(pool.size());
            const QChar c(static_cast<char16_t>(u));
            if (c.isSurrogate())
                pool += static_cast<char16_t>(u);
            else if (u < 0x20 || (u >= 0x7F && u < 0xA0))
                pool += u'\0';
            else if (c.decompositionTag() == QChar::NoDecomposition)
                fold_one(c);
            else
                for (const QChar part : QString(c).normalized(QString::NormalizationForm_KD))
                    fold_one(part);
        }
        // Closes the last slice, so that fold() can read at[u + 1] for 0xFFFF too.
        at[0x10000] = static_cast<std::uint32_t>(pool.size());
    }

    void fold(QStringView text, std::u16string& out) const
    {
        for (const QChar c : text) {
            const std::uint32_t u = c.unicode();
            out.append(pool, at[u], at[u + 1] - at[u]);
        }
    }

private:
    void fold_one(QChar c)
    {
        if (is_mark(c))
            return;
        // Case goes first because plain_letters lists small letters only: Æ becomes æ, then "ae".
        append_plain(pool, c.toCaseFolded().unicode());
    }

    std::u16string pool;
    std::array<std::uint32_t, 0x10001> at{};
};

// The first caller pays for building the table; C++ runs this initialisation once even when
// threads arrive together.
const FoldTable& fold_table()
{
    static const auto table = std::make_unique<FoldTable>();
    return *table;
}

// `typed` folded, without the U+0000 that only separates entries.
std::u16string folded_typed(QStringView typed)
{
    std::u16string out;
    fold_table().fold(typed, out);
    out.erase(std::remove(out.begin(), out.end(), u'\0'), out.end());
    return out;
}

// Appends the UTF-16 units of the UTF-8 `text` to `units`; a byte that starts
// no valid sequence stands for U+FFFD.
void decode_utf8(std::string_view text, std::u16string& units)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            units += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        // Continuation bytes announced by the lead: 0xC3 gives 1, 0xE4 gives 2, 0xF0 gives 3. A
        // stray 0x80 to 0xBF, or 0xF8 and above, gives -1.
        const int extra = b >= 0xF8 ? -1 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
        char32_t code = extra == 3 ? b & 0x07 : extra == 2 ? b & 0x0F : b & 0x1F;
        // The last continuation byte must lie inside the text, so a sequence cut off at the end is
        // never read past it.
        bool valid = extra > 0 && i + static_cast<size_t>(extra) < n;
        for (int k = 1; valid && k <= extra; ++k) {
            valid = (s[i + k] & 0xC0) == 0x80;
            code = (code << 6) | (s[i + k] & 0x3F);
        }
        if (!valid || code > 0x10FFFF) {
            units += u'\uFFFD';
            // Skips one byte only, so the bytes behind a bad lead are still tried as starts.
            ++i;
            continue;
        }
        // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            units += static_cast<char16_t>(0xD800 + (code >> 10));
            units += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            units += static_cast<char16_t>(code);
        }
        i += static_cast<size_t>(extra) + 1;
    }
}

} // namespace

QString fold_for_search(QStringView text)
{
    std::u16string out;
    out.reserve(static_cast<size_t>(text.size()));
    fold_table().fold(text, out);
    return QString::fromStdU16String(out);
}

bool search_contains(QStringView text, QStringView typed)
{
    const std::u16string needle = folded_typed(typed);
    if (needle.empty())
        return true;
    std::u16string haystack;
    fold_table().fold(text, haystack);
    return haystack.find(needle) != std::u16string::npos;
}

void SearchIndex::clear()
{
    // Swapping with an empty temporary releases the memory, which clear() would keep.
    std::u16string().swap(folded);
    std::vector<std::uint32_t>().swap(starts);
}

void SearchIndex::reserve(size_t entries, size_t characters)
{
    starts.reserve(entries);
    // One extra unit per entry for the closing U+0000.
    folded.reserve(characters + entries);
}

void SearchIndex::append(QStringView entry)
{
    starts.push_back(static_cast<std::uint32_t>(folded.size()));
    fold_table().fold(entry, folded);
    close_entry();
}

void SearchIndex::append_utf8(std::string_view entry)
{
    // Kept between calls so that its capacity is reused.
    thread_local std::u16string units;
    units.clear();
    decode_utf8(entry, units);
    starts.push_back(static_cast<std::uint32_t>(folded.size()));
    fold_table().fold(QStringView(units.data(), static_cast<qsizetype>(units.size())), folded);
    close_entry();
}

void SearchIndex::close_entry() { folded += u'\0'; }

std::vector<int> SearchIndex::find(QStringView typed) const
{
    std::vector<int> found;
    const std::u16string needle = folded_typed(typed);
    if (needle.empty()) {
        found.resize(starts.size());
        for (size_t i = 0; i < found.size(); ++i)
            found[i] = static_cast<int>(i);
        return found;
    }
    const std::u16string_view all(folded);
    size_t from = 0;
    for (;;) {
        const size_t hit = all.find(needle, from);
        if (hit == std::u16string_view::npos)
            return found;
        // The entry holding the hit; the search goes on after that entry.
        const auto entry = std::upper_bound(starts.begin(), starts.end(), static_cast<std::uint32_t>(hit)) - 1;
        found.push_back(static_cast<int>(entry - starts.begin()));
        // With "ab" and "cab" the string is ab, U+0000, cab, U+0000 and the starts are 0 and 3.
        // Typing "ab" hits 0, resumes at 3, then hits 4, which belongs to entry 1. Leaving the
        // entry after a hit lists it once.
        from = entry + 1 == starts.end() ? all.size() : *(entry + 1);
    }
}
