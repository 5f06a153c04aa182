#include "pdf/pdf_layout_p.h"
#include "pdf/pdf_hyphens.h"

#include "core/logger.h"
#include "pdf/pdf_shaping.h"

#include <algorithm>
#include <cmath>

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

Document::Impl::Impl(const PageSetup& setup) : page(setup)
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

int Document::Impl::metrics_of(Face face, double size)
{
    for (size_t i = 0; i < metrics.size(); ++i) {
        if (metrics[i].face == face && metrics[i].size == size)
            return int(i);
    }
    QFont font = fonts.font(face, size);
    QFontMetricsF fm(font, &writer);
    const double space = fm.horizontalAdvance(QLatin1Char(' '));
    metrics.push_back({face, size, font, fm, space, {}});
    return int(metrics.size() - 1);
}

double Document::Impl::width_of(const QString& text, Face face, double size)
{
    if (is_shaped(face) && fonts.shape(face, text, has_right_to_left(text), size * unit_pt, scratch))
        return scratch.width;
    Metrics& m = metrics[size_t(metrics_of(face, size))];
    const auto known = m.widths.constFind(text);
    if (known != m.widths.constEnd())
        return *known;
    const double width = m.fm.horizontalAdvance(text);
    m.widths.insert(text, width);
    return width;
}

// Measuring at one size, kept for the document's life.
const Measure& Document::Impl::measure(double size)
{
    for (const auto& [at, m] : measures) {
        if (at == size)
            return m;
    }
    Measure m;
    m.split = [this](const QString& text, bool bold, std::vector<Segment>& out) { fonts.split(text, bold, out); };
    m.width = [this, size](const QString& text, Face face) { return width_of(text, face, size); };
    m.space = [this, size](Face face) { return metrics[size_t(metrics_of(face, size))].space; };
    if (!page.language.isEmpty())
        m.hyphen_points = [language = page.language](const QString& word) { return hyphen_points(word, language); };
    measures.emplace_back(size, std::move(m));
    return measures.back().second;
}

// From the top of a line to its baseline: the sans face's ascent and descent
// centred in the line.
double Document::Impl::baseline(double size)
{
    const QFontMetricsF& fm = metrics[size_t(metrics_of(Face::Sans, size))].fm;
    return (leading(size) - fm.ascent() - fm.descent()) / 2 + fm.ascent();
}

void Document::Impl::new_page()
{
    pages.emplace_back();
    y = top;
}

// A cell's text in its column, at the size its wrapping asks for.
void Document::Impl::layout_text(const Cell& cell, double room, TextBlock& block)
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

// A cell's text laid out once for all the cells that hold it the same way.
const TextBlock& Document::Impl::cell_text(const Cell& cell, double room)
{
    CellTextKey key{cell.text, room, cell.size, cell.min_size, cell.size_step, cell.wrap, cell.bold,
        cell.keep_line_breaks};
    const auto known = cell_texts.constFind(key);
    if (known != cell_texts.constEnd())
        return **known;
    TextBlock& block = blocks.emplace_back();
    layout_text(cell, room, block);
    cell_texts.insert(std::move(key), &block);
    return block;
}

// Breaks runs of text into lines at the text area's width.
TextBlock& Document::Impl::layout_paragraph(const Paragraph& paragraph)
{
    TextBlock& block = blocks.emplace_back();
    block.size = paragraph.size;
    const Measure& m = measure(paragraph.size);
    tokenize(paragraph.runs, paragraph.keep_line_breaks, m, block);
    break_lines(block, right - left, m);
    return block;
}

Document::Document(const PageSetup& page) : d(std::make_unique<Impl>(page)) { }

Document::~Document()
{
    if (d->painter.isActive())
        d->painter.end();
}

int Document::pages() const { return int(d->pages.size()); }

double Document::text_width(const QString& text, double size, bool bold)
{
    QHash<QString, double>& known = d->text_widths[{size, bold}];
    const auto found = known.constFind(text);
    if (found != known.constEnd())
        return *found;
    const Measure& m = d->measure(size);
    TextBlock block;
    tokenize({{text, bold, false}}, false, m, block);
    return *known.insert(text, one_line_width(block, m) / d->unit_mm);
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
    // Where the paragraph runs onto the next page, neither its first line stays
    // alone at the foot of this one nor its last goes alone to the next.
    const size_t count = block.lines.size();
    size_t first_break = count;
    if (count >= 2 && d->y > d->top) {
        const auto fit = size_t(std::max(0.0, std::floor((d->bottom + eps - d->y) / step)));
        if (fit < count) {
            first_break = count - fit == 1 ? fit - 1 : fit;
            if (first_break == 1)
                first_break = 0;
        }
    }
    for (size_t i = 0; i < count; ++i) {
        if ((i == first_break && i > 0) || (d->y + step > d->bottom + eps && d->y > d->top))
            d->new_page();
        else if (i == 0 && first_break == 0)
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
        op.rects << QRectF(
            x + r.x() * d->unit_mm, d->y + r.y() * d->unit_mm, r.width() * d->unit_mm, r.height() * d->unit_mm);
    d->add(std::move(op));
    d->y += height;
}

void Document::table(const Table& table) { TableLayout(*d, table).place(); }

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

    std::vector<FaceUse> uses = d->drawn.take_uses();
    out = d->buffer.data();
    // Qt's own output is a sound PDF too: should it ever take a form the mending
    // does not know, it is kept as written.
    if (const Status mended = mend_pdf(out, uses, d->page.mend); !mended)
        log_warning("PDF written without its final pass: " + mended.error);
    return Status::success();
}

} // namespace pdf
