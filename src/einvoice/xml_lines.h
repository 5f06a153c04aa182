#pragma once
// An e-invoice's XML, written straight into its UTF-8 bytes: an element a
// line, two spaces a level, a text on its element's line (the layout Qt's XML
// writer gives when it formats). Qt's writer cost most of an e-invoice's
// writing: a lookup and a string made for every name, space and bracket.
#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

class XmlLines {
public:
    XmlLines();

    // The declaration and the root element, which declares `namespaces` (URI,
    // prefix; an empty prefix for the default one). Names are given as a
    // prefix ("cac", or empty for none) and a local name, both literals.
    void begin(const char* prefix, const char* root, const std::vector<std::pair<QString, QString>>& namespaces);
    // Closes what is open; the document's bytes.
    QByteArray finish();

    // An element that holds others; end() closes it.
    void start(const char* prefix, const char* name);
    void end();
    // An element holding a text (and an attribute when `attribute` is given).
    void text_element(const char* prefix, const char* name, const QString& text, const char* attribute = nullptr,
                      const QString& attribute_value = {});

private:
    void new_line();
    void tag_name(const char* prefix, const char* name);
    void start_tag(const char* prefix, const char* name);
    // `text` escaped for a text (<, >, & and ") or an attribute (also tab and
    // line breaks); characters XML 1.0 cannot hold are left out.
    void escaped(const QString& text, bool attribute);

    QByteArray out;
    struct Open {
        const char* prefix;
        const char* name;
        bool holds; // an element yet
    };
    std::vector<Open> open;
    bool in_start_tag = false;                     // the last start tag is not yet closed by '>'
};
