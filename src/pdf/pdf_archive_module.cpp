// The PDF/A-3 pass through qpdf and Little CMS, built as a module of its own
// that pdf_archive loads when a first archive is made.
#include "pdf/pdf_archive.h"

#include <lcms2.h>
#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFEFStreamObjectHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>
#include <string>

namespace pdf {

namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

QString xml_escaped(const QString& text) { return text.toHtmlEscaped(); }

// A date as PDF writes it (D:20240315120000+01'00') and as XMP does (ISO 8601 with its offset).
std::string pdf_date(const QDateTime& when)
{
    // Whole minutes from UTC. The sign is taken from this total before it is split, so -1800
    // seconds gives -30 and then -00'30', where the hour alone would lose the minus.
    const int offset = when.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2'%3'")
                             .arg(offset < 0 ? '-' : '+')
                             .arg(qAbs(offset) / 60, 2, 10, QChar('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QChar('0'));
    return utf8(QStringLiteral("D:") + when.toString(QStringLiteral("yyyyMMddHHmmss")) + zone);
}

// Qt::ISODate prints a local time without its offset; converted to a fixed offset of the same
// size, the date keeps its clock time and gains the suffix.
QString xmp_date(const QDateTime& when) { return when.toOffsetFromUtc(when.offsetFromUtc()).toString(Qt::ISODate); }

// The single multi-argument `arg` call replaces the markers in one pass, so a title containing
// "%2" stays as typed. Title and tool are escaped because they are text; `extra_xmp` is markup and
// must arrive well-formed, or the packet breaks.
std::string xmp_packet(const ArchiveInfo& info)
{
    const QString date = xmp_date(info.created);
    const QString packet
        = QStringLiteral("<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                         " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                         "  <rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
                         "   <pdfaid:part>3</pdfaid:part>\n"
                         "   <pdfaid:conformance>B</pdfaid:conformance>\n"
                         "  </rdf:Description>\n"
                         "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
                         "   <dc:format>application/pdf</dc:format>\n"
                         "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n"
                         "  </rdf:Description>\n"
                         "  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
                         "   <xmp:CreatorTool>%2</xmp:CreatorTool>\n"
                         "   <xmp:CreateDate>%3</xmp:CreateDate>\n"
                         "   <xmp:ModifyDate>%3</xmp:ModifyDate>\n"
                         "   <xmp:MetadataDate>%3</xmp:MetadataDate>\n"
                         "  </rdf:Description>\n"
                         "  <rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
                         "   <pdf:Producer>%2</pdf:Producer>\n"
                         "  </rdf:Description>\n"
                         "%4"
                         " </rdf:RDF>\n"
                         "</x:xmpmeta>\n"
                         "<?xpacket end=\"w\"?>")
              .arg(xml_escaped(info.title), xml_escaped(info.creator_tool), date, info.extra_xmp);
    return utf8(packet);
}

QPDFObjectHandle name(const char* text) { return QPDFObjectHandle::newName(text); }

// An ICC profile of sRGB IEC 61966-2.1, the output intent's.
QByteArray srgb_profile()
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    if (!profile)
        return {};
    cmsUInt32Number size = 0;
    QByteArray bytes;
    // Called twice: without a buffer it only reports the size, then it fills the bytes. If the
    // second call fails they are cleared, so the caller sees an empty result, not a half-filled
    // one.
    if (cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(int(size));
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
            bytes.clear();
    }
    cmsCloseProfile(profile);
    return bytes;
}

// Reads the page, adds the embedded file, metadata, output intent and document information to its
// catalog and trailer, then writes the whole into memory. `out` is assigned last, so an early
// return or an exception before that leaves it as it was.
Status archive(const QByteArray& page, const ArchiveFile& file, const ArchiveInfo& info, QByteArray& out)
{
    try {
        QPDF qpdf;
        qpdf.setSuppressWarnings(true);
        // qpdf reads from this memory without copying it, so `page` must outlive `qpdf`. The name
        // is only a label for its error messages.
        qpdf.processMemoryFile("page.pdf", page.constData(), size_t(page.size()));
        // Catches a page that opens with an empty password; one that needs a real password already
        // throws on the line before. PDF/A allows no encryption.
        if (qpdf.isEncrypted())
            return Status::failure("the page is encrypted");
        QPDFObjectHandle root = qpdf.getRoot();

        // The file, with its MIME type, dates and size, named in the catalog's /AF.
        auto stream = QPDFEFStreamObjectHelper::createEFStream(qpdf, std::string(file.data.constData(), size_t(file.data.size())));
        stream.setSubtype(utf8(file.mime));
        // The document's date, not the clock's, so a repeated run can yield the same bytes.
        stream.setCreationDate(pdf_date(info.created));
        stream.setModDate(pdf_date(info.created));
        auto spec = QPDFFileSpecObjectHelper::createFileSpec(qpdf, utf8(file.name), stream);
        spec.setDescription(utf8(file.description));
        QPDFObjectHandle spec_object = spec.getObjectHandle();
        // The relationship arrives without its slash: "Data" becomes the name /Data.
        spec_object.replaceKey("/AFRelationship", QPDFObjectHandle::newName("/" + utf8(file.relationship)));
        // The embedded-files tree and /AF both point at this object, so it has to be indirect to
        // be shared.
        if (!spec_object.isIndirect())
            spec_object = qpdf.makeIndirectObject(spec_object);
        QPDFEmbeddedFileDocumentHelper(qpdf).replaceEmbeddedFile(utf8(file.name), QPDFFileSpecObjectHelper(spec_object));
        root.replaceKey("/AF", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{spec_object}));

        // The XMP metadata of PDF/A-3b.
        QPDFObjectHandle metadata = QPDFObjectHandle::newStream(&qpdf, xmp_packet(info));
        metadata.getDict().replaceKey("/Type", name("/Metadata"));
        metadata.getDict().replaceKey("/Subtype", name("/XML"));
        // Takes the place of any metadata the page brought along.
        root.replaceKey("/Metadata", metadata);

        // The colours are sRGB's.
        const QByteArray icc = srgb_profile();
        if (icc.isEmpty())
            return Status::failure("no sRGB profile could be made");
        QPDFObjectHandle profile = QPDFObjectHandle::newStream(&qpdf, std::string(icc.constData(), size_t(icc.size())));
        // Three components, as RGB has; the number must agree with the profile's colour space.
        profile.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(3));
        QPDFObjectHandle intent = QPDFObjectHandle::newDictionary();
        intent.replaceKey("/Type", name("/OutputIntent"));
        intent.replaceKey("/S", name("/GTS_PDFA1"));
        intent.replaceKey("/OutputConditionIdentifier", QPDFObjectHandle::newString("sRGB IEC61966-2.1"));
        intent.replaceKey("/Info", QPDFObjectHandle::newString("sRGB IEC61966-2.1"));
        intent.replaceKey("/DestOutputProfile", profile);
        root.replaceKey("/OutputIntents",
                        QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{qpdf.makeIndirectObject(intent)}));

