/*
 * Loads the font files behind the printed faces on first need, picks a face for each character and
 * shapes text into glyph runs with HarfBuzz. Nearly every public method goes through ensure(),
 * which reads a face once under a lock and then serves it lock-free. split() asks face_for() for
 * each character it must place, and shape() takes one face's text and returns glyphs in the font's
 * own units. A face that cannot be read is still kept, without a font, so lookups in it find
 * nothing and its letters move on to another face.
 */
#include "pdf/pdf_fonts.h"

#include "core/logger.h"
#include "pdf/pdf_spaces.h"

#include <QChar>
#include <QFile>
#include <QtEndian>

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>

namespace pdf {

namespace {

// The family does more than name the row: it picks the face inside a collection, is the query put
// to fontconfig, and with its spaces removed stands in for a missing PostScript name.
struct FaceFile {
    const char* path;
    const char* family;
    bool fallback; // looked up by family through fontconfig when the file is missing
};

// Fixed paths of the Debian packages fonts-liberation2, fonts-noto-cjk and
// fonts-noto-core, in the order of the faces.
constexpr std::array<FaceFile, face_count> face_files{{
    {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", "Liberation Sans", true},
    {"/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf", "Liberation Sans", true},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "Noto Sans CJK SC", true},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", "Noto Sans CJK SC", true},
    {"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", "Noto Sans Arabic", false},
    {"/usr/share/fonts/truetype/noto/NotoSansArabic-Bold.ttf", "Noto Sans Arabic", false},
    {"/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf", "Noto Sans Hebrew", false},
    {"/usr/share/fonts/truetype/noto/NotoSansHebrew-Bold.ttf", "Noto Sans Hebrew", false},
    {"/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf", "Noto Sans Devanagari", false},
    {"/usr/share/fonts/truetype/noto/NotoSansDevanagari-Bold.ttf", "Noto Sans Devanagari", false},
    {"/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf", "Noto Sans Thai", false},
    {"/usr/share/fonts/truetype/noto/NotoSansThai-Bold.ttf", "Noto Sans Thai", false},
    {"/usr/share/fonts/truetype/noto/NotoSansGeorgian-Regular.ttf", "Noto Sans Georgian", false},
    {"/usr/share/fonts/truetype/noto/NotoSansGeorgian-Bold.ttf", "Noto Sans Georgian", false},
}};

// Characters that stay in the face of the text around them when it has them:
// white space, no-break spaces, combining marks, joiners and other invisible
// format characters (a face change inside a word would break its shaping).
bool keeps_face(char32_t c)
{
    // The no-break spaces are separators by category, so the switch below would not catch them.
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

// Empty when the font has no such name. The text is cut to what the buffer holds, at most 255
// bytes and the closing zero.
QByteArray name_of(hb_face_t* face, hb_ot_name_id_t id)
{
    char text[256];
    unsigned size = sizeof text;
    if (hb_ot_name_get_utf8(face, id, HB_LANGUAGE_INVALID, &size, text) == 0)
        return {};
    return QByteArray(text);
}

// The family a face of a file names itself by: its typographic one, else its own.
QByteArray family_of(hb_face_t* face)
{
    const QByteArray typographic = name_of(face, HB_OT_NAME_ID_TYPOGRAPHIC_FAMILY);
    return typographic.isEmpty() ? name_of(face, HB_OT_NAME_ID_FONT_FAMILY) : typographic;
}

// Font tables store numbers high byte first, whatever the machine's own order.
qint16 big16(const char* at) { return qFromBigEndian<qint16>(at); }

// The file fontconfig gives for a family (and weight), with the face's index in it.
bool system_file(const char* family, bool bold, QString& path, int& index)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    // Both substitutions have to run before the match: they apply the configuration's rules and
    // fill in the properties left unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Fontconfig returns the closest font it knows, which may be of another family than the one
    // asked for.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    FcChar8* file = nullptr;
    const bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    if (found) {
        // The string belongs to the match, so it is copied before the match is destroyed below.
        path = QString::fromUtf8(reinterpret_cast<const char*>(file));
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch)
            index = 0;
    }
    FcPatternDestroy(match);
    return found;
}

} // namespace

// One face as read from its file. After a failed read() it may be half filled, so ensure()
// replaces it with a new one rather than reading into it again.
struct Fonts::Loaded {
    QFile file; // mapped while the process lives
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    FaceMetrics metrics;
    QByteArray postscript;
    bool cff = false;

    // This body runs before the members are destroyed, so the HarfBuzz objects let go of the
    // mapped bytes before QFile unmaps them.
    ~Loaded()
    {
        if (font)
            hb_font_destroy(font);
        if (face)
            hb_face_destroy(face);
        if (blob)
            hb_blob_destroy(blob);
    }

