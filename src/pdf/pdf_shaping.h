#pragma once
// The visual order of a line that mixes directions (ICU's bidirectional
// algorithm); the shaping itself is the faces' own (pdf_fonts.h).

#include <QString>

#include <vector>

namespace pdf {

// A stretch of a line in one direction, in visual order.
struct DirectionRun {
    int start = 0; // into the line's text, logical order
    int length = 0;
    bool right_to_left = false;
};

// Whether `text` holds a right-to-left character (Hebrew, Arabic, ...).
bool has_right_to_left(const QString& text);
// The runs of a left-to-right line in the order they are drawn, left to right.
std::vector<DirectionRun> visual_runs(const QString& line);

} // namespace pdf
