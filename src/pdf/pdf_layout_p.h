#pragma once
// The inside of a Document, shared by its files: the pages laid out as lists of
// drawing operations (pdf_layout.cpp), the tables set into them (pdf_table.cpp),
// and the painting once the page count is known (pdf_painting.cpp).

#include "pdf/pdf_drawn_text.h"
#include "pdf/pdf_fonts.h"
#include "pdf/pdf_glyph_runs.h"
#include "pdf/pdf_layout.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>

#include <deque>
#include <map>
#include <variant>

namespace pdf {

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

// A table cell laid out: its text's lines or its figure, each an item that a
// row split across pages keeps whole.
struct CellBox {
    const TextBlock* block = nullptr;
    const Figure* figure = nullptr;
    double step = 0; // height of a line of text
    double pads = 0;
    int items() const { return figure ? 1 : block ? int(block->lines.size()) : 0; }
};

// What a cell's laid-out text depends on: the same text set the same way in
// a column of the same width comes out the same.
struct CellTextKey {
    QString text;
    double room;
    double size;
    double min_size;
    double size_step;
    Wrap wrap;
    bool bold;
    bool keep_line_breaks;
    bool operator==(const CellTextKey& o) const
    {
        return text == o.text && room == o.room && size == o.size && min_size == o.min_size
            && size_step == o.size_step && wrap == o.wrap && bold == o.bold && keep_line_breaks == o.keep_line_breaks;
    }
};
inline uint qHash(const CellTextKey& k, uint seed = 0)
{
    return ::qHash(k.text, seed) ^ ::qHash(k.room, seed) ^ ::qHash(k.size, seed) ^ uint(k.wrap) ^ (uint(k.bold) << 2);
}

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
    // Cell texts laid out so far: a long table repeats its amounts, rates and names.
    QHash<CellTextKey, const TextBlock*> cell_texts;
    // Widths of texts on one line (text_width) by size and boldness: columns
    // are sized from every row's text.
    std::map<std::pair<double, bool>, QHash<QString, double>> text_widths;
    std::deque<Figure> figures;

    struct Metrics {
        Face face;
        double size;
        QFont font;
        QFontMetricsF fm;
        double space;
        // Widths already measured: amounts, rates and words recur row after row.
        QHash<QString, double> widths;
    };
    std::vector<Metrics> metrics;
    std::deque<std::pair<double, Measure>> measures;
    std::map<std::pair<int, double>, QRawFont> raw_fonts;
    ShapedRun scratch;
    // The painter's state, set only when it changes.
    int painter_metrics = -1;
    QColor painter_color;
    Qt::LayoutDirection painter_direction = Qt::LeftToRight;
    // What was drawn, for the final pass over the PDF.
    DrawnText drawn{fonts};
    // Left-to-right texts of the faces Qt shapes, each shaped once.
    GlyphRuns glyph_runs{&writer};

    explicit Impl(const PageSetup& setup);

    // ---- laying out (pdf_layout.cpp) ----
    int metrics_of(Face face, double size);
    double width_of(const QString& text, Face face, double size);
    const Measure& measure(double size);
    double leading(double size) const { return 1.2 * size * unit_pt; }
    double baseline(double size);
    void new_page();
    void add(Op op) { pages.back().push_back(std::move(op)); }
    void layout_text(const Cell& cell, double room, TextBlock& block);
    const TextBlock& cell_text(const Cell& cell, double room);
    TextBlock& layout_paragraph(const Paragraph& paragraph);

    // ---- painting, once the page count is known (pdf_painting.cpp) ----
    void use_font(int m, const QColor& color);
    void use_color(const QColor& color);
    const QRawFont& raw_font(Face face, double size);
    void draw_text(
        const QString& text, Face face, double size, double x, double base, const QColor& color, bool right_to_left);
    void draw_line(const TextBlock& block, const LineText& line, double x, double line_top, const QColor& color);
    void draw_bidi_line(const TextBlock& block, const LineText& line, double x, double base, const QColor& color);
    void paint(const Op& op);
    void paint_footer(int number, int count);
};
// A table set into the pages: its rows measured, then placed row by row, a row
// taller than a page split across pages under the repeated header rows.
class TableLayout {
public:
    TableLayout(Document::Impl& d, const Table& table);
    void place();

private:
    struct Row {
        std::vector<CellBox> cells;
        double height = 0;
    };

    void measure_rows();
    double item_height(const CellBox& box) const;
    // Where a text `used` wide starts in the cell between `left` and `left + width`.
    double aligned(const Cell& cell, double left, double width, double used) const;
    void draw_part(size_t r, const std::vector<int>& from, const std::vector<int>& to, double height, bool centred);
    std::vector<int> whole(size_t r) const;
    void draw_grid();
    void draw_row(size_t r);
    void next_page();
    double least_part(size_t r, const std::vector<int>& next) const;
    void split_row(size_t r);

    Document::Impl& d;
    const Table& table;
    const size_t columns;
    std::vector<double> edges{0}; // of the columns, from the table's left edge
    double total = 0;
    double x0 = 0; // the table's left edge
    double side = 0; // padding left and right of a cell's text
    std::vector<Row> rows;
    size_t headers = 0;
    double header_height = 0;
    double page_room = 0; // below the header rows on a page
    // The part of the table on the current page, for its grid.
    double segment_top = 0;
    std::vector<double> row_lines;
};

} // namespace pdf
