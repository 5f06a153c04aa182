#pragma once
// The PDF file itself, written as the pages are made: each page's content is
// compressed and passed on as soon as it is finished, so that a document of
// thousands of pages is never held whole; the fonts follow at the end, each a
// subset of the glyphs drawn with it (HarfBuzz's subsetter), with the text
// each glyph was drawn for (its ToUnicode map), and a run whose glyphs do not
// spell its text carries that text as its ActualText. Coordinates in points
// from the page's top left corner; text comes as glyphs already shaped.

#include "core/status.h"
#include "pdf/pdf_fonts.h"

#include <QColor>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <QVector>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pdf {

// Where the bytes of a PDF go as they are made: a file being written, or memory.
using Sink = std::function<Status(std::string_view bytes)>;

class Writer;

// The drawing of one page, in PDF's operators.
class PageContent {
public:
    PageContent(Writer& writer, double height);

    void fill_rect(const QRectF& rect, const QColor& color);
    void fill_rects(const QVector<QRectF>& rects, const QColor& color);
    // Lines `width` points wide with square ends.
    void stroke_lines(const QVector<QLineF>& lines, double width, const QColor& color);
    // `shaped`, a run of one face at `size` points drawn left to right from
    // (x, baseline), standing for `text` (`right_to_left` as it was shaped).
    // With `space_before`, a word space stands before it: drawn as the face's
    // space when the run goes on the text before it, so that readers of the
    // PDF find the space where the eye does.
    void text(Face face, double size, double x, double baseline, const QColor& color, const Shaped& shaped,
              const QString& text, bool right_to_left, bool space_before = false);

    // The page's operators, the text open last closed.
    const std::string& bytes();

private:
    void fill_color(const QColor& color);
    void stroke_color(const QColor& color);
    void close_text();

    Writer& writer;
    double height;
    std::string out;
    QColor filling = Qt::black, stroking = Qt::black;
    double line_width = 1;
    bool square_caps = false;
    // The text object open: runs of one face and size on one baseline go into
    // one array, the gaps between them as its adjustments.
    bool open = false;
    Face open_face = Face::Sans;
    double open_size = 0, open_baseline = 0;
    double pen = 0; // where the next glyph would stand, in points
    double last_width = 0; // the last glyph's width, in thousandths of an em
};

class Writer {
public:
    // `title` and `creator` go into the document's information.
    Writer(Sink sink, const QString& title, const QString& creator);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Adds a page `width` by `height` points with this content.
    Status page(double width, double height, const std::string& content);
    // Writes the fonts, the page tree and the file's tail.
    Status finish();

    // A run about to be drawn in `face`: its glyphs noted for the font, each
    // with the text it stands for; whether the run must carry its text whole.
    bool note(Face face, const Shaped& shaped, const QString& text, bool right_to_left);
    // One glyph drawn for `text` (a word space).
    void note_glyph(Face face, quint32 glyph, const QString& text);

private:
    struct FaceGlyphs;
    int reserve() { return next_object++; }
    Status object(int number, const std::string& body);
    Status stream(int number, const std::string& dictionary, const std::string& data, bool compress = true);
    Status put(std::string_view bytes);
    Status write_font(Face face, FaceGlyphs& used, int font_object);

    Sink sink;
    QString title, creator;
    size_t written = 0;
    std::map<int, size_t> offsets;
    int next_object = 4; // 1: the catalog, 2: the page tree, 3: the shared resources
    std::vector<int> pages;
    std::map<int, std::unique_ptr<FaceGlyphs>> faces; // by face
    Status failed;
    bool started = false;
};

// A number as PDF writes it: at most three decimals, no trailing zeros.
void put_number(std::string& out, double value);

} // namespace pdf
