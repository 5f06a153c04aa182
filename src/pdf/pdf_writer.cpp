#include "pdf/pdf_writer.h"

#include <QCryptographicHash>

#include <hb-subset.h>
#include <hb.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace pdf {

void put_number(std::string& out, double value)
{
    if (std::fabs(value) < 0.0005)
        value = 0;
    // Not printf: the process's C locale (set by Qt from the desktop) would
    // write a German or Serbian decimal comma into the PDF's syntax.
    char text[32];
    int n = int(std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3).ptr - text);
    while (n > 0 && text[n - 1] == '0')
        --n;
    if (n > 0 && text[n - 1] == '.')
        --n;
    out.append(text, size_t(n));
}

namespace {

void put_int(std::string& out, long long value) { out += std::to_string(value); }

void put_color(std::string& out, const QColor& color, const char* op)
{
    for (const double part : {color.redF(), color.greenF(), color.blueF()}) {
        put_number(out, part);
        out += ' ';
    }
    out += op;
    out += '\n';
}

// UTF-16BE with its byte-order mark, as PDF's text strings are written in hex.
std::string utf16_hex(const QString& text, bool mark = true)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out = mark ? "FEFF" : "";
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        for (const int shift : {12, 8, 4, 0})
            out += digits[(u >> shift) & 0xF];
    }
    return out;
}

void put_glyph(std::string& out, quint32 glyph)
{
    static const char digits[] = "0123456789ABCDEF";
    out += '<';
    for (const int shift : {12, 8, 4, 0})
        out += digits[(glyph >> shift) & 0xF];
    out += '>';
}

// Deflates `data` at zlib's level 4: on a long invoice's pages far quicker
// than its default, for a few per cent in size.
std::string deflated(const std::string& data, int level = 4)
{
    uLongf size = compressBound(uLong(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(data.data()),
                  uLong(data.size()), level)
        != Z_OK)
        return {};
    out.resize(size);
    return out;
}

// Six capital letters that name a subset by the glyphs it holds, as readers expect (ABCDEF+Name).
std::string subset_tag(const QByteArray& name, const std::map<quint32, QString>& glyphs)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(name);
    for (const auto& [glyph, text] : glyphs)
        hash.addData(reinterpret_cast<const char*>(&glyph), sizeof glyph);
    const QByteArray digest = hash.result();
    std::string tag;
    for (int i = 0; i < 6; ++i)
        tag += char('A' + uchar(digest[i]) % 26);
    return tag;
}

} // namespace

PageContent::PageContent(Writer& writer, double height) : writer(writer), height(height) { }

void PageContent::fill_color(const QColor& color)
{
    if (color == filling)
        return;
    close_text();
    filling = color;
    put_color(out, color, "rg");
}

void PageContent::stroke_color(const QColor& color)
{
    if (color == stroking)
        return;
    close_text();
    stroking = color;
    put_color(out, color, "RG");
}

void PageContent::close_text()
{
    if (!open)
        return;
    out += "] TJ\nET\n";
    open = false;
}

const std::string& PageContent::bytes()
{
    close_text();
    return out;
}

void PageContent::fill_rect(const QRectF& rect, const QColor& color) { fill_rects({rect}, color); }

void PageContent::fill_rects(const QVector<QRectF>& rects, const QColor& color)
{
    fill_color(color);
    close_text();
    for (const QRectF& r : rects) {
        put_number(out, r.x());
        out += ' ';
        put_number(out, height - r.y() - r.height());
        out += ' ';
        put_number(out, r.width());
        out += ' ';
        put_number(out, r.height());
        out += " re\n";
    }
    out += "f\n";
}

void PageContent::stroke_lines(const QVector<QLineF>& lines, double width, const QColor& color)
{
    stroke_color(color);
    close_text();
    if (width != line_width) {
        line_width = width;
        put_number(out, width);
        out += " w\n";
    }
    if (!square_caps) {
        square_caps = true;
        out += "2 J\n";
    }
    for (const QLineF& line : lines) {
        put_number(out, line.x1());
        out += ' ';
        put_number(out, height - line.y1());
        out += " m ";
        put_number(out, line.x2());
        out += ' ';
        put_number(out, height - line.y2());
        out += " l\n";
    }
    out += "S\n";
}

