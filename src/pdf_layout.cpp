/*
 * Sets paragraphs and tables on pages and paints them through Qt's PDF writer. Text passes through
 * three steps: tokenize makes measured words, break_lines gathers them into lines, and draw_line
 * paints a line; single_line replaces the first two for simple table cells. gap, paragraph and
 * table share the cursor y, which moves down the page and returns to the top on a new one.
 * draw_line also records which characters each face drew, and finish, which works once, hands that
 * record to the mending of the written bytes.
 */
#include "pdf_layout.h"

#include "pdf_mend.h"
#include "pdf_fonts.h"
#include "logger.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace pdf {

Paragraph& Paragraph::text(QString text, bool bold)
{
    runs.push_back({std::move(text), bold, false});
    return *this;
}

// A break is a run of its own without text; tokenize looks at the flag first and ignores the rest.
Paragraph& Paragraph::line_break()
{
    runs.push_back({{}, false, true});
    return *this;
}

namespace {

// This gives about 47.24 units to a millimetre and 16.67 to a point.
constexpr double resolution = 1200; // device units per inch of the PDF painter

bool is_space(QChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == QChar(0x00A0) || c == QChar(0x3000)
           || c == QChar(0x2028) || c == QChar(0x2029) || c == '\v' || c == '\f';
}

// Characters between which a line may break without a space (Chinese, Japanese, Korean).
bool is_ideographic(char32_t c)
{
    // The punctuation from U+3000 to U+303F is left out, so a mark such as 。 does not itself open
    // a new word.
    return (c >= 0x2E80 && c <= 0x2FFF) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3100 && c <= 0x31FF)
           || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF)
           || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Punctuation that stays on the line of the character before it.
bool is_closing(char32_t c)
{
    static const QString closing = QStringLiteral("，。、：；！？）】」』》〉％,.:;!?)]}%");
    // The limit comes first because the cast would cut a higher code down to some unrelated
    // character.
    return c < 0x10000 && closing.contains(QChar(char16_t(c)));
}

// A piece of text in one face: the unit that is measured and drawn.
struct Piece {
    QString text;
    Face face = Face::Sans;
    double width = 0;
};

// Text between two break opportunities.
struct Word {
    // Refers to its pieces by index, not by pointer, because the vector of pieces grows while
    // words are made.
    int first = 0; // into the pieces
    int count = 0;
    double width = 0;
    bool space_before = false; // a collapsed space stands before it
    int breaks_before = 0; // forced line breaks before it
    bool bold = false;
};

// A word_count of 0 is a blank line, which takes up height but draws nothing.
struct LineText {
    int first_word = 0;
    int word_count = 0;
    double width = 0;
};

// A text broken into lines: the result of laying out a paragraph or a cell.
struct Block {
    // Lines index the words and words index the pieces, so pieces already in use must keep their
    // places.
    std::vector<Piece> pieces;
    std::vector<Word> words;
    std::vector<LineText> lines;
    int trailing_breaks = 0; // forced line breaks after the last word
    double size = 10;
};

} // namespace

struct Document::Impl {
    // The order of these three matters: the writer holds the buffer's address and the painter
    // paints on the writer, and members are destroyed in reverse order.
    QBuffer buffer;
    QPdfWriter writer{&buffer};
    QPainter painter;
    const Fonts& fonts = Fonts::get();
    PageSetup page;
    double unit_mm = resolution / 25.4;
    double unit_pt = resolution / 72;
    double top = 0, bottom = 0, left = 0, right = 0;
    // The top of whatever is drawn next, in device units from the upper edge of the page.
    double y = 0;
    bool finished = false;

    struct Metrics {
        Face face;
        double size;
        QFont font;
        QFontMetricsF fm;
        double space;
    };
    std::vector<Metrics> metrics;
    // The entry of metrics last set on the painter, -1 before the first; use_font compares against
    // it to skip needless changes.
    int painter_metrics = -1;
    QColor painter_color;
    // The characters drawn per face (Basic Multilingual Plane as flags, the rest as a set).
    std::array<std::vector<bool>, face_count> drawn_bmp;
    std::array<QSet<char32_t>, face_count> drawn_other;

