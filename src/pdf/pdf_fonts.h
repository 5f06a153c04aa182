#pragma once
// The faces of the printed pages, read from fixed font files so that a PDF
// looks the same whatever the user's font configuration:
// - Liberation Sans (regular, bold): Helvetica's metrics, Latin, Greek, Cyrillic, Hebrew;
// - Noto Sans CJK SC (regular, bold): Chinese, and whatever the first lacks;
// - Noto Sans Arabic, Hebrew, Devanagari, Thai and Georgian (regular, bold), for
//   the letters that neither of the first two has.
// Only the first is read at once; each other one when a text first needs it
// (the CJK collections alone cost more than a page without a Chinese letter).
// A missing file is looked up by its family through fontconfig. The face is
// chosen per character; every face is shaped with HarfBuzz, in the font's own
// units, and the page embeds the glyphs it drew (pdf_writer.h). Needs no Qt
// application; safe from any thread.

#include <QByteArray>
#include <QString>
#include <QPair>
#include <QVarLengthArray>
#include <QVector>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

struct hb_face_t;
struct hb_font_t;

namespace pdf {

enum class Face {
    Sans,
    SansBold,
    Cjk,
    CjkBold,
    Arabic,
    ArabicBold,
    Hebrew,
    HebrewBold,
    Devanagari,
    DevanagariBold,
    Thai,
    ThaiBold,
    Georgian,
    GeorgianBold,
};
inline constexpr int face_count = 14;

inline bool is_bold(Face face) { return static_cast<int>(face) % 2 == 1; }

// A piece of text set in one face.
struct Segment {
    int start = 0;
    int length = 0;
    Face face = Face::Sans;
};

// A text shaped in one face and one direction, in the font's units: glyphs left
// to right as they are drawn, each with its advance and its offset from the pen
// (y up, as fonts count), and where its cluster starts in the text. Small: a
// long invoice keeps thousands of them, most of a word's few glyphs.
class Shaped {
public:
    int size() const { return int(glyph_list.size()); }
    bool empty() const { return glyph_list.isEmpty(); }
    quint32 glyph(int i) const { return glyph_list[i].id; }
    int advance(int i) const { return glyph_list[i].advance; }
    int x_offset(int i) const { return offset_list.isEmpty() ? 0 : offset_list[i].first; }
    int y_offset(int i) const { return offset_list.isEmpty() ? 0 : offset_list[i].second; }
    int cluster(int i) const { return cluster_list.empty() ? i : cluster_list[size_t(i)]; }
    qint64 width() const { return total; }
    // Some glyph stands off its pen position (marks).
    bool offsets() const { return !offset_list.isEmpty(); }

private:
    friend class Fonts;
    struct Glyph {
        quint16 id;
        qint16 advance;
    };
    QVarLengthArray<Glyph, 10> glyph_list;
    QVector<QPair<qint16, qint16>> offset_list; // empty: none off its place
    std::vector<int> cluster_list; // empty: glyph i is letter i of the text
    qint64 total = 0;
};

// What a page needs of a face to measure, draw and embed it.
struct FaceMetrics {
    unsigned units_per_em = 1000;
    int ascender = 0, descender = 0, cap_height = 0; // font units, descender below 0
    int bbox[4] = {0, 0, 0, 0}; // xMin, yMin, xMax, yMax in font units
    int italic_angle = 0;
};

class Fonts {
public:
    // The faces, the first read on first use.
    static const Fonts& get();
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // The face that draws `c`: the sans face when it has the glyph, else the CJK
    // one, else the first script face that has it, else the CJK one.
    Face face_for(char32_t c, bool bold) const;
    // Splits `text` into runs of one face; white space, marks and invisible
    // format characters stay in the run they stand in when its face has them.
    void split(const QString& text, bool bold, std::vector<Segment>& out) const;

    // Shapes `text` in `face`; empty when the face could not be read.
    void shape(Face face, const QString& text, bool right_to_left, Shaped& out) const;
    // The glyph that `c` maps to in the face, 0 when none.
    quint32 glyph_of(Face face, char32_t c) const;
    // The advance of `glyph`, in the face's units.
    int advance_of(Face face, quint32 glyph) const;

    const FaceMetrics& metrics(Face face) const;
    // The face's PostScript name (its 'name' table), and its data as read
    // from its file: the whole file (a collection too) and which face in it.
    const QByteArray& postscript_name(Face face) const;
    hb_face_t* hb_face(Face face) const;
    // Whether its outlines are CFF (else TrueType).
    bool is_cff(Face face) const;

    // Reads every face now rather than on first need.
    void load_all() const;
    // Whether the face has been read, and could be.
    bool loaded(Face face) const;

private:
    Fonts();
    struct Loaded;
    Loaded& ensure(Face face) const;
    bool has(Face face, char32_t c) const;

    mutable std::mutex loading;
    mutable std::array<std::unique_ptr<Loaded>, face_count> faces;
    mutable std::array<std::atomic<bool>, face_count> ready{};
    // Per character of the Basic Multilingual Plane: 0 not yet asked, 1 the sans
    // face has it, 2 the CJK face has it, 3 neither.
    mutable std::vector<std::atomic<unsigned char>> cover;
};

} // namespace pdf
