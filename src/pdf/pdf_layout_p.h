#pragma once
// The inside of a Document, shared by its files: the pages laid out as lists of
// drawing operations (pdf_layout.cpp), the tables set into them (pdf_table.cpp),
// and the painting of each page into the PDF (pdf_painting.cpp).

#include "pdf/pdf_fonts.h"
#include "pdf/pdf_layout.h"
#include "pdf/pdf_writer.h"

#include <QHash>

#include <deque>
#include <memory>
#include <variant>

namespace pdf {

constexpr double resolution = 1200; // layout units per inch
constexpr double eps = 1e-6;

// What a page paints, in layout units, recorded while laying out.
struct TextOp {
    std::shared_ptr<const TextBlock> block;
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
    std::shared_ptr<const TextBlock> block;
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

// Texts shaped so far, by face and direction, in the faces' units: measured
// once, drawn from the same glyphs. Bounded: past a limit it starts afresh, so
// that a document of unique texts does not keep them all.
struct ShapedTexts {
    QHash<QString, Shaped> texts[face_count][2];
    size_t count = 0;
};

struct Document::Impl {
    const Fonts& fonts = Fonts::get();
    PageSetup page;
    double unit_mm = resolution / 25.4;
    double unit_pt = resolution / 72;
    double top = 0, bottom = 0, left = 0, right = 0; // the text area, less the footer's room
    double y = 0;
    bool finished = false;
    // The pages laid out and not yet painted: while the page count is not
    // known and a footer needs it, all of them; otherwise the current one.
    std::vector<std::vector<Op>> pages{1};
    int pages_gone = 0; // painted, or counted and dropped
    bool counting = false;
    std::unique_ptr<Writer> writer;
    Status sink_failure; // a page that could not be written, told by finish()
    std::shared_ptr<ShapedTexts> shaped_texts = std::make_shared<ShapedTexts>();
    // Cell texts laid out lately: a long table repeats its amounts, rates and names.
    QHash<CellTextKey, std::shared_ptr<const TextBlock>> cell_texts;
    std::deque<Figure> figures;
    std::deque<std::pair<double, Measure>> measures;
    PageContent* content = nullptr; // the page being painted

    explicit Impl(const PageSetup& setup);

    // ---- laying out (pdf_layout.cpp) ----
    const Shaped& shaped(const QString& text, Face face, bool right_to_left);
    double width_of(const QString& text, Face face, double size);
    const Measure& measure(double size);
    double leading(double size) const { return 1.2 * size * unit_pt; }
    double baseline(double size);
    bool writes_as_it_goes() const;
    void new_page();
    void add(Op op) { pages.back().push_back(std::move(op)); }
    void layout_text(const Cell& cell, double room, TextBlock& block);
    std::shared_ptr<const TextBlock> cell_text(const Cell& cell, double room);
    std::shared_ptr<const TextBlock> layout_paragraph(const Paragraph& paragraph);
    Status paint_page(const std::vector<Op>& ops, int number, int count);
    Status end_writing();

    // ---- painting (pdf_painting.cpp) ----
    void draw_text(const QString& text, Face face, double size, double x, double base, const QColor& color,
                   bool right_to_left, bool space_before = false);
    void draw_line(const TextBlock& block, const LineText& line, double x, double line_top, const QColor& color);
    void draw_bidi_line(const TextBlock& block, const LineText& line, double x, double base, const QColor& color);
    void paint(const Op& op);
    void paint_footer(int number, int count);
};

// A table set into the pages: its header rows measured first, then each row
// measured as it is placed, a row taller than a page split across pages under
// the repeated header rows.
class TableLayout {
public:
    TableLayout(Document::Impl& d, const Table& table);
    void place();

private:
    struct Row {
        std::vector<CellBox> cells;
        double height = 0;
    };

    Row measure_row(const std::vector<Cell>& cells);
    const std::vector<Cell>& cells_of(size_t r);
    double item_height(const CellBox& box) const;
    // Where a text `used` wide starts in the cell between `left` and `left + width`.
    double aligned(const Cell& cell, double left, double width, double used) const;
    void draw_part(const std::vector<Cell>& cells, const Row& row, const std::vector<int>& from,
                   const std::vector<int>& to, double height, bool centred);
    std::vector<int> whole(const Row& row) const;
    void draw_grid();
    void draw_row(const std::vector<Cell>& cells, const Row& row);
    void next_page();
    double least_part(const Row& row, const std::vector<int>& next) const;
    void split_row(const std::vector<Cell>& cells, const Row& row);

    Document::Impl& d;
    const Table& table;
    const size_t columns;
    std::vector<double> edges{0}; // of the columns, from the table's left edge
    double total = 0;
    double x0 = 0; // the table's left edge
    double side = 0; // padding left and right of a cell's text
    size_t headers = 0;
    std::vector<Row> header_rows;
    std::vector<Cell> made; // the row being made, for a table that makes its rows
    double header_height = 0;
    double page_room = 0; // below the header rows on a page
    // The part of the table on the current page, for its grid.
    double segment_top = 0;
    std::vector<double> row_lines;
};

} // namespace pdf
