/*
 * Takes a PDF apart into its numbered objects, lets callers change their bytes, and writes it back
 * with a new cross-reference table. Reading accepts one plain table and refuses a file whose
 * offsets do not land on the objects they name. The objects stay raw bytes in file order, and
 * references, names and streams are found by searching text. Those searches work on a copy of the
 * dictionary with its strings blanked, so that a string's contents are not taken for keys.
 */
#include "pdf/pdf_objects.h"

#include <QRegularExpression>

#include <algorithm>

namespace pdf {

bool ObjectTable::read(const QByteArray& pdf)
{
    *this = ObjectTable{};
    // The last one counts, as a PDF is read from its end.
    const int startxref = pdf.lastIndexOf("startxref");
    if (startxref < 0)
        return false;
    int digits = startxref + 9;
    while (digits < pdf.size() && (pdf[digits] == '\n' || pdf[digits] == '\r' || pdf[digits] == ' '))
        ++digits;
    int past = digits;
    while (past < pdf.size() && pdf[past] >= '0' && pdf[past] <= '9')
        ++past;
    const int xref = pdf.mid(digits, past - digits).toInt();
    const int trailer_at = pdf.indexOf("trailer", xref);
    if (xref <= 0 || trailer_at < 0 || !pdf.mid(xref).startsWith("xref"))
        return false;

    // The cross-reference table: one subsection "0 N" of fixed 20-byte entries.
    const QList<QByteArray> lines = pdf.mid(xref, trailer_at - xref).split('\n');
    if (lines.size() < 2)
        return false;
    const QList<QByteArray> first = lines[1].trimmed().split(' ');
    const int count = first.size() == 2 && first[0] == "0" ? first[1].toInt() : 0;
    // Entries start at the third line, after "xref" and the "0 N" line, so this keeps the indexing
    // below within the list.
    if (count <= 0 || count > lines.size() - 2)
        return false;
    std::vector<PdfObject> found;
    for (int n = 0; n < count; ++n) {
        const QList<QByteArray> entry = lines[2 + n].trimmed().split(' ');
        // Kept for free numbers too, which write() puts back as they were.
        entries << lines[2 + n].trimmed();
        if (entry.size() != 3 || entry[2] != "n")
            continue;
        const int offset = entry[0].toInt();
        if (offset <= 0 || offset >= xref)
            return false;
        found.push_back({n, offset, {}});
    }
    // An object's length is not recorded, so each one runs to the start of the next and the last
    // to the table: offsets 15 and 90 with the table at 200 give 75 and 110 bytes.
    std::sort(found.begin(), found.end(), [](const PdfObject& a, const PdfObject& b) { return a.offset < b.offset; });
    if (found.empty())
        return false;
    for (size_t i = 0; i < found.size(); ++i) {
        const int end = i + 1 < found.size() ? found[i + 1].offset : xref;
        found[i].bytes = pdf.mid(found[i].offset, end - found[i].offset);
        if (!found[i].bytes.startsWith(QByteArray::number(found[i].number) + " 0 obj"))
            return false;
    }
    head = pdf.left(found.front().offset);
    // The trailer runs through "startxref" up to its number and the ending starts after it, so
    // write() only has to put the new number between them.
    trailer = pdf.mid(trailer_at, digits - trailer_at);
    ending = pdf.mid(past);
    list = std::move(found);
    for (size_t i = 0; i < list.size(); ++i)
        by_number[list[i].number] = i;
    return true;
}

QByteArray ObjectTable::write() const
{
    QByteArray out;
    qsizetype size = head.size() + trailer.size() + ending.size() + 16 + 20 * entries.size();
    for (const PdfObject& o : list)
        size += o.bytes.size();
    out.reserve(int(size));
    out += head;
    // -1 marks a number without an object, whose old entry is written back.
    std::vector<int> offsets(size_t(entries.size()), -1);
    for (const PdfObject& o : list) {
        offsets[size_t(o.number)] = out.size();
        out += o.bytes;
    }
    const int xref = out.size();
    out += "xref\n0 " + QByteArray::number(entries.size()) + "\n";
    for (int n = 0; n < entries.size(); ++n) {
        if (offsets[size_t(n)] < 0)
            out += entries[n] + " \n";
        else
            out += QByteArray::number(offsets[size_t(n)]).rightJustified(10, '0') + " 00000 n \n";
    }
    out += trailer;
    out += QByteArray::number(xref) + ending;
    return out;
}

PdfObject* ObjectTable::object(int number)
{
    // Object numbers are never negative, so the -1 of a failed reference() finds nothing and the
    // two calls can be chained.
    const auto it = by_number.find(number);
    return it == by_number.end() ? nullptr : &list[it->second];
}

QByteArray dictionary_of(const QByteArray& bytes)
{
    // Blanking keeps the length, so positions match the original bytes. The outer parentheses
    // stay: "(a(b)c)" becomes "(     )".
    QByteArray dict = bytes;
    int depth = 0; // inside a string: its parentheses still open
    for (int i = 0; i < dict.size(); ++i) {
        const char ch = dict[i];
        if (depth == 0) {
            if (ch == '(')
                depth = 1;
            else if (ch == 's' && dict.mid(i, 6) == "stream")
                return dict.left(i);
            continue;
        }
        // The escaped character goes with its backslash, so an escaped parenthesis does not change
        // the depth.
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

int reference(const QByteArray& dict, const char* key)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d+)\\s+0\\s+R"));
    const int at = dict.indexOf(key);
    if (at < 0)
        return -1;
    // The number, the 0 and the R must stand within the 24 bytes after the key: "12 0 R" gives 12.
    const auto match = pattern.match(QString::fromLatin1(dict.mid(at + int(qstrlen(key)), 24)));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

std::vector<int> references(const QByteArray& dict, const char* key)
{
    std::vector<int> out;
    int at = dict.indexOf(key);
    if (at < 0)
        return out;
    at = dict.indexOf('[', at);
    const int end = at < 0 ? -1 : dict.indexOf(']', at);
    if (end < 0)
        return out;
    static const QRegularExpression pattern(QStringLiteral("(\\d+)\\s+0\\s+R"));
    auto it = pattern.globalMatch(QString::fromLatin1(dict.mid(at + 1, end - at - 1)));
    while (it.hasNext())
        out.push_back(it.next().captured(1).toInt());
    return out;
}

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
    // Steps over the slash, so the name is returned without it.
    int end = ++at;
    while (end < dict.size() && !QByteArray(" \n\r\t/<>[]()").contains(dict[end]))
        ++end;
    return dict.mid(at, end - at);
}

bool stream_of(const PdfObject& object, QByteArray& content)
{
    const QByteArray dict = dictionary_of(object.bytes);
    // The search starts where the dictionary ended, at the word "stream" itself. The end is sought
    // from the back, as the data may contain "endstream" too.
    const int begin = object.bytes.indexOf("stream\n", dict.size());
    const int end = object.bytes.lastIndexOf("endstream");
    if (begin < 0 || end < begin)
        return false;
    QByteArray raw = object.bytes.mid(begin + 7, end - begin - 7);
    if (!dict.contains("/Filter")) {
        content = raw;
        if (content.endsWith('\n'))
            content.chop(1);
        return true;
    }
    if (!dict.contains("/Filter /FlateDecode"))
        return false;
    // qUncompress wants the size first; a guess, which it grows as needed.
    const quint32 guess = quint32(std::min<qint64>(qint64(raw.size()) * 24, 64 << 20));
    // The size stands before the data with its high byte first, so the low byte is prepended
    // first: 1000 bytes guess 24000, written 00 00 5D C0.
    raw.prepend(char(guess & 0xFF)).prepend(char((guess >> 8) & 0xFF)).prepend(char((guess >> 16) & 0xFF)).prepend(char(guess >> 24));
    content = qUncompress(raw);
    // A failed decompression gives an empty result, so a stream that is truly empty also returns
    // false.
    return !content.isEmpty();
}

void set_stream(PdfObject& object, const QByteArray& content, bool compress, int level)
{
    // The whole object is rebuilt with only its length and filter, so other keys of its old
    // dictionary are dropped.
    const QByteArray number = QByteArray::number(object.number);
    if (compress) {
        // qCompress puts four bytes of size before the zlib data, which a PDF stream must not
        // have.
        const QByteArray stream = qCompress(content, level).mid(4);
        object.bytes = number + " 0 obj\n<<\n/Length " + QByteArray::number(stream.size())
                       + "\n/Filter /FlateDecode\n>>\nstream\n" + stream + "\nendstream\nendobj\n";
    } else {
        object.bytes = number + " 0 obj\n<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
                       + "endstream\nendobj\n";
    }
}

std::vector<FontObjects> type0_fonts(ObjectTable& table)
{
    std::vector<FontObjects> out;
    for (PdfObject& font : table.objects()) {
        const QByteArray dict = dictionary_of(font.bytes);
        if (!dict.contains("/Subtype /Type0"))
            continue;
        // With the bracket in the key, the first entry of the array is read. The pointers handed
        // out go into the table's own list and hold only while that list stays as it is.
        if (PdfObject* descendant = table.object(reference(dict, "/DescendantFonts [")))
            out.push_back({&font, descendant});
    }
    return out;
}

} // namespace pdf
