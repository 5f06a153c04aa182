/*
 * Folds texts to a plain UTF-8 form and searches them by bytes. One table, built at the first
 * folding, holds the folded form of each first-plane character; texts are folded through it into a
 * buffer of the thread and then copied out. SearchIndex joins the folded entries into one long
 * string with a NUL after each part, and typed text loses its NULs, so a match cannot cross a
 * boundary. Entry and typed text must go through the same table, or equal letters would no longer
 * give equal bytes.
 */
#include "locale/text_search.h"

#include <QVector>

#include <algorithm>
#include <array>
#include <memory>

namespace {

// Letters that have no decomposition but that people type without their stroke.
struct Plain {
    char32_t letter;
    const char* as;
};
constexpr std::array<Plain, 8> plain_letters{{
    {U'\u00DF', "ss"}, // ß (ẞ folds to it)
    {U'\u0111', "d"},  // đ (Đ folds to it)
    {U'\u00F8', "o"},  // ø
    {U'\u0142', "l"},  // ł
    {U'\u00E6', "ae"}, // æ
    {U'\u0153', "oe"}, // œ
    {U'\u0131', "i"},  // ı
    {U'\u0127', "h"},  // ħ
}};

// Stands in for input that is no character: half a surrogate pair or a malformed UTF-8 sequence.
constexpr char32_t replacement = 0xFFFD;

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// A Hangul syllable decomposes into its letters, with no case and no marks to
// drop: kept whole, as typed, which saves a third of the table's making.
bool is_hangul_syllable(char32_t c) { return c >= 0xAC00 && c <= 0xD7A3; }

// Writes `c` as UTF-8 at `out`; returns the end.
char* put_utf8(char32_t c, char* out)
{
    // Writes one to four bytes without a check, so the caller must provide the room. Example:
    // U+0111 gives 0xC0 | 4 = 0xC4 and 0x80 | 0x11 = 0x91.
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// The folded form, in UTF-8, of every character of the first plane, made once:
// character c folds to pool[at[c] .. at[c + 1]). Characters beyond the first
// plane are kept as they are; control characters become NUL.
class FoldTable {
public:
    FoldTable()
    {
        pool.reserve(200000);
        for (char32_t c = 0; c <= 0xFFFF; ++c) {
            // The start is noted before anything is added. A combining mark adds nothing, so its
            // start equals the next one and it folds to no bytes.
            at[c] = static_cast<std::uint32_t>(pool.size());
            const QChar q(static_cast<char16_t>(c));
            if (q.isSurrogate())
                add(replacement); // never asked: pairs are read as one character
            else if (is_control(c))
                pool += '\0';
            else if (q.decompositionTag() == QChar::NoDecomposition || is_hangul_syllable(c))
                add_folded(c);
            else
                for (const uint part : QString(q).normalized(QString::NormalizationForm_KD).toUcs4())
                    add_folded(part);
            longest = std::max(longest, pool.size() - at[c]);
        }
        // One more start closes the range of the last character, U+FFFF, because fold() reads at[c
        // + 1].
        at[0x10000] = static_cast<std::uint32_t>(pool.size());
        // An ASCII character folds to exactly one byte, a small letter, itself or NUL, so a single
        // char per entry is enough for the fast path.
        for (size_t c = 0; c < ascii.size(); ++c)
            ascii[c] = pool[at[c]];
    }

    // The most bytes one character of the input (UTF-16 unit or UTF-8 byte) can fold to.
    size_t room_per_unit() const { return std::max<size_t>(longest, 4); }

    // Returns the new end of the output. There is no bounds check: the buffer must come from
    // scratch(), sized for the whole input.
    char* fold(char32_t c, char* out) const
    {
        if (c >= 0x10000)
            return put_utf8(c, out);
        const std::uint32_t from = at[c], to = at[c + 1];
        for (std::uint32_t i = from; i < to; ++i)
            *out++ = pool[i];
        return out;
    }

    char* fold_utf16(QStringView text, char* out) const
    {
        const QChar* s = text.data();
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = s[i].unicode();
            if (u < 0x80) {
                *out++ = ascii[u];
            } else if (!QChar::isSurrogate(u)) {
                out = fold(u, out);
            } else if (QChar::isHighSurrogate(u) && i + 1 < n && s[i + 1].isLowSurrogate()) {
                // A surrogate pair is one character; the extra step of `i` skips its second half.
                out = fold(QChar::surrogateToUcs4(u, s[i + 1].unicode()), out);
                ++i;
            } else {
                out = fold(replacement, out);
            }
        }
        return out;
    }

    char* fold_utf8(std::string_view text, char* out) const
    {
        const auto* s = reinterpret_cast<const unsigned char*>(text.data());
        const size_t n = text.size();
        size_t i = 0;
        while (i < n) {
            const unsigned char b = s[i];
            if (b < 0x80) {
                *out++ = ascii[b];
                ++i;
                continue;
            }
            // The number of continuation bytes the lead byte announces. It is 0 for a stray
            // continuation byte and for 0xF8 and above, which makes the sequence invalid below.
            const size_t extra = b >= 0xF8 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
            // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three
            // further bytes. For C4 91 that is 4, and (4 << 6) | 0x11 gives U+0111.
            char32_t c = b & (0x3F >> extra);
            // The length is checked first, so that the loop does not read beyond the end of a text
            // cut off inside a character.
            bool valid = extra > 0 && i + extra < n;
            for (size_t k = 1; valid && k <= extra; ++k) {
                valid = (s[i + k] & 0xC0) == 0x80;
                c = (c << 6) | (s[i + k] & 0x3F);
            }
            if (!valid || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
                out = fold(replacement, out);
                // Only one byte is skipped, so a valid character right after a broken lead byte is
                // still read.
                ++i;
                continue;
            }
            out = fold(c, out);
            i += extra + 1;
        }
        return out;
    }

private:
    void add(char32_t c)
    {
        char bytes[4];
        pool.append(bytes, static_cast<size_t>(put_utf8(c, bytes) - bytes));
    }

    void add_folded(char32_t c)
    {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing)
            return;
        // Case goes first, so plain_letters needs just the small letters: ẞ becomes ß and then
        // "ss".
        const char32_t folded = QChar::toCaseFolded(c);
        for (const Plain& p : plain_letters)
            if (p.letter == folded) {
                pool += p.as;
                return;
            }
        add(folded);
    }

