/*
 * Shapes a text on its second request and hands out the kept runs from then on; the first request
 * only leaves an empty entry as a mark that the text was met.
 */
#include "pdf/pdf_glyph_runs.h"

#include <QTextLayout>
#include <QTextOption>

namespace pdf {

// The pointer leads into the hash, where a later insertion may move the entries, so it should be
// used before the next call.
const QList<QGlyphRun>* GlyphRuns::of(int font_key, const QFont& font, const QString& text)
{
    QHash<QString, QList<QGlyphRun>>& runs = kept[font_key];
    const auto known = runs.find(text);
    if (known == runs.end()) {
        runs.insert(text, {});
        return nullptr;
    }
    if (!known->isEmpty())
        return &*known;
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    QList<QGlyphRun> shaped = line.isValid() ? line.glyphRuns() : QList<QGlyphRun>();
    // From the layout's top left to the baseline at the text's left end.
    const QPointF origin(line.isValid() ? line.x() : 0, line.isValid() ? line.y() + line.ascent() : 0);
    for (QGlyphRun& run : shaped) {
        QVector<QPointF> positions = run.positions();
        // With an ascent of 9 on a line at y = 0, a glyph on the baseline moves from y = 9 to y =
        // 0.
        for (QPointF& p : positions)
            p -= origin;
        run.setPositions(positions);
    }
    *known = std::move(shaped);
    return &*known;
}

} // namespace pdf