    explicit Impl(const PageSetup& setup) : page(setup)
    {
        // The writer sends its output to the buffer, which must be open before the painter begins.
        buffer.open(QIODevice::WriteOnly);
        writer.setResolution(int(resolution));
        writer.setPageSize(QPageSize(QSizeF(page.width, page.height), QPageSize::Millimeter));
        // With no margins of Qt's own the origin is the corner of the sheet, and the margins of
        // the page setup are added below.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        writer.setTitle(page.title);
        writer.setCreator(page.creator);
        painter.begin(&writer);
        top = page.margin_top * unit_mm;
        bottom = (page.height - page.margin_bottom) * unit_mm;
        left = page.margin_left * unit_mm;
        right = (page.width - page.margin_right) * unit_mm;
        y = top;
        for (auto& flags : drawn_bmp)
            flags.assign(0x10000, false);
    }

    // Finds or creates the entry for a face and size. It returns an index because adding an entry
    // can move the others; a reference into metrics holds just until the next call that adds one.
    int metrics_of(Face face, double size)
    {
        for (size_t i = 0; i < metrics.size(); ++i) {
            if (metrics[i].face == face && metrics[i].size == size)
                return int(i);
        }
        QFont font = fonts.font(face, size);
        // Measuring against the writer gives widths in its own units, the same in which the text
        // is placed.
        QFontMetricsF fm(font, &writer);
        const double space = fm.horizontalAdvance(QLatin1Char(' '));
        metrics.push_back({face, size, font, fm, space});
        return int(metrics.size() - 1);
    }

    // For a size of 10 this is 12 points, or 200 device units.
    double leading(double size) const { return 1.2 * size * unit_pt; }

    // From the top of a line to its baseline: the sans face's ascent and descent
    // centred in the line.
    double baseline(double size)
    {
        const QFontMetricsF& fm = metrics[size_t(metrics_of(Face::Sans, size))].fm;
        // With a leading of 200, an ascent of 150 and a descent of 35, 15 units are left over;
        // half goes above, so the baseline is at 157.5. The sans face serves for CJK text too, so
        // mixed text shares one baseline.
        return (leading(size) - fm.ascent() - fm.descent()) / 2 + fm.ascent();
    }

    void new_page()
    {
        writer.newPage();
        y = top;
    }

    // Breaks runs of text into words; `keep_newlines` makes "\n" a forced break.
    void tokenize(const std::vector<Run>& runs, double size, bool keep_newlines, Block& block)
    {
        block.size = size;
        bool pending_space = false;
        int pending_breaks = 0;
        std::vector<Segment> segments;
        QString word;
        bool word_bold = false;
        bool last_ideographic = false;

        // Ends the current word, if there is one, and splits it into pieces by face. The space and
        // breaks seen since the previous word go to this one and are then reset; with no word
        // gathered they stay pending.
        auto flush = [&]() {
            if (word.isEmpty())
                return;
            Word w;
            w.first = int(block.pieces.size());
            // A space is dropped at the start of the text and after a forced break, where it would
            // only indent the line.
            w.space_before = pending_space && pending_breaks == 0 && !block.words.empty();
            w.breaks_before = pending_breaks;
            w.bold = word_bold;
            segments.clear();
            fonts.split(word, word_bold, segments);
            for (const Segment& s : segments) {
                Piece piece{word.mid(s.start, s.length), s.face, 0};
                piece.width = metrics[size_t(metrics_of(s.face, size))].fm.horizontalAdvance(piece.text);
                w.width += piece.width;
                block.pieces.push_back(std::move(piece));
            }
            w.count = int(block.pieces.size()) - w.first;
            block.words.push_back(w);
            word.clear();
            pending_space = false;
            pending_breaks = 0;
        };

        for (const Run& run : runs) {
            if (run.line_break) {
                // The word so far must be closed first, or the break would count as standing
                // before it.
                flush();
                ++pending_breaks;
                pending_space = false;
                last_ideographic = false;
                continue;
            }
            // A change of weight ends the word, since a word has a single weight. No space is
            // added between the two parts.
            if (run.bold != word_bold)
                flush();
            word_bold = run.bold;
            const QChar* chars = run.text.constData();
            const int size_of = run.text.size();
            for (int i = 0; i < size_of; ++i) {
                const QChar ch = chars[i];
                if (keep_newlines && ch == '\n') {
                    flush();
                    ++pending_breaks;
                    pending_space = false;
                    last_ideographic = false;
                    continue;
                }
                if (is_space(ch)) {
                    flush();
                    // A flag, not a count: any row of white space becomes a single space.
                    pending_space = true;
                    last_ideographic = false;
                    continue;
                }
                char32_t c = ch.unicode();
                int width = 1;
                if (ch.isHighSurrogate() && i + 1 < size_of && chars[i + 1].isLowSurrogate()) {
                    c = QChar::surrogateToUcs4(ch, chars[i + 1]);
                    width = 2;
                }
                const bool ideographic = is_ideographic(c);
                // An ideographic character starts a new word, and so does what follows one unless
                // it is closing punctuation. "日本。" therefore becomes 日 and 本。, and the full stop
                // cannot begin a line.
                if (ideographic || (last_ideographic && !is_closing(c)))
                    flush();
                word.append(chars + i, width);
                last_ideographic = ideographic;
                // The loop itself adds one, so a surrogate pair needs one more step here.
                i += width - 1;
            }
        }
        flush();
        // Breaks that no word followed would otherwise be lost; break_lines turns them into blank
        // lines.
        block.trailing_breaks = pending_breaks;
    }

