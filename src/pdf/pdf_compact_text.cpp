#include "pdf/pdf_compact_text.h"

#include <QHash>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace pdf {

namespace {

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

} // namespace pdf
