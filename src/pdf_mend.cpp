/*
 * Rewrites a finished QPdfWriter document in memory so that composite fonts carry their tagged
 * names, copied text yields the characters that were drawn, and glyph-by-glyph text becomes
 * shorter TJ arrays. mend_pdf cuts the file into objects along its cross-reference table, edits
 * their bytes and joins them under a new table, so object numbers and references stay valid while
 * offsets move. Matching relies on the exact text the writer emits: a font or text object that
 * does not fit is carried over, while an unreadable table or object start fails the call and
 * leaves the caller's bytes untouched.
 */
#include "pdf_mend.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <map>

namespace pdf {

namespace {

// `offset` is the position in the input and goes stale once any bytes are edited; the new table is
// built from positions in the output instead. The slice reaches up to the next object, so joining
// all slices in order loses nothing between them.
struct Object {
    int number = 0;
    int offset = 0;
    QByteArray bytes; // "N 0 obj ... endobj\n"
};

// The dictionary part of an object: everything before its stream, if any, with
// the contents of its literal strings blanked. Strings hold text the user typed
// (the title, as UTF-16 whose bytes can spell any key), so keys are looked for
// only outside them. Offsets stay those of the object's bytes.
QByteArray dictionary_of(const QByteArray& bytes)
{
    QByteArray dict = bytes;
    int depth = 0; // inside a string: its parentheses still open
    for (int i = 0; i < dict.size(); ++i) {
        const char ch = dict[i];
        if (depth == 0) {
            // The outermost parentheses stay and everything between them turns into spaces, nested
            // pairs included: "(a(b)c)" becomes "(     )", still seven bytes long.
            if (ch == '(')
                depth = 1;
            else if (ch == 's' && dict.mid(i, 6) == "stream")
                return dict.left(i);
            continue;
        }
        // An escape is blanked together with the byte after it, so that "\)" does not close the
        // string and "\(" does not open a nested level.
        if (ch == '\\') {
            dict[i] = ' ';
            if (i + 1 < dict.size())
                dict[++i] = ' ';
            continue;
        }
        if (ch == '(')
            ++depth;
        else if (ch == ')' && --depth == 0)
            continue;
        dict[i] = ' ';
    }
    return dict;
}

// Object number of the indirect reference directly after the key's first occurrence: "/ToUnicode
// 12 0 R" gives 12. A missing key, another kind of value or a generation other than 0 gives -1,
// which no object bears, so the lookup in mend_pdf turns it into a null pointer.
int reference(const QByteArray& dict, const char* key)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d+)\\s+0\\s+R"));
    const int at = dict.indexOf(key);
    if (at < 0)
        return -1;
    const auto match = pattern.match(QString::fromLatin1(dict.mid(at + int(qstrlen(key)), 24)));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The name after the key without its slash: "/BaseFont /Sans-Bold" gives "Sans-Bold". The result
// is empty when the key is absent or something other than a name follows.
QByteArray name_after(const QByteArray& dict, const char* key)
{
    int at = dict.indexOf(key);
    if (at < 0)
        return {};
    at += int(qstrlen(key));
    while (at < dict.size() && (dict[at] == ' ' || dict[at] == '\n'))
        ++at;
    if (at >= dict.size() || dict[at] != '/')
        return {};
    int end = ++at;
    while (end < dict.size() && !QByteArray(" \n\r\t/<>[]()").contains(dict[end]))
        ++end;
    return dict.mid(at, end - at);
}

// One character from its UTF-16BE hex digits: "0041" is U+0041, and the surrogate pair "D83DDE00"
// is U+1F600. Other lengths give 0, which mend_pdf takes as "no character" and does not look up.
char32_t decode_utf16(const QByteArray& hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    if (bytes.size() == 2)
        return (uchar(bytes[0]) << 8) | uchar(bytes[1]);
    if (bytes.size() == 4) {
        const char16_t high = char16_t((uchar(bytes[0]) << 8) | uchar(bytes[1]));
        const char16_t low = char16_t((uchar(bytes[2]) << 8) | uchar(bytes[3]));
        return QChar::surrogateToUcs4(high, low);
    }
    return 0;
}

// Counterpart of decode_utf16. Each unit is padded to four digits, since a reader splits the hex
// string by bytes: U+0041 must come out as "0041", not "41".
QByteArray encode_utf16(char32_t c)
{
    QByteArray out;
    auto put = [&out](char16_t unit) { out += QByteArray::number(unit, 16).rightJustified(4, '0').toUpper(); };
    if (c >= 0x10000) {
        put(QChar::highSurrogate(c));
        put(QChar::lowSurrogate(c));
    } else {
        put(char16_t(c));
    }
    return out;
}

// The code -> character pairs of a ToUnicode CMap as QPdfWriter writes it.
std::map<int, char32_t> read_cmap(const QByteArray& text)
{
    std::map<int, char32_t> map;
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>|\\[|\\]"));
    auto section = [&](const char* begin, const char* end, bool ranges) {
        int from = 0;
        while ((from = text.indexOf(begin, from)) >= 0) {
            from += int(qstrlen(begin));
            const int to = text.indexOf(end, from);
            if (to < 0)
                return;
            const QString body = QString::fromLatin1(text.mid(from, to - from));
            // Each mapping is expected on a line of its own; the number of hex values on the line
            // and the kind of section decide how it is read.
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
                    // A bracketed range lists one target per code: "<0003> <0004> [<0041> <0061>]"
                    // maps 3 to A and 4 to a. The index is also checked against the values found,
                    // so a list that is too short leaves the remaining codes unmapped.
                    if (line.contains('[')) {
                        for (int code = low; code <= high && code - low + 2 < values.size(); ++code)
                            map[code] = decode_utf16(values[code - low + 2]);
                    } else {
                        // A plain range counts upwards from its first target: "<0003> <0005>
                        // <0041>" maps 3, 4 and 5 to A, B and C. Codes of at most four digits keep
                        // this loop within 65536 steps.
                        const char32_t first = decode_utf16(values[2]);
                        for (int code = low; code <= high; ++code)
                            map[code] = first + char32_t(code - low);
                    }
                }
            }
            from = to;
        }
    };
    // Ranges are read before single characters, so where both name a code, the single entry wins.
    section("beginbfrange", "endbfrange", true);
    section("beginbfchar", "endbfchar", false);
    return map;
}