    // The common cell: a text already in single spaces that fits on one line,
    // measured per face at once. False when it needs the general way.
    bool single_line(const QString& text, bool bold, double size, double width, Block& block)
    {
        // Empty and long texts go the general way, through tokenize and break_lines.
        if (text.isEmpty() || text.size() > 200)
            return false;
        const QChar* chars = text.constData();
        for (int i = 0; i < text.size(); ++i) {
            const QChar ch = chars[i];
            // The text is drawn as it stands, so white space that tokenize would change rules it
            // out: anything but a plain space, or a space at either end or next to another.
            if (is_space(ch) && (ch != ' ' || i == 0 || i + 1 == text.size() || chars[i + 1] == ' '))
                return false;
        }
        block.size = size;
        std::vector<Segment> segments;
        fonts.split(text, bold, segments);
        // The whole text becomes one word with its spaces inside the pieces, so draw_line has no
        // gaps to add.
        Word word;
        word.bold = bold;
        for (const Segment& s : segments) {
            Piece piece{segments.size() == 1 ? text : text.mid(s.start, s.length), s.face, 0};
            piece.width = metrics[size_t(metrics_of(s.face, size))].fm.horizontalAdvance(piece.text);
            word.width += piece.width;
            block.pieces.push_back(std::move(piece));
        }
        if (word.width > width) {
            // tokenize appends to the block, so the pieces of this attempt must go before the
            // caller tries the general way.
            block.pieces.clear();
            return false;
        }
        word.count = int(block.pieces.size());
        block.words.push_back(word);
        block.lines.push_back({0, 1, word.width});
        return true;
    }