    // Reads the face of `family` from `path`: its one face, or the collection's
    // face of that family.
    bool read(const QString& path, const QByteArray& family, int index)
    {
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() <= 0)
            return false;
        const uchar* data = file.map(0, file.size());
        if (!data)
            return false;
        // The blob points into the mapping and copies nothing, so `file` has to live as long as
        // the blob and everything made from it.
        blob = hb_blob_create(reinterpret_cast<const char*>(data), unsigned(file.size()), HB_MEMORY_MODE_READONLY,
                              nullptr, nullptr);
        const unsigned count = hb_face_count(blob);
        // A negative index means search: the loop stops at the first face of that family. An index
        // from fontconfig is taken as given and skips the loop.
        for (unsigned i = 0; i < count && index < 0; ++i) {
            hb_face_t* candidate = hb_face_create(blob, i);
            if (family_of(candidate) == family)
                index = int(i);
            hb_face_destroy(candidate);
        }
        // Without a match the index is still -1 and face 0 is taken, so a file with a single face
        // is accepted whatever family it names.
        face = hb_face_create(blob, unsigned(std::max(index, 0)));
        metrics.units_per_em = hb_face_get_upem(face);
        // HarfBuzz gives an empty face, not null, for data it cannot use; the glyph count is what
        // tells it apart.
        if (metrics.units_per_em == 0 || hb_face_get_glyph_count(face) == 0)
            return false;
        font = hb_font_create(face);
        // With the scale equal to the em, every advance and offset comes out in font units;
        // callers multiply by size / units_per_em.
        hb_font_set_scale(font, int(metrics.units_per_em), int(metrics.units_per_em));
        hb_position_t value = 0;
        // The vertical metrics a line is set by: as the font's own horizontal header gives them.
        hb_font_extents_t extents{};
        hb_font_get_h_extents(font, &extents);
        metrics.ascender = extents.ascender;
        metrics.descender = extents.descender;
        metrics.cap_height = hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_CAP_HEIGHT, &value)
                                 ? value
                                 : extents.ascender;
        hb_blob_t* head = hb_face_reference_table(face, HB_TAG('h', 'e', 'a', 'd'));
        unsigned head_size = 0;
        const char* head_data = hb_blob_get_data(head, &head_size);
        // The box is four 16-bit numbers at bytes 36 to 43: the last, i = 3, starts at 42, hence
        // at least 44 bytes. A shorter table leaves the box at zero.
        if (head_size >= 44)
            for (int i = 0; i < 4; ++i)
                metrics.bbox[i] = big16(head_data + 36 + 2 * i);
        hb_blob_destroy(head);
        hb_blob_t* cff_table = hb_face_reference_table(face, HB_TAG('C', 'F', 'F', ' '));
        cff = hb_blob_get_length(cff_table) > 0;
        hb_blob_destroy(cff_table);
        postscript = name_of(face, HB_OT_NAME_ID_POSTSCRIPT_NAME);
        if (postscript.isEmpty())
            postscript = QByteArray(family).replace(' ', "");
        return true;
    }
};

const Fonts& Fonts::get()
{
    static const Fonts fonts;
    return fonts;
}

// The cover table gets its full size here, one entry for each value below 0x10000, since a vector
// of atomics cannot grow later.
Fonts::Fonts() : cover(0x10000)
{
    ensure(Face::Sans);
    ensure(Face::SansBold);
}

Fonts::~Fonts() = default;

Fonts::Loaded& Fonts::ensure(Face which) const
{
    const size_t i = static_cast<size_t>(which);
    // The acquire pairs with the release store at the end: a thread that sees the flag set also
    // sees the finished face, without taking the lock.
    if (ready[i].load(std::memory_order_acquire))
        return *faces[i];
    const std::lock_guard<std::mutex> lock(loading);
    // Another thread may have loaded the face while this one waited for the lock.
    if (faces[i])
        return *faces[i];
    const FaceFile& file = face_files[i];
    auto loaded = std::make_unique<Loaded>();
    const QString path = QString::fromLatin1(file.path);
    // The -1 has read() search the file by family, as the CJK collections need.
    bool read = QFile::exists(path) && loaded->read(path, file.family, -1);
    if (!read && file.fallback) {
        QString other;
        int index = 0;
        if (system_file(file.family, is_bold(which), other, index)) {
            loaded = std::make_unique<Loaded>();
            read = loaded->read(other, file.family, index);
            if (read)
                log_warning(QStringLiteral("PDF font file %1 is missing; %2 is used instead").arg(path, other));
        }
    }
    if (!read) {
        log_warning(QStringLiteral("PDF font file %1 is missing; its letters print in another face").arg(path));
        loaded = std::make_unique<Loaded>(); // no font: no letter found in it
    }
    // A failed load is stored too, so the files are not tried again and the warning comes once per
    // face. The pointer must be in place before the flag is set.
    faces[i] = std::move(loaded);
    ready[i].store(true, std::memory_order_release);
    return *faces[i];
}

void Fonts::load_all() const
{
    for (int i = 0; i < face_count; ++i)
        ensure(static_cast<Face>(i));
}

