#pragma once
// A finished PDF made a PDF/A-3b archive that carries one file of its own:
// the XMP metadata of PDF/A-3 (with the caller's own properties and their
// extension schema), an sRGB output intent with its ICC profile, the file
// embedded and named in the catalog's /AF, a document ID, no encryption.
// Through qpdf: the page's own objects stay as they were. Knows no invoice.
// qpdf, the GnuTLS it pulls in and Little CMS live in a module loaded when
// the first archive is made, not at every start.
#include "core/status.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace pdf {

struct ArchiveFile {
    QString name;               // "factur-x.xml"
    QByteArray data;
    QString mime;               // "text/xml"
    QString relationship;       // the /AFRelationship: "Alternative", "Data", "Source"
    QString description;
};

struct ArchiveInfo {
    QString title;
    QString creator_tool;       // the program that made the page
    QDateTime created;          // the document's date, also its modification date
    // rdf:Description elements of the caller's own properties and their
    // pdfaExtension schema, put in the XMP packet as they are.
    QString extra_xmp;
};

// `page` with `file` inside, as PDF/A-3b, into `out`; fails, `out` untouched,
// when qpdf cannot read or write it, or its module cannot be loaded.
Status make_archive(const QByteArray& page, const ArchiveFile& file, const ArchiveInfo& info, QByteArray& out);

} // namespace pdf
