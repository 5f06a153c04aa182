#pragma once
// One job of the pass over the written PDF (pdf_mend.h): each glyph's text in
// the ToUnicode map is the text that was drawn with it, not merely the lowest
// code point sharing its glyph (Qt's choice, which turns 日 into the radical ⽇
// and a space into a tab), so text extracts as typed; glyphs of shaped scripts
// map to the letters they were shaped from, and a run whose glyphs do not spell
// its text in order (Indic reordering, conjuncts) carries that text as its
// ActualText. Fonts of a form it does not recognise are left as Qt wrote them.

#include "pdf/pdf_objects.h"

#include <QByteArray>
#include <QHash>
#include <QRawFont>
#include <QSet>

#include <map>
#include <vector>

namespace pdf {

// What was drawn in one face, the face known by its PostScript name.
struct FaceUse {
    QByteArray postscript;
    QRawFont raw;
    QSet<char32_t> chars; // drawn through Qt's text drawing
    // Faces drawn as glyph runs: the glyphs in the order first drawn (the order
    // in which the PDF writer numbers them), and the text each glyph stands for.
    std::vector<quint32> glyphs;
    QHash<quint32, QString> glyph_text;
    int runs = 0; // glyph runs drawn, in the order of the pages
    // The runs (by their place in that order) whose glyphs do not spell their
    // text in reading order: the text as typed.
    std::map<int, QString> actual_text;
};

void map_text(ObjectTable& table, const std::vector<FaceUse>& uses);

} // namespace pdf