// Writes each pair as a bfchar entry, ranges included, because characters replaced one by one need
// no longer be consecutive.
QByteArray write_cmap(const std::map<int, char32_t>& map)
{
    QByteArray out =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    auto it = map.begin();
    while (it != map.end()) {
        QByteArray block;
        int count = 0;
        // A CMap section may hold at most 100 entries, so 250 pairs become sections of 100, 100
        // and 50. The entries are gathered first because their count stands in front of them.
        for (; it != map.end() && count < 100; ++it, ++count)
            block += '<' + QByteArray::number(it->first, 16).rightJustified(4, '0').toUpper() + "> <"
                     + encode_utf16(it->second) + ">\n";
        out += QByteArray::number(count) + " beginbfchar\n" + block + "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

// Maps each character Qt named to the drawn character of the same glyph.
class GlyphNames {
public:
    // Keeps a reference to `use`, which must outlive this object.
    explicit GlyphNames(const FaceUse& use) : use(use)
    {
        for (const char32_t c : use.chars)
            by_glyph.insert(glyph(c), c); // an earlier drawn character keeps a shared glyph
    }
    // Several characters can share one glyph, and a glyph code alone does not tell which was
    // meant. If U+03A9 is named but just U+2126 was drawn with the same glyph, this returns
    // U+2126. A named character that was itself drawn is kept, as is one whose glyph belongs to no
    // drawn character.
    char32_t drawn(char32_t named) const
    {
        if (use.chars.contains(named))
            return named;
        const quint32 g = glyph(named);
        // Glyph 0 stands for a character the font lacks; matching on it would equate unrelated
        // missing characters.
        return g && by_glyph.contains(g) ? by_glyph.value(g) : named;
    }

private:
    quint32 glyph(char32_t c) const
    {
        const QVector<quint32> glyphs = use.raw.glyphIndexesForString(QString::fromUcs4(&c, 1));
        return glyphs.isEmpty() ? 0 : glyphs.first();
    }
    const FaceUse& use;
    QHash<quint32, char32_t> by_glyph;
};


// Advance widths by glyph code (thousandths of an em) from a CID font's /W array.
std::vector<double> read_widths(const QByteArray& dict)
{
    std::vector<double> widths;
    // Gaps are filled with 1000, the width PDF assumes when a font states no default.
    // compact_text_object uses the same value for codes past the end of the vector.
    auto set = [&widths](int code, double width) {
        if (code < 0 || code > 0xFFFF)
            return;
        if (size_t(code) >= widths.size())
            widths.resize(size_t(code) + 1, 1000);
        widths[size_t(code)] = width;
    };
    const int at = dict.indexOf("/W [");
    if (at < 0)
        return widths;
    // Tokens up to the array's closing bracket: "c [w w ...]" or "c1 c2 w".
    QList<QByteArray> tokens;
    int depth = 0;
    QByteArray token;
    // Starts on the opening bracket, so the first token is "[" and depth returns to 0 at the
    // bracket that closes the whole array, not at one closing an inner list.
    for (int i = at + 3; i < dict.size(); ++i) {
        const char ch = dict[i];
        if (ch == '[' || ch == ']') {
            if (!token.isEmpty())
                tokens << token;
            token.clear();
            tokens << QByteArray(1, ch);
            depth += ch == '[' ? 1 : -1;
            if (depth == 0)
                break;
        } else if (ch == ' ' || ch == '\n' || ch == '\r') {
            if (!token.isEmpty())
                tokens << token;
            token.clear();
        } else {
            token += ch;
        }
    }
    // For "[3 [250 600] 10 12 500]" this sets code 3 to 250, 4 to 600 and 10 to 12 to 500, while 5
    // to 9 stay at 1000. Token 0, the outer bracket, is skipped; an incomplete group at the end
    // stops the reading.
    for (int i = 1; i < tokens.size();) {
        if (tokens[i] == "]")
            break;
        const int first = tokens[i].toInt();
        if (i + 1 < tokens.size() && tokens[i + 1] == "[") {
            int code = first;
            i += 2;
            for (; i < tokens.size() && tokens[i] != "]"; ++i) {
                set(code, tokens[i].toDouble());
                code = std::min(code, 0x10000) + 1; // past the last code: ignored
            }
            ++i;
        } else if (i + 2 < tokens.size()) {
            // Both ends are clamped to the two-byte code space, so a wild number in the file
            // cannot make the loop run for long.
            const int last = std::min(tokens[i + 1].toInt(), 0xFFFF);
            const double width = tokens[i + 2].toDouble();
            for (int code = std::max(first, 0); code <= last; ++code)
                set(code, width);
            i += 3;
        } else {
            break;
        }
    }
    return widths;
}

// QPdfWriter places every glyph with its own "dx 0 Td <code> Tj". A text object
// of that form is rewritten as one TJ array: the glyphs' own widths advance the
// pen, and a correction (thousandths of an em) stands only where the wanted
// position differs from that by half a unit or more (kerning). Anything else is
// kept as it is.
using FontWidths = QHash<QByteArray, std::vector<double>>;

// A reading position in a buffer it does not own. Each method moves `p` past what it matched, or
// returns false with `p` where it was, so calls can be chained with || and the first mismatch ends
// the chain.
struct Cursor {
    const char* p;
    const char* end;

    bool literal(const char* text)
    {
        const size_t n = std::strlen(text);
        if (size_t(end - p) < n || std::memcmp(p, text, n) != 0)
            return false;
        p += n;
        return true;
    }
    bool number(double& value)
    {
        // from_chars stops at `end` without needing a terminator and ignores the locale, so the
        // decimal separator is always a point.
        const auto result = std::from_chars(p, end, value);
        if (result.ec != std::errc())
            return false;
        p = result.ptr;
        return true;
    }
    bool token(const char*& start, int& length) // up to the next space
    {
        start = p;
        while (p < end && *p != ' ' && *p != '\n')
            ++p;
        length = int(p - start);
        return length > 0;
    }
};

// `c` stands after "BT\n"; on success it stands after "ET\n".
bool compact_text_object(Cursor& c, const FontWidths& fonts, QByteArray& out)
{
    // Nothing is appended to `out` until the whole text object has been understood; the caller
    // relies on this to copy the original after a false return. The cursor, however, may then
    // stand anywhere inside the object.
    const char* font_start = nullptr;
    int font_length = 0;
    double size = 0;
    if (!c.token(font_start, font_length) || !c.literal(" ") || !c.number(size) || size <= 0
        || !c.literal(" Tf 1 0 0 -1 0 0 Tm\n"))
        return false;
    // fromRawData wraps the name without copying it, which is enough for a lookup that ends before
    // the content does.
    const auto font = fonts.find(QByteArray::fromRawData(font_start, font_length));
    if (font == fonts.end())
        return false;
    // The starting position is parsed just to check its form. Its original characters are copied,
    // so no digits are lost in reformatting.
    const char* first_line = c.p;
    double x = 0;
    double y = 0;
    if (!c.number(x) || !c.literal(" ") || !c.number(y))
        return false;
    const char* start_end = c.p;
    QByteArray array;
    array.reserve(256);
    double pen = 0; // where the next glyph goes by the widths alone, text space
    double wanted = 0;
    bool open = false;
    bool first = true;
    for (;;) {
        if (!first) {
            if (c.literal("ET\n"))
                break;
            double dx = 0;
            if (!c.number(dx) || !c.literal(" 0"))
                return false;
            // Td moves from the start of the current line and not from the end of the last glyph,
            // so the dx values add up to the wanted position whatever the glyph widths are.
            wanted += dx;
            // A TJ number moves the pen back by that many thousandths of the font size. At size 10
            // a glyph of width 500 puts the pen at 5; if the next glyph is wanted at 4.8, the
            // correction is 20 and the array reads "<0024>20<0037>".
            const double correction = (pen - wanted) * 1000 / size;
            if (!(std::abs(correction) < 1e9)) // not a number, or past any page
                return false;
            if (std::abs(correction) >= 0.5) {
                const long units = std::lround(correction);
                if (open)
                    array += '>';
                array += QByteArray::number(qlonglong(units));
                open = false;
                // The pen follows the rounded correction, not the exact one, so the remainder
                // enters the next comparison and rounding errors do not pile up along the line.
                pen -= double(units) * size / 1000;
            }
        }
        first = false;
        // Nine bytes must remain: four hex digits and the five characters "> Tj\n". This length
        // check has to come before the memcmp that reads them.
        if (!c.literal(" Td <") || c.end - c.p < 9 || std::memcmp(c.p + 4, "> Tj\n", 5) != 0)
            return false;
        int cid = 0;
        const auto hex = std::from_chars(c.p, c.p + 4, cid, 16);
        if (hex.ptr != c.p + 4 || cid < 0) // a sign is no glyph code
            return false;
        if (!open)
            array += '<';
        open = true;
        array.append(c.p, 4);
        c.p += 9;
        pen += (size_t(cid) < font->size() ? (*font)[size_t(cid)] : 1000) * size / 1000;
    }
    if (open)
        array += '>';
    out.append(font_start, int(first_line - font_start));
    out.append(first_line, int(start_end - first_line));
    out += " Td [";
    out += array;
    out += "] TJ\nET\n";
    return true;
}

// Copies the content through and replaces just those text objects that compact_text_object
// accepts. `copied` marks how far the input has been dealt with: after a success it jumps past
// "ET\n", after a failure the cursor returns to it and the object goes out unchanged with the next
// copy.
QByteArray compact_content(const QByteArray& content, const FontWidths& fonts)
{
    QByteArray out;
    out.reserve(content.size() / 2);
    const char* begin = content.constData();
    Cursor c{begin, begin + content.size()};
    const char* copied = begin; // content before this is in `out`
    while (c.p < c.end) {
        const char* bt = static_cast<const char*>(memmem(c.p, size_t(c.end - c.p), "\nBT\n", 4));
        if (!bt)
            break;
        out.append(copied, int(bt + 4 - copied));
        c.p = bt + 4;
        copied = c.p;
        if (compact_text_object(c, fonts, out))
            copied = c.p;
        else
            c.p = copied;
    }
    out.append(copied, int(c.end - copied));
    return out;
}

} // namespace

// Works on slices of `pdf` and assigns the result in the last step, so after a failure `pdf` is as
// it was. `uses` supplies the characters drawn with each face, matched by PostScript name.
Status mend_pdf(QByteArray& pdf, const std::vector<FaceUse>& uses)
{
    const Status broken = Status::failure("the PDF writer's output could not be read back");
    const int startxref = pdf.lastIndexOf("startxref");
    if (startxref < 0)
        return broken;
    // The number after the last "startxref" is the offset of the table. Text that is not a number
    // converts to 0 and is refused below.
    const int xref = pdf.mid(startxref + 9, 24).simplified().split(' ').value(0).toInt();
    const int trailer = pdf.indexOf("trailer", xref);
    if (xref <= 0 || trailer < 0 || !pdf.mid(xref).startsWith("xref"))
        return broken;

    // The cross-reference table: one subsection "0 N" of fixed 20-byte entries.
    const QList<QByteArray> lines = pdf.mid(xref, trailer - xref).split('\n');
    if (lines.size() < 2)
        return broken;
    const QList<QByteArray> head = lines[1].trimmed().split(' ');
    const int count = head.size() == 2 && head[0] == "0" ? head[1].toInt() : 0;
    if (count <= 0 || count > lines.size() - 2)
        return broken;
    std::vector<Object> objects;
    for (int n = 0; n < count; ++n) {
        const QList<QByteArray> entry = lines[2 + n].trimmed().split(' ');
        // Free entries have no object behind them; they are skipped here and written back as they
        // were at the end.
        if (entry.size() != 3 || entry[2] != "n")
            continue;
        const int offset = entry[0].toInt();
        if (offset <= 0 || offset >= xref)
            return broken;
        objects.push_back({n, offset, {}});
    }
    // An object's end is known only as the start of the next one in the file, hence the order by
    // offset; the last object ends at the table.
    std::sort(objects.begin(), objects.end(), [](const Object& a, const Object& b) { return a.offset < b.offset; });
    if (objects.empty())
        return broken;
    for (size_t i = 0; i < objects.size(); ++i) {
        const int end = i + 1 < objects.size() ? objects[i + 1].offset : xref;
        objects[i].bytes = pdf.mid(objects[i].offset, end - objects[i].offset);
        // Checks the table against the data. Two entries with the same offset fail here too, as
        // the first of them gets an empty slice.
        if (!objects[i].bytes.startsWith(QByteArray::number(objects[i].number) + " 0 obj"))
            return broken;
    }
    // Holds pointers into `objects`, so from here on the vector must neither grow nor be
    // reordered; the passes below change just the bytes.
    std::map<int, Object*> by_number;
    for (Object& object : objects)
        by_number[object.number] = &object;
    auto object = [&](int number) -> Object* {
        const auto it = by_number.find(number);
        return it == by_number.end() ? nullptr : it->second;
    };

    for (Object& font : objects) {
        const QByteArray dict = dictionary_of(font.bytes);
        if (!dict.contains("/Subtype /Type0"))
            continue;
        const QByteArray base = name_after(dict, "/BaseFont");
        Object* descendant = nullptr;
        const int descendants = dict.indexOf("/DescendantFonts [");
        if (descendants >= 0)
            descendant = object(reference(dict, "/DescendantFonts ["));
        if (!descendant || base.isEmpty())
            continue;
        const QByteArray cid_dict = dictionary_of(descendant->bytes);
        Object* descriptor = object(reference(cid_dict, "/FontDescriptor"));
        const QByteArray tagged = descriptor ? name_after(dictionary_of(descriptor->bytes), "/FontName") : QByteArray();
        // An embedded subset is named with a six-character tag and a plus sign, seven characters
        // more than the plain name: "ABCDEF+Sans-Bold" against "Sans-Bold". The descriptor has the
        // tagged form, which is carried over to both font dictionaries so that the names agree.
        if (tagged.size() == base.size() + 7 && tagged.endsWith('+' + base)) {
            const QByteArray from = "/BaseFont /" + base;
            const QByteArray to = "/BaseFont /" + tagged;
            // The position found in `dict` holds for the object's bytes because blanking keeps the
            // length and this is the first edit to them in this pass. `dict` and `base` are copies
            // and still show the old state, on which the lookups below depend.
            font.bytes.replace(dict.indexOf(from), from.size(), to);
            if (cid_dict.contains(from))
                descendant->bytes.replace(cid_dict.indexOf(from), from.size(), to);
        }

        const auto use = std::find_if(uses.begin(), uses.end(), [&](const FaceUse& u) { return u.postscript == base; });
        Object* to_unicode = object(reference(dict, "/ToUnicode"));
        if (use == uses.end() || !to_unicode)
            continue;
        const int begin = to_unicode->bytes.indexOf("stream\n");
        const int end = to_unicode->bytes.lastIndexOf("endstream");
        // read_cmap needs plain text, so a compressed stream keeps its original mapping.
        if (begin < 0 || end < begin || dictionary_of(to_unicode->bytes).contains("/Filter"))
            continue;
        std::map<int, char32_t> map = read_cmap(to_unicode->bytes.mid(begin + 7, end - begin - 7));
        const GlyphNames names(*use);
        for (auto& entry : map) {
            if (entry.second)
                entry.second = names.drawn(entry.second);
        }
        const QByteArray cmap = write_cmap(map);
        // The CMap ends with a newline that is counted in /Length, so "endstream" starts its own
        // line without an extra byte.
        to_unicode->bytes = QByteArray::number(to_unicode->number) + " 0 obj\n<< /Length "
                            + QByteArray::number(cmap.size()) + " >>\nstream\n" + cmap + "endstream\nendobj\n";
    }

    // Text objects of the pages as TJ arrays, by each font's widths.
    FontWidths widths; // by resource name, "/F7"
    // A separate pass, since the one above skips fonts without a matching FaceUse while their text
    // can still be compacted. It also has to finish before the first page is handled, because a
    // page may precede its fonts in the file.
    for (Object& font : objects) {
        const QByteArray dict = dictionary_of(font.bytes);
        if (!dict.contains("/Subtype /Type0"))
            continue;
        if (Object* descendant = object(reference(dict, "/DescendantFonts [")))
            widths.insert("/F" + QByteArray::number(font.number), read_widths(dictionary_of(descendant->bytes)));
    }
    for (Object& page : objects) {
        const QByteArray dict = dictionary_of(page.bytes);
        // The newline in the pattern keeps the page tree's "/Type /Pages" from matching.
        if (!dict.contains("/Type /Page\n"))
            continue;
        Object* contents = object(reference(dict, "/Contents"));
        if (!contents)
            continue;
        const QByteArray content_dict = dictionary_of(contents->bytes);
        const int begin = contents->bytes.indexOf("stream\n");
        const int end = contents->bytes.lastIndexOf("endstream");
        if (!content_dict.contains("/Filter /FlateDecode") || begin < 0 || end < begin)
            continue;
        QByteArray packed = contents->bytes.mid(begin + 7, end - begin - 7);
        // qUncompress expects the unpacked size as four big-endian bytes in front of the zlib
        // data. A PDF stream lacks them, so an estimate of 24 times the packed size, at most 64
        // MiB, is put there. For 1000 packed bytes it is 24000, or 00 00 5D C0; prepending starts
        // with the lowest byte so that the highest ends up in front.
        const quint32 guess = quint32(std::min<qint64>(qint64(packed.size()) * 24, 64 << 20));
        packed.prepend(char(guess & 0xFF)).prepend(char((guess >> 8) & 0xFF)).prepend(char((guess >> 16) & 0xFF)).prepend(char(guess >> 24));
        const QByteArray content = qUncompress(packed);
        // An empty result means the data could not be unpacked or the page has no content; either
        // way the stream stays as it is.
        if (content.isEmpty())
            continue;
        const QByteArray compacted = compact_content(content, widths);
        // qCompress puts the same four size bytes in front; they are cut off because /FlateDecode
        // expects bare zlib data.
        const QByteArray stream = qCompress(compacted).mid(4);
        contents->bytes = QByteArray::number(contents->number) + " 0 obj\n<<\n/Length " + QByteArray::number(stream.size())
                          + "\n/Filter /FlateDecode\n>>\nstream\n" + stream + "\nendstream\nendobj\n";
    }

    // Reassemble in the original order with a new cross-reference table.
    QByteArray out;
    out.reserve(pdf.size() + 4096);
    // Whatever precedes the first object, such as the version header, is kept, so the first object
    // stays at its old offset.
    out += pdf.left(objects.front().offset);
    std::vector<int> offsets(size_t(count), -1);
    for (const Object& o : objects) {
        offsets[size_t(o.number)] = out.size();
        out += o.bytes;
    }
    const int new_xref = out.size();
    out += "xref\n0 " + QByteArray::number(count) + "\n";
    for (int n = 0; n < count; ++n) {
        // Each entry must be exactly 20 bytes, as readers compute an entry's place from its
        // number: ten digits, " 00000 n" and a space with the newline. A free entry is trimmed and
        // given the same two-byte ending.
        if (offsets[size_t(n)] < 0)
            out += lines[2 + n].trimmed() + " \n";
        else
            out += QByteArray::number(offsets[size_t(n)]).rightJustified(10, '0') + " 00000 n \n";
    }
    // The trailer dictionary can be copied unchanged because the entry count and all object
    // numbers are the same; what differs is the table's position, written after it.
    out += pdf.mid(trailer, startxref - trailer);
    out += "startxref\n" + QByteArray::number(new_xref) + "\n%%EOF\n";
    pdf = std::move(out);
    return Status::success();
}

} // namespace pdf