        // The document information as the XMP has it.
        QPDFObjectHandle trailer = qpdf.getTrailer();
        // Begun empty, not taken from the page, so no older entry can disagree with the XMP. Both
        // draw title, tool and date from `info`.
        QPDFObjectHandle document_info = QPDFObjectHandle::newDictionary();
        document_info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(utf8(info.title)));
        document_info.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString(utf8(info.creator_tool)));
        document_info.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString(utf8(info.creator_tool)));
        document_info.replaceKey("/CreationDate", QPDFObjectHandle::newString(pdf_date(info.created)));
        document_info.replaceKey("/ModDate", QPDFObjectHandle::newString(pdf_date(info.created)));
        trailer.replaceKey("/Info", qpdf.makeIndirectObject(document_info));

        // The embedded XML compressed quickly: it is a fifth of the page's size, and read once.
        Pl_Flate::setCompressionLevel(1);
        QPDFWriter writer(qpdf);
        // The target must be chosen before `write`, and the buffer can be fetched only after it.
        writer.setOutputMemory();
        writer.setMinimumPDFVersion("1.7");
        // Derives the ID from the written content instead of the current time.
        writer.setDeterministicID(true); // the same document gives the same file
        writer.write();
        const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
        // Copies the bytes, since the buffer is released when this block ends.
        out = QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), int(buffer->getSize()));
        return Status::success();
    } catch (const std::exception& e) {
        // qpdf reports unreadable input and failed writes by throwing; they become a status here
        // and do not cross the C entry.
        return Status::failure(std::string("the PDF/A could not be made: ") + e.what());
    }
}

} // namespace

} // namespace pdf

// The module's one entry, looked up by name (pdf::archive_entry_name).
extern "C" __attribute__((visibility("default"))) bool tillory_make_archive(const QByteArray* page,
    const pdf::ArchiveFile* file, const pdf::ArchiveInfo* info, QByteArray* out, std::string* error)
{
    // All five pointers are used unchecked, so the caller must pass real objects. `error` is
    // written only on failure, and the parameter list must stay in step with the `Entry` type the
    // loader casts to.
    const Status made = pdf::archive(*page, *file, *info, *out);
    if (!made)
        *error = made.error;
    return made.ok;
}
