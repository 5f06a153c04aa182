#pragma once
// The record of the text drawn on the pages, per face, which the final pass over
// the PDF reads to map every glyph back to the text it was drawn for.

#include "pdf/pdf_fonts.h"
#include "pdf/pdf_text_maps.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <array>
#include <map>
#include <vector>

namespace pdf {

class DrawnText {
public:
    explicit DrawnText(const Fonts& fonts) : fonts(fonts) { }

    // Text drawn through Qt's text drawing.
    void note_drawn(Face face, const QString& text);
    // Which text each glyph of a shaped run stands for: within a cluster, a glyph
    // that is a letter's own glyph stands for that letter; the letters left over
    // go to the first glyph that has none (a joined form, a conjunct). A glyph
    // keeps the text it was first given; a run whose glyphs then do not spell
    // its text carries the text whole.
    void note_shaped(Face face, const QString& text, const ShapedRun& run, bool right_to_left);
    // What each face drew, for the faces that drew anything; the record is spent.
    std::vector<FaceUse> take_uses();

private:
    // The glyph runs drawn in one script face, for the final pass.
    struct ShapedUse {
        std::vector<quint32> order; // glyphs in the order first drawn
        QSet<quint32> seen;
        QHash<quint32, QString> text;
        int runs = 0;
        std::map<int, QString> actual_text;
    };

    const Fonts& fonts;
    // The characters drawn per face through Qt (Basic Multilingual Plane as flags, the rest as a set).
    std::array<std::vector<bool>, face_count> drawn_bmp;
    std::array<QSet<char32_t>, face_count> drawn_other;
    std::array<ShapedUse, face_count> shaped;
};

} // namespace pdf
