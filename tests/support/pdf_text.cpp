/*
 * Opens a PDF, copies each page's text boxes, sorts them into reading order and joins them into
 * lines, which the accessors then flatten into one string. A file that cannot be opened or is
 * locked gives a result with loaded false and no pages.
 */
#include "pdf_text.h"

#include <poppler-qt5.h>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>

QString PdfText::all() const
{
    QStringList lines;
    for (const QStringList& page : pages)
        lines << page;
    return lines.join('\n');
}

QString PdfText::packed() const { return all().remove(QRegularExpression("\\s")); }

PdfText read_pdf_text(const QString& path)
{
    PdfText pdf;
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(path));
    if (!doc || doc->isLocked())
        return pdf;
    pdf.loaded = true;
    for (int p = 0; p < doc->numPages(); ++p) {
        std::unique_ptr<Poppler::Page> page(doc->page(p));
        struct Word {
            QString text;
            QRectF box;
        };
        std::vector<Word> words;
        const QList<Poppler::TextBox*> boxes = page->textList();
        for (Poppler::TextBox* box : boxes)
            words.push_back({box->text(), box->boundingBox()});
        // The caller owns the boxes that textList returns, so they are freed once their text and
        // place are copied.
        qDeleteAll(boxes);
        std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
            if (std::abs(a.box.center().y() - b.box.center().y()) > 2.5)
                return a.box.center().y() < b.box.center().y();
            return a.box.left() < b.box.left();
        });
        QStringList lines;
        double middle = -100;
        for (const Word& w : words) {
            // The middle stays that of the line's first word: with middles at 100, 102 and 103 the
            // third word opens a new line, 3 points from the first though only 1 from the second.
            if (lines.isEmpty() || std::abs(w.box.center().y() - middle) > 2.5) {
                lines << w.text;
                middle = w.box.center().y();
            } else {
                lines.last() += ' ' + w.text;
            }
        }
        pdf.pages << lines;
    }
    return pdf;
}