// Only looks, never loads: false both for a face not yet needed and for one that could not be
// read.
bool Fonts::loaded(Face face) const
{
    const size_t i = static_cast<size_t>(face);
    return ready[i].load(std::memory_order_acquire) && faces[i]->font;
}

bool Fonts::has(Face face, char32_t c) const
{
    const Loaded& loaded = ensure(face);
    hb_codepoint_t glyph = 0;
    return loaded.font && hb_font_get_nominal_glyph(loaded.font, c, &glyph);
}

Face Fonts::face_for(char32_t c, bool bold) const
{
    const int weight = bold ? 1 : 0;
    // Relaxed order is enough: loaded faces do not change, so threads that race here work out and
    // store the same value. Characters from 0x10000 up are looked up each time.
    unsigned char known = c < 0x10000 ? cover[c].load(std::memory_order_relaxed) : 0;
    if (!known) {
        // Only the regular faces are asked, and the bold one is then taken by adding 1. The CJK
        // face is loaded only once the sans face lacks the character.
        known = has(Face::Sans, c) ? 1 : has(Face::Cjk, c) ? 2 : 3;
        if (c < 0x10000)
            cover[c].store(known, std::memory_order_relaxed);
    }
    if (known == 1)
        return static_cast<Face>(static_cast<int>(Face::Sans) + weight);
    if (known == 3) {
        // Steps over the regular faces, loading each as it is asked. A bold letter that only Thai
        // has tries 4, 6 and 8, is found at 10 and returns 11, ThaiBold.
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
            // White space stays even if the face lacks it; marks and format characters stay only
            // if the face has them.
            if (chosen && (is_space(c) || (keeps_face(c) && has(face, c)))) {
                i += width;
                continue;
            }
            const Face wanted = face_for(c, bold);
            if (!chosen) {
                face = wanted;
                // Leading white space does not settle the face, so the first other character
                // decides for it too: a space and a Chinese letter make one CJK segment of length
                // 2.
                chosen = !is_space(c);
            } else if (wanted != face) {
                // `i` stays on this character, which opens the next segment. "A", a space and a
                // Chinese letter give {0, 2, Sans} and {2, 1, Cjk}. The first character of a
                // segment cannot break, so each segment has at least one.
                break;
            }
            i += width;
        }
        out.push_back({start, i - start, face});
    }
}

void Fonts::shape(Face face, const QString& text, bool right_to_left, Shaped& out) const
{
    // Cleared first, so that a reused `out` holds nothing old when there is no font or no text.
    out = Shaped{};
    const Loaded& loaded = ensure(face);
    if (!loaded.font || text.isEmpty())
        return;
    // One buffer per thread: a page may be made on a thread of its own.
    thread_local hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.utf16()), text.size(), 0, text.size());
    hb_buffer_set_direction(buffer, right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    // Fills in only what is unset, the script and language; the direction set above stands.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(loaded.font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
    out.glyph_list.resize(int(count));
    bool in_order = true, in_place = true;
    for (unsigned i = 0; i < count; ++i) {
        out.glyph_list[int(i)] = {quint16(info[i].codepoint), qint16(position[i].x_advance)};
        out.total += position[i].x_advance;
        // Clusters are UTF-16 positions in the text. Right-to-left glyphs come out in visual
        // order, so their clusters run downwards and have to be stored.
        in_order = in_order && info[i].cluster == i;
        in_place = in_place && position[i].x_offset == 0 && position[i].y_offset == 0;
    }
    if (!in_place) {
        out.offset_list.resize(int(count));
        for (unsigned i = 0; i < count; ++i)
            out.offset_list[int(i)] = {qint16(position[i].x_offset), qint16(position[i].y_offset)};
    }
    // The count matters as well: a ligature over the last two of three letters gives clusters 0
    // and 1, in order, yet glyph 1 stands for two letters.
    if (!in_order || int(count) != text.size()) {
        out.cluster_list.resize(count);
        for (unsigned i = 0; i < count; ++i)
            out.cluster_list[i] = int(info[i].cluster);
    }
}

quint32 Fonts::glyph_of(Face face, char32_t c) const
{
    const Loaded& loaded = ensure(face);
    hb_codepoint_t glyph = 0;
    return loaded.font && hb_font_get_nominal_glyph(loaded.font, c, &glyph) ? glyph : 0;
}

int Fonts::advance_of(Face face, quint32 glyph) const
{
    const Loaded& loaded = ensure(face);
    return loaded.font ? hb_font_get_glyph_h_advance(loaded.font, glyph) : 0;
}

// For a face that could not be read these are the defaults, with 1000 units per em, so dividing by
// the em still works; hb_face() gives null then.
const FaceMetrics& Fonts::metrics(Face face) const { return ensure(face).metrics; }
const QByteArray& Fonts::postscript_name(Face face) const { return ensure(face).postscript; }
hb_face_t* Fonts::hb_face(Face face) const { return ensure(face).face; }
bool Fonts::is_cff(Face face) const { return ensure(face).cff; }

} // namespace pdf