    // Splits a word wider than a line into words of one character each.
    void split_wide_word(Block& block, size_t index, double size)
    {
        // A copy, because the entry is erased below.
        const Word wide = block.words[index];
        std::vector<Word> parts;
        std::vector<Piece> pieces;
        for (int p = wide.first; p < wide.first + wide.count; ++p) {
            const Piece& piece = block.pieces[size_t(p)];
            const QFontMetricsF& fm = metrics[size_t(metrics_of(piece.face, size))].fm;
            for (int i = 0; i < piece.text.size(); ++i) {
                const int width = piece.text[i].isHighSurrogate() && i + 1 < piece.text.size() ? 2 : 1;
                Word part;
                // New pieces go behind the existing ones. With 5 pieces in the block, the third
                // part gets index 5 + 2 = 7. The old pieces stay where they are, unused, so the
                // indices of other words still hold.
                part.first = int(block.pieces.size() + pieces.size());
                part.count = 1;
                part.bold = wide.bold;
                // The space or breaks before the wide word belong to its first part alone;
                // otherwise they would be repeated before each character.
                if (parts.empty()) {
                    part.space_before = wide.space_before;
                    part.breaks_before = wide.breaks_before;
                }
                Piece one{piece.text.mid(i, width), piece.face, 0};
                one.width = fm.horizontalAdvance(one.text);
                part.width = one.width;
                pieces.push_back(std::move(one));
                parts.push_back(part);
                i += width - 1;
            }
        }
        // A single character cannot be split further; it stays as it is, even if wider than the
        // line.
        if (parts.size() < 2)
            return;
        for (Piece& piece : pieces)
            block.pieces.push_back(std::move(piece));
        block.words.erase(block.words.begin() + long(index));
        block.words.insert(block.words.begin() + long(index), parts.begin(), parts.end());
    }

    double space_width(const Block& block, const Word& before)
    {
        // The space takes its width from the face that ended the word before it.
        const Face face = block.pieces[size_t(before.first + before.count - 1)].face;
        return metrics[size_t(metrics_of(face, block.size))].space;
    }

    // Greedy line breaking at `width` device units.
    void break_lines(Block& block, double width)
    {
        block.lines.clear();
        LineText line;
        // The size is read anew each time, because splitting a wide word inserts more words after
        // this one.
        for (size_t i = 0; i < block.words.size(); ++i) {
            if (block.words[i].width > width)
                split_wide_word(block, i, block.size);
            // Taken after the split, which may move the words in memory.
            const Word& word = block.words[i];
            // Each break closes the current line. In "a\n\nb" the word b has two breaks before it:
            // the first ends the line of a, the second adds a blank one.
            for (int k = 0; k < word.breaks_before; ++k) {
                block.lines.push_back(line);
                line = LineText{};
            }
            // The first word of a line gets no space, so one that falls at a line break
            // disappears.
            const double space = (word.space_before && line.word_count > 0) ? space_width(block, block.words[i - 1]) : 0;
            // The small tolerance keeps rounding errors in the summed widths from breaking a line
            // that exactly fits.
            if (line.word_count > 0 && line.width + space + word.width > width + 1e-6) {
                block.lines.push_back(line);
                line = LineText{};
            }
            if (line.word_count == 0) {
                line.first_word = int(i);
                line.width = word.width;
            } else {
                line.width += space + word.width;
            }
            ++line.word_count;
        }
        // The last line is added even if empty, so a text without words still takes up the height
        // of one line.
        block.lines.push_back(line);
        for (int k = 0; k < block.trailing_breaks; ++k)
            block.lines.push_back(LineText{});
    }

    void use_font(int m, const QColor& color)
    {
        // The comparison works as long as font and pen are set here; code that sets the pen
        // elsewhere must reset painter_color, as the table grid does.
        if (m != painter_metrics) {
            painter.setFont(metrics[size_t(m)].font);
            painter_metrics = m;
        }
        if (color != painter_color) {
            painter.setPen(color);
            painter_color = color;
        }
    }

