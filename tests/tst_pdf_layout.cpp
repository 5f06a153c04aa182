// The page layer, read back from the written PDF with Poppler: rows that
// continue across pages, the cells' wrapping, typed line breaks, footers,
// figures, other scripts, glyphs as their faces draw them, and repeated texts.
#include "pdf/pdf_layout.h"
#include "pdf_pages.h"
#include "test_env.h"

#include <QFontDatabase>
#include <QPainter>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// Lowest point of the printable area in mm from the top: an A4 page of 297 less its margin of 15,
// so 282.
constexpr double bottom_margin = 297 - 15;

// Runs the drawing code on a new document and returns the finished PDF as bytes. A failure ends
// the program through qFatal, since the QVERIFY macros return without a value and cannot stand in
// a function that returns one.
QByteArray write(const std::function<void(pdf::Document&)>& fill, const pdf::PageSetup& setup = {})
{
    pdf::Document document(setup);
    fill(document);
    QByteArray out;
    if (!document.finish(out))
        qFatal("no PDF");
    return out;
}

// The defaults suit plain body text; tests name only the property they are about.
pdf::Cell cell(const QString& text, double size = 10, pdf::Wrap wrap = pdf::Wrap::Anywhere, bool bold = false)
{
    pdf::Cell c;
    c.text = text;
    c.size = size;
    c.wrap = wrap;
    c.bold = bold;
    return c;
}

// Words of a page between two x positions and below `from`, in reading order.
QStringList words_in(const PageText& page, double left, double right, double from = 0)
{
    QVector<Word> words;
    for (const Word& w : page.words) {
        // A word counts only when it lies wholly between the edges, give or take 0.01 mm. One that
        // sticks out of its column is therefore missing from the result, which is how the callers
        // notice it.
        if (w.mm.left() >= left - 0.01 && w.mm.right() <= right + 0.01 && w.mm.top() > from)
            words << w;
    }
    std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
        // Centres more than 1 mm apart are on different lines, and the higher comes first; closer
        // ones share a line and go from left to right. Comparing centres rather than tops lets
        // words of slightly different height share a line.
        if (std::abs(a.mm.center().y() - b.mm.center().y()) > 1.0)
            return a.mm.center().y() < b.mm.center().y();
        return a.mm.left() < b.mm.left();
    });
    QStringList out;
    for (const Word& w : words)
        out << w.text;
    return out;
}

// Gives for instance "a001 a002 a003" for "a" and 3. No word repeats, so a lost, doubled or
// misplaced one shows when the text is compared.
QString numbered_words(const QString& prefix, int count)
{
    QStringList words;
    for (int i = 1; i <= count; ++i)
        words << QString("%1%2").arg(prefix).arg(i, 3, 10, QChar('0'));
    return words.join(' ');
}

// A page that draws in every way the layer knows, in several faces.
void rich_page(pdf::Document& doc)
{
    doc.paragraph(pdf::Paragraph().bold("Bold heading ").text("regular text, Ћирилица, 日本語の文章 and € sign"));
    pdf::Table table;
    table.columns = {40, 60, 30};
    table.header_rows = 1;
    table.grid = 0.5;
    pdf::Cell head = cell("Product", 10, pdf::Wrap::Words, true);
    head.background = QColor(0xE0, 0xE0, 0xE0);
    table.rows = {{head, head, head},
                  {cell("Tea 茶"), cell("Green tea, box of twelve"), cell("1,234.50 EUR", 9, pdf::Wrap::None)},
                  {cell("شركة النور"), cell("บริษัท สยาม จำกัด"), cell("क्षत्रिय")}};
    doc.table(table);
    pdf::Figure figure;
    figure.width = figure.height = 10;
    figure.rects = {QRectF(0, 0, 4, 4), QRectF(6, 6, 4, 4)};
    doc.gap(4);
    doc.figure(figure, pdf::Align::Center);
}