void PageContent::text(Face face, double size, double x, double baseline, const QColor& color, const Shaped& shaped,
                       const QString& text, bool right_to_left, bool space_before)
{
    if (shaped.empty())
        return;
    const bool actual = writer.note(face, shaped, text, right_to_left);
    fill_color(color);
    const Fonts& fonts = Fonts::get();
    const double em = fonts.metrics(face).units_per_em;
    const double scale = size / em; // points per font unit
    auto place = [&](double at_x, double at_y) {
        out += "1 0 0 1 ";
        put_number(out, at_x);
        out += ' ';
        put_number(out, height - at_y);
        out += " Tm\n";
    };
    // Another run on the same baseline in the same face and size goes on in
    // the array open, moved to its place by an adjustment.
    const bool goes_on = open && !actual && !shaped.offsets() && face == open_face && size == open_size
                         && baseline == open_baseline;
    if (!goes_on) {
        close_text();
        if (actual)
            out += "/Span <</ActualText <" + utf16_hex(text) + ">>> BDC\n";
        out += "BT\n/F";
        put_int(out, static_cast<int>(face));
        out += ' ';
        put_number(out, size);
        out += " Tf\n";
    }
    if (shaped.offsets() || actual) {
        // Marks placed off their pen position: each glyph where it stands.
        double at = x;
        for (int i = 0; i < shaped.size(); ++i) {
            place(at + shaped.x_offset(i) * scale, baseline - shaped.y_offset(i) * scale);
            out += '[';
            put_glyph(out, shaped.glyph(i));
            out += "] TJ\n";
            at += shaped.advance(i) * scale;
        }
        out += "ET\n";
        if (actual)
            out += "EMC\n";
        return;
    }
    if (goes_on) {
        if (space_before) {
            if (const quint32 space = fonts.glyph_of(face, ' ')) {
                writer.note_glyph(face, space, QStringLiteral(" "));
                put_glyph(out, space);
                pen += fonts.advance_of(face, space) * scale;
            }
        }
        // From where the glyph before left the pen to where this run starts.
        const double gap = (x - pen) / size * 1000;
        if (std::fabs(gap) > 0.0005) {
            out += ' ';
            put_number(out, -gap);
        }
    } else {
        place(x, baseline);
        out += '[';
        open = true;
        open_face = face;
        open_size = size;
        open_baseline = baseline;
    }
    // Each glyph, and where its advance differs from its width (kerning), the
    // difference in thousandths of an em.
    const int count = shaped.size();
    pen = x;
    for (int i = 0; i < count; ++i) {
        const quint32 glyph = shaped.glyph(i);
        put_glyph(out, glyph);
        const int width = fonts.advance_of(face, glyph);
        if (i + 1 < count && width != shaped.advance(i))
            put_number(out, (width - shaped.advance(i)) * 1000.0 / em);
        pen += (i + 1 < count ? shaped.advance(i) : width) * scale;
    }
}

struct Writer::FaceGlyphs {
    std::map<quint32, QString> text; // every glyph drawn, with the text it stands for
    int font = 0;                    // the font object
};

Writer::Writer(Sink sink, const QString& title, const QString& creator)
    : sink(std::move(sink)), title(title), creator(creator)
{
}

Writer::~Writer() = default;

Status Writer::put(std::string_view bytes)
{
    if (!failed)
        return failed;
    failed = sink(bytes);
    written += bytes.size();
    return failed;
}

