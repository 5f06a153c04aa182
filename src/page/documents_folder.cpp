/*
 * Finds the user's Documents folder and builds the proposed PDF path in it.
 */
#include "page/documents_folder.h"

#include "invoice/invoice_files.h"

#include <QDir>
#include <QStandardPaths>

QString documents_folder()
{
    const QString home = QDir::homePath();
    const QString named = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Compared as directories, not as texts, so a trailing slash on the home path makes no
    // difference.
    if (named.isEmpty() || QDir(named) == QDir(home))
        return QDir(home).filePath("Documents");
    return QDir::cleanPath(named);
}

QString documents_pdf_path(const QString& number)
{
    return QDir(documents_folder()).filePath("invoice_" + invoice_file_stem(number) + ".pdf");
}
