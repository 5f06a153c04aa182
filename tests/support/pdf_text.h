#pragma once
// A printed PDF read back with Poppler: the text of each page, line by line.

#include <QString>
#include <QStringList>

struct PdfText {
    bool loaded = false;
    QList<QStringList> pages; // each page's lines, words joined by one space, top to bottom
    // Every line of every page.
    QString all() const;
    // The same without any white space: for figures that a narrow column may wrap.
    QString packed() const;
};

PdfText read_pdf_text(const QString& path);