// Share of the pixels of two same-sized images that differ visibly.
double differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    long long count = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int diff = std::max({std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                                       std::abs(qBlue(p[col]) - qBlue(q[col]))});
            count += diff > 64 ? 1 : 0;
        }
    }
    return double(count) / (double(x.width()) * x.height());
}

} // namespace

// Each test draws a small document through write(), reads the bytes back with Poppler and checks
// texts and positions in mm, so what is tested is the printed result and not the layer's inner
// state. Most expected positions follow from an A4 page with margins of 15 mm. A slot whose name
// ends in _data fills the rows for the test of the same name, which Qt Test runs once per row.
class TestPdfLayout : public QObject {
    Q_OBJECT

private slots:
    void tall_row_continues_under_its_header();
    void paragraph_keeps_no_line_alone_data();
    void paragraph_keeps_no_line_alone();
    void cell_wrapping_data();
    void cell_wrapping();
    void typed_line_breaks_data();
    void typed_line_breaks();
    void footer_data();
    void footer();
    void figure_is_vector_rectangles();
    void other_scripts_data();
    void other_scripts();
    void glyphs_drawn_as_their_face_draws_them_data();
    void glyphs_drawn_as_their_face_draws_them();
    void repeated_text_drawn_alike();
};

// Two cells of one row continue over several pages, each where it stopped,
// below the repeated header and above the footer.
void TestPdfLayout::tall_row_continues_under_its_header()
{
    // The left cell has far more words than the middle one, so the two end at different places and
    // the left one goes on alone.
    const QString left = numbered_words("a", 400);
    const QString middle = numbered_words("b", 150);
    pdf::PageSetup setup;
    // The footer is given the page count as well, so its text on page 1 already depends on how
    // many pages the table will fill.
    setup.footer.text = [](int page, int count) { return QString("Page %1 of %2").arg(page).arg(count); };
    const Pdf pdf = read_pdf_data(write(
        [&](pdf::Document& doc) {
            doc.paragraph(pdf::Paragraph().text("Before the table"));
            pdf::Table table;
            // From the left margin of 15 mm the columns run 15 to 45, 45 to 75 and 75 to 105; the
            // reading below uses these edges.
            table.columns = {30, 30, 30};
            table.header_rows = 1;
            table.grid = 0.5;
            table.rows = {{cell("Left"), cell("Middle"), cell("Right")},
                          {cell(left), cell(middle), cell("short")},
                          {cell("after"), cell("row"), cell("end")}};
            doc.table(table);
        },
        setup));
    QVERIFY(pdf.pages.size() >= 3);
    QStringList first_column, second_column;
    for (int p = 0; p < pdf.pages.size(); ++p) {
        const PageText& page = pdf.pages[p];
        // Searched on each page: a table that goes on without its header row gives an invalid box
        // here.
        const QRectF header = pdf.line_box(p, "Left Middle Right");
        QVERIFY2(header.isValid(), qPrintable(QString("no header on page %1").arg(p + 1)));
        const QRectF footer = pdf.line_box(p, QString("Page %1 of %2").arg(p + 1).arg(pdf.pages.size()));
        QVERIFY2(footer.isValid(), qPrintable(page.lines.join('\n')));
        for (const Word& w : page.words) {
            QVERIFY(w.mm.bottom() <= bottom_margin + 0.2);
            // The footer's own words are left out; the others must end at least 2 mm above it.
            if (!footer.intersects(w.mm))
                QVERIFY2(w.mm.bottom() < footer.top() - 2, qPrintable(w.text));
        }
        // Starting below the header leaves out the header's words and, on the first page, the
        // paragraph before the table.
        first_column << words_in(page, 15, 45, header.bottom());
        second_column << words_in(page, 45, 75, header.bottom());
    }
    // The pieces from all pages, put together, must equal the typed text. This shows that each
    // cell went on exactly where it stopped and that the next row waited until the tall one was
    // done.
    QCOMPARE(first_column.join(' '), left + " after");
    QCOMPARE(second_column.join(' '), middle + " row");
    QVERIFY(pdf.line(0, "short") >= 0); // beside the start of the row
}

