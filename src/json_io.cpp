/*
 * Moves JSON between disk, text and rapidjson values. Reading goes from read_file through parse,
 * and a failure on that path leaves the document null and puts the reason in the returned Status.
 * Writing takes two calls: write builds the complete text in memory by recursing over the value,
 * then write_file or create_file puts it on disk, the first replacing an existing target and the
 * second refusing one. The number handling on both sides is matched, so that a finite double or
 * 64-bit integer survives being written and read again.
 */
#include "json_io.h"
#include "decimal.h"

#include <rapidjson/error/en.h>
#include <simdjson.h>

#include <QFile>
#include <QSaveFile>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace json {

namespace {
// Nulls the document before reporting, so a caller that overlooks the status does not go on with
// values from an earlier or half-finished parse.
Status refuse(Document& out, std::string reason)
{
    out.SetNull();
    return Status::failure(std::move(reason));
}
} // namespace

// The byte-order mark needs its own test because it is itself valid UTF-8 and would pass the
// encoding check. The text is used by pointer and length and needs no terminating null.
Status parse(std::string_view text, Document& out)
{
    // The common parsers skip a byte-order mark silently; our files must not have one.
    if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0)
        return refuse(out, "the file starts with a byte-order mark");
    // A vectorised check is several times faster than the parser's own one.
    if (!simdjson::validate_utf8(text.data(), text.size()))
        return refuse(out, "the file is not valid UTF-8 (invalid encoding)");
    // Full precision gives the nearest double for a decimal text; rapidjson's faster default can
    // miss it in the last bits, and the digits written later would then differ from those read.
    out.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    if (out.HasParseError())
        return refuse(out, std::string(rapidjson::GetParseError_En(out.GetParseError())) + " (at byte "
                               + std::to_string(out.GetErrorOffset()) + ")");
    return Status::success();
}

Status read_file(const QString& path, Document& out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(out, file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    // readAll has no failure result and returns whatever it got, so the error state is what tells
    // a broken read from a complete file.
    if (file.error() != QFileDevice::NoError)
        return refuse(out, file.errorString().toStdString());
    // The view borrows `bytes`, which dies on return; this form of Parse copies strings into the
    // document, so nothing there points back to the buffer.
    return parse(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), out);
}

// Digits "12345" with exponent -1 give exp = -1 + 5 - 1 = 3 and point = 4, hence "1234.5". Digits
// "12" with exponent -5 give exp = -4 and point = -3, so three zeros follow "0." and the result is
// "0.00012".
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
    const int exp = s.exponent + static_cast<int>(digits.size()) - 1;

    if (negative)
        out += '-';
    if (exp >= -4 && exp < 16) {
        const int point = exp + 1; // digits before the decimal point
        if (point <= 0) {
            out += "0.";
            out.append(static_cast<size_t>(-point), '0');
            out += digits;
        } else if (point >= static_cast<int>(digits.size())) {
            out += digits;
            out.append(static_cast<size_t>(point) - digits.size(), '0');
            // Keeps a whole number a double: written as "3", 3.0 would read back as an integer.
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
        // Pads the exponent to two digits, as in "1.5e-07"; three-digit ones such as "e-324" print
        // in full and still fit the buffer.
        std::snprintf(e, sizeof e, "e%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
        out += e;
    }
}

namespace {

void append_string(std::string& out, const char* s, size_t n)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const char* run = s;
    for (const char* p = s; p != s + n; ++p) {
        // Unsigned, because with a signed char the bytes of a multi-byte UTF-8 character would be
        // negative, fall below 0x20 and be escaped.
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

// `indent` must not be negative, as the product is cast to an unsigned size. With zero the line
// breaks remain and the spaces go.
void newline(std::string& out, int indent, int depth)
{
    out += '\n';
    out.append(static_cast<size_t>(indent * depth), ' ');
}

// `depth` is the level of the value itself: its children are indented one level more, its closing
// bracket at its own. The caller has already placed the start of the value, so no line break comes
// before it. Recursion uses stack in step with the nesting.
void append_value(std::string& out, const Value& v, int indent, int depth)
{
    switch (v.GetType()) {
    case rapidjson::kNullType: out += "null"; break;
    case rapidjson::kFalseType: out += "false"; break;
    case rapidjson::kTrueType: out += "true"; break;
    case rapidjson::kStringType: append_string(out, v.GetString(), v.GetStringLength()); break;
    case rapidjson::kNumberType:
        // Integers are tried first, since as doubles they would lose digits above 2^53:
        // 9007199254740993 would end in 2. The unsigned branch takes what exceeds the signed
        // range.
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
            newline(out, indent, depth + 1);
            append_value(out, item, indent, depth + 1);
        }
        newline(out, indent, depth);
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
            newline(out, indent, depth + 1);
            append_string(out, m.name.GetString(), m.name.GetStringLength());
            out += ": ";
            append_value(out, m.value, indent, depth + 1);
        }
        newline(out, indent, depth);
        out += '}';
        break;
    }
    }
}

} // namespace

// `size_hint` only saves reallocations; a wrong one does not change the text. No line break is
// added at the end.
std::string write(const Value& value, int indent, size_t size_hint)
{
    std::string out;
    out.reserve(size_hint);
    append_value(out, value, indent, 0);
    return out;
}

// QSaveFile writes to a temporary file and renames it over the target in commit(), so after a
// failure before that the old contents are still in place.
Status write_file(const QString& path, std::string_view content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(file.errorString().toStdString());
    const auto size = static_cast<qint64>(content.size());
    // Flushed here because Qt 5's commit() does not check the flush it does on
    // close: a write that fails there (full disk) would still be renamed over.
    if (file.write(content.data(), size) != size || !file.flush() || !file.commit()) {
        // Taken before cancelWriting, so that the reason reported is that of the step that failed.
        std::string reason = file.errorString().toStdString();
        file.cancelWriting();
        return Status::failure(std::move(reason));
    }
    return Status::success();
}

// NewOnly makes the existence check and the creation one step, so a file made by someone else in
// between is not overwritten. The flush brings out buffered write errors while they can still be
// returned; the destructor's close could not report them.
Status create_file(const QString& path, std::string_view content)
{
    QFile file(path);
    const auto size = static_cast<qint64>(content.size());
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(content.data(), size) != size
        || !file.flush())
        return Status::failure(file.errorString().toStdString());
    return Status::success();
}

// The pointer leads into `object` and holds only while that is alive and unchanged. A member whose
// value is null gives a valid pointer, unlike a missing one; of duplicate keys the first is found.
const Value* member(const Value& object, std::string_view key)
{
    if (!object.IsObject())
        return nullptr;
    const auto it = object.FindMember(Value(rapidjson::StringRef(key.data(), key.size())));
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// The fallback also replaces a member of another type, such as a number; an empty string that is
// present is kept.
std::string string_member(const Value& object, std::string_view key, std::string_view fallback)
{
    const Value* v = member(object, key);
    return std::string(v && v->IsString() ? view(*v) : fallback);
}

} // namespace json
