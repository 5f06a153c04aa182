/*
 * Turns text into placed glyphs with HarfBuzz and splits a line of mixed directions into visual
 * runs with ICU. A Shaper builds its blob, face, font and buffer once, and its shape() calls share
 * that buffer, so one Shaper must not shape on two threads at a time. The bidirectional functions
 * keep no state: a caller orders the line with visual_runs first, then shapes the text of a run
 * with the direction found for it.
 */
#include "pdf/pdf_shaping.h"

#include <hb.h>
#include <unicode/ubidi.h>

#include <memory>

namespace pdf {

Shaper::Shaper(QByteArray file) : data(std::move(file))
{
    if (data.isEmpty())
        return;
    blob = hb_blob_create(data.constData(), unsigned(data.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    face = hb_face_create(blob, 0);
    units_per_em = hb_face_get_upem(face);
    // HarfBuzz returns a face object even for data it cannot read, so a glyph count of 0 is the
    // sign of failure. `font` then stays null, and shape() and glyph_of() give empty results.
    if (units_per_em == 0 || hb_face_get_glyph_count(face) == 0) {
        hb_face_destroy(face);
        hb_blob_destroy(blob);
        face = nullptr;
        blob = nullptr;
        return;
    }
    font = hb_font_create(face);
    // With the scale at units_per_em, positions come back in font units. At 2048 units per em and
    // 12 pixels, an advance of 1024 becomes 6 pixels.
    hb_font_set_scale(font, int(units_per_em), int(units_per_em));
    buffer = hb_buffer_create();
}

// Runs before the member `data` is freed, which the blob still points into.
Shaper::~Shaper()
{
    if (buffer)
        hb_buffer_destroy(buffer);
    if (font)
        hb_font_destroy(font);
    if (face)
        hb_face_destroy(face);
    if (blob)
        hb_blob_destroy(blob);
}

void Shaper::shape(const QString& text, bool right_to_left, double pixels, ShapedRun& out) const
{
    out = ShapedRun{};
    if (!font || text.isEmpty())
        return;
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.utf16()), text.size(), 0, text.size());
    hb_buffer_set_direction(buffer, right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    // Fills in what is still unset, such as the script, and keeps the direction set above.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
    const double scale = pixels / units_per_em;
    out.glyphs.reserve(int(count));
    out.positions.reserve(int(count));
    out.clusters.reserve(count);
    double x = 0;
    for (unsigned i = 0; i < count; ++i) {
        out.glyphs.push_back(info[i].codepoint);
        // HarfBuzz's y grows upwards and Qt's downwards, hence the minus sign.
        out.positions.push_back(QPointF(x + position[i].x_offset * scale, -position[i].y_offset * scale));
        out.clusters.push_back(int(info[i].cluster));
        x += position[i].x_advance * scale;
    }
    out.width = x;
}

quint32 Shaper::glyph_of(char32_t c) const
{
    hb_codepoint_t glyph = 0;
    return font && hb_font_get_nominal_glyph(font, c, &glyph) ? glyph : 0;
}

// Looks for strong right-to-left letters and for the controls that open a right-to-left stretch;
// digits do not count.
bool has_right_to_left(const QString& text)
{
    for (const QChar ch : text) {
        switch (ch.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default: break;
        }
    }
    return false;
}

namespace {

struct BidiClose {
    void operator()(UBiDi* bidi) const { ubidi_close(bidi); }
};

} // namespace

std::vector<DirectionRun> visual_runs(const QString& line)
{
    std::vector<DirectionRun> runs;
    std::unique_ptr<UBiDi, BidiClose> bidi(ubidi_open());
    UErrorCode status = U_ZERO_ERROR;
    // The base direction is fixed as left to right, so a line that starts with Arabic is still
    // ordered as a left-to-right line.
    if (bidi)
        ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(line.utf16()), line.size(), UBIDI_LTR, nullptr,
                      &status);
    const int32_t count = bidi && U_SUCCESS(status) ? ubidi_countRuns(bidi.get(), &status) : 0;
    // When ICU fails or finds no runs, the whole line comes back as one left-to-right run, so the
    // caller still has something to draw.
    if (!bidi || U_FAILURE(status) || count <= 0)
        return {{0, int(line.size()), false}};
    for (int32_t i = 0; i < count; ++i) {
        int32_t start = 0;
        int32_t length = 0;
        const UBiDiDirection direction = ubidi_getVisualRun(bidi.get(), i, &start, &length);
        runs.push_back({int(start), int(length), direction == UBIDI_RTL});
    }
    return runs;
}

} // namespace pdf
