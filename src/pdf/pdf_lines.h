#pragma once
// Line breaking of the printed page, apart from any painter: a text is cut into
// words, each word into pieces of one face, and the words are set into lines of
// a given width. Widths come from the caller's measuring functions, so the rules
// can be exercised with made-up widths.

#include "pdf/pdf_fonts.h"
#include "pdf/pdf_spaces.h"

#include <QString>

#include <functional>
#include <vector>

namespace pdf {

// A piece of a paragraph: text in the regular or bold face, or a line break.
struct Run {
    QString text;
    bool bold = false;
    bool line_break = false;
};

// A piece of text in one face: the unit that is measured and drawn.
struct Piece {
    QString text;
    Face face = Face::Sans;
    double width = 0;
};

// Text between two break opportunities.
struct Word {
    int first = 0; // into the pieces
    int count = 0;
    double width = 0;
    bool space_before = false; // a collapsed space stands before it
    int breaks_before = 0; // forced line breaks before it
    bool bold = false;
    bool hyphen_break = false; // a piece of a split word: a break before it takes a hyphen
    bool hyphenated = false; // its last piece is a hyphen that breaking added
    bool syllable = false; // cut from a wider word at its hyphenation points
};

struct LineText {
    int first_word = 0;
    int word_count = 0;
    double width = 0;
};

// A text broken into lines: the result of laying out a paragraph or a cell.
struct TextBlock {
    std::vector<Piece> pieces;
    std::vector<Word> words;
    std::vector<LineText> lines;
    int trailing_breaks = 0; // forced line breaks after the last word
    double size = 10; // points
};

// How a text is cut into faces and measured, at one size.
struct Measure {
    std::function<void(const QString& text, bool bold, std::vector<Segment>& out)> split;
    std::function<double(const QString& text, Face face)> width;
    std::function<double(Face face)> space;
    // Where a word may take a hyphen by its language's rules (pdf_hyphens);
    // without it a word wider than a line is cut between any two letters.
    std::function<std::vector<int>(const QString& word)> hyphen_points;
};

// Cuts runs of text into words: at white space, around ideographs (closing
// punctuation staying with the character before it), and between the words of
// scripts written without spaces (Thai, Lao, Khmer, Myanmar). With
// `keep_line_breaks` a typed line break ends a line; otherwise it is white space.
void tokenize(const std::vector<Run>& runs, bool keep_line_breaks, const Measure& measure, TextBlock& block);

// The common cell: a text in single spaces, laid out as one line when it fits
// `width`. False (and `block` left empty) when it needs the general way.
bool single_line(const QString& text, bool bold, double width, const Measure& measure, TextBlock& block);

// Greedy line breaking at `width`. With `split_words` a word wider than a line
// is cut at its hyphenation points where the measure knows them, and a piece
// still wider between its characters (never inside a cluster of a base and its
// marks), a line ending inside a Latin, Cyrillic or Greek word with a hyphen;
// without, it stands alone on a line that it overfills.
void break_lines(TextBlock& block, double width, const Measure& measure, bool split_words = true);

// The width of the widest word, and of the whole text set on one line (forced
// line breaks left aside).
double widest_word(const TextBlock& block);
double one_line_width(const TextBlock& block, const Measure& measure);

// The width of the space after the last piece of `word`.
double space_after(const TextBlock& block, const Word& word, const Measure& measure);

} // namespace pdf