void TestPdfLayout::cell_wrapping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("column"); // mm
    QTest::addColumn<double>("size");
    // The wrap mode travels as an int and is cast back to pdf::Wrap in the test.
    QTest::addColumn<int>("wrap");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("smaller");
    using W = pdf::Wrap;
    // Words never cuts inside a word: it breaks at the space and makes the type smaller until
    // "Descuento" fits the 20 mm column.
    QTest::newRow("header, words") << "Descuento %" << 20.0 << 10.0 << int(W::Words)
                                   << QStringList{"Descuento", "%"} << true;
    // The same text and column with Anywhere: the size stays and the word is cut with a hyphen
    // instead.
    QTest::newRow("header, anywhere") << "Descuento %" << 20.0 << 10.0 << int(W::Anywhere)
                                      << QStringList{"Descuent-", "o %"} << false;
    QTest::newRow("header that fits") << "Impuesto %" << 25.0 << 10.0 << int(W::Words)
                                      << QStringList{"Impuesto %"} << false;
    // None keeps the amount on one line at any length, so the only way to fit 25 mm is a smaller
    // size.
    QTest::newRow("amount, no wrap") << "11998799880.01 RSD" << 25.0 << 9.0 << int(W::None)
                                     << QStringList{"11998799880.01 RSD"} << true;
    QTest::newRow("amount that fits") << "1000.00 RSD" << 25.0 << 9.0 << int(W::None) << QStringList{"1000.00 RSD"}
                                      << false;
    // Anywhere still prefers the space when there is one to break at, so no hyphen appears in the
    // amount.
    QTest::newRow("amount, anywhere") << "1000.00 RSD" << 20.0 << 9.0 << int(W::Anywhere)
                                      << QStringList{"1000.00", "RSD"} << false;
    // Too long for 20 mm even at the smallest size. Here Words has to cut after all, and the test
    // checks the pieces apart from the other rows.
    QTest::newRow("word past the floor") << "Donaudampfschifffahrtsgesellschaftskapitän" << 20.0 << 10.0
                                         << int(W::Words)
                                         << QStringList{"Donaudampfschifffahrtsgesellschaftskapitän"} << true;
}

// A cell set in the middle column of a three-column table, beside a reference
// word at the cell's own size.
void TestPdfLayout::cell_wrapping()
{
    QFETCH(QString, text);
    QFETCH(double, column);
    QFETCH(double, size);
    QFETCH(int, wrap);
    QFETCH(QStringList, lines);
    QFETCH(bool, smaller);
    const Pdf pdf = read_pdf_data(write([&](pdf::Document& doc) {
        pdf::Table table;
        table.columns = {40, column, 40};
        pdf::Cell c = cell(text, size, pdf::Wrap(wrap), true);
        // "Reference" gives the height of a word at the full size, against which the tested cell
        // is measured; "x" marks the column to the right.
        table.rows = {{cell("Reference", size, pdf::Wrap::Anywhere, true), c, cell("x")}};
        doc.table(table);
    }));
    // The tested column starts after the 15 mm margin and the first column of 40 mm, at 55 mm.
    const double left = 15 + 40;
    // Cells set smaller are left out because text_width() is asked for the original size, which is
    // not the size they are printed in.
    if (lines.size() == 1 && !smaller) { // the width the layer measures is the width printed
        QRectF printed;
        for (const Word& w : pdf.pages[0].words) {
            if (w.mm.left() >= left && w.mm.right() <= left + column)
                printed = printed.united(w.mm);
        }
        pdf::Document measuring;
        const double width = measuring.text_width(text, size, true);
        QVERIFY2(std::abs(width - printed.width()) < 0.3, qPrintable(QString("%1 against %2").arg(width).arg(printed.width())));
    }
    const QStringList read = words_in(pdf.pages[0], left, left + column, 0);
    QStringList found;
    for (int i = 0; i < pdf.pages[0].lines.size(); ++i) {
        QString line = pdf.pages[0].lines[i];
        // A line read from the page runs across all three columns, so the neighbours' texts are
        // taken off. The pattern removes an x at the end of the line only, not one inside the
        // text.
        line.remove("Reference").remove(QRegularExpression("x$"));
        if (!line.trimmed().isEmpty())
            found << line.trimmed();
    }
    const bool cut = QTest::currentDataTag() == QString("word past the floor");
    if (cut) { // cut, at the smallest size, each line but the last ending in a hyphen
        QVERIFY(found.size() > 1);
        for (int i = 0; i + 1 < found.size(); ++i)
            QVERIFY2(found[i].endsWith('-'), qPrintable(found.join('|')));
        // Without its hyphens the cut word must be whole again, with no letter lost or doubled at
        // a cut.
        QCOMPARE(found.join("").remove('-'), lines.join(""));
    } else {
        QCOMPARE(found, lines);
    }
    // Nothing outside the column: every word of it lies within its edges.
    QString within = read.join(' ').remove(' ');
    if (cut)
        within.remove('-');
    QCOMPARE(within, QString(lines.join("")).remove(' '));
    // A word's box grows with its type size, so comparing heights compares sizes.
    const double reference = pdf.word_box(0, "Reference").height();
    double height = 0;
    for (const Word& w : pdf.pages[0].words) {
        if (w.text != "Reference" && w.text != "x")
            height = std::max(height, w.mm.height());
    }
    // A cell counts as smaller from 3 % below the reference; lesser differences are put down to
    // measuring.
    QVERIFY2(smaller == (height < reference * 0.97), qPrintable(QString("%1 against %2").arg(height).arg(reference)));
    // For a size of 10 the limit is 0.59 of the reference height, just under 6 / 10, so type set
    // at exactly 6 pt still passes.
    QVERIFY(height > reference * 5.9 / size); // never below the floor of 6 pt
}

