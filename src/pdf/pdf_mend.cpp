#include "pdf/pdf_mend.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace pdf {

namespace {

// The Type 0 fonts of the table with their descendant CID font.
struct FontObjects {
    PdfObject* font = nullptr;
    PdfObject* descendant = nullptr;
};

std::vector<FontObjects> type0_fonts(ObjectTable& table)
{
    std::vector<FontObjects> out;
    for (PdfObject& font : table.objects()) {
        const QByteArray dict = dictionary_of(font.bytes);
        if (!dict.contains("/Subtype /Type0"))
            continue;
        if (PdfObject* descendant = table.object(reference(dict, "/DescendantFonts [")))
            out.push_back({&font, descendant});
    }
    return out;
}

// A font's name without its subset tag ("ABCDEF+").
QByteArray untagged(const QByteArray& name)
{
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
                    if (line.contains('[')) {
                        for (int code = low; code <= high && code - low + 2 < values.size(); ++code)
                            map[code] = decode_utf16(values[code - low + 2]);
                    } else {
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
    char32_t drawn(char32_t named) const
    {
        if (use.chars.contains(named))
            return named;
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
    for (const auto& [code, text] : map) {
        if (code < 1 || code > count || text.isEmpty())
            continue;
        if (glyph_in(use.raw, first_char(text)) != use.glyphs[size_t(code - 1)])
            return false;
    }
    for (int code = 1; code <= count; ++code) {
        const QString text = use.glyph_text.value(use.glyphs[size_t(code - 1)]);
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
    std::map<QByteArray, int> seen; // text objects met per font resource
    std::vector<std::pair<PdfObject*, QByteArray>> changed;
    for (const int number : references(dictionary_of(pages->bytes), "/Kids")) {
        PdfObject* page = table.object(number);
        PdfObject* contents = page ? table.object(reference(dictionary_of(page->bytes), "/Contents")) : nullptr;
        QByteArray content;
        if (!contents || !stream_of(*contents, content))
            return;
        QByteArray out;
        bool marked = false;
        int copied = 0;
        for (int bt = content.indexOf("BT\n"); bt >= 0; bt = content.indexOf("BT\n", bt + 3)) {
            if (bt > 0 && content[bt - 1] != '\n')
                continue;
            const int name_end = content.indexOf(' ', bt + 3);
            const int et = content.indexOf("\nET\n", bt);
            if (name_end < 0 || et < 0)
                return;
            const QByteArray font = content.mid(bt + 3, name_end - bt - 3);
            const auto face = faces.find(font);
            if (face == faces.end())
                continue;
            const int run = seen[font]++;
            const auto actual = face->second->actual_text.find(run);
            if (actual == face->second->actual_text.end())
                continue;
            out += content.mid(copied, bt - copied);
            out += "/Span <</ActualText <FEFF" + encode_utf16(actual->second) + ">>> BDC\n";
            out += content.mid(bt, et + 4 - bt);
            out += "EMC\n";
            copied = et + 4;
            marked = true;
        }
        if (marked) {
            out += content.mid(copied);
            changed.push_back({contents, out});
        }
    }
    for (const auto& [font, use] : faces) {
        if (seen[font] != use->runs)
            return;
    }
    for (auto& [contents, content] : changed)
        set_stream(*contents, content, true);
}

// Advance widths by glyph code (thousandths of an em) from a CID font's /W array.
std::vector<double> read_widths(const QByteArray& dict)
{
    std::vector<double> widths;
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
    const char* font_start = nullptr;
    int font_length = 0;
    double size = 0;
    if (!c.token(font_start, font_length) || !c.literal(" ") || !c.number(size) || size <= 0
        || !c.literal(" Tf 1 0 0 -1 0 0 Tm\n"))
        return false;
    const auto font = fonts.find(QByteArray::fromRawData(font_start, font_length));
    if (font == fonts.end())
        return false;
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
            wanted += dx;
            const double correction = (pen - wanted) * 1000 / size;
            if (!(std::abs(correction) < 1e9)) // not a number, or past any page
                return false;
            if (std::abs(correction) >= 0.5) {
                const long units = std::lround(correction);
                if (open)
                    array += '>';
                array += QByteArray::number(qlonglong(units));
                open = false;
                pen -= double(units) * size / 1000;
            }
        }
        first = false;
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

QByteArray compact_content(const QByteArray& content, const FontWidths& fonts)
{
    QByteArray out;
    out.reserve(content.size() / 2);
    const std::string_view all(content.constData(), size_t(content.size()));
    const char* begin = content.constData();
    Cursor c{begin, begin + content.size()};
    const char* copied = begin; // content before this is in `out`
    while (c.p < c.end) {
        const size_t found = all.find("\nBT\n", size_t(c.p - begin));
        if (found == std::string_view::npos)
            break;
        const char* bt = begin + found;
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

void tag_subset_names(ObjectTable& table)
{
    for (const FontObjects& f : type0_fonts(table)) {
        const QByteArray dict = dictionary_of(f.font->bytes);
        const QByteArray base = name_after(dict, "/BaseFont");
        const QByteArray cid_dict = dictionary_of(f.descendant->bytes);
        PdfObject* descriptor = table.object(reference(cid_dict, "/FontDescriptor"));
        const QByteArray tagged = descriptor ? name_after(dictionary_of(descriptor->bytes), "/FontName") : QByteArray();
        if (base.isEmpty() || tagged.size() != base.size() + 7 || !tagged.endsWith('+' + base))
            continue;
        const QByteArray from = "/BaseFont /" + base;
        const QByteArray to = "/BaseFont /" + tagged;
        f.font->bytes.replace(dict.indexOf(from), from.size(), to);
        if (cid_dict.contains(from))
            f.descendant->bytes.replace(cid_dict.indexOf(from), from.size(), to);
    }
}

void map_text(ObjectTable& table, const std::vector<FaceUse>& uses)
{
    std::map<QByteArray, const FaceUse*> marked; // by font resource name, "/F7"
    for (const FontObjects& f : type0_fonts(table)) {
        const QByteArray dict = dictionary_of(f.font->bytes);
        const QByteArray base = untagged(name_after(dict, "/BaseFont"));
        const auto use = std::find_if(uses.begin(), uses.end(), [&](const FaceUse& u) { return u.postscript == base; });
        PdfObject* to_unicode = table.object(reference(dict, "/ToUnicode"));
        QByteArray cmap;
        if (base.isEmpty() || use == uses.end() || !to_unicode || dictionary_of(to_unicode->bytes).contains("/Filter")
            || !stream_of(*to_unicode, cmap))
            continue;
        std::map<int, QString> map = read_cmap(cmap);
        if (use->glyphs.empty()) {
            map_drawn_characters(map, *use);
        } else if (map_shaped_glyphs(map, *use)) {
            if (!use->actual_text.empty())
                marked["/F" + QByteArray::number(f.font->number)] = &*use;
        } else {
            continue;
        }
        set_stream(*to_unicode, write_cmap(map), false);
    }
    mark_actual_text(table, marked);
}

void compact_text(ObjectTable& table)
{
    FontWidths widths; // by resource name, "/F7"
    for (const FontObjects& f : type0_fonts(table))
        widths.insert("/F" + QByteArray::number(f.font->number), read_widths(dictionary_of(f.descendant->bytes)));
    for (PdfObject& page : table.objects()) {
        const QByteArray dict = dictionary_of(page.bytes);
        if (!dict.contains("/Type /Page\n"))
            continue;
        PdfObject* contents = table.object(reference(dict, "/Contents"));
        QByteArray content;
        if (!contents || !dictionary_of(contents->bytes).contains("/Filter /FlateDecode") || !stream_of(*contents, content))
            continue;
        set_stream(*contents, compact_content(content, widths), true);
    }
}

Status mend_pdf(QByteArray& pdf, const std::vector<FaceUse>& uses, const MendJobs& jobs)
{
    if (!jobs.subset_names && !jobs.text_maps && !jobs.compact_text)
        return Status::success();
    ObjectTable table;
    if (!table.read(pdf))
        return Status::failure("the PDF writer's output could not be read back");
    if (jobs.text_maps)
        map_text(table, uses);
    if (jobs.subset_names)
        tag_subset_names(table);
    if (jobs.compact_text)
        compact_text(table);
    pdf = table.write();
    return Status::success();
}

} // namespace pdf
