// Painting the laid-out pages: lines of text face by face (shaped scripts as
// glyph runs, mixed directions in visual order), fills, grids, figures, footers.
#include "pdf/pdf_layout_p.h"

#include "pdf/pdf_shaping.h"

#include <QGlyphRun>

namespace pdf {

// Sets the painter's font when m is not the index it last set, then hands the colour to use_color.
// painter_metrics and painter_color mirror the painter's state, so code that changes font or pen
// directly has to reset them, as paint() does.
void Document::Impl::use_font(int m, const QColor& color)
{
    if (m != painter_metrics) {
        painter.setFont(metrics[size_t(m)].font);
        painter_metrics = m;
    }
    use_color(color);
}

void Document::Impl::use_color(const QColor& color)
{
    // A default QColor() in painter_color equals no valid colour, which is how paint() forces the
    // pen to be set again here.
    if (color != painter_color) {
        painter.setPen(color);
        painter_color = color;
    }
}

const QRawFont& Document::Impl::raw_font(Face face, double size)
{
    // Building a raw font from a QFont is done once for a face and size. The key holds the size
    // before scaling by unit_pt.
    auto it = raw_fonts.find({int(face), size});
    if (it == raw_fonts.end()) {
        QRawFont raw = QRawFont::fromFont(fonts.font(face, size));
        // The same size * unit_pt goes to fonts.shape in draw_text. If the two differed, the glyph
        // outlines would no longer match the spacing of their positions.
        raw.setPixelSize(size * unit_pt);
        it = raw_fonts.emplace(std::make_pair(int(face), size), raw).first;
    }
    return it->second;
}

// Draws `text` of one face and direction with its left end at x.
void Document::Impl::draw_text(
    const QString& text, Face face, double size, double x, double base, const QColor& color, bool right_to_left)
{
    if (is_shaped(face)) {
        ShapedRun run;
        // Text that cannot be shaped, or that yields no glyphs, draws nothing and is not noted in
        // `drawn`, so the notes match what reached the page.
        if (!fonts.shape(face, text, right_to_left, size * unit_pt, run) || run.glyphs.isEmpty())
            return;
        QGlyphRun glyphs;
        glyphs.setRawFont(raw_font(face, size));
        glyphs.setGlyphIndexes(run.glyphs);
        glyphs.setPositions(run.positions);
        // A glyph run brings its own font, so the pen alone is set and painter_metrics keeps
        // describing the painter's font.
        use_color(color);
        painter.drawGlyphRun(QPointF(x, base), glyphs);
        drawn.note_shaped(face, text, run, right_to_left);
        return;
    }
    const int m = metrics_of(face, size);
    // Kept glyph runs serve left-to-right text. Right-to-left text, or text with no kept runs,
    // goes on to drawText, which needs the painter's font and layout direction set first.
    if (const QList<QGlyphRun>* kept = right_to_left ? nullptr : glyph_runs.of(m, metrics[size_t(m)].font, text)) {
        use_color(color);
        for (const QGlyphRun& glyphs : *kept)
            painter.drawGlyphRun(QPointF(x, base), glyphs);
        drawn.note_drawn(face, text);
        return;
    }
    use_font(m, color);
    const Qt::LayoutDirection direction = right_to_left ? Qt::RightToLeft : Qt::LeftToRight;
    if (direction != painter_direction) {
        painter.setLayoutDirection(direction); // the order Qt sets a run's letters in
        painter_direction = direction;
    }
    painter.drawText(QPointF(x, base), text);
    drawn.note_drawn(face, text);
}

// Draws one laid-out line with its left end at x and its top at line_top.
void Document::Impl::draw_line(
    const TextBlock& block, const LineText& line, double x, double line_top, const QColor& color)
{
    const double base = line_top + baseline(block.size);
    // One piece with a right-to-left character sends the whole line to draw_bidi_line, because the
    // loop below places pieces left to right in logical order.
    bool mixed = false;
    for (int w = line.first_word; w < line.first_word + line.word_count && !mixed; ++w) {
        const Word& word = block.words[size_t(w)];
        for (int p = word.first; p < word.first + word.count && !mixed; ++p)
            mixed = has_right_to_left(block.pieces[size_t(p)].text);
    }
    if (mixed) {
        draw_bidi_line(block, line, x, base, color);
        return;
    }
    const Measure& m = measure(block.size);
    QString batch;
    Face batch_face = Face::Sans;
    double batch_x = x;
    double pen = x;
    // Draws the collected text where its first piece began. An empty batch does nothing, so
    // flushing twice in a row is harmless.
    auto flush = [&]() {
        if (batch.isEmpty())
            return;
        draw_text(batch, batch_face, block.size, batch_x, base, color, false);
        batch.clear();
    };
    for (int w = line.first_word; w < line.first_word + line.word_count; ++w) {
        const Word& word = block.words[size_t(w)];
        if (w > line.first_word && word.space_before) {
            // The space takes its width from the word before it. Between pieces of one face it
            // joins the batch as a character; at a change of face the batch ends and the gap is
            // made by moving the pen. Two Sans words thus take one draw_text call, a Sans word
            // followed by one in another face takes two.
            const double space = space_after(block, block.words[size_t(w - 1)], m);
            if (!batch.isEmpty() && block.pieces[size_t(word.first)].face == batch_face)
                batch += QLatin1Char(' ');
            else
                flush();
            pen += space;
        }
        for (int p = word.first; p < word.first + word.count; ++p) {
            const Piece& piece = block.pieces[size_t(p)];
            if (batch.isEmpty() || piece.face != batch_face) {
                flush();
                batch_face = piece.face;
                batch_x = pen;
            }
            batch += piece.text;
            // The pen adds up measured widths even while text is batched, so the next batch starts
            // at its laid-out place whatever the drawn width of this one.
            pen += piece.width;
        }
    }
    flush();
}

// A line holding right-to-left text: its runs of one direction in visual
// order, each run's pieces of one face right to left where it runs so.
void Document::Impl::draw_bidi_line(
    const TextBlock& block, const LineText& line, double x, double base, const QColor& color)
{
    // The line is joined in logical order, with one face entry for each UTF-16 unit, since
    // visual_runs returns its starts and lengths in those units. A space takes the face of the
    // last piece before it, so a word followed by a space must hold at least one piece.
    QString text;
    std::vector<Face> faces; // per UTF-16 unit of `text`
    for (int w = line.first_word; w < line.first_word + line.word_count; ++w) {
        const Word& word = block.words[size_t(w)];
        if (w > line.first_word && word.space_before) {
            const Word& before = block.words[size_t(w - 1)];
            text += QLatin1Char(' ');
            faces.push_back(block.pieces[size_t(before.first + before.count - 1)].face);
        }
        for (int p = word.first; p < word.first + word.count; ++p) {
            const Piece& piece = block.pieces[size_t(p)];
            text += piece.text;
            faces.insert(faces.end(), size_t(piece.text.size()), piece.face);
        }
    }
    double pen = x;
    for (const DirectionRun& run : visual_runs(text)) {
        // Cuts the run where the face changes. A run starting at 4 with faces A A A B B gives {4,
        // 3} and {7, 2}; when it runs right to left the list is reversed, so {7, 2} is drawn
        // first, at the left.
        std::vector<std::pair<int, int>> segments; // start, length: one face each
        for (int i = run.start; i < run.start + run.length; ++i) {
            if (segments.empty() || faces[size_t(i)] != faces[size_t(segments.back().first)])
                segments.push_back({i, 0});
            ++segments.back().second;
        }
        if (run.right_to_left)
            std::reverse(segments.begin(), segments.end());
        for (const auto& [start, length] : segments) {
            const QString part = text.mid(start, length);
            const Face face = faces[size_t(start)];
            draw_text(part, face, block.size, pen, base, color, run.right_to_left);
            // Segments need not match the laid-out pieces, so their widths are measured again
            // instead of taken from Piece::width.
            pen += width_of(part, face, block.size);
        }
    }
}

void Document::Impl::paint(const Op& op)
{
    // The op holds a pointer to its block and a line index, so the block has to live until the op
    // is painted.
    if (const auto* text = std::get_if<TextOp>(&op)) {
        draw_line(*text->block, text->block->lines[size_t(text->line)], text->x, text->top, text->color);
    } else if (const auto* fill = std::get_if<FillOp>(&op)) {
        painter.fillRect(fill->rect, fill->color);
    } else if (const auto* grid = std::get_if<GridOp>(&op)) {
        QPen pen(grid->color, grid->width);
        // Square caps reach half a line width past the end points, which fills the corners where
        // the grid's outer lines meet.
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        // The grid's pen was set past use_color, so the remembered colour is dropped; otherwise
        // the next text of that colour could be drawn with the grid's pen.
        painter_color = QColor();
        painter.drawLines(grid->lines);
    } else if (const auto* figure = std::get_if<FigureOp>(&op)) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(figure->color);
        painter.drawRects(figure->rects);
        painter.restore();
        painter_color = QColor();
        painter_metrics = -1;
    }
}

// Lays the footer out as a cell as wide as the text area and draws it at once, so its block can be
// local, unlike the blocks that a TextOp points to.
void Document::Impl::paint_footer(int number, int count)
{
    const Footer& footer = page.footer;
    Cell cell;
    cell.text = footer.text(number, count);
    cell.size = footer.size;
    cell.bold = footer.bold;
    cell.wrap = Wrap::None;
    cell.keep_line_breaks = false;
    TextBlock block;
    layout_text(cell, right - left, block);
    // The lines are stacked up from the bottom margin: three lines with a leading of 5 start 15
    // above it, and the last one ends on it.
    double line_top = (page.height - page.margin_bottom) * unit_mm - double(block.lines.size()) * leading(block.size);
    for (const LineText& line : block.lines) {
        double x = left;
        if (footer.align == Align::Center)
            x += (right - left - line.width) / 2;
        else if (footer.align == Align::Right)
            x += right - left - line.width;
        draw_line(block, line, x, line_top, footer.color);
        line_top += leading(block.size);
    }
}

} // namespace pdf
