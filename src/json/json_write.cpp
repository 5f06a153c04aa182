/*
 * Turns a parsed value into indented JSON text and puts such text on disk. Writer walks the value
 * recursively and appends to one buffer: without a taker the buffer grows to the whole text, which
 * write() moves out, and with one it is handed on in pieces along the way. A walk with a taker
 * must end with finish(), which hands on the last piece and reports any refusal. Both ways to a
 * file check UTF-8 before the bytes reach atomic_file.
 */
#include "json/json_write.h"
#include "core/decimal.h"

#include <simdjson.h>

#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

namespace json {

void append_double(std::string& out, double value)
{
    if (!std::isfinite(value)) {
        out += "null"; // JSON has no NaN or infinity
        return;
    }
    // Shortest round-trip digits, laid out as a fixed number for exponents
    // -4..15 and in exponent form beyond that.
    const decimal::Shortest s = decimal::shortest(value);
    const bool negative = s.negative;
    const std::string& digits = s.digits;
    // The power of ten of the first digit, since the value is the digits times ten to s.exponent:
    // digits "125" with exponent -1 give exp 1, written as 12.5.
    const int exp = s.exponent + static_cast<int>(digits.size()) - 1;

    if (negative)
        out += '-';
    if (exp >= -4 && exp < 16) {
        const int point = exp + 1; // digits before the decimal point
        // For 0.00012 the digits are "12" and exp is -4, so point is -3 and three zeros go between
        // "0." and the digits.
        if (point <= 0) {
            out += "0.";
            out.append(static_cast<size_t>(-point), '0');
            out += digits;
        } else if (point >= static_cast<int>(digits.size())) {
            // For 100 the digits are "1" and point is 3, so two zeros follow before the ".0" that
            // keeps a fraction in the text.
            out += digits;
            out.append(static_cast<size_t>(point) - digits.size(), '0');
            out += ".0";
        } else {
            out.append(digits, 0, static_cast<size_t>(point));
            out += '.';
            out.append(digits, static_cast<size_t>(point), std::string::npos);
        }
    } else {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1, std::string::npos);
        }
        char e[16];
        // At least two exponent digits: exp -5 gives e-05, exp 16 gives e+16, and three digits are
        // written in full.
        std::snprintf(e, sizeof e, "e%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
        out += e;
    }
}

namespace {

// Copies stretches that need no escape in one append: `run` is the start of the bytes not yet
// copied, and only a quote, a backslash or a byte below 0x20 ends a stretch. The length ends the
// text, so a NUL inside it is escaped like other control characters.
void append_string(std::string& out, const char* s, size_t n)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const char* run = s;
    for (const char* p = s; p != s + n; ++p) {
        // Unsigned, because with a signed char the bytes of non-ASCII characters would be
        // negative, fall below 0x20 and be escaped one by one.
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(run, static_cast<size_t>(p - run));
        run = p + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    out.append(run, static_cast<size_t>(s + n - run));
    out += '"';
}

// The text being written, handed on in pieces when a taker is given: each
// piece ends between two values, so on a character boundary.
class Writer {
public:
    using Taker = std::function<Status(std::string_view)>;

    Writer(int indent, Taker take = {}) : indent(indent), take(std::move(take)) {}

    void value(const Value& v, int depth);
    std::string& text() { return out; }
    // Hands on what is left; the first refusal of the taker.
    Status finish()
    {
        // A taker that has refused a piece is not called again; its refusal is what gets returned.
        if (outcome && take && !out.empty())
            outcome = take(out);
        return outcome;
    }

private:
    // A threshold, not an upper limit: the size is looked at only after a value, so one long
    // string can make a piece far larger.
    static constexpr size_t piece = size_t(1) << 18;

    void newline(int depth)
    {
        out += '\n';
        out.append(static_cast<size_t>(indent * depth), ' ');
    }
    // Between two values: hands a full piece on. False once the taker refused.
    bool next()
    {
        if (take && out.size() >= piece && outcome) {
            outcome = take(out);
            out.clear();
        }
        return outcome.ok;
    }

    const int indent;
    const Taker take;
    std::string out;
    Status outcome;
};

void Writer::value(const Value& v, int depth)
{
    switch (v.GetType()) {
    case rapidjson::kNullType: out += "null"; break;
    case rapidjson::kFalseType: out += "false"; break;
    case rapidjson::kTrueType: out += "true"; break;
    case rapidjson::kStringType: append_string(out, v.GetString(), v.GetStringLength()); break;
    case rapidjson::kNumberType:
        // Whole numbers never pass through double, which would lose digits beyond 2^53. The
        // unsigned branch is reached only above the signed range, for instance by
        // 9223372036854775808.
        if (v.IsInt64())
            out += std::to_string(v.GetInt64());
        else if (v.IsUint64())
            out += std::to_string(v.GetUint64());
        else
            append_double(out, v.GetDouble());
        break;
    case rapidjson::kArrayType: {
        if (v.Empty()) {
            out += "[]";
            break;
        }
        out += '[';
        bool first = true;
        for (const auto& item : v.GetArray()) {
            if (!first)
                out += ',';
            first = false;
            newline(depth + 1);
            value(item, depth + 1);
            // After a refusal the brackets stay open, as the text is given up. The return from an
            // inner list or object leads to the caller's own next(), which is false too, so the
            // whole walk unwinds.
            if (!next())
                return;
        }
        newline(depth);
        out += ']';
        break;
    }
    case rapidjson::kObjectType: {
        if (v.MemberCount() == 0) {
            out += "{}";
            break;
        }
        out += '{';
        bool first = true;
        for (const auto& m : v.GetObject()) {
            if (!first)
                out += ',';
            first = false;
            newline(depth + 1);
            append_string(out, m.name.GetString(), m.name.GetStringLength());
            out += ": ";
            value(m.value, depth + 1);
            if (!next())
                return;
        }
        newline(depth);
        out += '}';
        break;
    }
    }
}

const char* const not_utf8 = "the text to write is not valid UTF-8";

} // namespace

std::string write(const Value& value, int indent, size_t size_hint)
{
    Writer writer(indent);
    writer.text().reserve(size_hint);
    writer.value(value, 0);
    // text() returns a reference, so without std::move the whole text would be copied.
    return std::move(writer.text());
}

Status write_file(const QString& path, std::string_view content, const atomic_file::Options& options)
{
    // What the next start could not read is never put in place of a file.
    if (!simdjson::validate_utf8(content.data(), content.size()))
        return Status::failure(not_utf8);
    return atomic_file::replace(path, content, options);
}

Status write_value_file(const QString& path, const Value& value, int indent, const atomic_file::Options& options)
{
    const auto produce = [&](atomic_file::Output& file) {
        Writer writer(indent, [&file](std::string_view piece) {
            if (!simdjson::validate_utf8(piece.data(), piece.size()))
                return Status::failure(not_utf8);
            return file.write(piece);
        });
        // value() returns nothing, so a refusal met during the walk comes out only through
        // finish().
        writer.value(value, 0);
        return writer.finish();
    };
    return atomic_file::replace(path, produce, options);
}

Status create_file(const QString& path, std::string_view content)
{
    if (QFileInfo::exists(path))
        return Status::failure("the file exists already: '" + path.toStdString() + "'");
    return write_file(path, content);
}

} // namespace json
