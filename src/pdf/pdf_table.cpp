/*
 * Lays a table out over as many pages as it takes, turning its cells into fill, text, figure and
 * grid ops. The constructor fixes the column edges and measures the header rows; place() then
 * walks the body rows, drawing each whole or handing it to split_row. The methods share d.y, the
 * top of whatever comes next, and note the top of each drawn row in row_lines. The grid is ruled
 * from those notes once a page's rows are down, so draw_grid has to run before that page is left,
 * as next_page does.
 */
#include "pdf/pdf_layout_p.h"

#include <algorithm>

namespace pdf {

TableLayout::TableLayout(Document::Impl& d, const Table& table) : d(d), table(table), columns(table.columns.size())
{
    // Column c spans edges[c] to edges[c + 1], so the list needs its starting entry before this
    // loop reads back().
    for (const double width : table.columns)
        edges.push_back(edges.back() + width * d.unit_mm);
    total = edges.back();
    x0 = d.left;
    if (table.place == Align::Center)
        x0 = d.left + (d.right - d.left - total) / 2;
    else if (table.place == Align::Right)
        x0 = d.right - total;
    side = table.pad_side * d.unit_pt;
    // A negative count becomes 0, and one beyond the given rows is cut to their number.
    headers = std::min(size_t(std::max(table.header_rows, 0)), table.rows.size());
    for (size_t r = 0; r < headers; ++r) {
        header_rows.push_back(measure_row(table.rows[r]));
        header_height += header_rows.back().height;
    }
    // The height a body row can have below the repeated headers; a taller one has to be split.
    page_room = d.bottom - d.top - header_height;
    segment_top = d.y;
}

TableLayout::Row TableLayout::measure_row(const std::vector<Cell>& cells)
{
    Row row;
    row.cells.resize(columns);
    // Cells beyond the columns are ignored, and missing ones keep an empty box.
    for (size_t c = 0; c < columns && c < cells.size(); ++c) {
        const Cell& cell = cells[c];
        CellBox& box = row.cells[c];
        box.pads = (cell.pad_top + cell.pad_bottom) * d.unit_pt;
        double content = 0;
        if (cell.figure) {
            // The box keeps a pointer into d.figures, so adding further figures must not move the
            // earlier ones.
            box.figure = &d.figures.emplace_back(*cell.figure);
            content = cell.figure->height * d.unit_mm;
        } else {
            box.block = d.cell_text(cell, edges[c + 1] - edges[c] - 2 * side);
            box.step = d.leading(box.block->size);
            content = double(box.block->lines.size()) * box.step;
        }
        row.height = std::max(row.height, box.pads + content);
    }
    return row;
}

// Row `r` counted from the first header row: given, or made now.
const std::vector<Cell>& TableLayout::cells_of(size_t r)
{
    if (r < table.rows.size())
        return table.rows[r];
    // One buffer serves all made rows: the returned reference holds a row's cells only until the
    // next one is made.
    made.clear();
    table.make_row(r - table.rows.size(), made);
    return made;
}

double TableLayout::item_height(const CellBox& box) const
{
    return box.figure ? box.figure->height * d.unit_mm : box.step;
}

double TableLayout::aligned(const Cell& cell, double left, double width, double used) const
{
    // With a width of 100, side padding of 5 and 30 used, room is 90: centred content starts at
    // left + 35, right-aligned at left + 65.
    const double room = width - 2 * side;
    if (cell.align == Align::Center)
        return left + side + (room - used) / 2;
    if (cell.align == Align::Right)
        return left + side + room - used;
    return left + side;
}

// Paints the items [from, to) of each cell of row r in a box `height` tall:
// centred in a whole row, from the top in a part of a split one.
void TableLayout::draw_part(const std::vector<Cell>& cells, const Row& row, const std::vector<int>& from,
                            const std::vector<int>& to, double height, bool centred)
{
    for (size_t c = 0; c < columns && c < cells.size(); ++c) {
        const Cell& cell = cells[c];
        const CellBox& box = row.cells[c];
        const double left = x0 + edges[c];
        const double width = edges[c + 1] - edges[c];
        // Filled before the item count is looked at, so a cell with nothing left still gets its
        // colour in every part of a split row.
        if (cell.background.isValid())
            d.add(FillOp{QRectF(left, d.y, width, height), cell.background});
        const int count = to[c] - from[c];
        if (count <= 0)
            continue;
        const double inner = height - box.pads;
        double item_top = d.y + cell.pad_top * d.unit_pt;
        // In a row 30 tall with paddings of 4, two lines of 10 leave 6 spare, so the first starts
        // 3 below the top padding.
        if (centred)
            item_top += (inner - count * item_height(box)) / 2;
        if (box.figure) {
            const double x = aligned(cell, left, width, box.figure->width * d.unit_mm);
            FigureOp op{{}, box.figure->color};
            for (const QRectF& rect : box.figure->rects)
                op.rects << QRectF(x + rect.x() * d.unit_mm, item_top + rect.y() * d.unit_mm, rect.width() * d.unit_mm,
                    rect.height() * d.unit_mm);
            d.add(std::move(op));
            continue;
        }
        for (int i = from[c]; i < to[c]; ++i) {
            // The op names its line by index; draw_line sets it when the page is painted.
            d.add(TextOp{
                box.block, i, aligned(cell, left, width, box.block->lines[size_t(i)].width), item_top, cell.color});
            item_top += box.step;
        }
    }
}

std::vector<int> TableLayout::whole(const Row& row) const
{
    std::vector<int> to(columns);
    for (size_t c = 0; c < columns; ++c)
        to[c] = row.cells[c].items();
    return to;
}

void TableLayout::draw_grid()
{
    if (table.grid <= 0 || row_lines.empty())
        return;
    GridOp op{{}, table.grid * d.unit_pt, table.grid_color};
    for (const double at : row_lines)
        op.lines << QLineF(x0, at, x0 + total, at);
    // The bottom edge: d.y must still stand just below the last row drawn.
    op.lines << QLineF(x0, d.y, x0 + total, d.y);
    for (const double edge : edges)
        op.lines << QLineF(x0 + edge, segment_top, x0 + edge, d.y);
    d.add(std::move(op));
    row_lines.clear();
}

void TableLayout::draw_row(const std::vector<Cell>& cells, const Row& row)
{
    draw_part(cells, row, std::vector<int>(columns, 0), whole(row), row.height, true);
    row_lines.push_back(d.y);
    d.y += row.height;
}

void TableLayout::next_page()
{
    // The grid comes first, while d.y and row_lines still describe the page being left.
    draw_grid();
    d.new_page();
    segment_top = d.y;
    for (size_t h = 0; h < headers; ++h)
        draw_row(table.rows[h], header_rows[h]);
}

// The least room worth starting a split row in: one item of some cell.
double TableLayout::least_part(const Row& row, const std::vector<int>& next) const
{
    double pads = 0;
    // Stands for "no items left"; then the paddings alone count.
    double item = 1e30;
    for (size_t c = 0; c < columns; ++c) {
        const CellBox& box = row.cells[c];
        pads = std::max(pads, box.pads);
        if (next[c] < box.items())
            item = std::min(item, item_height(box));
    }
    return pads + (item < 1e30 ? item : 0);
}

// A row taller than a page: every page takes as many items of each cell as
// fit below the header rows, the rest continues on the next page.
void TableLayout::split_row(const std::vector<Cell>& cells, const Row& row)
{
    std::vector<int> next(columns, 0);
    for (;;) {
        const double room = d.bottom - d.y;
        double rest = 0;
        for (size_t c = 0; c < columns; ++c) {
            const CellBox& box = row.cells[c];
            // The paddings are counted anew for each part, since every part is drawn with them.
            rest = std::max(rest, box.pads + (box.items() - next[c]) * item_height(box));
        }
        if (rest <= room + eps) {
            draw_part(cells, row, next, whole(row), rest, false);
            row_lines.push_back(d.y);
            d.y += rest;
            return;
        }
        // Nothing but headers stands above, so another page would offer no more room; without this
        // test the loop could turn pages forever.
        const bool fresh = d.y <= d.top + header_height + eps;
        if (room < least_part(row, next) - eps && !fresh) {
            next_page();
            continue;
        }
        std::vector<int> to(next);
        bool moved = false;
        for (size_t c = 0; c < columns; ++c) {
            const CellBox& box = row.cells[c];
            // With paddings of 4, lines of 10 and a room of 50, four of seven lines fit (44); the
            // other three need 34 on the next page.
            while (to[c] < box.items() && box.pads + (to[c] - next[c] + 1) * item_height(box) <= room + eps)
                ++to[c];
            moved = moved || to[c] > next[c];
        }
        for (size_t c = 0; c < columns && !moved; ++c) { // an item taller than a page: placed all the same
            if (to[c] < row.cells[c].items()) {
                ++to[c];
                moved = true;
            }
        }
        if (!moved) { // nothing left but paddings taller than a page
            draw_part(cells, row, next, to, room, false);
            row_lines.push_back(d.y);
            d.y += room;
            return;
        }
        // The part takes all the room, so its backgrounds and vertical lines reach the bottom of
        // the page.
        draw_part(cells, row, next, to, room, false);
        row_lines.push_back(d.y);
        d.y += room;
        next = to;
        next_page();
    }
}

void TableLayout::place()
{
    const size_t count = table.rows.size() + (table.make_row ? table.made_rows : 0);
    // The table starts where its header and first row (or a first part of it) fit.
    double first = header_height;
    Row row;
    if (count > headers) {
        row = measure_row(cells_of(headers));
        first += row.height <= page_room + eps ? row.height : least_part(row, std::vector<int>(columns, 0));
    }
    // At the top of a page a new one would gain nothing.
    if (d.y + first > d.bottom + eps && d.y > d.top)
        d.new_page();
    // Set again, because the page may have changed since the constructor.
    segment_top = d.y;
    for (size_t r = 0; r < headers; ++r)
        draw_row(table.rows[r], header_rows[r]);
    bool body_on_page = false;
    for (size_t r = headers; r < count; ++r) {
        const std::vector<Cell>& cells = cells_of(r); // each made once, and measured once
        // The first body row was measured above; measuring it again would add its figures to
        // d.figures twice.
        if (r > headers)
            row = measure_row(cells);
        if (row.height > page_room + eps) {
            split_row(cells, row);
        } else {
            // Room for the first body row was settled above, so only later rows may turn the page;
            // this avoids a page of headers alone.
            if (body_on_page && d.y + row.height > d.bottom + eps)
                next_page();
            draw_row(cells, row);
        }
        body_on_page = true;
    }
    // Rules the last page; next_page has done the ones before.
    draw_grid();
}

} // namespace pdf