// The same text goes through a paragraph and a cell, each with breaks kept and collapsed, as both
// have a switch of their own.
void TestPdfLayout::typed_line_breaks_data()
{
    QTest::addColumn<bool>("in_cell");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("paragraph, collapsed") << false << false << QStringList{"First clause. Second clause."};
    QTest::newRow("paragraph, kept") << false << true << QStringList{"First clause.", "Second clause."};
    QTest::newRow("cell, kept") << true << true << QStringList{"First clause.", "Second clause."};
    QTest::newRow("cell, collapsed") << true << false << QStringList{"First clause. Second clause."};
}

void TestPdfLayout::typed_line_breaks()
{
    QFETCH(bool, in_cell);
    QFETCH(bool, keep);
    QFETCH(QStringList, lines);
    // The \r\n must count as one break, and the three spaces must print as one whether or not
    // breaks are kept.
    const QString text = "First clause.\r\nSecond   clause.";
    const Pdf pdf = read_pdf_data(write([&](pdf::Document& doc) {
        if (in_cell) {
            pdf::Table table;
            // Wide enough for both clauses side by side, so a second line can come only from the
            // typed break.
            table.columns = {150};
            pdf::Cell c = cell(text);
            c.keep_line_breaks = keep;
            table.rows = {{c}};
            doc.table(table);
        } else {
            pdf::Paragraph p;
            p.keep_line_breaks = keep;
            p.text(text);
            doc.paragraph(p);
        }
    }));
    QCOMPARE(pdf.pages[0].lines, lines);
}

void TestPdfLayout::footer_data()
{
    QTest::addColumn<int>("paragraphs");
    QTest::addColumn<bool>("on_single_page");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("shown");
    // By default a document of one page carries no footer; on_single_page asks for it all the
    // same.
    QTest::newRow("one page") << 5 << false << 1 << false;
    QTest::newRow("one page, forced") << 5 << true << 1 << true;
    // 140 paragraphs of one line each are enough to run onto a third page.
    QTest::newRow("three pages") << 140 << false << 3 << true;
}