    std::string pool;
    std::array<std::uint32_t, 0x10001> at{};
    std::array<char, 128> ascii{};
    size_t longest = 0;
};

const FoldTable& fold_table()
{
    static const auto table = std::make_unique<FoldTable>();
    return *table;
}

// A buffer with room for the folding of `units` input units, reused by every
// folding of the thread.
char* scratch(size_t units)
{
    // The buffer belongs to the thread, so threads can fold at the same time. The next call on the
    // same thread overwrites it or, when it must grow, frees it: copy the result out before
    // folding again.
    thread_local std::unique_ptr<char[]> room;
    thread_local size_t room_size = 0;
    const size_t wanted = units * fold_table().room_per_unit();
    if (wanted > room_size) {
        room_size = std::max(wanted, size_t(64) << 10);
        room = std::make_unique<char[]>(room_size);
    }
    return room.get();
}

std::string fold_utf16(QStringView text)
{
    char* room = scratch(static_cast<size_t>(text.size()));
    return std::string(room, fold_table().fold_utf16(text, room));
}

// `typed` folded, without the NULs that only separate entries.
std::string folded_typed(QStringView typed)
{
    // A pasted line break disappears here: "ab", a break and "cd" search for "abcd".
    std::string out = fold_utf16(typed);
    out.erase(std::remove(out.begin(), out.end(), '\0'), out.end());
    return out;
}

std::vector<int> all_entries(size_t count)
{
    std::vector<int> all(count);
    for (size_t i = 0; i < count; ++i)
        all[i] = static_cast<int>(i);
    return all;
}

} // namespace

