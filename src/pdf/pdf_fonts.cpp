#include "pdf/pdf_fonts.h"

#include "core/logger.h"
#include "pdf/pdf_spaces.h"
#include "pdf/pdf_shaping.h"

#include <QFile>
#include <QFontDatabase>
#include <QtEndian>

#include <utility>

namespace pdf {

namespace {

struct FaceFile {
    const char* path;
    const char* family;
    const char* fallback_family; // asked of the system when the file is missing
};

// Fixed paths of the Debian packages fonts-liberation2, fonts-noto-cjk and
// fonts-noto-core, in the order of the faces.
constexpr std::array<FaceFile, face_count> face_files{{
    {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", "Liberation Sans", "Helvetica"},
    {"/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf", "Liberation Sans", "Helvetica"},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "Noto Sans CJK SC", "Noto Sans CJK SC"},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", "Noto Sans CJK SC", "Noto Sans CJK SC"},
    {"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", "Noto Sans Arabic", nullptr},
    {"/usr/share/fonts/truetype/noto/NotoSansArabic-Bold.ttf", "Noto Sans Arabic", nullptr},
    {"/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf", "Noto Sans Hebrew", nullptr},
    {"/usr/share/fonts/truetype/noto/NotoSansHebrew-Bold.ttf", "Noto Sans Hebrew", nullptr},
    {"/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf", "Noto Sans Devanagari", nullptr},
    {"/usr/share/fonts/truetype/noto/NotoSansDevanagari-Bold.ttf", "Noto Sans Devanagari", nullptr},
    {"/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf", "Noto Sans Thai", nullptr},
    {"/usr/share/fonts/truetype/noto/NotoSansThai-Bold.ttf", "Noto Sans Thai", nullptr},
    {"/usr/share/fonts/truetype/noto/NotoSansGeorgian-Regular.ttf", "Noto Sans Georgian", nullptr},
    {"/usr/share/fonts/truetype/noto/NotoSansGeorgian-Bold.ttf", "Noto Sans Georgian", nullptr},
}};

// Characters that stay in the face of the text around them when it has them:
// white space, no-break spaces, combining marks, joiners and other invisible
// format characters (a face change inside a word would break its shaping).
bool keeps_face(char32_t c)
{
    if (is_space(c) || c == 0x00A0 || c == 0x2007 || c == 0x202F)
        return true;
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format: return true;
    default: return false;
    }
}

} // namespace

QByteArray postscript_name_of(const QByteArray& table)
{
    const auto* data = reinterpret_cast<const uchar*>(table.constData());
    const int size = table.size();
    if (size < 6)
        return {};
    const int count = qFromBigEndian<quint16>(data + 2);
    const int strings = qFromBigEndian<quint16>(data + 4);
    QByteArray mac;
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

Fonts::Fonts() : cover(0x10000, 0)
{
    load(Face::Sans);
    load(Face::SansBold);
}

Fonts::~Fonts() = default;

void Fonts::load(Face which) const
{
    const FaceFile& file = face_files[static_cast<size_t>(which)];
    Loaded& face = faces[static_cast<size_t>(which)];
    const QString path = QString::fromLatin1(file.path);
    face.family = QString::fromLatin1(file.family);
    bool loaded = false;
    if (QFile::exists(path)) {
        const int id = QFontDatabase::addApplicationFont(path);
        loaded = id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(face.family);
    }
    if (!loaded) {
        if (!file.fallback_family) {
            log_warning(QStringLiteral("PDF font file %1 is missing; its letters print in the CJK face").arg(path));
            return;
        }
        face.family = QString::fromLatin1(file.fallback_family);
        log_warning(QStringLiteral("PDF font file %1 is missing; the system's \"%2\" is used instead")
                        .arg(path, face.family));
    }
    face.raw = QRawFont::fromFont(font(which, 10));
    face.postscript = postscript_name_of(face.raw.fontTable("name"));
    if (is_shaped(which)) {
        QFile data(path);
        auto shaper = std::make_unique<Shaper>(data.open(QIODevice::ReadOnly) ? data.readAll() : QByteArray());
        if (!shaper->valid()) {
            log_warning(QStringLiteral("PDF font file %1 cannot be shaped; its letters print in the CJK face").arg(path));
            return;
        }
        face.shaper = std::move(shaper);
    }
    face.loaded = true;
}

void Fonts::load_cjk() const
{
    if (std::exchange(cjk_loaded, true))
        return;
    load(Face::Cjk);
    load(Face::CjkBold);
}

void Fonts::load_scripts() const
{
    if (std::exchange(scripts_loaded, true))
        return;
    for (int i = static_cast<int>(Face::Arabic); i < face_count; ++i)
        load(static_cast<Face>(i));
}

void Fonts::load_all() const
{
    load_cjk();
    load_scripts();
}

QFont Fonts::font(Face face, double points) const
{
    const size_t index = static_cast<size_t>(face);
    QFont font(faces[index].family);
    font.setBold(is_bold(face));
    font.setPointSizeF(points);
    font.setStyleHint(QFont::SansSerif);
    // Our own choice of face per character; Qt must not pick another behind it.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

bool Fonts::has(Face face, char32_t c) const
{
    const Loaded& loaded = faces[static_cast<size_t>(face)];
    if (!loaded.loaded)
        return false;
    if (loaded.shaper)
        return loaded.shaper->glyph_of(c) != 0;
    return loaded.raw.supportsCharacter(c);
}

Face Fonts::face_for(char32_t c, bool bold) const
{
    const int weight = bold ? 1 : 0;
    unsigned char known = c < 0x10000 ? cover[c] : 0;
    if (!known) {
        if (!has(Face::Sans, c))
            load_cjk();
        known = has(Face::Sans, c) ? 1 : has(Face::Cjk, c) ? 2 : 3;
        if (c < 0x10000)
            cover[c] = known;
    }
    if (known == 1)
        return static_cast<Face>(static_cast<int>(Face::Sans) + weight);
    if (known == 3) {
        load_scripts();
        for (int f = static_cast<int>(Face::Arabic); f < face_count; f += 2) {
            if (has(static_cast<Face>(f), c))
                return static_cast<Face>(f + weight);
        }
    }
    return static_cast<Face>(static_cast<int>(Face::Cjk) + weight);
}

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
            if (chosen && (is_space(c) || (keeps_face(c) && has(face, c)))) {
                i += width;
                continue;
            }
            const Face wanted = face_for(c, bold);
            if (!chosen) {
                face = wanted;
                chosen = !is_space(c);
            } else if (wanted != face) {
                break;
            }
            i += width;
        }
        out.push_back({start, i - start, face});
    }
}

bool Fonts::shape(Face face, const QString& text, bool right_to_left, double pixels, ShapedRun& out) const
{
    const Loaded& loaded = faces[static_cast<size_t>(face)];
    if (!loaded.shaper)
        return false;
    loaded.shaper->shape(text, right_to_left, pixels, out);
    return true;
}

quint32 Fonts::glyph_of(Face face, char32_t c) const
{
    const Loaded& loaded = faces[static_cast<size_t>(face)];
    return loaded.shaper ? loaded.shaper->glyph_of(c) : 0;
}

} // namespace pdf
