#pragma once
// Complex scripts on the printed page: shaping with HarfBuzz (Arabic joining,
// Indic conjuncts and reordering, Thai marks) and the visual order of a line
// that mixes directions (ICU's bidirectional algorithm).

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <QVector>

#include <vector>

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;
struct hb_buffer_t;

namespace pdf {

// A text shaped in one face and one direction: glyphs left to right as they
// are drawn, placed from the run's origin on its baseline (y grows downwards),
// and for each glyph where its cluster starts in the text.
struct ShapedRun {
    QVector<quint32> glyphs;
    QVector<QPointF> positions;
    std::vector<int> clusters;
    double width = 0;
};

// Shapes texts with one font file.
class Shaper {
public:
    // `file` is the font's data; false from valid() when HarfBuzz cannot read it.
    explicit Shaper(QByteArray file);
    ~Shaper();
    Shaper(const Shaper&) = delete;
    Shaper& operator=(const Shaper&) = delete;

    bool valid() const { return font != nullptr; }
    // Shapes `text`, all of one direction, at `pixels` per em.
    void shape(const QString& text, bool right_to_left, double pixels, ShapedRun& out) const;
    // The glyph of `c` in the font's character map, 0 when none.
    quint32 glyph_of(char32_t c) const;

private:
    QByteArray data; // HarfBuzz reads it in place
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    hb_buffer_t* buffer = nullptr;
    unsigned units_per_em = 1000;
};

// A stretch of a line in one direction, in visual order.
struct DirectionRun {
    int start = 0; // into the line's text, logical order
    int length = 0;
    bool right_to_left = false;
};

// Whether `text` holds a right-to-left character (Hebrew, Arabic, ...).
bool has_right_to_left(const QString& text);
// The runs of a left-to-right line in the order they are drawn, left to right.
std::vector<DirectionRun> visual_runs(const QString& line);

} // namespace pdf
