/*
 * Turns runs of text into measured words and sets these into lines no wider than asked where the
 * words allow it. The tokenizer cuts the runs at spaces, breaks, changes of weight and script
 * rules, and appends words and their pieces to a block. Line breaking then fills lines from these
 * words, splitting a too wide one in place when allowed. Words name their pieces, and lines their
 * words, by index, so new pieces are appended and old ones stay where they are. A short plain text
 * can skip both steps and become one word on one line.
 */
#include "pdf/pdf_lines.h"

#include <QTextBoundaryFinder>

#include <unicode/ubrk.h>

#include <algorithm>
#include <memory>

namespace pdf {


namespace {

// Characters between which a line may break without a space (Chinese, Japanese, Korean).
bool is_ideographic(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x2FFF) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3100 && c <= 0x31FF)
           || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF)
           || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Punctuation that stays on the line of the character before it.
bool is_closing(char32_t c)
{
    // The range test comes first because the cast to one code unit would cut a larger code point
    // down to some unrelated character.
    static const QString closing = QStringLiteral("，。、：；！？）】」』》〉％,.:;!?)]}%");
    return c < 0x10000 && closing.contains(QChar(char16_t(c)));
}

// Scripts written without spaces between words: Thai, Lao, Myanmar, Khmer.
bool is_unspaced_script(char32_t c)
{
    return (c >= 0x0E00 && c <= 0x0EFF) || (c >= 0x1000 && c <= 0x109F) || (c >= 0x1780 && c <= 0x17FF);
}

struct BreakIteratorClose {
    void operator()(UBreakIterator* it) const { ubrk_close(it); }
};

// Where a word of an unspaced script may break, by ICU's dictionaries: offsets
// into `text`, the last one its end. Just the end when ICU cannot tell.
std::vector<int> word_ends(const QString& text)
{
    // Opened once per thread and kept, since an iterator carries its text and position and cannot
    // serve two threads at once. A failed opening leaves it null, and words then stay whole.
    thread_local std::unique_ptr<UBreakIterator, BreakIteratorClose> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator* it = ubrk_open(UBRK_LINE, "th", nullptr, 0, &status);
        return std::unique_ptr<UBreakIterator, BreakIteratorClose>(U_SUCCESS(status) ? it : nullptr);
    }();
    std::vector<int> ends;
    if (iterator) {
        UErrorCode status = U_ZERO_ERROR;
        // ICU refers to the text rather than copying it, so `text` has to live through the loop
        // below. The offsets count UTF-16 units, as QString does.
        ubrk_setText(iterator.get(), reinterpret_cast<const UChar*>(text.utf16()), text.size(), &status);
        if (U_SUCCESS(status)) {
            for (int at = ubrk_next(iterator.get()); at != UBRK_DONE; at = ubrk_next(iterator.get()))
                ends.push_back(at);
        }
    }
    // The caller cuts the word from one end to the next, so a list that stopped short of the size
    // would lose the rest of the text.
    if (ends.empty() || ends.back() != text.size())
        ends = {int(text.size())};
    return ends;
}

} // namespace

namespace {

// Cuts runs into words, one character at a time; see tokenize.
class Tokenizer {
public:
    Tokenizer(bool keep_line_breaks, const Measure& measure, TextBlock& block)
        : keep_line_breaks(keep_line_breaks), measure(measure), block(block)
    {
    }

    void run(const Run& run)
    {
        if (run.line_break) {
            line_break();
            return;
        }
        // A word has a single weight, so a change ends it, before `word_bold` changes because
        // add_word reads it. No space is noted: a regular "ab" followed by a bold "cd" becomes two
        // words set close together.
        if (run.bold != word_bold)
            flush();
        word_bold = run.bold;
        const QChar* chars = run.text.constData();
        const int size = run.text.size();
        for (int i = 0; i < size; ++i)
            i += character(chars, i, size) - 1;
    }

