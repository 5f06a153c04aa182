/*
 * Wraps a printed page and its CII XML into one Factur-X PDF. facturx_pdf fills in the attachment
 * and the document metadata, has facturx_xmp build the XMP that describes the attachment, and
 * leaves the making of the PDF/A to pdf::make_archive. The level decides both the attachment's
 * name and the conformance level, so the two always change together.
 */
#include "einvoice/facturx.h"

#include "pdf/pdf_archive.h"

#include <QTimeZone>

namespace {

// The Factur-X properties and the PDF/A extension schema that declares them,
// as the Factur-X specification gives them.
QString facturx_xmp(const QString& file_name, const QString& level)
{
    // PDF/A wants custom XMP properties declared in an extension schema. Each fx: property given a
    // value further down therefore needs its row here, and a new one must be added in both places.
    const char* const properties[][2] = {
        {"DocumentFileName", "The name of the embedded XML document"},
        {"DocumentType", "The type of the hybrid document: INVOICE"},
        {"Version", "The version of the Factur-X XML schema"},
        {"ConformanceLevel", "The conformance level of the embedded Factur-X data"},
    };
    QString declared;
    for (const auto& [name, description] : properties)
        declared += QStringLiteral("      <rdf:li rdf:parseType=\"Resource\">"
                                   "<pdfaProperty:name>%1</pdfaProperty:name>"
                                   "<pdfaProperty:valueType>Text</pdfaProperty:valueType>"
                                   "<pdfaProperty:category>external</pdfaProperty:category>"
                                   "<pdfaProperty:description>%2</pdfaProperty:description></rdf:li>\n")
                        .arg(QLatin1String(name), QLatin1String(description));
    // %1 takes the declarations built above, %2 and %3 the values. They go in without XML
    // escaping, which works because the name and level come from the fixed strings of the two
    // functions below.
    return QStringLiteral(
               "  <rdf:Description rdf:about=\"\" xmlns:pdfaExtension=\"http://www.aiim.org/pdfa/ns/extension/\"\n"
               "      xmlns:pdfaSchema=\"http://www.aiim.org/pdfa/ns/schema#\"\n"
               "      xmlns:pdfaProperty=\"http://www.aiim.org/pdfa/ns/property#\">\n"
               "   <pdfaExtension:schemas><rdf:Bag><rdf:li rdf:parseType=\"Resource\">\n"
               "    <pdfaSchema:schema>Factur-X PDFA Extension Schema</pdfaSchema:schema>\n"
               "    <pdfaSchema:namespaceURI>urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#</pdfaSchema:namespaceURI>\n"
               "    <pdfaSchema:prefix>fx</pdfaSchema:prefix>\n"
               "    <pdfaSchema:property><rdf:Seq>\n%1"
               "    </rdf:Seq></pdfaSchema:property>\n"
               "   </rdf:li></rdf:Bag></pdfaExtension:schemas>\n"
               "  </rdf:Description>\n"
               "  <rdf:Description rdf:about=\"\" xmlns:fx=\"urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#\">\n"
               "   <fx:DocumentType>INVOICE</fx:DocumentType>\n"
               "   <fx:DocumentFileName>%2</fx:DocumentFileName>\n"
               "   <fx:Version>1.0</fx:Version>\n"
               "   <fx:ConformanceLevel>%3</fx:ConformanceLevel>\n"
               "  </rdf:Description>\n")
        .arg(declared, file_name, level);
}

} // namespace

QString facturx_file_name(EinvoiceProfile level)
{
    // Only XRechnung has a name of its own; every other profile takes the general one, and
    // facturx_level splits them the same way.
    return level == EinvoiceProfile::XRechnung ? QStringLiteral("xrechnung.xml") : QStringLiteral("factur-x.xml");
}

QString facturx_level(EinvoiceProfile level)
{
    return level == EinvoiceProfile::XRechnung ? QStringLiteral("XRECHNUNG") : QStringLiteral("EN 16931");
}

Status facturx_pdf(const QByteArray& page, const QByteArray& cii, EinvoiceProfile level, const QString& title,
                   const QDate& date, QByteArray& out)
{
    pdf::ArchiveFile file;
    file.name = facturx_file_name(level);
    // The XML is embedded as given and not compared with `level`, so the caller must have written
    // it in that same profile.
    file.data = cii;
    file.mime = QStringLiteral("text/xml");
    // The XML is the same invoice as the page, in another form.
    file.relationship = QStringLiteral("Alternative");
    file.description = QStringLiteral("Factur-X invoice");
    pdf::ArchiveInfo info;
    info.title = title;
    info.creator_tool = QStringLiteral("Tillory");
    // Midnight UTC of the issue date, not the current time, so the same document gets the same
    // stamp on any day and in any time zone. An invalid date becomes 1 January 2000.
    info.created = QDateTime(date.isValid() ? date : QDate(2000, 1, 1), QTime(0, 0), QTimeZone::utc());
    // Takes file.name, so it must follow the line that sets it. The XMP then names exactly the
    // file that is attached, which is how a reader finds the invoice.
    info.extra_xmp = facturx_xmp(file.name, facturx_level(level));
    // The status of make_archive is passed on unchanged, so the caller should check it before
    // using `out`.
    return pdf::make_archive(page, file, info, out);
}
