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

// Whether `line` only sets the fill colour or the graphics state ("/CSp cs",
// "0 0 0 scn", "/GSa gs"): what Qt sets again before every text object.
bool sets_fill_state(std::string_view line)
{
    for (const std::string_view op : {" cs", " scn", " gs"}) {
        if (line.size() > op.size() && line.substr(line.size() - op.size()) == op)
            return line.find_first_of("qQ") == std::string_view::npos;
    }
    return false;
}

// The settings between the "q" that opens a text object's state and its "BT"
// at `bt` (the line break before it); empty when they are not all fill and
// state settings.
std::string_view state_before(std::string_view all, size_t bt)
{
    const size_t q = all.rfind("\nq\n", bt);
    if (q == std::string_view::npos || bt + 1 - (q + 3) > 256)
        return {};
    const std::string_view state = all.substr(q + 3, bt + 1 - (q + 3));
    for (size_t at = 0; at < state.size();) {
        const size_t end = state.find('\n', at);
        if (end == std::string_view::npos || !sets_fill_state(state.substr(at, end - at)))
            return {};
        at = end + 1;
    }
    return state;
}

// Qt closes the state of each text object and opens it again, the same, for
// the next one: "ET Q q <state> BT". Where `after` (just past an "ET") starts
// such a repeat of `state`, the line break before the next "BT"; else null.
const char* repeated_state(std::string_view all, const char* begin, const char* after, std::string_view state)
{
    if (state.empty())
        return nullptr;
    const size_t at = size_t(after - begin);
    if (all.compare(at, 4, "Q\nq\n") != 0 || all.compare(at + 4, state.size(), state) != 0
        || all.compare(at + 4 + state.size(), 3, "BT\n") != 0)
        return nullptr;
    return after + 4 + state.size() - 1;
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
        if (!compact_text_object(c, fonts, out)) {
            c.p = copied;
            continue;
        }
        copied = c.p;
        // The next text object in the same state goes on without closing and
        // reopening it.
        if (const char* next = repeated_state(all, begin, c.p, state_before(all, found))) {
            c.p = next;
            copied = next + 1;
        }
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
        // Level 4: on a long invoice's pages 40 % quicker than zlib's default
        // (6) for 3 % more bytes; level 1 would save a little more for 13 %.
        set_stream(*contents, compact_content(content, widths), true, 4);
    }
}

} // namespace pdf