    void finish()
    {
        flush();
        // Breaks after the last word have no word to carry them, so they are handed over apart and
        // become empty lines in break_lines.
        block.trailing_breaks = pending_breaks;
    }

private:
    // Takes the character at `i`; returns how many code units it used.
    int character(const QChar* chars, int i, int size)
    {
        const QChar ch = chars[i];
        // Tested before white space, so that a kept break which also counts as a space still ends
        // the line.
        if (keep_line_breaks && is_line_break(ch.unicode())) {
            line_break();
            return ch == '\r' && i + 1 < size && chars[i + 1] == '\n' ? 2 : 1; // "\r\n" is one break
        }
        // A flag rather than a count: a whole run of white space leaves one space before the next
        // word.
        if (is_space(ch.unicode())) {
            flush();
            pending_space = true;
            last_ideographic = false;
            return 1;
        }
        char32_t c = ch.unicode();
        int width = 1;
        if (ch.isHighSurrogate() && i + 1 < size && chars[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(ch, chars[i + 1]);
            width = 2;
        }
        // An ideographic character starts a new word, and so does the character after it unless it
        // is closing punctuation. "日本。語" gives the words "日", "本。" and "語", so the full stop
        // cannot start a line.
        const bool ideographic = is_ideographic(c);
        if (ideographic || (last_ideographic && !is_closing(c)))
            flush();
        word.append(chars + i, width);
        unspaced = unspaced || is_unspaced_script(c);
        last_ideographic = ideographic;
        return width;
    }

    void add_word(const QString& text)
    {
        Word w;
        w.first = int(block.pieces.size());
        // The first word and a word after a break start a line, where a space would only indent
        // them.
        w.space_before = pending_space && pending_breaks == 0 && !block.words.empty();
        w.breaks_before = pending_breaks;
        w.bold = word_bold;
        segments.clear();
        // A word gets one piece per segment that the split returns, each with its own face; its
        // width is the sum of theirs.
        measure.split(text, word_bold, segments);
        for (const Segment& s : segments) {
            Piece piece{segments.size() == 1 ? text : text.mid(s.start, s.length), s.face, 0};
            piece.width = measure.width(piece.text, s.face);
            w.width += piece.width;
            block.pieces.push_back(std::move(piece));
        }
        w.count = int(block.pieces.size()) - w.first;
        block.words.push_back(w);
        // Cleared here, so that when flush adds several words from one unspaced stretch, just the
        // first carries the space and the breaks.
        pending_space = false;
        pending_breaks = 0;
    }

    // With no word collected nothing happens, and a pending space or break waits for the next
    // word.
    void flush()
    {
        if (word.isEmpty())
            return;
        if (unspaced) {
            int start = 0;
            for (const int end : word_ends(word)) {
                add_word(word.mid(start, end - start));
                start = end;
            }
        } else {
            add_word(word);
        }
        word.clear();
        unspaced = false;
    }

    // Breaks add up on the next word: in "a\n\nb" the word "b" gets two, which end the line of "a"
    // and then an empty one.
    void line_break()
    {
        flush();
        ++pending_breaks;
        pending_space = false;
        last_ideographic = false;
    }

    const bool keep_line_breaks;
    const Measure& measure;
    TextBlock& block;
    std::vector<Segment> segments;
    QString word;
    bool pending_space = false;
    int pending_breaks = 0;
    bool word_bold = false;
    bool last_ideographic = false;
    bool unspaced = false; // the word holds letters of an unspaced script
};

} // namespace

// Appends to the block's words and pieces without clearing them, and leaves the lines to
// break_lines.
void tokenize(const std::vector<Run>& runs, bool keep_line_breaks, const Measure& measure, TextBlock& block)
{
    Tokenizer tokenizer(keep_line_breaks, measure, block);
    for (const Run& run : runs)
        tokenizer.run(run);
    tokenizer.finish();
}

// Measures the whole text, inner spaces included, as one word. The block must come in empty, since
// the word and the line are entered as the first ones. False means that the text needs tokenize
// and break_lines instead.
bool single_line(const QString& text, bool bold, double width, const Measure& measure, TextBlock& block)
{
    if (text.isEmpty() || text.size() > 200)
        return false;
    const QChar* chars = text.constData();
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = chars[i];
        // Lets through just single plain spaces between other characters. Space at either end,
        // double spaces, tabs and breaks would have to be collapsed or end a line, which is the
        // tokenizer's work.
        if (is_space(ch.unicode()) && (ch != ' ' || i == 0 || i + 1 == text.size() || chars[i + 1] == ' '))
            return false;
    }
    std::vector<Segment> segments;
    measure.split(text, bold, segments);
    Word word;
    word.bold = bold;
    for (const Segment& s : segments) {
        Piece piece{segments.size() == 1 ? text : text.mid(s.start, s.length), s.face, 0};
        piece.width = measure.width(piece.text, s.face);
        word.width += piece.width;
        block.pieces.push_back(std::move(piece));
    }
    if (word.width > width) {
        // Leaves no pieces behind, so the block can still be tokenized.
        block.pieces.clear();
        return false;
    }
    word.count = int(block.pieces.size());
    block.words.push_back(word);
    block.lines.push_back({0, 1, word.width});
    return true;
}