void TestPdfLayout::footer()
{
    QFETCH(int, paragraphs);
    QFETCH(bool, on_single_page);
    QFETCH(int, pages);
    QFETCH(bool, shown);
    pdf::PageSetup setup;
    setup.footer.text = [](int page, int count) { return QString("INV-9 · page %1 of %2").arg(page).arg(count); };
    setup.footer.align = pdf::Align::Right;
    setup.footer.on_single_page = on_single_page;
    const Pdf pdf = read_pdf_data(write(
        [&](pdf::Document& doc) {
            for (int i = 1; i <= paragraphs; ++i)
                doc.paragraph(pdf::Paragraph().text(QString("Paragraph %1 of the body").arg(i)));
        },
        setup));
    QCOMPARE(pdf.pages.size(), pages);
    for (int p = 0; p < pages; ++p) {
        const QString text = QString("INV-9 · page %1 of %2").arg(p + 1).arg(pages);
        const int line = pdf.line(p, text);
        // line() gives a negative number when the text is not on the page, so this compares found
        // with expected.
        QCOMPARE(line >= 0, shown);
        if (!shown) {
            // Looks for a part of the text, so a footer with another page count would be caught
            // too.
            QVERIFY(pdf.all_text().indexOf("page 1 of") < 0);
            continue;
        }
        QCOMPARE(line, pdf.pages[p].lines.size() - 1);
        const QRectF box = pdf.pages[p].line_boxes[line];
        // The footer sits on the bottom margin: its box must end between 280.5 and 282.1 mm.
        QVERIFY2(box.bottom() <= bottom_margin + 0.1 && box.bottom() > bottom_margin - 1.5, qPrintable(QString::number(box.bottom())));
        // Right-aligned, it ends at the right margin, 210 − 15 = 195 mm.
        QVERIFY(box.right() <= 195 + 0.1 && box.right() > 195 - 1);
        QVERIFY(pdf.pages[p].line_boxes[line - 1].bottom() < box.top() - 2); // the body keeps clear of it
    }
}

// A payment code beside its text: filled rectangles, no raster image.
void TestPdfLayout::figure_is_vector_rectangles()
{
    // A chessboard of 5 × 5 squares of 2 mm, dark where row + column is even, which makes 13
    // rectangles. The pattern shows a shifted or mirrored figure at once.
    pdf::Figure code;
    code.width = code.height = 10;
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 5; ++col) {
            if ((row + col) % 2 == 0)
                code.rects.push_back(QRectF(col * 2, row * 2, 2, 2));
        }
    }
    const QByteArray bytes = write([&](pdf::Document& doc) {
        pdf::Table table;
        table.columns = {120, 60};
        pdf::Cell figure_cell;
        figure_cell.figure = code;
        figure_cell.align = pdf::Align::Right;
        // Without padding here and at the table's sides the figure touches the cell's edges, so
        // its place can be reckoned exactly.
        figure_cell.pad_top = figure_cell.pad_bottom = 0;
        table.rows = {{cell("Scan to pay"), figure_cell}};
        table.pad_side = 0;
        doc.table(table);
        // Drawn a second time outside the table. The row above is as high as the figure, 10 mm, so
        // this one starts at 15 + 10 = 25 mm from the top.
        doc.figure(code, pdf::Align::Left);
    });
    // Checked in the raw file, because a raster image could look the same once the page is
    // rendered.
    QVERIFY(!bytes.contains("/Subtype /Image"));
    const Pdf pdf = read_pdf_data(bytes, dpi);
    const QImage& image = pdf.pages[0].image;
    QVERIFY(pdf.line(0, "Scan to pay") >= 0);
    // In the cell: right-aligned, so from 185 mm to 195 mm, from the top margin.
    for (const QPointF& at : {QPointF(185, 15), QPointF(15, 25)}) {
        for (int row = 0; row < 5; ++row) {
            for (int col = 0; col < 5; ++col) {
                // Samples the middle of each square, 1 mm in from its edges, so smoothing along
                // the edges does not matter.
                const QColor colour = pixel(image, at.x() + col * 2 + 1, at.y() + row * 2 + 1);
                QVERIFY2(((row + col) % 2 == 0) == (colour.lightness() < 60),
                         qPrintable(QString("%1,%2 at %3").arg(row).arg(col).arg(at.x())));
            }
        }
        // Half a millimetre to the left must be paper, which catches a figure drawn too wide or
        // too far left.
        QVERIFY(pixel(image, at.x() - 0.5, at.y() + 1).lightness() > 200); // nothing beside it
    }
}

