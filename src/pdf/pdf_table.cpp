/*
 * Breaks a table over pages and records it as fill, text, figure and grid ops. The constructor
 * measures all rows first, since the header height and the room left below it decide how body rows
 * are placed. place() then draws rows that fit a page whole and gives taller ones to split_row.
 * d.y is the shared cursor, the top of the next row, while row_lines gathers row tops until
 * draw_grid turns them into the lines of one page's segment. The grid therefore has to be drawn
 * before the page changes.
 */
#include "pdf/pdf_layout_p.h"

#include <algorithm>

namespace pdf {

TableLayout::TableLayout(Document::Impl& d, const Table& table) : d(d), table(table), columns(table.columns.size())
{
    // Adds up the column offsets, so column c spans edges[c] to edges[c + 1]. From a first offset
    // of 0, widths of 20 and 30 mm give 0, 20 and 50 mm, in layout units. `edges` must already
    // hold that first offset.
    for (const double width : table.columns)
        edges.push_back(edges.back() + width * d.unit_mm);
    total = edges.back();
    x0 = d.left;
    if (table.place == Align::Center)
        x0 = d.left + (d.right - d.left - total) / 2;
    else if (table.place == Align::Right)
        x0 = d.right - total;
    side = table.pad_side * d.unit_pt;
    measure_rows();
    // Clamped to the rows there are: -1 gives no header, and 5 in a table of 3 rows makes all of
    // them header rows.
    headers = std::min(size_t(std::max(table.header_rows, 0)), rows.size());
    for (size_t r = 0; r < headers; ++r)
        header_height += rows[r].height;
    // The height a body row can have on a page that repeats the header; anything taller has to be
    // split.
    page_room = d.bottom - d.top - header_height;
    segment_top = d.y;
}

void TableLayout::measure_rows()
{
    rows.resize(table.rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        rows[r].cells.resize(columns);
        // Cells beyond the last column are ignored, and a row with too few cells keeps default
        // boxes for the rest.
        for (size_t c = 0; c < columns && c < table.rows[r].size(); ++c) {
            const Cell& cell = table.rows[r][c];
            CellBox& box = rows[r].cells[c];
            box.pads = (cell.pad_top + cell.pad_bottom) * d.unit_pt;
            double content = 0;
            if (cell.figure) {
                // The box keeps a pointer to this element, so d.figures must not move its elements
                // as it grows.
                box.figure = &d.figures.emplace_back(*cell.figure);
                content = cell.figure->height * d.unit_mm;
            } else {
                const TextBlock& block = d.cell_text(cell, edges[c + 1] - edges[c] - 2 * side);
                box.block = &block;
                box.step = d.leading(block.size);
                content = double(block.lines.size()) * box.step;
            }
            rows[r].height = std::max(rows[r].height, box.pads + content);
        }
    }
}

double TableLayout::item_height(const CellBox& box) const
{
    return box.figure ? box.figure->height * d.unit_mm : box.step;
}

// Returns the left end of content `used` wide. In a cell 100 wide with side paddings of 5, content
// of 30 starts at 5, 35 or 65 from the cell's left for left, centre and right.
double TableLayout::aligned(const Cell& cell, double left, double width, double used) const
{
    const double room = width - 2 * side;
    if (cell.align == Align::Center)
        return left + side + (room - used) / 2;
    if (cell.align == Align::Right)
        return left + side + room - used;
    return left + side;
}

// Paints the items [from, to) of each cell of row r in a box `height` tall:
// centred in a whole row, from the top in a part of a split one.
void TableLayout::draw_part(
    size_t r, const std::vector<int>& from, const std::vector<int>& to, double height, bool centred)
{
    for (size_t c = 0; c < columns && c < table.rows[r].size(); ++c) {
        const Cell& cell = table.rows[r][c];
        const CellBox& box = rows[r].cells[c];
        const double left = x0 + edges[c];
        const double width = edges[c + 1] - edges[c];
        // Filled before the test for items, so a cell whose text ended on an earlier page keeps
        // its background in the rest of the row. Being added first, the fill also lies under the
        // text.
        if (cell.background.isValid())
            d.add(FillOp{QRectF(left, d.y, width, height), cell.background});
        const int count = to[c] - from[c];
        if (count <= 0)
            continue;
        const double inner = height - box.pads;
        double item_top = d.y + cell.pad_top * d.unit_pt;
        // In a box 40 high with paddings of 4 in all, two lines of 10 leave 16 of the inner 36
        // free, so they start 8 below the top padding.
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
            d.add(TextOp{
                box.block, i, aligned(cell, left, width, box.block->lines[size_t(i)].width), item_top, cell.color});
            item_top += box.step;
        }
    }
}

std::vector<int> TableLayout::whole(size_t r) const
{
    std::vector<int> to(columns);
    for (size_t c = 0; c < columns; ++c)
        to[c] = rows[r].cells[c].items();
    return to;
}

