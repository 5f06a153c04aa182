/*
 * Sets the text that copying and searching find in the PDF, by rewriting the fonts' ToUnicode maps
 * and wrapping shaped runs in ActualText. map_text pairs a font object with its FaceUse by
 * PostScript name, reads the map, corrects it by drawn characters or by glyph order, and stores it
 * again. Fonts whose runs carry an ActualText are gathered on the way, and the page contents are
 * changed last, in one step. A font or page content that does not have the expected form is left
 * as it is.
 */
#include "pdf/pdf_text_maps.h"

#include <QRegularExpression>

#include <algorithm>

namespace pdf {

namespace {

// A font's name without its subset tag ("ABCDEF+").
QByteArray untagged(const QByteArray& name)
{
    // The name must go on after the tag: "ABCDEF+Sans" becomes "Sans", while "ABCDEF+" alone is
    // kept.
    if (name.size() > 7 && name[6] == '+' && std::all_of(name.begin(), name.begin() + 6, [](char c) {
            return c >= 'A' && c <= 'Z';
        }))
        return name.mid(7);
    return name;
}

QString decode_utf16(const QByteArray& hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    QString text;
    // Two bytes, high one first, make one unit: "0041" gives "A". Surrogates are added one after
    // the other and so form their pair again; a single byte at the end is dropped.
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(char16_t((uchar(bytes[i]) << 8) | uchar(bytes[i + 1])));
    return text;
}

QByteArray encode_utf16(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() * 4);
    for (const QChar unit : text)
        out += QByteArray::number(unit.unicode(), 16).rightJustified(4, '0').toUpper();
    return out;
}

// The code -> text pairs of a ToUnicode CMap as QPdfWriter writes it.
std::map<int, QString> read_cmap(const QByteArray& text)
{
    std::map<int, QString> map;
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>|\\[|\\]"));
    // Reads the blocks between two keywords, one entry per line, and stops at a block that is not
    // closed.
    auto section = [&](const char* begin, const char* end, bool ranges) {
        int from = 0;
        while ((from = text.indexOf(begin, from)) >= 0) {
            from += int(qstrlen(begin));
            const int to = text.indexOf(end, from);
            if (to < 0)
                return;
            const QString body = QString::fromLatin1(text.mid(from, to - from));
            for (const QString& line : body.split('\n', Qt::SkipEmptyParts)) {
                QList<QByteArray> values;
                auto it = hex.globalMatch(line);
                while (it.hasNext()) {
                    const auto m = it.next();
                    if (!m.captured(1).isEmpty())
                        values << m.captured(1).toLatin1();
                }
                // Codes are two bytes (the code space <0000> <FFFF>); anything else is left out.
                auto code_of = [](const QByteArray& hex) { return hex.size() <= 4 ? hex.toInt(nullptr, 16) : -1; };
                if (!ranges && values.size() == 2) {
                    if (code_of(values[0]) >= 0)
                        map[code_of(values[0])] = decode_utf16(values[1]);
                } else if (ranges && values.size() >= 3) {
                    const int low = code_of(values[0]);
                    const int high = code_of(values[1]);
                    if (low < 0 || high < 0)
                        continue;
                    // In the array form the texts follow the two codes, so for <0003> <0005>
                    // [<0041> <0042> <0043>] code 4 takes values[3], "B". The loop ends early when
                    // the array is shorter than the range.
                    if (line.contains('[')) {
                        for (int code = low; code <= high && code - low + 2 < values.size(); ++code)
                            map[code] = decode_utf16(values[code - low + 2]);
                    } else {
                        // With a single text, the last UTF-16 unit counts up with the code: <0003>
                        // <0005> <0041> maps 3, 4 and 5 to "A", "B" and "C".
                        QString first = decode_utf16(values[2]);
                        for (int code = low; code <= high && !first.isEmpty(); ++code) {
                            map[code] = first;
                            first.back() = QChar(char16_t(first.back().unicode() + 1));
                        }
                    }
                }
            }
            from = to;
        }
    };
    // Single characters are read after the ranges, so they win where both name the same code.
    section("beginbfrange", "endbfrange", true);
    section("beginbfchar", "endbfchar", false);
    return map;
}

QByteArray write_cmap(const std::map<int, QString>& map)
{
    QByteArray out =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    auto it = map.begin();
    while (it != map.end()) {
        // The CMap format allows 100 entries in a block, so 250 are written as 100, 100 and 50.
        // The entries are collected first because their count stands before them.
        QByteArray block;
        int count = 0;
        for (; it != map.end() && count < 100; ++it, ++count)
            block += '<' + QByteArray::number(it->first, 16).rightJustified(4, '0').toUpper() + "> <"
                     + encode_utf16(it->second) + ">\n";
        out += QByteArray::number(count) + " beginbfchar\n" + block + "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

quint32 glyph_in(const QRawFont& raw, const QString& text)
{
    const QVector<quint32> glyphs = raw.glyphIndexesForString(text);
    return glyphs.isEmpty() ? 0 : glyphs.first();
}

// The first character of a text, a surrogate pair read as one.
QString first_char(const QString& text)
{
    return text.left(text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate() ? 2 : 1);
}

// Maps each character Qt named to the drawn character of the same glyph.
class GlyphNames {
public:
    explicit GlyphNames(const FaceUse& use) : use(use)
    {
        for (const char32_t c : use.chars)
            by_glyph.insert(glyph(c), c); // an earlier drawn character keeps a shared glyph
    }
    // A character that was itself drawn keeps its name. If the map names a no-break space where a
    // plain space was drawn and both share a glyph, the plain space is returned.
    char32_t drawn(char32_t named) const
    {
        if (use.chars.contains(named))
            return named;
        // Glyph 0 stands for a missing character and is shared by all the font lacks, so it says
        // nothing about which one was drawn.
        const quint32 g = glyph(named);
        return g && by_glyph.contains(g) ? by_glyph.value(g) : named;
    }

private:
    quint32 glyph(char32_t c) const { return glyph_in(use.raw, QString::fromUcs4(&c, 1)); }
    const FaceUse& use;
    QHash<quint32, char32_t> by_glyph;
};

// A face drawn through Qt's text drawing: each named character becomes the
// drawn one of its glyph.
void map_drawn_characters(std::map<int, QString>& map, const FaceUse& use)
{
    const GlyphNames names(use);
    for (auto& entry : map) {
        const QVector<uint> chars = entry.second.toUcs4();
        // Entries of several characters, such as ligatures, and the null character are left alone.
        if (chars.size() == 1 && chars[0]) {
            const char32_t drawn = names.drawn(chars[0]);
            entry.second = QString::fromUcs4(&drawn, 1);
        }
    }
}

// A face drawn as glyph runs: the PDF writer numbers its glyphs in the order
// first drawn. False, leaving `map` as it is, when Qt's own map contradicts
// that numbering.
bool map_shaped_glyphs(std::map<int, QString>& map, const FaceUse& use)
{
    const int count = int(use.glyphs.size());
    // Checks before anything is changed, so a false result leaves the map untouched. Code n
    // belongs to use.glyphs[n - 1]; codes outside 1 to `count` and empty texts are not compared.
    for (const auto& [code, text] : map) {
        if (code < 1 || code > count || text.isEmpty())
            continue;
        if (glyph_in(use.raw, first_char(text)) != use.glyphs[size_t(code - 1)])
            return false;
    }
    for (int code = 1; code <= count; ++code) {
        const QString text = use.glyph_text.value(use.glyphs[size_t(code - 1)]);
        // A glyph with no text of its own keeps the entry Qt wrote.
        if (!text.isEmpty())
            map[code] = text;
    }
    return true;
}

// Wraps the text objects of the runs that carry an ActualText in marked
// content. Applied only when the text objects of every such face are exactly
// its runs.
void mark_actual_text(ObjectTable& table, const std::map<QByteArray, const FaceUse*>& faces)
{
    if (faces.empty())
        return;
    PdfObject* pages = nullptr;
    for (PdfObject& o : table.objects()) {
        if (dictionary_of(o.bytes).contains("/Type /Pages")) {
            pages = &o;
            break;
        }
    }
    if (!pages)
        return;
    // The counts run on from page to page, because the keys of actual_text number a face's runs
    // through the whole document.
    std::map<QByteArray, int> seen; // text objects met per font resource
    std::vector<std::pair<PdfObject*, QByteArray>> changed;
    for (const int number : references(dictionary_of(pages->bytes), "/Kids")) {
        PdfObject* page = table.object(number);
        PdfObject* contents = page ? table.object(reference(dictionary_of(page->bytes), "/Contents")) : nullptr;
        QByteArray content;
        // Leaving here changes nothing, since new contents wait in `changed` until the end.
        if (!contents || !stream_of(*contents, content))
            return;
        QByteArray out;
        bool marked = false;
        int copied = 0;
        for (int bt = content.indexOf("BT\n"); bt >= 0; bt = content.indexOf("BT\n", bt + 3)) {
            // An operator starts its own line; the same letters in the middle of a line are passed
            // over.
            if (bt > 0 && content[bt - 1] != '\n')
                continue;
            const int name_end = content.indexOf(' ', bt + 3);
            const int et = content.indexOf("\nET\n", bt);
            if (name_end < 0 || et < 0)
                return;
            // The font name is taken from right after "BT\n" up to the next space, so the text
            // object must begin by selecting its font.
            const QByteArray font = content.mid(bt + 3, name_end - bt - 3);
            const auto face = faces.find(font);
            if (face == faces.end())
                continue;
            // Counted before the lookup, so runs without an ActualText also take a number and the
            // later ones keep theirs.
            const int run = seen[font]++;
            const auto actual = face->second->actual_text.find(run);
            if (actual == face->second->actual_text.end())
                continue;
            out += content.mid(copied, bt - copied);
            // FEFF is the byte order mark that tells a PDF reader the string is UTF-16.
            out += "/Span <</ActualText <FEFF" + encode_utf16(actual->second) + ">>> BDC\n";
            out += content.mid(bt, et + 4 - bt);
            out += "EMC\n";
            // `copied` marks the end of the input already written out, 4 bytes past `et` for
            // "\nET\n"; what lies between wrapped objects is copied unchanged.
            copied = et + 4;
            marked = true;
        }
        if (marked) {
            out += content.mid(copied);
            changed.push_back({contents, out});
        }
    }
    // One face with more or fewer text objects than runs would put texts on the wrong words, so a
    // single mismatch drops the changes for all pages.
    for (const auto& [font, use] : faces) {
        if (seen[font] != use->runs)
            return;
    }
    for (auto& [contents, content] : changed)
        set_stream(*contents, content, true);
}

} // namespace

void map_text(ObjectTable& table, const std::vector<FaceUse>& uses)
{
    std::map<QByteArray, const FaceUse*> marked; // by font resource name, "/F7"
    for (const FontObjects& f : type0_fonts(table)) {
        const QByteArray dict = dictionary_of(f.font->bytes);
        const QByteArray base = untagged(name_after(dict, "/BaseFont"));
        const auto use = std::find_if(uses.begin(), uses.end(), [&](const FaceUse& u) { return u.postscript == base; });
        PdfObject* to_unicode = table.object(reference(dict, "/ToUnicode"));
        QByteArray cmap;
        // A font is skipped when it has no known face or no ToUnicode stream, or when that stream
        // has a filter.
        if (base.isEmpty() || use == uses.end() || !to_unicode || dictionary_of(to_unicode->bytes).contains("/Filter")
            || !stream_of(*to_unicode, cmap))
            continue;
        std::map<int, QString> map = read_cmap(cmap);
        // No recorded glyphs means the face was drawn as text, so its map is corrected by
        // character; otherwise the glyph order is used.
        if (use->glyphs.empty()) {
            map_drawn_characters(map, *use);
        } else if (map_shaped_glyphs(map, *use)) {
            // The resource name is built from the font's object number, so object 7 is looked for
            // as "/F7" in the page contents.
            if (!use->actual_text.empty())
                marked["/F" + QByteArray::number(f.font->number)] = &*use;
        } else {
            // When the numbering does not hold, the font keeps its map and its runs get no
            // ActualText.
            continue;
        }
        set_stream(*to_unicode, write_cmap(map), false);
    }
    mark_actual_text(table, marked);
}

} // namespace pdf