void TestPdfLayout::other_scripts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("face");
    QTest::newRow("Arabic") << "شركة النور للتجارة" << "NotoSansArabic";
    QTest::newRow("Thai") << "บริษัท สยาม จำกัด" << "NotoSansThai";
    QTest::newRow("Devanagari") << "क्षत्रिय किताब घर" << "NotoSansDevanagari";
    QTest::newRow("Georgian") << "საქართველოს ბანკი" << "NotoSansGeorgian";
    // Hebrew has no face of its own in this table; it is expected from the same Liberation Sans
    // that serves Latin.
    QTest::newRow("Hebrew") << "חברת האור" << "LiberationSans";
}

// A client name in another script, in a paragraph after a label and in a table
// cell: its face embedded and subset, and its letters read back as typed.
void TestPdfLayout::other_scripts()
{
    QFETCH(QString, name);
    QFETCH(QString, face);
    const QByteArray bytes = write([&](pdf::Document& doc) {
        doc.paragraph(pdf::Paragraph().bold("Client:").text(" " + name));
        pdf::Table table;
        table.columns = {60, 60};
        table.rows = {{cell(name), cell("12.00 EUR")}};
        doc.table(table);
    });
    // Rendered at 150 dots per inch; the conversion from mm to pixels further down uses the same
    // number.
    const Pdf pdf = read_pdf_data(bytes, 150);
    bool found = false;
    for (const Poppler::FontInfo& font : pdf.fonts) {
        QVERIFY2(font.isEmbedded() && font.isSubset(), qPrintable(font.name()));
        // Searched inside the name, as a subset font carries a tag of letters and a plus sign
        // before its real name.
        found = found || font.name().contains(face);
    }
    QVERIFY2(found, qPrintable(face));
    // Opened once more with Poppler itself to get its plain text of the page, where the order of
    // letters in right-to-left names matters.
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::loadFromData(bytes));
    std::unique_ptr<Poppler::Page> page(doc->page(0));
    const QStringList lines = page->text(QRectF()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    // Removes the invisible marks U+202B and U+202C that open and close a right-to-left run; they
    // are not part of the typed name.
    const auto plain = [](QString text) { return text.remove(QChar(0x202B)).remove(QChar(0x202C)).trimmed(); };
    QVERIFY2(plain(lines[0]).contains(name), qPrintable(lines[0]));
    QVERIFY2(plain(lines[0]).contains("Client:"), qPrintable(lines[0]));
    QVERIFY2(plain(lines[1]).contains(name), qPrintable(lines[1]));
    // Drawn, not left blank: dark pixels over the name's width in the cell.
    const QImage& image = pdf.pages[0].image;
    const QRectF cell_line = pdf.pages[0].line_boxes[1];
    // Walks along the middle of the table's line in steps of 0.2 mm and counts the dark samples.
    int dark = 0;
    for (double x = cell_line.left(); x < cell_line.right(); x += 0.2)
        dark += image.pixelColor(int(x * 150 / 25.4), int(cell_line.center().y() * 150 / 25.4)).lightness() < 128;
    QVERIFY(dark > 5);
}

namespace {

// The part of an image that holds ink, scaled to a square, as light or dark.
QImage ink_of(const QImage& image)
{
    // Cropping to the ink and stretching to 48 × 48 takes away position, size and margins, so a
    // printed page and a drawn image can be compared by shape alone.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    QRect box;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            if (qGray(grey.pixel(x, y)) < 128)
                box = box.united(QRect(x, y, 1, 1));
    return grey.copy(box).scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// How much of the ink two images share: 1 for the same shapes.
double shared_ink(const QImage& a, const QImage& b)
{
    // Divides the pixels dark in both images by those dark in at least one: 900 shared of 1200
    // gives 0.75. Two images without ink give 0, so blank output never passes as a match.
    int both = 0, either = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const bool in_a = qGray(a.pixel(x, y)) < 128, in_b = qGray(b.pixel(x, y)) < 128;
            both += in_a && in_b;
            either += in_a || in_b;
        }
    return either ? double(both) / either : 0;
}

} // namespace

