/*
 * Tells whether a line holds right-to-left text and, through ICU, cuts a line into runs of one
 * direction in drawing order; draw_line asks the first question and turns to the runs only when
 * the answer is yes.
 */
#include "pdf/pdf_shaping.h"

#include <unicode/ubidi.h>

#include <memory>

namespace pdf {

bool has_right_to_left(const QString& text)
{
    for (const QChar ch : text) {
        switch (ch.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        // The marks that open a right-to-left stretch count too, as they can reorder a line
        // without any such letter.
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
    if (bidi)
        ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(line.utf16()), line.size(), UBIDI_LTR, nullptr,
                      &status);
    const int32_t count = bidi && U_SUCCESS(status) ? ubidi_countRuns(bidi.get(), &status) : 0;
    // An ICU failure or an empty line gives one left-to-right run, so the text is still drawn.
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