Status Writer::object(int number, const std::string& body)
{
    if (!started) {
        started = true;
        put("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    }
    offsets[number] = written;
    return put(std::to_string(number) + " 0 obj\n" + body + "\nendobj\n");
}

Status Writer::stream(int number, const std::string& dictionary, const std::string& data, bool compress)
{
    const std::string packed = compress ? deflated(data) : data;
    if (compress && packed.empty() && !data.empty())
        return Status::failure("a page could not be compressed");
    std::string body = "<<" + dictionary + (compress ? " /Filter /FlateDecode" : "") + " /Length "
                       + std::to_string(packed.size()) + ">>\nstream\n";
    body += packed;
    body += "\nendstream";
    return object(number, body);
}

bool Writer::note(Face face, const Shaped& shaped, const QString& text, bool right_to_left)
{
    auto& slot = faces[static_cast<int>(face)];
    if (!slot) {
        slot = std::make_unique<FaceGlyphs>();
        slot->font = reserve();
    }
    std::map<quint32, QString>& known = slot->text;
    const Fonts& fonts = Fonts::get();
    const int count = shaped.size();
    // The common run: one glyph per letter, in order, each its letter's own.
    bool plain = count == text.size() && !right_to_left;
    for (int g = 0; plain && g < count; ++g)
        plain = shaped.cluster(g) == g && !text[g].isSurrogate();
    if (plain) {
        bool spelled = true;
        for (int g = 0; g < count; ++g) {
            const auto [at, added] = known.try_emplace(shaped.glyph(g));
            if (added)
                at->second = fonts.glyph_of(face, text[g].unicode()) == shaped.glyph(g) ? QString(text[g]) : QString();
            spelled = spelled && at->second.size() == 1 && at->second[0] == text[g];
        }
        if (spelled)
            return false;
    }
    // Which text each glyph stands for: within a cluster, a glyph that is a
    // letter's own glyph stands for that letter; the letters left over go to
    // the first glyph that has none (a joined form, a conjunct). A glyph keeps
    // the text it was first given.
    std::vector<int> starts;
    for (int g = 0; g < count; ++g)
        starts.push_back(shaped.cluster(g));
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    bool single = true; // every cluster one letter drawn by one glyph
    for (size_t k = 0; k < starts.size(); ++k) {
        const int start = starts[k];
        const int end = k + 1 < starts.size() ? starts[k + 1] : int(text.size());
        std::vector<int> glyphs; // of the cluster, in reading order
        for (int g = 0; g < count; ++g)
            if (shaped.cluster(g) == start)
                glyphs.push_back(g);
        if (right_to_left)
            std::reverse(glyphs.begin(), glyphs.end());
        const QVector<uint> letters = text.mid(start, end - start).toUcs4();
        single = single && glyphs.size() == 1 && letters.size() == 1;
        std::vector<bool> taken(size_t(letters.size()), false);
        std::vector<QString> meaning(glyphs.size());
        for (size_t g = 0; g < glyphs.size(); ++g)
            for (int l = 0; l < letters.size(); ++l)
                if (!taken[size_t(l)] && fonts.glyph_of(face, letters[l]) == shaped.glyph(glyphs[g])) {
                    taken[size_t(l)] = true;
                    meaning[g] = QString::fromUcs4(&letters[l], 1);
                    break;
                }
        QString rest;
        for (int l = 0; l < letters.size(); ++l)
            if (!taken[size_t(l)])
                rest += QString::fromUcs4(&letters[l], 1);
        if (!rest.isEmpty() && !glyphs.empty()) {
            const auto bare = std::find_if(meaning.begin(), meaning.end(), [](const QString& m) { return m.isEmpty(); });
            (bare != meaning.end() ? *bare : meaning.back()) += rest;
        }
        for (size_t g = 0; g < glyphs.size(); ++g) {
            const auto [at, added] = known.try_emplace(shaped.glyph(glyphs[g]));
            if (added || at->second.isEmpty())
                at->second = meaning[g];
        }
    }
    QString spelled;
    for (int g = 0; g < count; ++g)
        spelled += known[shaped.glyph(right_to_left ? count - 1 - g : g)];
    // Where glyphs and letters do not pair off, readers place the letters by
    // the glyphs (a gap for a glyph without one), so the run says its text.
    // Readers put right-to-left glyphs into reading order themselves, and
    // would turn a whole right-to-left text back once more: not for those.
    return !right_to_left && (!single || spelled != text);
}

void Writer::note_glyph(Face face, quint32 glyph, const QString& text)
{
    auto& slot = faces[static_cast<int>(face)];
    if (!slot) {
        slot = std::make_unique<FaceGlyphs>();
        slot->font = reserve();
    }
    slot->text.try_emplace(glyph, text);
}

Status Writer::page(double width, double height, const std::string& content)
{
    const int contents = reserve();
    const int page_object = reserve();
    if (Status s = stream(contents, "", content); !s)
        return s;
    std::string dict = "<</Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    put_number(dict, width);
    dict += ' ';
    put_number(dict, height);
    dict += "] /Resources 3 0 R /Contents " + std::to_string(contents) + " 0 R>>";
    pages.push_back(page_object);
    return object(page_object, dict);
}

// One face's font: a Type 0 font over a CID font whose CIDs are the glyphs of
// the face's file, embedded as a subset that keeps their numbers.
Status Writer::write_font(Face face, FaceGlyphs& used, int font_object)
{
    const Fonts& fonts = Fonts::get();
    const FaceMetrics& m = fonts.metrics(face);
    const double to_thousandths = 1000.0 / m.units_per_em;
    const std::string name = subset_tag(fonts.postscript_name(face), used.text) + '+'
                             + fonts.postscript_name(face).toStdString();

    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input)
        return Status::failure("the font subset could not be made");
    hb_set_t* glyphs = hb_subset_input_glyph_set(input);
    hb_set_add(glyphs, 0);
    for (const auto& [glyph, text] : used.text)
        hb_set_add(glyphs, glyph);
    const bool cff = fonts.is_cff(face);
    // A CFF font's glyphs keep their numbers, which are its CIDs; a TrueType
    // font's are numbered anew, densely, and a map leads from the CIDs to them.
    hb_subset_input_set_flags(input, cff ? HB_SUBSET_FLAGS_RETAIN_GIDS : HB_SUBSET_FLAGS_DEFAULT);
    // Only the outlines and metrics are read from an embedded font: no layout,
    // names or hinting programs (the page is drawn unhinted).
    hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const hb_tag_t tag : {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
                               HB_TAG('k', 'e', 'r', 'n'), HB_TAG('n', 'a', 'm', 'e'), HB_TAG('p', 'o', 's', 't'),
                               HB_TAG('V', 'O', 'R', 'G'), HB_TAG('v', 'h', 'e', 'a'), HB_TAG('v', 'm', 't', 'x'),
                               HB_TAG('B', 'A', 'S', 'E'), HB_TAG('D', 'S', 'I', 'G'), HB_TAG('g', 'a', 's', 'p'),
                               HB_TAG('f', 'p', 'g', 'm'), HB_TAG('p', 'r', 'e', 'p'), HB_TAG('c', 'v', 't', ' '),
                               HB_TAG('h', 'd', 'm', 'x'), HB_TAG('L', 'T', 'S', 'H'), HB_TAG('V', 'D', 'M', 'X'),
                               HB_TAG('c', 'm', 'a', 'p')})
        hb_set_add(drop, tag);
    hb_subset_plan_t* plan = hb_subset_plan_create_or_fail(fonts.hb_face(face), input);
    hb_subset_input_destroy(input);
    if (!plan)
        return Status::failure("the font subset could not be made");
    // CID (the glyph's number in the face) to its number in the subset, two bytes each.
    std::string cid_to_gid;
    if (!cff) {
        const hb_map_t* renumbered = hb_subset_plan_old_to_new_glyph_mapping(plan);
        const quint32 last = used.text.empty() ? 0 : used.text.rbegin()->first;
        cid_to_gid.assign(2 * (size_t(last) + 1), '\0');
        for (const auto& [glyph, text] : used.text) {
            const hb_codepoint_t now = hb_map_get(renumbered, glyph);
            if (now == HB_MAP_VALUE_INVALID)
                continue;
            cid_to_gid[2 * glyph] = char(now >> 8);
            cid_to_gid[2 * glyph + 1] = char(now & 0xFF);
        }
    }
    hb_face_t* subset = hb_subset_plan_execute_or_fail(plan);
    hb_subset_plan_destroy(plan);
    if (!subset)
        return Status::failure("the font subset could not be made");
    hb_blob_t* blob = hb_face_reference_blob(subset);
    unsigned size = 0;
    const char* data = hb_blob_get_data(blob, &size);
    const std::string file(data, size);
    hb_blob_destroy(blob);
    hb_face_destroy(subset);

    const int file_object = reserve(), descriptor = reserve(), cid_font = reserve(), to_unicode = reserve();
    const int cid_map = cff ? 0 : reserve();
    if (!cff)
        if (Status s = stream(cid_map, "", cid_to_gid); !s)
            return s;
    if (Status s = stream(file_object, cff ? " /Subtype /OpenType" : " /Length1 " + std::to_string(file.size()), file);
        !s)
        return s;
    std::string d = "<</Type /FontDescriptor /FontName /" + name + " /Flags 4 /FontBBox [";
    for (int i = 0; i < 4; ++i) {
        put_number(d, m.bbox[i] * to_thousandths);
        d += i < 3 ? " " : "";
    }
    d += "] /ItalicAngle 0 /Ascent ";
    put_number(d, m.ascender * to_thousandths);
    d += " /Descent ";
    put_number(d, m.descender * to_thousandths);
    d += " /CapHeight ";
    put_number(d, m.cap_height * to_thousandths);
    d += " /StemV 80 /" + std::string(cff ? "FontFile3 " : "FontFile2 ") + std::to_string(file_object) + " 0 R>>";
    if (Status s = object(descriptor, d); !s)
        return s;

    // Widths of the glyphs drawn, in runs of consecutive glyphs.
    std::string widths = "[";
    for (auto it = used.text.begin(); it != used.text.end();) {
        quint32 first = it->first;
        widths += std::to_string(first) + " [";
        quint32 expected = first;
        bool one = true;
        while (it != used.text.end() && it->first == expected) {
            if (!one)
                widths += ' ';
            put_number(widths, fonts.advance_of(face, it->first) * to_thousandths);
            one = false;
            ++expected;
            ++it;
        }
        widths += "] ";
    }
    widths += ']';
    std::string c = "<</Type /Font /Subtype /" + std::string(cff ? "CIDFontType0" : "CIDFontType2") + " /BaseFont /"
                    + name + " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>> /FontDescriptor "
                    + std::to_string(descriptor) + " 0 R /W " + widths
                    + (cff ? "" : " /CIDToGIDMap " + std::to_string(cid_map) + " 0 R") + ">>";
    if (Status s = object(cid_font, c); !s)
        return s;

    // Each glyph's text, in blocks of at most a hundred as CMaps allow.
    std::string cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>> def\n"
                       "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<quint32, const QString*>> mapped;
    for (const auto& [glyph, text] : used.text)
        if (!text.isEmpty())
            mapped.emplace_back(glyph, &text);
    for (size_t at = 0; at < mapped.size(); at += 100) {
        const size_t n = std::min<size_t>(100, mapped.size() - at);
        cmap += std::to_string(n) + " beginbfchar\n";
        for (size_t i = at; i < at + n; ++i) {
            put_glyph(cmap, mapped[i].first);
            cmap += " <" + utf16_hex(*mapped[i].second, false) + ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";
    if (Status s = stream(to_unicode, "", cmap); !s)
        return s;
    return object(font_object, "<</Type /Font /Subtype /Type0 /BaseFont /" + name
                                   + " /Encoding /Identity-H /DescendantFonts [" + std::to_string(cid_font)
                                   + " 0 R] /ToUnicode " + std::to_string(to_unicode) + " 0 R>>");
}

Status Writer::finish()
{
    std::string fonts = "<</Font <<";
    for (auto& [face, used] : faces) {
        if (Status s = write_font(Face(face), *used, used->font); !s)
            return s;
        fonts += "/F" + std::to_string(face) + ' ' + std::to_string(used->font) + " 0 R ";
    }
    fonts += ">> /ProcSet [/PDF /Text]>>";
    if (Status s = object(3, fonts); !s)
        return s;
    std::string kids = "<</Type /Pages /Count " + std::to_string(pages.size()) + " /Kids [";
    for (const int page : pages)
        kids += std::to_string(page) + " 0 R ";
    kids += "]>>";
    if (Status s = object(2, kids); !s)
        return s;
    if (Status s = object(1, "<</Type /Catalog /Pages 2 0 R>>"); !s)
        return s;
    const int info = reserve();
    if (Status s = object(info, "<</Title <" + utf16_hex(title) + "> /Creator <" + utf16_hex(creator)
                                    + "> /Producer (Tillory)>>");
        !s)
        return s;
    const size_t xref = written;
    std::string tail = "xref\n0 " + std::to_string(next_object) + "\n0000000000 65535 f \n";
    char entry[24];
    for (int n = 1; n < next_object; ++n) {
        const auto at = offsets.find(n);
        if (at == offsets.end())
            std::snprintf(entry, sizeof entry, "0000000000 65535 f \n");
        else
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at->second);
        tail += entry;
    }
    tail += "trailer\n<</Size " + std::to_string(next_object) + " /Root 1 0 R /Info " + std::to_string(info)
            + " 0 R>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return put(tail);
}

} // namespace pdf
