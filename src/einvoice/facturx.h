#pragma once
// Factur-X 1.07 / ZUGFeRD 2.3: the printed page of an issued document as a
// PDF/A-3b that carries its Cross Industry Invoice, one PDF a person reads and
// a machine books. The level is EN 16931 (factur-x.xml) or XRECHNUNG
// (xrechnung.xml, as the specification names it for that level).
#include "core/status.h"
#include "einvoice/einvoice_profile.h"

#include <QByteArray>
#include <QDate>
#include <QString>

// The embedded file's name and the level's name in the XMP (fx:ConformanceLevel).
QString facturx_file_name(EinvoiceProfile level);
QString facturx_level(EinvoiceProfile level);

// `page` with `cii` (its XML in the profile of `level`) inside, into `out`.
// `title` names the document in the metadata, `date` is its issue date.
Status facturx_pdf(const QByteArray& page, const QByteArray& cii, EinvoiceProfile level, const QString& title,
                   const QDate& date, QByteArray& out);
