#pragma once
// A small page-layout layer over QPdfWriter and QPainter: A4 pages with margins,
// flowing paragraphs of regular and bold runs, and tables whose header rows repeat
// on every page the table continues onto. Geometry is in millimetres, font sizes
// and paddings in points; text is laid out with the font files of pdf_fonts.h,
// never with screen pixels. Every text prints literally: there is no markup.
// Needs a QGuiApplication; GUI thread only.

#include "status.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <memory>
#include <vector>

namespace pdf {

enum class Align { Left, Center, Right };

// A piece of a paragraph: text in the regular or bold face, or a line break.
struct Run {
    QString text;
    bool bold = false;
    bool line_break = false;
};

// Left-aligned text wrapped at the width of the text area. Every run of white
// space, line breaks typed into the text included, prints as one space; only
// line-break runs end a line.
struct Paragraph {
    double size = 10; // points
    double leading = 0; // distance of baselines in points; 0: 1.2 x size
    std::vector<Run> runs;

    Paragraph& text(QString text, bool bold = false);
    Paragraph& bold(QString text) { return this->text(std::move(text), true); }
    Paragraph& line_break();
};

// One table cell: a plain text wrapped inside its column ("\n" breaks a line).
struct Cell {
    QString text;
    double size = 10; // points
    bool bold = false;
    QColor color = Qt::black;
    QColor background; // invalid: none
    Align align = Align::Left;
    double pad_top = 4; // points, above the text
    double pad_bottom = 4; // points, below it
};

struct Table {
    std::vector<double> columns; // widths in millimetres
    std::vector<std::vector<Cell>> rows; // as many cells as columns
    int header_rows = 0; // repeated at the top of every continuation page
    double grid = 0; // width in points of the lines around and between all cells; 0: none
    QColor grid_color = Qt::black;
    // Where the table stands against the text area: at its left edge, centred on
    // it (a wider table reaching equally into both margins), or at its right edge.
    Align place = Align::Left;
    double pad_side = 3; // points, left and right of a cell's text
};

struct PageSetup {
    double width = 210; // millimetres (A4 portrait)
    double height = 297;
    double margin_left = 15;
    double margin_right = 15;
    double margin_top = 15;
    double margin_bottom = 15;
    QString title; // document metadata
    QString creator;
};

// Lays blocks out from the top of the first page, one after the other, starting
// a new page where the next line or table row no longer fits.
class Document {
public:
    explicit Document(const PageSetup& page = {});
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Vertical space; at the foot of a page it ends the page.
    void gap(double mm);
    void paragraph(const Paragraph& paragraph);
    // A row never splits across pages; one taller than a page runs past its foot.
    void table(const Table& table);

    // Ends the document and returns the finished PDF in `out`.
    Status finish(QByteArray& out);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace pdf
