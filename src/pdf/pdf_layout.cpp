#include "pdf/pdf_layout.h"

#include "core/logger.h"
#include "pdf/pdf_fonts.h"
#include "pdf/pdf_shaping.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <variant>

namespace pdf {

Paragraph& Paragraph::text(QString text, bool bold)
{
    runs.push_back({std::move(text), bold, false});
    return *this;
}

Paragraph& Paragraph::line_break()
{
    runs.push_back({{}, false, true});
    return *this;
}

namespace {

constexpr double resolution = 1200; // device units per inch of the PDF painter
constexpr double eps = 1e-6;

// What a page paints, in device units, recorded while laying out.
struct TextOp {
    const TextBlock* block;
    int line;
    double x;
    double top;
    QColor color;
};
struct FillOp {
    QRectF rect;
    QColor color;
};
struct GridOp {
    QVector<QLineF> lines;
    double width;
    QColor color;
};
struct FigureOp {
    QVector<QRectF> rects;
    QColor color;
};
using Op = std::variant<TextOp, FillOp, GridOp, FigureOp>;

// The glyph runs drawn in one script face, for the final pass.
struct ShapedUse {
    std::vector<quint32> order; // glyphs in the order first drawn
    QSet<quint32> seen;
    QHash<quint32, QString> text;
    int runs = 0;
    std::map<int, QString> actual_text;
};

// A table cell laid out: its text's lines or its figure, each an item that a
// row split across pages keeps whole.
struct CellBox {
    const TextBlock* block = nullptr;
    const Figure* figure = nullptr;
    double step = 0; // height of a line of text
    double pads = 0;
    int items() const { return figure ? 1 : block ? int(block->lines.size()) : 0; }
};

} // namespace

struct Document::Impl {
    QBuffer buffer;
    QPdfWriter writer{&buffer};
    QPainter painter;
    const Fonts& fonts = Fonts::get();
    PageSetup page;
    double unit_mm = resolution / 25.4;
    double unit_pt = resolution / 72;
    double top = 0, bottom = 0, left = 0, right = 0; // the text area, less the footer's room
    double y = 0;
    bool finished = false;
    std::vector<std::vector<Op>> pages{1};
    std::deque<TextBlock> blocks; // the texts that the pages paint
    std::deque<Figure> figures;

    struct Metrics {
        Face face;
        double size;
        QFont font;
        QFontMetricsF fm;
        double space;
    };
    std::vector<Metrics> metrics;
    std::deque<std::pair<double, Measure>> measures;
    std::map<std::pair<int, double>, QRawFont> raw_fonts;
    ShapedRun scratch;
    int painter_metrics = -1;
    QColor painter_color;
    Qt::LayoutDirection painter_direction = Qt::LeftToRight;
    // The characters drawn per face through Qt (Basic Multilingual Plane as flags, the rest as a set).
    std::array<std::vector<bool>, face_count> drawn_bmp;
    std::array<QSet<char32_t>, face_count> drawn_other;
    std::array<ShapedUse, face_count> shaped;