namespace {

// Scripts whose words take a hyphen where a line breaks inside them.
bool hyphenates(QChar c)
{
    const QChar::Script script = c.script();
    return c.isLetter()
           && (script == QChar::Script_Latin || script == QChar::Script_Cyrillic || script == QChar::Script_Greek);
}

// Splits a word wider than a line into words of one character each (a base
// character with its marks, or a surrogate pair, counting as one); a break
// between two letters of a hyphenating script takes a hyphen.
void split_wide_word(TextBlock& block, size_t index, const Measure& measure)
{
    const Word wide = block.words[index];
    std::vector<Word> parts;
    std::vector<Piece> pieces;
    QChar before;
    for (int p = wide.first; p < wide.first + wide.count; ++p) {
        const Piece& piece = block.pieces[size_t(p)];
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, piece.text);
        int start = 0;
        for (int end = clusters.toNextBoundary(); end > 0; end = clusters.toNextBoundary()) {
            Word part;
            // The new pieces wait in a list of their own, because `piece` refers into the block's
            // vector and appending there could move it. The index counts ahead: with 5 pieces in
            // the block, the third part gets 5 + 2 = 7.
            part.first = int(block.pieces.size() + pieces.size());
            part.count = 1;
            part.bold = wide.bold;
            if (parts.empty()) {
                part.space_before = wide.space_before;
                part.breaks_before = wide.breaks_before;
                part.hyphen_break = wide.hyphen_break; // a syllable keeps its hyphen point
            } else {
                part.hyphen_break = hyphenates(before) && hyphenates(piece.text.at(start));
            }
            Piece one{piece.text.mid(start, end - start), piece.face, 0};
            one.width = measure.width(one.text, one.face);
            part.width = one.width;
            before = piece.text.at(end - 1);
            pieces.push_back(std::move(one));
            parts.push_back(part);
            start = end;
        }
    }
    // A single character cannot be cut further; the word stays as it is, even if wider than the
    // line.
    if (parts.size() < 2)
        return;
    for (Piece& piece : pieces)
        block.pieces.push_back(std::move(piece));
    block.words.erase(block.words.begin() + long(index));
    block.words.insert(block.words.begin() + long(index), parts.begin(), parts.end());
}

// Cuts a word of one face wider than a line into its syllables at the
// language's hyphenation points; false where there are none.
bool split_at_hyphens(TextBlock& block, size_t index, const Measure& measure)
{
    const Word wide = block.words[index];
    if (!measure.hyphen_points || wide.count != 1)
        return false;
    // A copy, since the loop appends to the vector it comes from.
    const Piece piece = block.pieces[size_t(wide.first)];
    const std::vector<int> points = measure.hyphen_points(piece.text);
    if (points.empty())
        return false;
    std::vector<Word> parts;
    int start = 0;
    // One round more than there are points, to take the last syllable: points 2 and 5 in a word of
    // 8 units give 0-2, 2-5 and 5-8. A point that would make an empty syllable is skipped.
    for (size_t k = 0; k <= points.size(); ++k) {
        const int end = k < points.size() ? points[k] : int(piece.text.size());
        if (end <= start)
            continue;
        Piece one{piece.text.mid(start, end - start), piece.face, 0};
        one.width = measure.width(one.text, one.face);
        Word part;
        part.first = int(block.pieces.size());
        part.count = 1;
        part.bold = wide.bold;
        part.width = one.width;
        // Tells break_lines not to look for hyphenation points in this part again; if still too
        // wide, it is cut into characters.
        part.syllable = true;
        if (parts.empty()) {
            part.space_before = wide.space_before;
            part.breaks_before = wide.breaks_before;
        } else {
            part.hyphen_break = true;
        }
        block.pieces.push_back(std::move(one));
        parts.push_back(part);
        start = end;
    }
    block.words.erase(block.words.begin() + long(index));
    block.words.insert(block.words.begin() + long(index), parts.begin(), parts.end());
    return true;
}

double hyphen_width(const TextBlock& block, const Word& word, const Measure& measure)
{
    return measure.width(QStringLiteral("-"), block.pieces[size_t(word.first + word.count - 1)].face);
}

