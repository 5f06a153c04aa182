#pragma once
// Texts of the faces that Qt shapes, shaped once per font and text and kept as
// glyph runs: a long invoice draws the same names, quantities and amounts row
// after row, and drawing a kept run skips Qt's shaping of it. A text met only
// once is not worth keeping: it is kept from its second drawing on. The runs
// are those Qt's own text drawing would draw, placed from the text's left end
// on its baseline. Left to right only.

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>

#include <map>

class QPaintDevice;

namespace pdf {

class GlyphRuns {
public:
    // Fonts resolve against `device`, the one the runs are drawn on.
    explicit GlyphRuns(QPaintDevice* device) : device(device) { }

    // The runs of `text` in `font`, or null the first time it is asked for:
    // then Qt's text drawing draws it. `font_key` tells the fonts apart (one
    // key per font).
    const QList<QGlyphRun>* of(int font_key, const QFont& font, const QString& text);

private:
    QPaintDevice* device;
    // Per font: a text's runs, empty while it was met only once.
    std::map<int, QHash<QString, QList<QGlyphRun>>> kept;
};

} // namespace pdf
