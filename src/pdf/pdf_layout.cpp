#include "pdf/pdf_layout_p.h"
#include "pdf/pdf_hyphens.h"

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
    top = page.margin_top * unit_mm;
    bottom = (page.height - page.margin_bottom) * unit_mm;
    left = page.margin_left * unit_mm;
    right = (page.width - page.margin_right) * unit_mm;
    if (page.footer.text)
        bottom -= leading(page.footer.size) + page.footer.gap * unit_mm;
    y = top;
}

const Shaped& Document::Impl::shaped(const QString& text, Face face, bool right_to_left)
{
    ShapedTexts& all = *shaped_texts;
    QHash<QString, Shaped>& texts = all.texts[static_cast<int>(face)][right_to_left ? 1 : 0];
    const auto known = texts.constFind(text);
    if (known != texts.constEnd())
        return *known;
    // Amounts, names and words recur row after row; a text met once in a
    // hundred thousand rows need not be kept for ever.
    if (++all.count > 100000) {
        for (auto& by_face : all.texts)
            for (auto& by_direction : by_face)
                by_direction.clear();
        all.count = 1;
    }
    Shaped& made = texts[text];
    fonts.shape(face, text, right_to_left, made);
    return made;
}

double Document::Impl::width_of(const QString& text, Face face, double size)
{
    return double(shaped(text, face, has_right_to_left(text)).width()) * size / fonts.metrics(face).units_per_em * unit_pt;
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
    m.space = [this, size](Face face) { return width_of(QStringLiteral(" "), face, size); };
    if (!page.language.isEmpty())
        m.hyphen_points = [language = page.language](const QString& word) { return hyphen_points(word, language); };
    measures.emplace_back(size, std::move(m));
    return measures.back().second;
}

// From the top of a line to its baseline: the sans face's ascent and descent
// centred in the line.
double Document::Impl::baseline(double size)
{
    const FaceMetrics& m = fonts.metrics(Face::Sans);
    const double scale = size / m.units_per_em * unit_pt;
    const double ascent = m.ascender * scale, descent = -m.descender * scale;
    return (leading(size) - ascent - descent) / 2 + ascent;
}

// Whether each page is written out as it ends: with a place to write it, and
// its footer, if any, able to say the page count.
bool Document::Impl::writes_as_it_goes() const
{
    return writer && (!page.footer.text || page.footer.page_count > 0);
}

void Document::Impl::new_page()
{
    if (counting) {
        pages.back().clear();
        ++pages_gone;
    } else if (writes_as_it_goes()) {
        const Status painted = paint_page(pages.back(), pages_gone + 1, page.footer.page_count);
        if (!painted && sink_failure)
            sink_failure = painted; // the first failure, told at the end
        pages.back().clear();
        ++pages_gone;
    } else {
        pages.emplace_back();
    }
    y = top;
}

Status Document::Impl::paint_page(const std::vector<Op>& ops, int number, int count)
{
    const double width_pt = page.width * 72 / 25.4, height_pt = page.height * 72 / 25.4;
    PageContent painting(*writer, height_pt);
    content = &painting;
    for (const Op& op : ops)
        paint(op);
    if (page.footer.text && (count > 1 || page.footer.on_single_page))
        paint_footer(number, count);
    content = nullptr;
    return writer->page(width_pt, height_pt, painting.bytes());
}

// A cell's text in its column, at the size its wrapping asks for.
void Document::Impl::layout_text(const Cell& cell, double room, TextBlock& block)
{
    const std::vector<Run> runs{{cell.text, cell.bold, false}};
    // Each pass starts from an empty block, since both the tokens and their widths depend on the
    // size. From 10 down to 9 in steps of 0.5, the sizes tried are 10, 9.5 and 9.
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
        // 1e30 is wider than any text, so under Wrap::None the width never ends a line.
        break_lines(block, cell.wrap == Wrap::Words ? room : 1e30, m, false);
        double widest = 0;
        for (const LineText& line : block.lines)
            widest = std::max(widest, line.width);
        const bool fits = widest <= room + eps;
        if (fits)
            return;
        // Tests the next size before stepping, so the text is never set below min_size. A step of
        // zero or less also ends here, as the loop would otherwise never finish.
        if (size - cell.size_step < cell.min_size - eps || cell.size_step <= 0) {
            break_lines(block, room, m); // the floor: nothing may leave the column
            return;
        }
    }
}