void TestPdfLayout::glyphs_drawn_as_their_face_draws_them_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("family");
    QTest::newRow("Latin") << "Ag&y" << "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
                           << "Liberation Sans";
    QTest::newRow("Cyrillic") << "Жиж" << "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
                              << "Liberation Sans";
    // A font collection holds several faces in one file, so the family name is what selects the
    // simplified Chinese one.
    QTest::newRow("Chinese") << "龍鑫" << "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc" << "Noto Sans CJK SC";
}

// Each face's glyphs come out of the PDF as the face itself draws them (a
// glyph embedded under another number would draw another letter), and read
// back as the text drawn; every face is embedded as a subset.
void TestPdfLayout::glyphs_drawn_as_their_face_draws_them()
{
    QFETCH(QString, text);
    QFETCH(QString, file);
    QFETCH(QString, family);
    const QByteArray bytes = write([&](pdf::Document& doc) {
        pdf::Paragraph big;
        // 48 pt at 150 dots per inch is 48 / 72 × 150 = 100 pixels, the size the comparison image
        // is drawn in.
        big.size = 48;
        big.text(text);
        doc.paragraph(big);
    });
    const Pdf pdf = read_pdf_data(bytes, 150);
    QVERIFY(pdf.loaded);
    QCOMPARE(pdf.all_text().trimmed(), text);
    for (const Poppler::FontInfo& font : pdf.fonts)
        QVERIFY2(font.isEmbedded() && font.isSubset(), qPrintable(font.name()));
    // A negative result means the font file could not be loaded; Qt would then draw with another
    // font and the comparison would mean nothing.
    QVERIFY(QFontDatabase::addApplicationFont(file) >= 0);
    QFont font(family);
    font.setPixelSize(100);
    QImage drawn(800, 200, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&drawn);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(20, 150), text);
    }
    const QRectF line = pdf.pages[0].line_boxes.value(0);
    // Cuts the printed line out of the page, turned from mm into pixels, with 5 pixels to spare on
    // each side so that strokes reaching past the box are kept.
    const QImage printed = pdf.pages[0].image.copy(QRectF(line.x() * 150 / 25.4 - 5, line.y() * 150 / 25.4 - 5,
                                                          line.width() * 150 / 25.4 + 10, line.height() * 150 / 25.4 + 10)
                                                       .toRect());
    const double shared = shared_ink(ink_of(printed), ink_of(drawn));
    // Not 1, because two renderers smooth edges differently; a wrong letter is expected to share
    // much less.
    QVERIFY2(shared > 0.7, qPrintable(QString::number(shared)));
}

