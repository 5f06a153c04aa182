#pragma once
// A small page-layout layer, written straight into a PDF (pdf_writer.h): A4
// pages with margins, flowing paragraphs of regular and bold runs, tables whose
// header rows repeat on every page the table continues onto, figures of filled
// rectangles, and an optional footer per page. Geometry is in millimetres, font
// sizes and paddings in points; text is shaped with the font files of
// pdf_fonts.h, never with screen pixels. Every text prints literally: there is
// no markup. Needs no Qt application; one thread at a time per document.

#include "pdf/pdf_lines.h"
#include "pdf/pdf_writer.h"
#include "core/status.h"

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pdf {

enum class Align { Left, Center, Right };

// Left-aligned text wrapped at the width of the text area. Every run of white
// space prints as one space; line-break runs end a line, and so do typed line
// breaks when they are kept.
struct Paragraph {
    double size = 10; // points
    double leading = 0; // distance of baselines in points; 0: 1.2 x size
    bool keep_line_breaks = false; // "\n", "\r\n" and the like end a line
    std::vector<Run> runs;

    Paragraph& text(QString text, bool bold = false);
    Paragraph& bold(QString text) { return this->text(std::move(text), true); }
    Paragraph& line_break();
};

// Filled rectangles of one colour drawn as vector shapes (a payment code, say).
struct Figure {
    double width = 0; // millimetres
    double height = 0;
    std::vector<QRectF> rects; // millimetres from the figure's top left corner
    QColor color = Qt::black;
};

// How a cell's text is set into its column.
enum class Wrap {
    Anywhere, // at spaces, and inside a word that is wider than the column
    Words, // at spaces only; while a word is wider than the column the cell is set a step smaller
    None, // on one line, set a step smaller while it is wider than the column
};

// One table cell: a plain text wrapped inside its column, or a figure.
struct Cell {
    QString text;
    double size = 10; // points
    bool bold = false;
    QColor color = Qt::black;
    QColor background; // invalid: none
    Align align = Align::Left;
    double pad_top = 4; // points, above the text
    double pad_bottom = 4; // points, below it
    bool keep_line_breaks = true; // "\n" ends a line; otherwise it prints as a space
    Wrap wrap = Wrap::Anywhere;
    // Words and None step down by `size_step` to `min_size` at most; a text that
    // does not fit even then wraps as Anywhere does, so nothing leaves its column.
    double min_size = 6; // points
    double size_step = 0.5; // points
    std::optional<Figure> figure; // drawn in place of the text, aligned as it
};

struct Table {
    std::vector<double> columns; // widths in millimetres
    std::vector<std::vector<Cell>> rows; // as many cells as columns
    int header_rows = 0; // repeated at the top of every continuation page
    // More rows after `rows`, each made when the table reaches it and gone once
    // placed: a long table's body is never held whole.
    size_t made_rows = 0;
    std::function<void(size_t row, std::vector<Cell>& cells)> make_row;
    double grid = 0; // width in points of the lines around and between all cells; 0: none
    QColor grid_color = Qt::black;
    // Where the table stands against the text area: at its left edge, centred on
    // it (a wider table reaching equally into both margins), or at its right edge.
    Align place = Align::Left;
    double pad_side = 3; // points, left and right of a cell's text
};

// A line at the foot of the text area of every page, made from the page's
// number and the page count (both from 1). Shown on every page of a document of
// several pages, and on a single page only when asked. Its room is kept free on
// every page whenever `text` is set.
struct Footer {
    std::function<QString(int page, int count)> text; // empty: no footer
    double size = 8; // points
    bool bold = false;
    QColor color = Qt::black;
    Align align = Align::Center;
    double gap = 3; // millimetres between the text above and the footer
    bool on_single_page = false;
    // The page count when known ahead (a first pass counted the pages): a
    // document with a footer is then written out page by page as it is laid
    // out, rather than held until the count is known.
    int page_count = 0;
};

struct PageSetup {
    double width = 210; // millimetres (A4 portrait)
    double height = 297;
    double margin_left = 15;
    double margin_right = 15;
    double margin_top = 15;
    double margin_bottom = 15;
    QString language; // "de": where its words may be hyphenated (pdf_hyphens)
    QString title; // document metadata
    QString creator;
    Footer footer;
};

class TableLayout;

// Lays blocks out from the top of the first page, one after the other, starting
// a new page where the next line, table row or figure no longer fits. Given a
// sink, each page is written to it as soon as it is laid out (when its footer
// can say the page count, known ahead), so that a document of any length is
// never held whole; without, the pages are kept until finish(out).
class Document {
public:
    explicit Document(const PageSetup& page = {});
    Document(const PageSetup& page, Sink sink);
    // Only counts the pages: each is dropped as it ends.
    struct Counting {};
    Document(const PageSetup& page, Counting);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Vertical space; at the foot of a page it ends the page.
    void gap(double mm);
    void paragraph(const Paragraph& paragraph);
    // A row that does not fit the rest of the page starts on the next one; a row
    // taller than a whole page fills the rest of this one and continues on the
    // next pages, each of its cells going on where it stopped, under the
    // repeated header rows.
    void table(const Table& table);
    void figure(const Figure& figure, Align align = Align::Left);

    // The pages laid out so far.
    int pages() const;
    // The width in millimetres of `text` set on one line (white space collapsed),
    // for sizing columns to what they hold.
    double text_width(const QString& text, double size, bool bold = false);

    // Paints the pages kept and returns the finished PDF in `out`.
    Status finish(QByteArray& out);
    // Writes the pages still to come and the end of the PDF to the sink.
    Status finish();

    // Takes the texts `other` measured, so that laying the same document out
    // again measures nothing twice.
    void measure_like(Document& other);

private:
    struct Impl;
    friend class TableLayout;
    std::unique_ptr<Impl> d;
};

} // namespace pdf
