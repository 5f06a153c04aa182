#pragma once
// The objects of a PDF as QPdfWriter writes it (one cross-reference section of
// fixed entries, objects in ascending offsets), read into a table that can be
// changed object by object and written out again with a new cross-reference
// table. Output of any other form is not read.

#include <QByteArray>
#include <QList>

#include <map>
#include <vector>

namespace pdf {

// One indirect object: "N 0 obj ... endobj\n" as it stands in the file.
struct PdfObject {
    int number = 0;
    int offset = 0;
    QByteArray bytes;
};

class ObjectTable {
public:
    // False when `pdf` is not of the form this table knows; the table is then empty.
    bool read(const QByteArray& pdf);
    QByteArray write() const;

    std::vector<PdfObject>& objects() { return list; }
    const std::vector<PdfObject>& objects() const { return list; }
    PdfObject* object(int number);

private:
    QByteArray head; // before the first object
    QByteArray trailer; // from "trailer" up to the offset after "startxref"
    QByteArray ending; // after the cross-reference table's offset
    QList<QByteArray> entries; // of the cross-reference table, as written
    std::vector<PdfObject> list; // by offset
    std::map<int, size_t> by_number;
};

// The dictionary part of an object: everything before its stream, if any, with
// the contents of its literal strings blanked. Strings hold text the user typed
// (the title, as UTF-16 whose bytes can spell any key), so keys are looked for
// only outside them. Offsets stay those of the object's bytes.
QByteArray dictionary_of(const QByteArray& bytes);
// The object number that `key` refers to ("/Contents 8 0 R"), -1 when none.
int reference(const QByteArray& dict, const char* key);
// The name that follows `key` ("/BaseFont /Name"), empty when none.
QByteArray name_after(const QByteArray& dict, const char* key);
// The object numbers of an array of references after `key` ("/Kids [6 0 R 9 0 R]").
std::vector<int> references(const QByteArray& dict, const char* key);

// The content of an object's stream, inflated when Flate-compressed; false when
// it has none, it has another filter, or it cannot be inflated.
bool stream_of(const PdfObject& object, QByteArray& content);
// Replaces an object by a stream object of `content`, Flate-compressed when
// `compress`, at zlib's `level` (1 fastest to 9 smallest; -1 its default, 6).
void set_stream(PdfObject& object, const QByteArray& content, bool compress, int level = -1);

// The Type 0 fonts of the table with their descendant CID font.
struct FontObjects {
    PdfObject* font = nullptr;
    PdfObject* descendant = nullptr;
};
std::vector<FontObjects> type0_fonts(ObjectTable& table);

} // namespace pdf