// Ends `word` with a hyphen: its pieces again at the end of the block, and one more.
void add_hyphen(TextBlock& block, Word& word, const Measure& measure)
{
    // A word's pieces must lie side by side and the hyphen can only go at the end of the vector,
    // so they are copied there first. The old ones remain unused.
    const int first = int(block.pieces.size());
    for (int p = word.first; p < word.first + word.count; ++p)
        block.pieces.push_back(block.pieces[size_t(p)]);
    Piece hyphen{QStringLiteral("-"), block.pieces.back().face, hyphen_width(block, word, measure)};
    block.pieces.push_back(hyphen);
    word.first = first;
    word.count += 1;
    word.width += hyphen.width;
    word.hyphenated = true;
}

// Takes back the hyphens of an earlier breaking of the same block.
void remove_hyphens(TextBlock& block)
{
    for (Word& word : block.words)
        if (word.hyphenated) {
            // Lowered first, so that first + count names the hyphen's own piece, whose width is
            // then taken off. The piece itself stays in the block.
            word.count -= 1;
            word.width -= block.pieces[size_t(word.first + word.count)].width;
            word.hyphenated = false;
        }
}

} // namespace

double space_after(const TextBlock& block, const Word& word, const Measure& measure)
{
    return measure.space(block.pieces[size_t(word.first + word.count - 1)].face);
}

// Fills each line with as many words as fit. A block may be broken again at another width: lines
// and hyphens are made anew, while words split earlier stay split and join up again without a
// space where they fit. Without `split_words`, a too wide word sticks out of its line.
void break_lines(TextBlock& block, double width, const Measure& measure, bool split_words)
{
    remove_hyphens(block);
    block.lines.clear();
    LineText line;
    auto end_line = [&](bool hyphen) {
        if (hyphen && line.word_count > 0) {
            Word& last = block.words[size_t(line.first_word + line.word_count - 1)];
            const double before = last.width;
            add_hyphen(block, last, measure);
            line.width += last.width - before;
        }
        block.lines.push_back(line);
        line = LineText{};
    };
    for (size_t i = 0; i < block.words.size(); ++i) {
        if (split_words && block.words[i].width > width) {
            // Splitting puts the parts in place of word `i`, so the second test sees the first
            // syllable; the others are tested when the loop reaches them.
            if (!block.words[i].syllable)
                split_at_hyphens(block, i, measure);
            if (block.words[i].width > width)
                split_wide_word(block, i, measure);
        }
        // Taken only after the splitting, which moves the words in their vector.
        const Word& word = block.words[i];
        for (int k = 0; k < word.breaks_before; ++k)
            end_line(false);
        const double space =
            (word.space_before && line.word_count > 0) ? space_after(block, block.words[i - 1], measure) : 0;
        // Room for the hyphen that a break right after this piece of a word would need.
        const bool inside = i + 1 < block.words.size() && block.words[i + 1].hyphen_break;
        // With a width of 50, a line at 40, a syllable of 8 and a hyphen of 4, the syllable moves
        // on: it would fit at 48, but a break after it would need 52.
        const double tail = inside ? hyphen_width(block, word, measure) : 0;
        // An empty line takes its word whatever the width, so no blank line comes before a wide
        // word. The small allowance keeps rounding from pushing out a word that fits exactly. The
        // hyphen goes to the word before, when this one continues it.
        if (line.word_count > 0 && line.width + space + word.width + tail > width + 1e-6)
            end_line(word.hyphen_break);
        if (line.word_count == 0) {
            line.first_word = int(i);
            line.width = block.words[i].width;
        } else {
            line.width += space + block.words[i].width;
        }
        ++line.word_count;
    }
    // Added even when there are no words, so an empty block still has one line. The text "a" with
    // one kept break after it gives two, the second empty.
    block.lines.push_back(line);
    for (int k = 0; k < block.trailing_breaks; ++k)
        block.lines.push_back(LineText{});
}

// Takes the words as they stand, 0 if there are none; after break_lines they may be split or carry
// a hyphen.
double widest_word(const TextBlock& block)
{
    double widest = 0;
    for (const Word& word : block.words)
        widest = std::max(widest, word.width);
    return widest;
}

// The breaks before a word count as one space however many they are, so "a\n\nb" measures as "a
// b". Trailing breaks add nothing.
double one_line_width(const TextBlock& block, const Measure& measure)
{
    double width = 0;
    for (size_t i = 0; i < block.words.size(); ++i) {
        if (i > 0 && (block.words[i].space_before || block.words[i].breaks_before > 0))
            width += space_after(block, block.words[i - 1], measure);
        width += block.words[i].width;
    }
    return width;
}

} // namespace pdf
