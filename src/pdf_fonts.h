#pragma once
// The faces of the printed pages, loaded from fixed font files so that a PDF
// looks the same whatever the user's font configuration:
// - Liberation Sans (regular, bold): Helvetica's metrics, Latin and Cyrillic;
// - Noto Sans CJK SC (regular, bold): Chinese, and whatever the first lacks.
// The face is chosen per character. Needs a QGuiApplication; GUI thread only.

#include <QFont>
#include <QRawFont>
#include <QString>

#include <array>
#include <vector>

namespace pdf {

enum class Face { Sans, SansBold, Cjk, CjkBold };
inline constexpr int face_count = 4;

inline bool is_bold(Face face) { return face == Face::SansBold || face == Face::CjkBold; }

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

    // The font of `face` at `points`, never merged with other faces.
    QFont font(Face face, double points) const;
    // The face that draws `c`: the sans face when it has the glyph, else the CJK one.
    Face face_for(char32_t c, bool bold) const;
    // Splits `text` into runs of one face; white space stays in the run it stands in.
    void split(const QString& text, bool bold, std::vector<Segment>& out) const;

    const QRawFont& raw(Face face) const { return faces[static_cast<int>(face)].raw; }
    // The face's PostScript name, as a PDF names its font.
    const QByteArray& postscript_name(Face face) const { return faces[static_cast<int>(face)].postscript; }

    // The font files that could not be loaded, empty when all were.
    const QStringList& missing_files() const { return missing; }

private:
    Fonts();
    bool sans_has(char32_t c) const;

    struct Loaded {
        QString family;
        bool bold = false;
        QRawFont raw;
        QByteArray postscript;
    };
    std::array<Loaded, face_count> faces;
    QStringList missing;
    // 0: not yet asked, 1: the sans face has it, 2: it has not (the Basic Multilingual Plane).
    mutable std::vector<unsigned char> sans_cover;
};

// The PostScript name (name id 6) of a font's 'name' table, empty when it has none.
QByteArray postscript_name_of(const QByteArray& name_table);

} // namespace pdf
