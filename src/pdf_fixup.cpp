/*
 * Takes a finished PDF apart into its objects, corrects the fonts in it and joins it again with
 * new offsets. mend_fonts finds the objects through the cross-reference table, then visits the
 * composite fonts: it copies the subset-tagged name into the font's dictionaries and rewrites the
 * ToUnicode map with the characters that were drawn. read_cmap and write_cmap turn that map into a
 * code-to-character table and back, and GlyphNames picks the character in between. The caller's
 * bytes are replaced in the last step, so a failure leaves them as they were.
 */
#include "pdf_fixup.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace pdf {

namespace {

// The offset is the place in the input and does not change when the bytes are edited; the new
// places are worked out at reassembly.
struct Object {
    int number = 0;
    int offset = 0;
    QByteArray bytes; // "N 0 obj ... endobj\n"
};

// The dictionary part of an object: everything before its stream, if any.
QByteArray dictionary_of(const QByteArray& bytes)
{
    // Cutting here keeps key searches out of stream data, where the same letters could occur by
    // chance.
    const int stream = bytes.indexOf("stream");
    return stream < 0 ? bytes : bytes.left(stream);
}

// Reads the object number of a reference that directly follows the key: "/ToUnicode 12 0 R" gives
// 12. A missing key or another kind of value gives -1, a number no object has, so looking it up
// finds nothing.
int reference(const QByteArray& dict, const char* key)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d+)\\s+0\\s+R"));
    const int at = dict.indexOf(key);
    if (at < 0)
        return -1;
    const auto match = pattern.match(QString::fromLatin1(dict.mid(at + int(qstrlen(key)), 24)));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Returns the name without its slash: "/FontName /ABC" gives ABC for the key "/FontName". Empty
// when the key is absent or its value is not a name.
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

// Two bytes are one UTF-16 unit, four are read as a surrogate pair: D83DDE00 gives 0x1F600. Other
// lengths give 0, and mend_fonts skips the glyph lookup for such an entry.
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

// Pads each unit to four digits: 0x41 gives 0041, and 0x1F600 gives D83DDE00.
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
    // Brackets match too but leave the capture empty, so they stay out of the values; the array
    // form is recognised from the line itself.
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>|\\[|\\]"));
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
                if (!ranges && values.size() == 2) {
                    map[values[0].toInt(nullptr, 16)] = decode_utf16(values[1]);
                } else if (ranges && values.size() >= 3) {
                    const int low = values[0].toInt(nullptr, 16);
                    const int high = values[1].toInt(nullptr, 16);
                    if (line.contains('[')) {
                        // The array holds one text per code, after the two bounds. In "<0003>
                        // <0005> [<0041> <0042> <0043>]" code 4 takes values[4 - 3 + 2], which is
                        // 0042. A short array ends the loop early.
                        for (int code = low; code <= high && code - low + 2 < values.size(); ++code)
                            map[code] = decode_utf16(values[code - low + 2]);
                    } else {
                        const char32_t first = decode_utf16(values[2]);
                        // One start value counts up with the code: "<0010> <0012> <0041>" maps
                        // 0x10 to 0x41, 0x11 to 0x42 and 0x12 to 0x43.
                        for (int code = low; code <= high; ++code)
                            map[code] = first + char32_t(code - low);
                    }
                }
            }
            from = to;
        }
    };
    // Ranges are read first, so a single entry for the same code replaces the one from a range.
    section("beginbfrange", "endbfrange", true);
    section("beginbfchar", "endbfchar", false);
    return map;
}

// Writes each code as a single entry, since corrected characters need no longer follow each other
// as a range does. A block may hold at most 100 entries, so 250 codes become blocks of 100, 100
// and 50.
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
    // Keeps a reference to the use, which must outlive this object.
    explicit GlyphNames(const FaceUse& use) : use(use)
    {
        for (const char32_t c : use.chars)
            by_glyph.insert(glyph(c), c); // an earlier drawn character keeps a shared glyph
    }
    // A character that was itself drawn stays. Otherwise one drawn with the same glyph takes its
    // place: if U+2F47 is named but U+65E5 was drawn with that glyph, the result is U+65E5. With
    // no match the name is kept.
    char32_t drawn(char32_t named) const
    {
        if (use.chars.contains(named))
            return named;
        const quint32 g = glyph(named);
        // Glyph 0 is the missing-character glyph; sharing it does not make two characters the
        // same.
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

} // namespace

