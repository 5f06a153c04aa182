#pragma once
// The faces of the printed pages, loaded from fixed font files so that a PDF
// looks the same whatever the user's font configuration:
// - Liberation Sans (regular, bold): Helvetica's metrics, Latin, Greek, Cyrillic, Hebrew;
// - Noto Sans CJK SC (regular, bold): Chinese, and whatever the first lacks;
// - Noto Sans Arabic, Hebrew, Devanagari, Thai and Georgian (regular, bold), for
//   the letters that neither of the first two has.
// Only the first is loaded at once; each other one when a text first needs it
// (the CJK collections alone cost more than a page without a Chinese letter).
// The face is chosen per character. The first two are shaped and drawn by Qt;
// the script faces are shaped here (joining, reordering, conjuncts) and drawn as
// glyph runs. Needs a QGuiApplication. Loading is for the thread that made it:
// made and fully loaded (get, then load_all) on the GUI thread, it may then
// serve one other thread at a time.

#include "pdf/pdf_shaping.h"

#include <QFont>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QVector>

#include <array>
#include <memory>
#include <vector>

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
// Faces shaped by this program and drawn as glyph runs, not through Qt's text drawing.
inline bool is_shaped(Face face) { return static_cast<int>(face) >= static_cast<int>(Face::Arabic); }

// A piece of text set in one face.
struct Segment {
    int start = 0;
    int length = 0;
    Face face = Face::Sans;
};

class Fonts {
public:
    // Loads the font files on first use.
    static const Fonts& get();
    ~Fonts();

    // The font of `face` at `points`, never merged with other faces.
    QFont font(Face face, double points) const;
    // The face that draws `c`: the sans face when it has the glyph, else the CJK
    // one, else the first script face that has it, else the CJK one.
    Face face_for(char32_t c, bool bold) const;
    // Splits `text` into runs of one face; white space, marks and invisible
    // format characters stay in the run they stand in when its face has them.
    void split(const QString& text, bool bold, std::vector<Segment>& out) const;

    // Shapes `text` in a script face at `pixels` per em; false for other faces.
    bool shape(Face face, const QString& text, bool right_to_left, double pixels, ShapedRun& out) const;
    // The glyph that `c` maps to in a script face, 0 when none.
    quint32 glyph_of(Face face, char32_t c) const;

    // Loads every face now rather than on first need, which only the thread
    // that made it may do.
    void load_all() const;

    const QRawFont& raw(Face face) const { return faces[static_cast<size_t>(face)].raw; }
    // The face's PostScript name, as a PDF names its font; empty for a face not loaded.
    const QByteArray& postscript_name(Face face) const { return faces[static_cast<size_t>(face)].postscript; }
    bool loaded(Face face) const { return faces[static_cast<size_t>(face)].loaded; }

private:
    Fonts();
    void load(Face face) const;
    void load_cjk() const;
    void load_scripts() const;
    bool has(Face face, char32_t c) const;

    struct Loaded {
        QString family;
        bool loaded = false;
        QRawFont raw;
        QByteArray postscript;
        std::unique_ptr<Shaper> shaper; // script faces
    };
    // The CJK and script faces are loaded when a text first needs one.
    mutable std::array<Loaded, face_count> faces;
    mutable bool cjk_loaded = false, scripts_loaded = false;
    // Per character of the Basic Multilingual Plane: 0 not yet asked, 1 the sans
    // face has it, 2 the CJK face has it, 3 neither.
    mutable std::vector<unsigned char> cover;
};

// The PostScript name (name id 6) of a font's 'name' table, empty when it has none.
QByteArray postscript_name_of(const QByteArray& name_table);

} // namespace pdf