// A text drawn again, as a long table repeats its names and amounts, stands
// and reads exactly as the first time: same words, same places across the
// row, rows one row height apart.
void TestPdfLayout::repeated_text_drawn_alike()
{
    pdf::Table table;
    table.columns = {60, 45, 35};
    // Four equal rows that mix scripts within a cell, so the repeats cover texts put together from
    // several faces.
    table.rows.assign(4, {cell("AVATAR Tea 茶 Wasser"), cell("Ћирилица, 日本語"), cell("1.234,50 EUR", 9, pdf::Wrap::None)});
    const Pdf pdf = read_pdf_data(write([&](pdf::Document& doc) { doc.table(table); }));
    QVERIFY(pdf.loaded);
    const PageText& page = pdf.pages[0];
    QCOMPARE(page.lines.size(), 4);
    std::vector<QVector<Word>> rows;
    for (const QRectF& box : page.line_boxes) {
        QVector<Word> row;
        for (const Word& w : page.words) {
            // The rows lie more than 5 mm apart, as checked below, so a reach of 1 mm around the
            // centre takes no word from a neighbour.
            if (std::abs(w.mm.center().y() - box.center().y()) < 1)
                row << w;
        }
        std::sort(row.begin(), row.end(), [](const Word& a, const Word& b) { return a.mm.left() < b.mm.left(); });
        rows.push_back(row);
    }
    // The height of one row is measured from the first two; row r must then lie r times as far
    // down, so a small drift would add up and show in the last row.
    const double step = rows[1][0].mm.top() - rows[0][0].mm.top();
    QVERIFY(step > 5);
    for (size_t r = 0; r < rows.size(); ++r) {
        QCOMPARE(page.lines[int(r)].trimmed(), QStringLiteral("AVATAR Tea 茶 Wasser Ћирилица, 日本語 1.234,50 EUR"));
        // Checked before the loop, which uses the same index in this row and in the first.
        QCOMPARE(rows[r].size(), rows[0].size());
        for (int i = 0; i < rows[r].size(); ++i) {
            const QRectF& at = rows[r][i].mm;
            const QRectF& first = rows[0][i].mm;
            QCOMPARE(rows[r][i].text, rows[0][i].text);
            QVERIFY2(std::abs(at.left() - first.left()) < 0.01 && std::abs(at.right() - first.right()) < 0.01,
                     qPrintable(rows[r][i].text));
            QVERIFY2(std::abs(at.top() - first.top() - double(r) * step) < 0.01, qPrintable(rows[r][i].text));
        }
    }
}

// A paragraph that runs onto the next page leaves neither its first line alone
// at the foot of a page nor its last alone at the top of the next.
void TestPdfLayout::paragraph_keeps_no_line_alone_data()
{
    // The half line in each value keeps the page's end clear of a line's edge, so rounding cannot
    // change how many lines fit.
    QTest::addColumn<double>("room"); // lines of 12 pt left on the first page
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("on_first"); // how many of them stay on the first page
    QTest::newRow("all fit") << 5.5 << 5 << 5;
    // Four lines fit, but the fifth would stand alone on the next page, so one more goes with it
    // and three stay.
    QTest::newRow("last alone") << 4.5 << 5 << 3;
    QTest::newRow("first alone") << 1.5 << 5 << 0;
    // Two fit and the third would be alone; sending one along would leave the first alone instead,
    // so the whole paragraph moves.
    QTest::newRow("two of three") << 2.5 << 3 << 0;
    // Three and three: neither side has a lone line, so the break stays where the page ends.
    QTest::newRow("split in the middle") << 3.5 << 6 << 3;
}

void TestPdfLayout::paragraph_keeps_no_line_alone()
{
    QFETCH(double, room);
    QFETCH(int, lines);
    QFETCH(int, on_first);
    TestEnv env;
    const double line_mm = 12 * 25.4 / 72; // 10 pt at 1.2
    const Pdf pdf = read_pdf_data(write([&](pdf::Document& doc) {
        // The body is 297 − 30 = 267 mm high, and the gap uses up all but the wanted room. For 4.5
        // lines that is 267 − 19.05 − 0.01 = 247.94 mm; the 0.01 leaves a hair more room against
        // rounding.
        doc.gap(297 - 30 - room * line_mm - 0.01);
        pdf::Paragraph p;
        // Short words with a break between them make exactly as many printed lines as the row asks
        // for, each findable by its number.
        for (int i = 1; i <= lines; ++i) {
            if (i > 1)
                p.line_break();
            p.text(QStringLiteral("clause%1").arg(i));
        }
        doc.paragraph(p);
    }));
    int first = 0;
    for (int i = 1; i <= lines; ++i)
        first += pdf.line(0, QStringLiteral("clause%1").arg(i)) >= 0;
    QCOMPARE(first, on_first);
    // The lines that moved must all fit on one further page.
    if (on_first < lines)
        QCOMPARE(pdf.pages.size(), 2);
}

// The moc output is included below because the class with Q_OBJECT is declared in this .cpp and
// not in a header.
TILLORY_TEST_MAIN(TestPdfLayout)
#include "tst_pdf_layout.moc"
