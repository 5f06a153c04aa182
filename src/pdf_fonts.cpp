/*
 * Loads the four faces once, on the first call of Fonts::get, and decides which of them draws each
 * character. The constructor tries the fixed file of a face, falls back on a system family, and
 * then reads the PostScript name from the font that results. split walks a text and asks face_for
 * about each character that is not white space; face_for relies on sans_has, which remembers its
 * answers for the Basic Multilingual Plane.
 */
#include "pdf_fonts.h"

#include "logger.h"

#include <QFile>
#include <QFontDatabase>
#include <QtEndian>

namespace pdf {

namespace {

// The entries of face_files must stand in the order of the enum Face, because the constructor
// turns the index into a Face.
struct FaceFile {
    const char* path;
    const char* family;
    bool bold;
    const char* fallback_family; // asked of the system when the file is missing
};

// Fixed paths of the Debian packages fonts-liberation2 and fonts-noto-cjk.
constexpr std::array<FaceFile, face_count> face_files{{
    {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", "Liberation Sans", false, "Helvetica"},
    {"/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf", "Liberation Sans", true, "Helvetica"},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "Noto Sans CJK SC", false, "Noto Sans CJK SC"},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", "Noto Sans CJK SC", true, "Noto Sans CJK SC"},
}};

bool is_space(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x00A0 || c == 0x3000;
}

} // namespace

// The table has a 6-byte header, then records of 12 bytes, then the strings. The first Unicode or
// Windows record with name id 6 wins; a Macintosh one is returned when no such record is found.
QByteArray postscript_name_of(const QByteArray& table)
{
    const auto* data = reinterpret_cast<const uchar*>(table.constData());
    const int size = table.size();
    if (size < 6)
        return {};
    const int count = qFromBigEndian<quint16>(data + 2);
    const int strings = qFromBigEndian<quint16>(data + 4);
    QByteArray mac;
    // Record i ends at 6 + 12 * (i + 1), so a table cut short ends the loop whatever count it
    // claims.
    for (int i = 0; i < count && 6 + 12 * (i + 1) <= size; ++i) {
        const uchar* record = data + 6 + 12 * i;
        const int platform = qFromBigEndian<quint16>(record);
        const int name_id = qFromBigEndian<quint16>(record + 6);
        const int length = qFromBigEndian<quint16>(record + 8);
        const int offset = strings + qFromBigEndian<quint16>(record + 10);
        if (name_id != 6 || offset + length > size)
            continue;
        if (platform == 3 || platform == 0) { // UTF-16BE
            QByteArray name;
            // PostScript names are plain ASCII, so the low seven bits of each UTF-16 unit are
            // enough.
            for (int j = 0; j + 1 < length; j += 2)
                name += char(qFromBigEndian<quint16>(data + offset + j) & 0x7F);
            return name;
        }
        if (platform == 1)
            mac = QByteArray(reinterpret_cast<const char*>(data + offset), length);
    }
    return mac;
}

const Fonts& Fonts::get()
{
    static const Fonts fonts;
    return fonts;
}

Fonts::Fonts() : sans_cover(0x10000, 0)
{
    for (int i = 0; i < face_count; ++i) {
        const FaceFile& file = face_files[static_cast<size_t>(i)];
        Loaded& face = faces[static_cast<size_t>(i)];
        face.bold = file.bold;
        face.family = QString::fromLatin1(file.family);
        bool loaded = false;
        if (QFile::exists(QString::fromLatin1(file.path))) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file.path));
            // The family must match as well, since font() later asks for the face by that name.
            loaded = id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(face.family);
        }
        if (!loaded) {
            missing << QString::fromLatin1(file.path);
            face.family = QString::fromLatin1(file.fallback_family);
            log_warning(QStringLiteral("PDF font file %1 is missing; the system's \"%2\" is used instead")
                            .arg(QString::fromLatin1(file.path), face.family));
        }
        // font() reads the family and weight of this entry, so both must be set before this call.
        face.raw = QRawFont::fromFont(font(static_cast<Face>(i), 10));
        face.postscript = postscript_name_of(face.raw.fontTable("name"));
    }
}

QFont Fonts::font(Face face, double points) const
{
    const Loaded& loaded = faces[static_cast<int>(face)];
    QFont font(loaded.family);
    font.setBold(loaded.bold);
    font.setPointSizeF(points);
    font.setStyleHint(QFont::SansSerif);
    // Our own choice of face per character; Qt must not pick another behind it.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

bool Fonts::sans_has(char32_t c) const
{
    // The cache has one byte for each code below 0x10000; higher codes are asked of the font each
    // time.
    if (c >= 0x10000)
        return faces[0].raw.supportsCharacter(c);
    unsigned char& known = sans_cover[c];
    if (!known)
        known = faces[0].raw.supportsCharacter(c) ? 1 : 2;
    return known == 1;
}

Face Fonts::face_for(char32_t c, bool bold) const
{
    // The regular sans face decides for bold text too.
    if (sans_has(c))
        return bold ? Face::SansBold : Face::Sans;
    return bold ? Face::CjkBold : Face::Cjk;
}

// If the sans face lacks 日 and 本, "Hi 日本 ok" gives three segments: 0 to 2 in sans, 3 to 5 in CJK,
// 6 to 7 in sans. White space at the start joins the first run, and a text of nothing else is one
// sans segment.
void Fonts::split(const QString& text, bool bold, std::vector<Segment>& out) const
{
    const QChar* chars = text.constData();
    const int size = text.size();
    int i = 0;
    while (i < size) {
        const int start = i;
        Face face = bold ? Face::SansBold : Face::Sans;
        bool chosen = false;
        while (i < size) {
            char32_t c = chars[i].unicode();
            int width = 1;
            if (chars[i].isHighSurrogate() && i + 1 < size && chars[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(chars[i], chars[i + 1]);
                width = 2;
            }
            if (!is_space(c)) {
                const Face wanted = face_for(c, bold);
                if (!chosen) {
                    face = wanted;
                    chosen = true;
                } else if (wanted != face) {
                    break;
                }
            }
            i += width;
        }
        out.push_back({start, i - start, face});
    }
}

} // namespace pdf
