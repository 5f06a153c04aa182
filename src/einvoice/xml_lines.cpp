/*
 * Builds an indented XML document as UTF-8 bytes in memory. A caller uses begin once, then start,
 * end and text_element, and takes the bytes from finish. Two pieces of state tie these together:
 * the stack of open elements, which gives the indentation and the closing names, and in_start_tag,
 * which says that the last start tag still lacks its ">".
 */
#include "einvoice/xml_lines.h"

// Reserves 64 KiB up front, so smaller documents need no regrowth.
XmlLines::XmlLines() { out.reserve(1 << 16); }

void XmlLines::begin(const char* prefix, const char* root, const std::vector<std::pair<QString, QString>>& namespaces)
{
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    new_line();
    start_tag(prefix, root);
    // The root's start tag is still unfinished here, so the declarations land inside it. An empty
    // prefix declares the default namespace.
    for (const auto& [uri, prefix] : namespaces) {
        out += prefix.isEmpty() ? QByteArray(" xmlns=\"") : " xmlns:" + prefix.toUtf8() + "=\"";
        escaped(uri, true);
        out += '"';
    }
}

QByteArray XmlLines::finish()
{
    // Closes whatever is still open, the root included.
    while (!open.empty())
        end();
    out += '\n';
    return out;
}

void XmlLines::new_line()
{
    // The delayed ">" is written once something follows inside the element; until then end can
    // still turn the tag into "/>".
    if (in_start_tag) {
        out += '>';
        in_start_tag = false;
    }
    if (!open.empty())
        open.back().holds = true;
    out += '\n';
    out.append(int(open.size()) * 2, ' ');
}

void XmlLines::tag_name(const char* prefix, const char* name)
{
    if (*prefix) {
        out += prefix;
        out += ':';
    }
    out += name;
}

void XmlLines::start_tag(const char* prefix, const char* name)
{
    out += '<';
    tag_name(prefix, name);
    open.push_back({prefix, name, false});
    in_start_tag = true;
}

void XmlLines::start(const char* prefix, const char* name)
{
    new_line();
    start_tag(prefix, name);
}

void XmlLines::end()
{
    // Needs an open element. It is popped first so that the closing tag is indented like its start
    // tag.
    const Open closed = open.back();
    open.pop_back();
    if (in_start_tag) { // nothing inside: an empty element
        out += "/>";
        in_start_tag = false;
        return;
    }
    if (closed.holds) {
        out += '\n';
        out.append(int(open.size()) * 2, ' ');
    }
    out += "</";
    tag_name(closed.prefix, closed.name);
    out += '>';
}

void XmlLines::text_element(const char* prefix, const char* name, const QString& text, const char* attribute,
                            const QString& attribute_value)
{
    // Written whole and not put on the stack. The text touches both tags, since indentation there
    // would become part of the value.
    new_line();
    out += '<';
    tag_name(prefix, name);
    if (attribute) {
        out += ' ';
        out += attribute;
        out += "=\"";
        escaped(attribute_value, true);
        out += '"';
    }
    if (text.isEmpty()) {
        out += "/>";
        return;
    }
    out += '>';
    escaped(text, false);
    out += "</";
    tag_name(prefix, name);
    out += '>';
}

void XmlLines::escaped(const QString& text, bool attribute)
{
    const QChar* const begin = text.constData();
    const QChar* const end = begin + text.size();
    // Plain characters are copied in runs: for "A&B", "A" is flushed at the "&", then "&amp;" is
    // added, and the last flush writes "B".
    const QChar* plain = begin; // the start of the run not yet written
    const auto flush = [&](const QChar* upto) {
        if (upto > plain)
            out += QStringView(plain, upto - plain).toUtf8();
    };
    for (const QChar* c = begin; c < end; ++c) {
        if (c->isHighSurrogate() && c + 1 < end && c[1].isLowSurrogate()) {
            ++c; // a pair passes whole
            continue;
        }
        const char16_t u = c->unicode();
        const char* replacement = nullptr;
        switch (u) {
        case '<': replacement = "&lt;"; break;
        case '>': replacement = "&gt;"; break;
        case '&': replacement = "&amp;"; break;
        case '"': replacement = "&quot;"; break;
        // A parser turns raw tabs and line breaks in an attribute into spaces, so there they are
        // written as character references.
        case '\t': replacement = attribute ? "&#9;" : nullptr; break;
        case '\n': replacement = attribute ? "&#10;" : nullptr; break;
        case '\r': replacement = attribute ? "&#13;" : nullptr; break;
        default: break;
        }
        const bool whitespace = u == '\t' || u == '\n' || u == '\r';
        // XML 1.0 cannot hold these characters even escaped, so they are dropped; half a surrogate
        // pair counts among them.
        const bool forbidden = !replacement && !whitespace && (u < 0x20 || u == 0xFFFE || u == 0xFFFF || c->isSurrogate());
        if (!replacement && !forbidden)
            continue;
        flush(c);
        if (replacement)
            out += replacement;
        plain = c + 1;
    }
    flush(end);
}