// A cell's text laid out once for all the cells that hold it the same way.
std::shared_ptr<const TextBlock> Document::Impl::cell_text(const Cell& cell, double room)
{
    CellTextKey key{cell.text, room, cell.size, cell.min_size, cell.size_step, cell.wrap, cell.bold,
        cell.keep_line_breaks};
    const auto known = cell_texts.constFind(key);
    if (known != cell_texts.constEnd())
        return *known;
    auto block = std::make_shared<TextBlock>();
    layout_text(cell, room, *block);
    // The recent ones only: a long table's unique texts are not kept for good.
    if (cell_texts.size() > 4096)
        cell_texts.clear();
    cell_texts.insert(std::move(key), block);
    return block;
}

// Breaks runs of text into lines at the text area's width.
std::shared_ptr<const TextBlock> Document::Impl::layout_paragraph(const Paragraph& paragraph)
{
    auto block = std::make_shared<TextBlock>();
    block->size = paragraph.size;
    const Measure& m = measure(paragraph.size);
    tokenize(paragraph.runs, paragraph.keep_line_breaks, m, *block);
    break_lines(*block, right - left, m);
    return block;
}

Document::Document(const PageSetup& page) : d(std::make_unique<Impl>(page)) { }

Document::Document(const PageSetup& page, Sink sink) : d(std::make_unique<Impl>(page))
{
    d->writer = std::make_unique<Writer>(std::move(sink), page.title, page.creator);
}

Document::Document(const PageSetup& page, Counting) : d(std::make_unique<Impl>(page)) { d->counting = true; }

Document::~Document() = default;

int Document::pages() const { return d->pages_gone + int(d->pages.size()); }

void Document::measure_like(Document& other) { d->shaped_texts = other.d->shaped_texts; }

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
    // What is left of the gap is dropped at the page end: the next page starts at its top.
    if (d->y >= d->bottom)
        d->new_page();
}

void Document::paragraph(const Paragraph& paragraph)
{
    const std::shared_ptr<const TextBlock> block = d->layout_paragraph(paragraph);
    const double step = paragraph.leading > 0 ? paragraph.leading * d->unit_pt : d->leading(paragraph.size);
    // Where the paragraph runs onto the next page, neither its first line stays
    // alone at the foot of this one nor its last goes alone to the next.
    const size_t count = block->lines.size();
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
        d->add(TextOp{block, int(i), d->left, d->y, Qt::black});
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
    // A figure 40 mm wide in an area of 180 mm starts 70 mm in; one of 200 mm starts at -10 and
    // reaches equally into both margins.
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
    if (d->finished || d->writer || d->counting)
        return Status::failure("the document was already finished or is not kept");
    out.clear();
    d->writer = std::make_unique<Writer>(
        [&out](std::string_view bytes) {
            out.append(bytes.data(), int(bytes.size()));
            return Status::success();
        },
        d->page.title, d->page.creator);
    const Status done = finish();
    d->writer.reset();
    return done;
}

Status Document::finish()
{
    if (d->finished || !d->writer)
        return Status::failure("the document was already finished or has nowhere to go");
    d->finished = true;
    if (!d->sink_failure)
        return d->sink_failure;
    // The pages kept until now, each with its footer now that the count is known.
    const int count = d->pages_gone + int(d->pages.size());
    for (size_t p = 0; p < d->pages.size(); ++p) {
        const int number = d->pages_gone + int(p) + 1;
        if (Status painted = d->paint_page(d->pages[p], number, d->writes_as_it_goes() ? d->page.footer.page_count : count);
            !painted)
            return painted;
    }
    d->pages.clear();
    return d->writer->finish();
}

} // namespace pdf
