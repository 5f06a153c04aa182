#pragma once
// Mends the PDF that QPdfWriter writes:
// - a subsetted font is named with its subset tag (ABCDEF+Name) on the font
//   objects too, not only on its descriptor, as PDF readers expect;
// - each glyph's character in the ToUnicode map is the character that was
//   drawn, not merely the lowest code point sharing its glyph (Qt's choice, which
//   turns 日 into the radical ⽇ and a space into a tab), so text extracts as typed;
// - Qt places every glyph with an operator of its own; each run of text becomes
//   one TJ array (a third of the size), kerning kept as corrections.
// The file is rewritten object by object with a new cross-reference table.

#include "status.h"

#include <QByteArray>
#include <QRawFont>
#include <QSet>

#include <vector>

namespace pdf {

// The characters drawn in one face, the face known by its PostScript name.
struct FaceUse {
    QByteArray postscript;
    QRawFont raw;
    QSet<char32_t> chars;
};

Status mend_pdf(QByteArray& pdf, const std::vector<FaceUse>& uses);

} // namespace pdf
