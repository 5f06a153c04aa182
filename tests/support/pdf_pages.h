#pragma once
// A written PDF read back with Poppler: each page's words with where they stand,
// its text lines, optionally its rendering, and the document's fonts.

#include <poppler-qt5.h>

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

constexpr double mm_per_pt = 25.4 / 72;
constexpr double dpi = 300; // of the renderings that read_pdf makes on request
constexpr double px_per_mm = dpi / 25.4;

struct Word {
    QString text;
    QRectF mm; // from the page's top left corner
};

// One page's words, and its text lines: words whose boxes share a middle,
// joined left to right (with a space where the gap is wider than a hair).
struct PageText {
    QVector<Word> words;
    QStringList lines;
    QVector<QRectF> line_boxes;
    QImage image; // rendered on request
};

struct Pdf {
    bool loaded = false;
    QVector<PageText> pages;
    QList<Poppler::FontInfo> fonts;

    // The first line holding `text`, or -1.
    int line(int page, const QString& text) const;
    QRectF line_box(int page, const QString& text) const;
    QRectF word_box(int page, const QString& text) const;
    QString all_text() const;
};

// Reads the PDF at `path`; with `render` each page is rendered at `dpi`.
Pdf read_pdf(const QString& path, bool render = false);
// Reads a PDF held in memory; with `render_dpi` above 0 each page is rendered at it.
Pdf read_pdf_data(const QByteArray& bytes, double render_dpi = 0);

// The colour at a place of a page rendered at `dpi`, in millimetres.
QColor pixel(const QImage& image, double x_mm, double y_mm);
bool near(const QColor& a, const QColor& b);