// Draws a line at each recorded row top, one at d.y as the bottom, and the column edges from
// segment_top to d.y. d.y must therefore stand at the end of the last row drawn.
void TableLayout::draw_grid()
{
    if (table.grid <= 0 || row_lines.empty())
        return;
    GridOp op{{}, table.grid * d.unit_pt, table.grid_color};
    for (const double at : row_lines)
        op.lines << QLineF(x0, at, x0 + total, at);
    op.lines << QLineF(x0, d.y, x0 + total, d.y);
    for (const double edge : edges)
        op.lines << QLineF(x0 + edge, segment_top, x0 + edge, d.y);
    d.add(std::move(op));
    row_lines.clear();
}

void TableLayout::draw_row(size_t r)
{
    draw_part(r, std::vector<int>(columns, 0), whole(r), rows[r].height, true);
    row_lines.push_back(d.y);
    d.y += rows[r].height;
}

// The order matters: the grid needs the old page's d.y, and segment_top needs the new one before
// the header rows move it.
void TableLayout::next_page()
{
    draw_grid();
    d.new_page();
    segment_top = d.y;
    for (size_t h = 0; h < headers; ++h)
        draw_row(h);
}

// The least room worth starting a split row in: one item of some cell.
double TableLayout::least_part(size_t r, const std::vector<int>& next) const
{
    // The largest padding and the smallest remaining item may come from different cells. If no
    // cell has an item left, `item` stays at 1e30 and the paddings alone count.
    double pads = 0;
    double item = 1e30;
    for (size_t c = 0; c < columns; ++c) {
        const CellBox& box = rows[r].cells[c];
        pads = std::max(pads, box.pads);
        if (next[c] < box.items())
            item = std::min(item, item_height(box));
    }
    return pads + (item < 1e30 ? item : 0);
}

// A row taller than a page: every page takes as many items of each cell as
// fit below the header rows, the rest continues on the next page.
void TableLayout::split_row(size_t r)
{
    // next[c] is the first item of column c not yet drawn; it moves on with each part of the row.
    std::vector<int> next(columns, 0);
    for (;;) {
        const double room = d.bottom - d.y;
        double rest = 0;
        for (size_t c = 0; c < columns; ++c) {
            const CellBox& box = rows[r].cells[c];
            rest = std::max(rest, box.pads + (box.items() - next[c]) * item_height(box));
        }
        // The last part is as tall as its content, not as the page, so the next row can follow
        // right below it.
        if (rest <= room + eps) {
            draw_part(r, next, whole(r), rest, false);
            row_lines.push_back(d.y);
            d.y += rest;
            return;
        }
        // On a page with nothing below its header, another page would offer no more room, so the
        // row goes on here; without this test the loop could turn pages forever.
        const bool fresh = d.y <= d.top + header_height + eps;
        if (room < least_part(r, next) - eps && !fresh) {
            next_page();
            continue;
        }
        std::vector<int> to(next);
        bool moved = false;
        for (size_t c = 0; c < columns; ++c) {
            const CellBox& box = rows[r].cells[c];
            // With paddings of 4, items of 10 and a room of 35, three items fit (34) and a fourth
            // would need 44.
            while (to[c] < box.items() && box.pads + (to[c] - next[c] + 1) * item_height(box) <= room + eps)
                ++to[c];
            moved = moved || to[c] > next[c];
        }
        // Forcing one item of one cell makes each round progress, so the loop ends even when no
        // item fits.
        for (size_t c = 0; c < columns && !moved; ++c) { // an item taller than a page: placed all the same
            if (to[c] < rows[r].cells[c].items()) {
                ++to[c];
                moved = true;
            }
        }
        if (!moved) { // nothing left but paddings taller than a page
            draw_part(r, next, to, room, false);
            row_lines.push_back(d.y);
            d.y += room;
            return;
        }
        // The part takes all the room left, so backgrounds and column lines reach the bottom of
        // the page.
        draw_part(r, next, to, room, false);
        row_lines.push_back(d.y);
        d.y += room;
        next = to;
        next_page();
    }
}

void TableLayout::place()
{
    // The table starts where its header and first row (or a first part of it) fit.
    double first = header_height;
    if (rows.size() > headers) {
        const size_t r = headers;
        // A first row that fits a page has to fit here whole; one that will be split needs room
        // for its first part.
        first += rows[r].height <= page_room + eps ? rows[r].height : least_part(r, std::vector<int>(columns, 0));
    }
    // At the top of a page a new one would gain nothing and leave this one blank.
    if (d.y + first > d.bottom + eps && d.y > d.top)
        d.new_page();
    segment_top = d.y;
    for (size_t r = 0; r < headers; ++r)
        draw_row(r);
    bool body_on_page = false;
    for (size_t r = headers; r < rows.size(); ++r) {
        if (rows[r].height > page_room + eps) {
            split_row(r);
        } else {
            // The first body row stays with the header above it, as its room was checked before
            // the header was drawn; a break here would leave the header alone on the page.
            if (body_on_page && d.y + rows[r].height > d.bottom + eps)
                next_page();
            draw_row(r);
        }
        body_on_page = true;
    }
    draw_grid();
}

} // namespace pdf
