// Painting the laid-out pages: lines of text face by face (mixed directions in
// visual order), fills, grids, figures, footers; in points from the page's top.
#include "pdf/pdf_layout_p.h"

#include "pdf/pdf_shaping.h"

#include <algorithm>

namespace pdf {

// Draws `text` of one face and direction with its left end at x.
void Document::Impl::draw_text(const QString& text, Face face, double size, double x, double base,
                               const QColor& color, bool right_to_left, bool space_before)
{
    const Shaped& run = shaped(text, face, right_to_left);
    content->text(face, size, x / unit_pt, base / unit_pt, color, run, text, right_to_left, space_before);
}

// Draws one laid-out line with its left end at x and its top at line_top.
void Document::Impl::draw_line(
    const TextBlock& block, const LineText& line, double x, double line_top, const QColor& color)
{
    const double base = line_top + baseline(block.size);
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
    // Each piece as it was measured: the same glyphs, where the layout put them.
    const Measure& m = measure(block.size);
    double pen = x;
    for (int w = line.first_word; w < line.first_word + line.word_count; ++w) {
        const Word& word = block.words[size_t(w)];
        const bool spaced = w > line.first_word && word.space_before;
        if (spaced)
            pen += space_after(block, block.words[size_t(w - 1)], m);
        for (int p = word.first; p < word.first + word.count; ++p) {
            const Piece& piece = block.pieces[size_t(p)];
            draw_text(piece.text, piece.face, block.size, pen, base, color, false, spaced && p == word.first);
            pen += piece.width;
        }
    }
}

// A line holding right-to-left text: its runs of one direction in visual
// order, each run's pieces of one face right to left where it runs so.
void Document::Impl::draw_bidi_line(
    const TextBlock& block, const LineText& line, double x, double base, const QColor& color)
{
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
            pen += double(shaped(part, face, run.right_to_left).width()) * block.size
                   / fonts.metrics(face).units_per_em * unit_pt;
        }
    }
}

void Document::Impl::paint(const Op& op)
{
    auto points = [this](const QRectF& r) {
        return QRectF(r.x() / unit_pt, r.y() / unit_pt, r.width() / unit_pt, r.height() / unit_pt);
    };
    if (const auto* text = std::get_if<TextOp>(&op)) {
        draw_line(*text->block, text->block->lines[size_t(text->line)], text->x, text->top, text->color);
    } else if (const auto* fill = std::get_if<FillOp>(&op)) {
        content->fill_rect(points(fill->rect), fill->color);
    } else if (const auto* grid = std::get_if<GridOp>(&op)) {
        QVector<QLineF> lines;
        lines.reserve(grid->lines.size());
        for (const QLineF& l : grid->lines)
            lines << QLineF(l.x1() / unit_pt, l.y1() / unit_pt, l.x2() / unit_pt, l.y2() / unit_pt);
        content->stroke_lines(lines, grid->width / unit_pt, grid->color);
    } else if (const auto* figure = std::get_if<FigureOp>(&op)) {
        QVector<QRectF> rects;
        rects.reserve(figure->rects.size());
        for (const QRectF& r : figure->rects)
            rects << points(r);
        content->fill_rects(rects, figure->color);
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
