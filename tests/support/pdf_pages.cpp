/*
 * Reads a PDF through Poppler into plain values that can be queried: words with boxes in
 * millimetres, lines assembled from them, fonts and, on request, page images. Both public readers
 * end in read(), and the lookups search only what it gathered, never the document.
 */
#include "pdf_pages.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

Pdf read(std::unique_ptr<Poppler::Document> doc, double render_dpi)
{
    Pdf pdf;
    // A document that failed to open or needs a password gives a Pdf without pages.
    if (!doc || doc->isLocked())
        return pdf;
    pdf.loaded = true;
    pdf.fonts = doc->fonts();
    for (int p = 0; p < doc->numPages(); ++p) {
        std::unique_ptr<Poppler::Page> page(doc->page(p));
        PageText text;
        const QList<Poppler::TextBox*> boxes = page->textList();
        for (Poppler::TextBox* box : boxes) {
            const QRectF r = box->boundingBox();
            text.words.push_back({box->text(), QRectF(r.x() * mm_per_pt, r.y() * mm_per_pt, r.width() * mm_per_pt,
                                                      r.height() * mm_per_pt)});
        }
        // The boxes are deleted here; their text and positions have been copied.
        qDeleteAll(boxes);
        QVector<Word> sorted = text.words;
        std::sort(sorted.begin(), sorted.end(), [](const Word& a, const Word& b) {
            if (std::abs(a.mm.center().y() - b.mm.center().y()) > 1.0)
                return a.mm.center().y() < b.mm.center().y();
            return a.mm.left() < b.mm.left();
        });
        QString line;
        QRectF box;
        for (const Word& w : sorted) {
            // With the line's box centred at 50 mm, a word centred at 50.8 joins it and one at
            // 51.3 starts a new line.
            if (!line.isEmpty() && std::abs(w.mm.center().y() - box.center().y()) > 1.0) {
                text.lines << line;
                text.line_boxes << box;
                line.clear();
            }
            if (line.isEmpty()) {
                line = w.text;
                box = w.mm;
            } else {
                // After a box ending at 20 mm, a word starting at 20.2 is attached directly, one
                // at 20.5 after a space.
                line += (w.mm.left() - box.right() > 0.3 ? " " : "") + w.text;
                box = box.united(w.mm);
            }
        }
        // The last line has no following word to close it.
        if (!line.isEmpty()) {
            text.lines << line;
            text.line_boxes << box;
        }
        if (render_dpi > 0)
            text.image = page->renderToImage(render_dpi, render_dpi);
        pdf.pages.push_back(text);
    }
    return pdf;
}

} // namespace

int Pdf::line(int page, const QString& text) const
{
    const QStringList& lines = pages[page].lines;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(text))
            return i;
    }
    return -1;
}

QRectF Pdf::line_box(int page, const QString& text) const
{
    // Indexes match because lines and line_boxes are filled together.
    const int i = line(page, text);
    return i < 0 ? QRectF() : pages[page].line_boxes[i];
}

QRectF Pdf::word_box(int page, const QString& text) const
{
    for (const Word& w : pages[page].words) {
        // Needs the whole word, whereas line() accepts a part.
        if (w.text == text)
            return w.mm;
    }
    return {};
}

QString Pdf::all_text() const
{
    QStringList all;
    for (const PageText& page : pages)
        all << page.lines;
    return all.join('\n');
}

Pdf read_pdf(const QString& path, bool render)
{
    // A resolution of 0 makes read() skip the images.
    return read(std::unique_ptr<Poppler::Document>(Poppler::Document::load(path)), render ? dpi : 0);
}

Pdf read_pdf_data(const QByteArray& bytes, double render_dpi)
{
    return read(std::unique_ptr<Poppler::Document>(Poppler::Document::loadFromData(bytes)), render_dpi);
}

QColor pixel(const QImage& image, double x_mm, double y_mm)
{
    return image.pixelColor(int(x_mm * px_per_mm), int(y_mm * px_per_mm));
}

bool near(const QColor& a, const QColor& b)
{
    // Per channel, 100 and 123 are near, 100 and 124 are not.
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 && std::abs(a.blue() - b.blue()) < 24;
}