    explicit Impl(const PageSetup& setup) : page(setup)
    {
        buffer.open(QIODevice::WriteOnly);
        writer.setResolution(int(resolution));
        writer.setPageSize(QPageSize(QSizeF(page.width, page.height), QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        writer.setTitle(page.title);
        writer.setCreator(page.creator);
        top = page.margin_top * unit_mm;
        bottom = (page.height - page.margin_bottom) * unit_mm;
        left = page.margin_left * unit_mm;
        right = (page.width - page.margin_right) * unit_mm;
        if (page.footer.text)
            bottom -= leading(page.footer.size) + page.footer.gap * unit_mm;
        y = top;
    }

    int metrics_of(Face face, double size)
    {
        for (size_t i = 0; i < metrics.size(); ++i) {
            if (metrics[i].face == face && metrics[i].size == size)
                return int(i);
        }
        QFont font = fonts.font(face, size);
        QFontMetricsF fm(font, &writer);
        const double space = fm.horizontalAdvance(QLatin1Char(' '));
        metrics.push_back({face, size, font, fm, space});
        return int(metrics.size() - 1);
    }

    double width_of(const QString& text, Face face, double size)
    {
        if (is_shaped(face) && fonts.shape(face, text, has_right_to_left(text), size * unit_pt, scratch))
            return scratch.width;
        return metrics[size_t(metrics_of(face, size))].fm.horizontalAdvance(text);
    }

    // Measuring at one size, kept for the document's life.
    const Measure& measure(double size)
    {
        for (const auto& [at, m] : measures) {
            if (at == size)
                return m;
        }
        Measure m;
        m.split = [this](const QString& text, bool bold, std::vector<Segment>& out) { fonts.split(text, bold, out); };
        m.width = [this, size](const QString& text, Face face) { return width_of(text, face, size); };
        m.space = [this, size](Face face) { return metrics[size_t(metrics_of(face, size))].space; };
        measures.emplace_back(size, std::move(m));
        return measures.back().second;
    }

    double leading(double size) const { return 1.2 * size * unit_pt; }

    // From the top of a line to its baseline: the sans face's ascent and descent
    // centred in the line.
    double baseline(double size)
    {
        const QFontMetricsF& fm = metrics[size_t(metrics_of(Face::Sans, size))].fm;
        return (leading(size) - fm.ascent() - fm.descent()) / 2 + fm.ascent();
    }

    void new_page()
    {
        pages.emplace_back();
        y = top;
    }

    void add(Op op) { pages.back().push_back(std::move(op)); }

    // A cell's text in its column, at the size its wrapping asks for.
    void layout_text(const Cell& cell, double room, TextBlock& block)
    {
        const std::vector<Run> runs{{cell.text, cell.bold, false}};
        for (double size = cell.size;; size -= cell.size_step) {
            block = TextBlock{};
            block.size = size;
            const Measure& m = measure(size);
            if (cell.wrap == Wrap::Anywhere) {
                if (!single_line(cell.text, cell.bold, room, m, block)) {
                    tokenize(runs, cell.keep_line_breaks, m, block);
                    break_lines(block, room, m);
                }
                return;
            }
            tokenize(runs, cell.keep_line_breaks, m, block);
            break_lines(block, cell.wrap == Wrap::Words ? room : 1e30, m, false);
            double widest = 0;
            for (const LineText& line : block.lines)
                widest = std::max(widest, line.width);
            const bool fits = widest <= room + eps;
            if (fits)
                return;
            if (size - cell.size_step < cell.min_size - eps || cell.size_step <= 0) {
                break_lines(block, room, m); // the floor: nothing may leave the column
                return;
            }
        }
    }

    // Breaks runs of text into lines at the text area's width.
    TextBlock& layout_paragraph(const Paragraph& paragraph)
    {
        TextBlock& block = blocks.emplace_back();
        block.size = paragraph.size;
        const Measure& m = measure(paragraph.size);
        tokenize(paragraph.runs, paragraph.keep_line_breaks, m, block);
        break_lines(block, right - left, m);
        return block;
    }

    // ---- painting, once the page count is known ----

    void use_font(int m, const QColor& color)
    {
        if (m != painter_metrics) {
            painter.setFont(metrics[size_t(m)].font);
            painter_metrics = m;
        }
        use_color(color);
    }

    void use_color(const QColor& color)
    {
        if (color != painter_color) {
            painter.setPen(color);
            painter_color = color;
        }
    }

    void note_drawn(Face face, const QString& text)
    {
        auto& bmp = drawn_bmp[size_t(face)];
        if (bmp.empty())
            bmp.assign(0x10000, false);
        const QChar* chars = text.constData();
        for (int i = 0; i < text.size(); ++i) {
            if (chars[i].isHighSurrogate() && i + 1 < text.size()) {
                drawn_other[size_t(face)].insert(QChar::surrogateToUcs4(chars[i], chars[i + 1]));
                ++i;
            } else {
                bmp[chars[i].unicode()] = true;
            }
        }
    }

    const QRawFont& raw_font(Face face, double size)
    {
        auto it = raw_fonts.find({int(face), size});
        if (it == raw_fonts.end()) {
            QRawFont raw = QRawFont::fromFont(fonts.font(face, size));
            raw.setPixelSize(size * unit_pt);
            it = raw_fonts.emplace(std::make_pair(int(face), size), raw).first;
        }
        return it->second;
    }

    // Which text each glyph of a shaped run stands for: within a cluster, a glyph
    // that is a letter's own glyph stands for that letter; the letters left over
    // go to the first glyph that has none (a joined form, a conjunct). A glyph
    // keeps the text it was first given; a run whose glyphs then do not spell
    // its text carries the text whole.
    void note_shaped(Face face, const QString& text, const ShapedRun& run, bool right_to_left)
    {
        ShapedUse& use = shaped[size_t(face)];
        const int index = use.runs++;
        for (const quint32 glyph : run.glyphs) {
            if (glyph && !use.seen.contains(glyph)) { // glyph 0 is the writer's own first glyph
                use.seen.insert(glyph);
                use.order.push_back(glyph);
            }
        }
        const int count = run.glyphs.size();
        bool plain = true; // every cluster one letter drawn by one glyph
        std::vector<int> starts(run.clusters);
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        for (size_t k = 0; k < starts.size(); ++k) {
            const int start = starts[k];
            const int end = k + 1 < starts.size() ? starts[k + 1] : int(text.size());
            std::vector<int> glyphs; // of the cluster, in reading order
            for (int g = 0; g < count; ++g) {
                if (run.clusters[size_t(g)] == start)
                    glyphs.push_back(g);
            }
            if (right_to_left)
                std::reverse(glyphs.begin(), glyphs.end());
            const QVector<uint> letters = text.mid(start, end - start).toUcs4();
            plain = plain && glyphs.size() == 1 && letters.size() == 1;
            std::vector<bool> taken(size_t(letters.size()), false);
            std::vector<QString> meaning(glyphs.size());
            for (size_t g = 0; g < glyphs.size(); ++g) {
                for (int l = 0; l < letters.size(); ++l) {
                    if (!taken[size_t(l)] && fonts.glyph_of(face, letters[l]) == run.glyphs[glyphs[g]]) {
                        taken[size_t(l)] = true;
                        meaning[g] = QString::fromUcs4(&letters[l], 1);
                        break;
                    }
                }
            }
            QString rest;
            for (int l = 0; l < letters.size(); ++l) {
                if (!taken[size_t(l)])
                    rest += QString::fromUcs4(&letters[l], 1);
            }
            if (!rest.isEmpty() && !glyphs.empty()) {
                const auto bare = std::find_if(meaning.begin(), meaning.end(), [](const QString& m) { return m.isEmpty(); });
                (bare != meaning.end() ? *bare : meaning.back()) += rest;
            }
            for (size_t g = 0; g < glyphs.size(); ++g) {
                const quint32 glyph = run.glyphs[glyphs[g]];
                if (!meaning[g].isEmpty() && !use.text.contains(glyph))
                    use.text.insert(glyph, meaning[g]);
            }
        }
        QString spelled;
        for (int g = 0; g < count; ++g)
            spelled += use.text.value(run.glyphs[right_to_left ? count - 1 - g : g]);
        // Where glyphs and letters do not pair off, readers place the letters by
        // the glyphs (a gap for a glyph without one), so the run says its text.
        // Readers put right-to-left glyphs into reading order themselves, and
        // would turn a whole right-to-left text back once more: not for those.
        if (!right_to_left && (!plain || spelled != text))
            use.actual_text[index] = text;
    }

    // Draws `text` of one face and direction with its left end at x.
    void draw_text(const QString& text, Face face, double size, double x, double base, const QColor& color,
                   bool right_to_left)
    {
        if (is_shaped(face)) {
            ShapedRun run;
            if (!fonts.shape(face, text, right_to_left, size * unit_pt, run) || run.glyphs.isEmpty())
                return;
            QGlyphRun glyphs;
            glyphs.setRawFont(raw_font(face, size));
            glyphs.setGlyphIndexes(run.glyphs);
            glyphs.setPositions(run.positions);
            use_color(color);
            painter.drawGlyphRun(QPointF(x, base), glyphs);
            note_shaped(face, text, run, right_to_left);
            return;
        }
        use_font(metrics_of(face, size), color);
        const Qt::LayoutDirection direction = right_to_left ? Qt::RightToLeft : Qt::LeftToRight;
        if (direction != painter_direction) {
            painter.setLayoutDirection(direction); // the order Qt sets a run's letters in
            painter_direction = direction;
        }
        painter.drawText(QPointF(x, base), text);
        note_drawn(face, text);
    }

    // Draws one laid-out line with its left end at x and its top at line_top.
    void draw_line(const TextBlock& block, const LineText& line, double x, double line_top, const QColor& color)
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
        const Measure& m = measure(block.size);
        QString batch;
        Face batch_face = Face::Sans;
        double batch_x = x;
        double pen = x;
        auto flush = [&]() {
            if (batch.isEmpty())
                return;
            draw_text(batch, batch_face, block.size, batch_x, base, color, false);
            batch.clear();
        };
        for (int w = line.first_word; w < line.first_word + line.word_count; ++w) {
            const Word& word = block.words[size_t(w)];
            if (w > line.first_word && word.space_before) {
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
                pen += piece.width;
            }
        }
        flush();
    }

    // A line holding right-to-left text: its runs of one direction in visual
    // order, each run's pieces of one face right to left where it runs so.
    void draw_bidi_line(const TextBlock& block, const LineText& line, double x, double base, const QColor& color)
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
                pen += width_of(part, face, block.size);
            }
        }
    }

    void paint(const Op& op)
    {
        if (const auto* text = std::get_if<TextOp>(&op)) {
            draw_line(*text->block, text->block->lines[size_t(text->line)], text->x, text->top, text->color);
        } else if (const auto* fill = std::get_if<FillOp>(&op)) {
            painter.fillRect(fill->rect, fill->color);
        } else if (const auto* grid = std::get_if<GridOp>(&op)) {
            QPen pen(grid->color, grid->width);
            pen.setCapStyle(Qt::SquareCap);
            painter.setPen(pen);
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

    void paint_footer(int number, int count)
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
};

Document::Document(const PageSetup& page) : d(std::make_unique<Impl>(page)) {}

Document::~Document()
{
    if (d->painter.isActive())
        d->painter.end();
}

int Document::pages() const
{
    return int(d->pages.size());
}

double Document::text_width(const QString& text, double size, bool bold)
{
    const Measure& m = d->measure(size);
    TextBlock block;
    tokenize({{text, bold, false}}, false, m, block);
    return one_line_width(block, m) / d->unit_mm;
}

void Document::gap(double mm)
{
    d->y += mm * d->unit_mm;
    if (d->y >= d->bottom)
        d->new_page();
}

void Document::paragraph(const Paragraph& paragraph)
{
    const TextBlock& block = d->layout_paragraph(paragraph);
    const double step = paragraph.leading > 0 ? paragraph.leading * d->unit_pt : d->leading(paragraph.size);
    for (size_t i = 0; i < block.lines.size(); ++i) {
        if (d->y + step > d->bottom + eps && d->y > d->top)
            d->new_page();
        d->add(TextOp{&block, int(i), d->left, d->y, Qt::black});
        d->y += step;
    }
}

void Document::figure(const Figure& figure, Align align)
{
    const double width = figure.width * d->unit_mm;
    const double height = figure.height * d->unit_mm;
    if (d->y + height > d->bottom + eps && d->y > d->top)
        d->new_page();
    double x = d->left;
    if (align == Align::Center)
        x += (d->right - d->left - width) / 2;
    else if (align == Align::Right)
        x += d->right - d->left - width;
    FigureOp op{{}, figure.color};
    for (const QRectF& r : figure.rects)
        op.rects << QRectF(x + r.x() * d->unit_mm, d->y + r.y() * d->unit_mm, r.width() * d->unit_mm,
                           r.height() * d->unit_mm);
    d->add(std::move(op));
    d->y += height;
}

void Document::table(const Table& table)
{
    struct Row {
        std::vector<CellBox> cells;
        double height = 0;
    };
    const size_t columns = table.columns.size();
    std::vector<double> edges{0};
    for (const double width : table.columns)
        edges.push_back(edges.back() + width * d->unit_mm);
    const double total = edges.back();
    double x0 = d->left;
    if (table.place == Align::Center)
        x0 = d->left + (d->right - d->left - total) / 2;
    else if (table.place == Align::Right)
        x0 = d->right - total;
    const double side = table.pad_side * d->unit_pt;

    std::vector<Row> rows(table.rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        rows[r].cells.resize(columns);
        for (size_t c = 0; c < columns && c < table.rows[r].size(); ++c) {
            const Cell& cell = table.rows[r][c];
            CellBox& box = rows[r].cells[c];
            box.pads = (cell.pad_top + cell.pad_bottom) * d->unit_pt;
            double content = 0;
            if (cell.figure) {
                box.figure = &d->figures.emplace_back(*cell.figure);
                content = cell.figure->height * d->unit_mm;
            } else {
                TextBlock& block = d->blocks.emplace_back();
                d->layout_text(cell, edges[c + 1] - edges[c] - 2 * side, block);
                box.block = &block;
                box.step = d->leading(block.size);
                content = double(block.lines.size()) * box.step;
            }
            rows[r].height = std::max(rows[r].height, box.pads + content);
        }
    }

    const size_t headers = std::min(size_t(std::max(table.header_rows, 0)), rows.size());
    double header_height = 0;
    for (size_t r = 0; r < headers; ++r)
        header_height += rows[r].height;
    const double page_room = d->bottom - d->top - header_height;

    auto item_height = [&](const CellBox& box) {
        return box.figure ? box.figure->height * d->unit_mm : box.step;
    };
    // Paints the items [from, to) of each cell of row r in a box `height` tall:
    // centred in a whole row, from the top in a part of a split one.
    auto draw_part = [&](size_t r, const std::vector<int>& from, const std::vector<int>& to, double height,
                         bool centred) {
        for (size_t c = 0; c < columns && c < table.rows[r].size(); ++c) {
            const Cell& cell = table.rows[r][c];
            const CellBox& box = rows[r].cells[c];
            const double left = x0 + edges[c];
            const double width = edges[c + 1] - edges[c];
            if (cell.background.isValid())
                d->add(FillOp{QRectF(left, d->y, width, height), cell.background});
            const int count = to[c] - from[c];
            if (count <= 0)
                continue;
            const double inner = height - box.pads;
            double item_top = d->y + cell.pad_top * d->unit_pt;
            if (centred)
                item_top += (inner - count * item_height(box)) / 2;
            const double room = width - 2 * side;
            auto aligned = [&](double used) {
                if (cell.align == Align::Center)
                    return left + side + (room - used) / 2;
                if (cell.align == Align::Right)
                    return left + side + room - used;
                return left + side;
            };
            if (box.figure) {
                const double x = aligned(box.figure->width * d->unit_mm);
                FigureOp op{{}, box.figure->color};
                for (const QRectF& rect : box.figure->rects)
                    op.rects << QRectF(x + rect.x() * d->unit_mm, item_top + rect.y() * d->unit_mm,
                                       rect.width() * d->unit_mm, rect.height() * d->unit_mm);
                d->add(std::move(op));
                continue;
            }
            for (int i = from[c]; i < to[c]; ++i) {
                d->add(TextOp{box.block, i, aligned(box.block->lines[size_t(i)].width), item_top, cell.color});
                item_top += box.step;
            }
        }
    };
    auto whole = [&](size_t r) {
        std::vector<int> to(columns);
        for (size_t c = 0; c < columns; ++c)
            to[c] = rows[r].cells[c].items();
        return to;
    };

    double segment_top = d->y;
    std::vector<double> row_lines;
    auto draw_grid = [&]() {
        if (table.grid <= 0 || row_lines.empty())
            return;
        GridOp op{{}, table.grid * d->unit_pt, table.grid_color};
        for (const double at : row_lines)
            op.lines << QLineF(x0, at, x0 + total, at);
        op.lines << QLineF(x0, d->y, x0 + total, d->y);
        for (const double edge : edges)
            op.lines << QLineF(x0 + edge, segment_top, x0 + edge, d->y);
        d->add(std::move(op));
        row_lines.clear();
    };
    auto draw_row = [&](size_t r) {
        draw_part(r, std::vector<int>(columns, 0), whole(r), rows[r].height, true);
        row_lines.push_back(d->y);
        d->y += rows[r].height;
    };
    auto next_page = [&]() {
        draw_grid();
        d->new_page();
        segment_top = d->y;
        for (size_t h = 0; h < headers; ++h)
            draw_row(h);
    };
    // The least room worth starting a split row in: one item of some cell.
    auto least_part = [&](size_t r, const std::vector<int>& next) {
        double pads = 0;
        double item = 1e30;
        for (size_t c = 0; c < columns; ++c) {
            const CellBox& box = rows[r].cells[c];
            pads = std::max(pads, box.pads);
            if (next[c] < box.items())
                item = std::min(item, item_height(box));
        }
        return pads + (item < 1e30 ? item : 0);
    };
    // A row taller than a page: every page takes as many items of each cell as
    // fit below the header rows, the rest continues on the next page.
    auto split_row = [&](size_t r) {
        std::vector<int> next(columns, 0);
        for (;;) {
            const double room = d->bottom - d->y;
            double rest = 0;
            for (size_t c = 0; c < columns; ++c) {
                const CellBox& box = rows[r].cells[c];
                rest = std::max(rest, box.pads + (box.items() - next[c]) * item_height(box));
            }
            if (rest <= room + eps) {
                draw_part(r, next, whole(r), rest, false);
                row_lines.push_back(d->y);
                d->y += rest;
                return;
            }
            const bool fresh = d->y <= d->top + header_height + eps;
            if (room < least_part(r, next) - eps && !fresh) {
                next_page();
                continue;
            }
            std::vector<int> to(next);
            bool moved = false;
            for (size_t c = 0; c < columns; ++c) {
                const CellBox& box = rows[r].cells[c];
                while (to[c] < box.items() && box.pads + (to[c] - next[c] + 1) * item_height(box) <= room + eps)
                    ++to[c];
                moved = moved || to[c] > next[c];
            }
            for (size_t c = 0; c < columns && !moved; ++c) { // an item taller than a page: placed all the same
                if (to[c] < rows[r].cells[c].items()) {
                    ++to[c];
                    moved = true;
                }
            }
            if (!moved) { // nothing left but paddings taller than a page
                draw_part(r, next, to, room, false);
                row_lines.push_back(d->y);
                d->y += room;
                return;
            }
            draw_part(r, next, to, room, false);
            row_lines.push_back(d->y);
            d->y += room;
            next = to;
            next_page();
        }
    };

    // The table starts where its header and first row (or a first part of it) fit.
    double first = header_height;
    if (rows.size() > headers) {
        const size_t r = headers;
        first += rows[r].height <= page_room + eps ? rows[r].height : least_part(r, std::vector<int>(columns, 0));
    }
    if (d->y + first > d->bottom + eps && d->y > d->top)
        d->new_page();
    segment_top = d->y;
    for (size_t r = 0; r < headers; ++r)
        draw_row(r);
    bool body_on_page = false;
    for (size_t r = headers; r < rows.size(); ++r) {
        if (rows[r].height > page_room + eps) {
            split_row(r);
        } else {
            if (body_on_page && d->y + rows[r].height > d->bottom + eps)
                next_page();
            draw_row(r);
        }
        body_on_page = true;
    }
    draw_grid();
}

Status Document::finish(QByteArray& out)
{
    if (d->finished)
        return Status::failure("the document was already finished");
    d->finished = true;
    if (!d->painter.begin(&d->writer))
        return Status::failure("the PDF writer could not start");
    const int count = int(d->pages.size());
    const bool footers = d->page.footer.text && (count > 1 || d->page.footer.on_single_page);
    for (int p = 0; p < count; ++p) {
        if (p > 0 && !d->writer.newPage())
            return Status::failure("the PDF writer could not start a new page");
        for (const Op& op : d->pages[size_t(p)])
            d->paint(op);
        if (footers)
            d->paint_footer(p + 1, count);
    }
    if (!d->painter.end())
        return Status::failure("the PDF writer could not complete the document");

    std::vector<FaceUse> uses;
    for (int f = 0; f < face_count; ++f) {
        const Face face = Face(f);
        FaceUse use{d->fonts.postscript_name(face), d->fonts.raw(face), d->drawn_other[size_t(f)], {}, {}, 0, {}};
        const auto& bmp = d->drawn_bmp[size_t(f)];
        for (char32_t c = 0; c < bmp.size(); ++c) {
            if (bmp[c])
                use.chars.insert(c);
        }
        ShapedUse& shaped = d->shaped[size_t(f)];
        use.glyphs = std::move(shaped.order);
        use.glyph_text = std::move(shaped.text);
        use.runs = shaped.runs;
        use.actual_text = std::move(shaped.actual_text);
        if (!use.chars.isEmpty() || use.runs > 0)
            uses.push_back(std::move(use));
    }
    out = d->buffer.data();
    // Qt's own output is a sound PDF too: should it ever take a form the mending
    // does not know, it is kept as written.
    if (const Status mended = mend_pdf(out, uses, d->page.mend); !mended)
        log_warning("PDF written without its final pass: " + mended.error);
    return Status::success();
}

} // namespace pdf