    void note_drawn(Face face, const QString& text)
    {
        // Recorded per face, since finish describes each font by the characters drawn in it.
        auto& bmp = drawn_bmp[size_t(face)];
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

    // Draws one laid-out line with its left end at x and its top at line_top.
    void draw_line(const Block& block, const LineText& line, double x, double line_top, const QColor& color)
    {
        const double base = line_top + baseline(block.size);
        // Neighbouring pieces of one face are gathered and drawn with one call, while pen keeps
        // the measured position. A change of face draws the batch and starts the next one at the
        // pen.
        QString batch;
        Face batch_face = Face::Sans;
        double batch_x = x;
        double pen = x;
        auto flush = [&]() {
            if (batch.isEmpty())
                return;
            use_font(metrics_of(batch_face, block.size), color);
            painter.drawText(QPointF(batch_x, base), batch);
            note_drawn(batch_face, batch);
            batch.clear();
        };
        for (int w = line.first_word; w < line.first_word + line.word_count; ++w) {
            const Word& word = block.words[size_t(w)];
            if (w > line.first_word && word.space_before) {
                const double space = space_width(block, block.words[size_t(w - 1)]);
                // Within one face the space becomes part of the drawn text. Before another face it
                // is left as a gap: the batch ends and only the pen moves on.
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

};

Document::Document(const PageSetup& page) : d(std::make_unique<Impl>(page)) {}

Document::~Document()
{
    // Ends the painter when finish was not called, or returned before doing so, while writer and
    // buffer still exist.
    if (d->painter.isActive())
        d->painter.end();
}

void Document::gap(double mm)
{
    // A gap that reaches the bottom starts a new page, and what is left of it is dropped: the next
    // text begins at the top margin.
    d->y += mm * d->unit_mm;
    if (d->y >= d->bottom)
        d->new_page();
}

void Document::paragraph(const Paragraph& paragraph)
{
    Block block;
    d->tokenize(paragraph.runs, paragraph.size, false, block);
    d->break_lines(block, d->right - d->left);
    // A positive leading is a distance in points; otherwise it is 1.2 times the size.
    const double step = paragraph.leading > 0 ? paragraph.leading * d->unit_pt : d->leading(paragraph.size);
    for (const LineText& line : block.lines) {
        // Pages are broken between lines. At the top of a page a line is drawn even if it does not
        // fit, since another page would have no more room.
        if (d->y + step > d->bottom + 1e-6 && d->y > d->top)
            d->new_page();
        d->draw_line(block, line, d->left, d->y, Qt::black);
        d->y += step;
    }
}

// Measures all rows first, because a row's height and the page breaks must be known before
// anything is painted. Then it draws row by row, repeats the header rows after a page break and
// adds the grid page by page.
void Document::table(const Table& table)
{
    struct Row {
        std::vector<Block> cells;
        double height = 0;
    };
    const size_t columns = table.columns.size();
    // Running sums of the column widths, one more than there are columns: widths of 20 and 30 mm
    // give edges at 0, 20 and 50 mm, in device units.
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
        // A row may have fewer cells than columns; cells beyond the last column are ignored.
        for (size_t c = 0; c < columns && c < table.rows[r].size(); ++c) {
            const Cell& cell = table.rows[r][c];
            Block& block = rows[r].cells[c];
            const double room = edges[c + 1] - edges[c] - 2 * side;
            if (!d->single_line(cell.text, cell.bold, cell.size, room, block)) {
                d->tokenize({{cell.text, cell.bold, false}}, cell.size, true, block);
                d->break_lines(block, room);
            }
            const double height = (cell.pad_top + cell.pad_bottom) * d->unit_pt
                                  + double(block.lines.size()) * d->leading(cell.size);
            // The tallest cell sets the row height. Two lines of size 10 with 2 points of padding
            // above and below need 400 + 66.7 units.
            rows[r].height = std::max(rows[r].height, height);
        }
    }

    QPen pen(table.grid_color, table.grid * d->unit_pt);
    // Square caps reach half a pen width past the ends, which fills the outer corners of the grid.
    pen.setCapStyle(Qt::SquareCap);
    double segment_top = d->y;
    // The tops of the rows drawn on the current page; draw_grid empties it for the next one.
    std::vector<double> row_lines;
    auto draw_grid = [&]() {
        if (table.grid <= 0 || row_lines.empty())
            return;
        QVector<QLineF> lines;
        for (const double at : row_lines)
            lines << QLineF(x0, at, x0 + total, at);
        // The cursor now stands below the last row, so this closes the table at the bottom.
        // draw_grid must therefore run before new_page moves the cursor.
        lines << QLineF(x0, d->y, x0 + total, d->y);
        for (const double edge : edges)
            lines << QLineF(x0 + edge, segment_top, x0 + edge, d->y);
        d->painter.setPen(pen);
        // The pen was set without use_font, so the remembered colour no longer holds; without this
        // reset the next text could come out in the grid's colour.
        d->painter_color = QColor();
        d->painter.drawLines(lines);
        row_lines.clear();
    };
    auto draw_row = [&](size_t r) {
        const Row& row = rows[r];
        for (size_t c = 0; c < columns && c < table.rows[r].size(); ++c) {
            const Cell& cell = table.rows[r][c];
            const double left = x0 + edges[c];
            const double width = edges[c + 1] - edges[c];
            if (cell.background.isValid())
                d->painter.fillRect(QRectF(left, d->y, width, row.height), cell.background);
            const Block& block = row.cells[c];
            const double step = d->leading(cell.size);
            // The lines are centred in the height inside the padding: 400 units of room and one
            // line of 200 leave 100 above it.
            const double inner = row.height - (cell.pad_top + cell.pad_bottom) * d->unit_pt;
            double line_top =
                d->y + cell.pad_top * d->unit_pt + (inner - double(block.lines.size()) * step) / 2;
            for (const LineText& line : block.lines) {
                double x = left + side;
                const double room = width - 2 * side;
                if (cell.align == Align::Center)
                    x += (room - line.width) / 2;
                else if (cell.align == Align::Right)
                    x += room - line.width;
                d->draw_line(block, line, x, line_top, cell.color);
                line_top += step;
            }
        }
        // The top is noted before the cursor moves on to the next row.
        row_lines.push_back(d->y);
        d->y += row.height;
    };

    // A negative number counts as none, and one larger than the table makes each row a header.
    const size_t headers = std::min(size_t(std::max(table.header_rows, 0)), rows.size());
    double header_height = 0;
    for (size_t r = 0; r < headers; ++r)
        header_height += rows[r].height;
    // The table starts where its header and first row fit.
    const double first = header_height + (rows.size() > headers ? rows[headers].height : 0);
    // Keeps a header from standing alone at the foot of a page. A table already at the top of a
    // page starts there whatever its height.
    if (d->y + first > d->bottom + 1e-6 && d->y > d->top)
        d->new_page();
    segment_top = d->y;
    for (size_t r = 0; r < headers; ++r)
        draw_row(r);
    bool body_on_page = false;
    for (size_t r = headers; r < rows.size(); ++r) {
        // A break needs a body row on this page already. Without that condition a row taller than
        // the page would leave behind a page with nothing but the header.
        if (body_on_page && d->y + rows[r].height > d->bottom + 1e-6) {
            // Grid, new page, new segment top, header: the grid needs the old cursor, and the
            // header must be drawn from the new one.
            draw_grid();
            d->new_page();
            segment_top = d->y;
            for (size_t h = 0; h < headers; ++h)
                draw_row(h);
            body_on_page = false;
        }
        draw_row(r);
        body_on_page = true;
    }
    // The rows since the last page break still lack their grid.
    draw_grid();
}

Status Document::finish(QByteArray& out)
{
    if (d->finished)
        return Status::failure("the document was already finished");
    // Set before the checks, so an attempt that fails cannot be repeated either.
    d->finished = true;
    if (!d->painter.isActive())
        return Status::failure("the PDF writer could not start");
    // Ending the painter completes the PDF, so the buffer must not be read before this.
    if (!d->painter.end())
        return Status::failure("the PDF writer could not complete the document");
    std::vector<FaceUse> uses;
    for (int f = 0; f < face_count; ++f) {
        FaceUse use{d->fonts.postscript_name(Face(f)), d->fonts.raw(Face(f)), d->drawn_other[size_t(f)]};
        const auto& bmp = d->drawn_bmp[size_t(f)];
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (bmp[c])
                use.chars.insert(c);
        }
        // Faces that drew nothing are left out, so the mending sees only those in use.
        if (!use.chars.isEmpty())
            uses.push_back(std::move(use));
    }
    out = d->buffer.data();
    // Qt's own output is a sound PDF too: should it ever take a form the mending
    // does not know, it is kept as written.
    if (const Status mended = mend_pdf(out, uses); !mended)
        log_warning("PDF written without its font names mended: " + mended.error);
    return Status::success();
}

} // namespace pdf