QString fold_for_search(QStringView text)
{
    const std::string folded = fold_utf16(text);
    // The size is passed along because the folded text may contain NULs, which would otherwise end
    // it early.
    return QString::fromUtf8(folded.data(), static_cast<int>(folded.size()));
}

bool search_contains(QStringView text, QStringView typed)
{
    return fold_utf16(text).find(folded_typed(typed)) != std::string::npos;
}

bool search_narrows(QStringView typed, QStringView previous)
{
    // Folded substring is the test: "ceva" narrows "cev", but "ce" does not, since it may be in
    // entries that the search for "cev" left out. An empty `previous` is narrowed by any text.
    return folded_typed(typed).find(folded_typed(previous)) != std::string::npos;
}

void SearchIndex::clear()
{
    // Swapping with empty containers gives the memory back, which clear() would not promise.
    std::string().swap(folded);
    std::vector<std::uint32_t>().swap(starts);
}

void SearchIndex::reserve(size_t entries, size_t bytes)
{
    starts.reserve(entries);
    // Counts one NUL per entry; entries of several parts need more, and the string then grows by
    // itself.
    folded.reserve(bytes + entries);
}

void SearchIndex::append(QStringView entry)
{
    char* room = scratch(static_cast<size_t>(entry.size()) + 1);
    char* end = fold_table().fold_utf16(entry, room);
    *end++ = '\0';
    // The start must be taken before the entry is appended. Starts have 32 bits, so the folded
    // text has to stay below 4 GiB.
    starts.push_back(static_cast<std::uint32_t>(folded.size()));
    folded.append(room, static_cast<size_t>(end - room));
}

void SearchIndex::append_utf8(std::initializer_list<std::string_view> parts)
{
    size_t units = 0;
    // One unit more per part leaves room for its NUL. The parts "Öl" and "A1" need 3 + 1 + 2 + 1 =
    // 7 units and are stored as "ol", NUL, "a1", NUL.
    for (const std::string_view part : parts)
        units += part.size() + 1;
    char* room = scratch(units);
    char* end = room;
    for (const std::string_view part : parts) {
        end = fold_table().fold_utf8(part, end);
        *end++ = '\0'; // between parts, and after the entry
    }
    starts.push_back(static_cast<std::uint32_t>(folded.size()));
    folded.append(room, static_cast<size_t>(end - room));
}

// Searches the joined string in one pass instead of entry by entry. With "ab" and "b" stored,
// starts are 0 and 3: the needle "b" hits at 1, which is entry 0, goes on from 3, and hits there
// for entry 1.
std::vector<int> SearchIndex::find(QStringView typed) const
{
    const std::string needle = folded_typed(typed);
    if (needle.empty())
        return all_entries(starts.size());
    std::vector<int> found;
    const std::string_view all(folded);
    const size_t count = starts.size();
    size_t entry = 0;
    size_t from = 0;
    for (;;) {
        const size_t hit = all.find(needle, from);
        if (hit == std::string_view::npos)
            return found;
        // Hits come in order: the entry holding this one is at or after the last.
        while (entry + 1 < count && starts[entry + 1] <= hit)
            ++entry;
        found.push_back(static_cast<int>(entry));
        // Going on at the next entry's start reports an entry once, however many hits it has, and
        // keeps the positions ascending.
        from = entry + 1 < count ? starts[entry + 1] : all.size();
    }
}

std::vector<int> SearchIndex::find_among(QStringView typed, const std::vector<int>& among) const
{
    const std::string needle = folded_typed(typed);
    if (needle.empty())
        return among;
    std::vector<int> found;
    const std::string_view all(folded);
    for (const int entry : among) {
        // `among` must hold positions of this index as it is now; at() throws for one beyond its
        // end.
        const size_t from = starts.at(static_cast<size_t>(entry));
        const size_t to = static_cast<size_t>(entry) + 1 < starts.size() ? starts[static_cast<size_t>(entry) + 1]
                                                                           : all.size();
        if (all.substr(from, to - from).find(needle) != std::string_view::npos)
            found.push_back(entry);
    }
    return found;
}