Status mend_fonts(QByteArray& pdf, const std::vector<FaceUse>& uses)
{
    const Status broken = Status::failure("the PDF writer's output could not be read back");
    const int startxref = pdf.lastIndexOf("startxref");
    if (startxref < 0)
        return broken;
    // The offset stands on the line after the nine letters of "startxref". Text that is no number
    // becomes 0 and is refused below.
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
    // Object n has its entry at lines[2 + n], after "xref" and "0 N"; this check keeps that index
    // inside the list, here and at reassembly.
    if (count <= 0 || lines.size() < 2 + count)
        return broken;
    std::vector<Object> objects;
    for (int n = 0; n < count; ++n) {
        const QList<QByteArray> entry = lines[2 + n].trimmed().split(' ');
        // Free entries have no bytes to collect; their lines are copied into the new table at the
        // end.
        if (entry.size() == 3 && entry[2] == "n")
            objects.push_back({n, entry[0].toInt(), {}});
    }
    // An object is taken to end where the next one begins, so they must be in file order; the last
    // one ends at the table.
    std::sort(objects.begin(), objects.end(), [](const Object& a, const Object& b) { return a.offset < b.offset; });
    if (objects.empty())
        return broken;
    for (size_t i = 0; i < objects.size(); ++i) {
        const int end = i + 1 < objects.size() ? objects[i + 1].offset : xref;
        objects[i].bytes = pdf.mid(objects[i].offset, end - objects[i].offset);
        if (!objects[i].bytes.startsWith(QByteArray::number(objects[i].number) + " 0 obj"))
            return broken;
    }
    // These pointers lead into the vector, which must not grow or be reordered from here on.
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
        // A subset tag is six letters and a plus sign, hence 7: "LiberationSans" has 14
        // characters, "ABCDEF+LiberationSans" has 21. Both the font and its descendant take the
        // tagged name from the descriptor.
        if (tagged.size() == base.size() + 7 && tagged.endsWith('+' + base)) {
            const QByteArray from = "/BaseFont /" + base;
            const QByteArray to = "/BaseFont /" + tagged;
            font.bytes.replace(font.bytes.indexOf(from), from.size(), to);
            if (cid_dict.contains(from))
                descendant->bytes.replace(descendant->bytes.indexOf(from), from.size(), to);
        }

        // The uses carry the untagged name, so the match is made with base, which was read before
        // the renaming.
        const auto use = std::find_if(uses.begin(), uses.end(), [&](const FaceUse& u) { return u.postscript == base; });
        Object* to_unicode = object(reference(dict, "/ToUnicode"));
        if (use == uses.end() || !to_unicode)
            continue;
        const int begin = to_unicode->bytes.indexOf("stream\n");
        const int end = to_unicode->bytes.lastIndexOf("endstream");
        // The map is read as plain text, so a stream with a filter is left untouched.
        if (begin < 0 || end < begin || dictionary_of(to_unicode->bytes).contains("/Filter"))
            continue;
        std::map<int, char32_t> map = read_cmap(to_unicode->bytes.mid(begin + 7, end - begin - 7));
        const GlyphNames names(*use);
        for (auto& entry : map) {
            if (entry.second)
                entry.second = names.drawn(entry.second);
        }
        const QByteArray cmap = write_cmap(map);
        // The object is built anew because /Length must equal the size of the new map.
        to_unicode->bytes = QByteArray::number(to_unicode->number) + " 0 obj\n<< /Length "
                            + QByteArray::number(cmap.size()) + " >>\nstream\n" + cmap + "endstream\nendobj\n";
    }

    // Reassemble in the original order with a new cross-reference table.
    QByteArray out;
    out.reserve(pdf.size() + 4096);
    out += pdf.left(objects.front().offset);
    std::vector<int> offsets(size_t(count), -1);
    for (const Object& o : objects) {
        offsets[size_t(o.number)] = out.size();
        out += o.bytes;
    }
    const int new_xref = out.size();
    out += "xref\n0 " + QByteArray::number(count) + "\n";
    for (int n = 0; n < count; ++n) {
        // Both branches give entries of exactly 20 bytes, as the format demands: 18 characters, a
        // space and a line feed.
        if (offsets[size_t(n)] < 0)
            out += lines[2 + n].trimmed() + " \n";
        else
            out += QByteArray::number(offsets[size_t(n)]).rightJustified(10, '0') + " 00000 n \n";
    }
    // Object numbers and their count have not changed, so the trailer dictionary still holds.
    out += pdf.mid(trailer, startxref - trailer);
    out += "startxref\n" + QByteArray::number(new_xref) + "\n%%EOF\n";
    pdf = std::move(out);
    return Status::success();
}

} // namespace pdf
