/*
 * Checks JSON reading and writing by round trips, fixed texts and generated numbers: what is
 * written must read back the same, and what is refused must be refused for a stated reason. Text
 * goes through three readers, the document parser, the event reader and the file reader, and the
 * parser's error text is the measure for the other two. Qt Test runs a slot once for each row of
 * the slot of the same name ending in _data, so one table of bad texts serves all three readers.
 * The test class keeps no fields, and the tests that touch files make a TestEnv of their own for
 * each run.
 */
#include "hostile_json.h"
#include "json/json_events.h"
#include "json/json_io.h"
#include "test_env.h"

#include <QRandomGenerator>

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

class TestJsonIo : public QObject {
    Q_OBJECT
private slots:
    void writes_doubles_data();
    void writes_doubles();
    void escapes_strings_data();
    void escapes_strings();
    void writes_nested_layout();
    void refuses_bad_input_data();
    void refuses_bad_input();
    // Runs the rows of refuses_bad_input_data again, so a row added there is also tried on the
    // event reader and, further down, on the file reader. Its reason must hold for all three.
    void events_refuse_bad_input_data() { refuses_bad_input_data(); }
    void events_refuse_bad_input();
    void events_in_order();
    void handler_stops_the_reading();
    void deepest_nesting_reads_and_writes();
    void reads_numbers_data();
    void reads_numbers();
    void numbers_match_from_chars();
    void round_trip_of_generated_documents();
    void keeps_member_order_and_values();
    void replaces_file_whole();
    void reads_files_into_one_array();
    void writes_large_value_in_pieces();
    void file_reader_refuses_as_parse_data() { refuses_bad_input_data(); }
    void file_reader_refuses_as_parse();
    void file_reader_across_pieces_data();
    void file_reader_across_pieces();
    void file_reader_finds_escapes_cut_by_pieces();
    void large_file_reads_as_text_data();
    void large_file_reads_as_text();
};

// The rows mark where the form changes: 1e15 is still written out in full and 1e16 gets an
// exponent, 0.0001 is written out and 0.00001 becomes 1e-05. A whole double keeps its ".0",
// without which it would read back as an integer.
void TestJsonIo::writes_doubles_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 100.0 << "100.0";
    QTest::newRow("fraction") << 12.5 << "12.5";
    QTest::newRow("zero") << 0.0 << "0.0";
    QTest::newRow("negative zero") << -0.0 << "-0.0";
    QTest::newRow("sum not exact") << 0.1 + 0.2 << "0.30000000000000004";
    QTest::newRow("2.675") << 2.675 << "2.675";
    QTest::newRow("negative") << -999999.99 << "-999999.99";
    QTest::newRow("1e15 fixed") << 1e15 << "1000000000000000.0";
    QTest::newRow("1e16 exponent") << 1e16 << "1e+16";
    QTest::newRow("1.5e300") << 1.5e300 << "1.5e+300";
    QTest::newRow("1e-4 fixed") << 0.0001 << "0.0001";
    QTest::newRow("1e-5 exponent") << 0.00001 << "1e-05";
    QTest::newRow("smallest") << 5e-324 << "5e-324";
    QTest::newRow("largest") << std::numeric_limits<double>::max() << "1.7976931348623157e+308";
    // JSON has no text for NaN, so null takes its place.
    QTest::newRow("nan") << std::nan("") << "null";
}

void TestJsonIo::writes_doubles()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    std::string out;
    json::append_double(out, value);
    QCOMPARE(QString::fromStdString(out), text);
    // The null written for NaN holds no number for GetDouble to return, so only finite values make
    // the way back.
    if (std::isfinite(value)) { // and it reads back as the same double
        json::Document d;
        QVERIFY(json::parse(out, d));
        QCOMPARE(d.GetDouble(), value);
    }
}

void TestJsonIo::escapes_strings_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("quote and backslash") << QByteArray("a\"b\\c") << QByteArray(R"("a\"b\\c")");
    QTest::newRow("short escapes") << QByteArray("\n\r\t\b\f") << QByteArray(R"("\n\r\t\b\f")");
    QTest::newRow("other control") << QByteArray("\x01\x1f", 2) << QByteArray(R"("\u0001\u001f")");
    // The length is given because a QByteArray made from the bare literal would end at the NUL and
    // hold just "a".
    QTest::newRow("nul") << QByteArray("a\0b", 3) << QByteArray(R"("a\u0000b")");
    QTest::newRow("non-ascii as is") << QByteArray("Đurić 乳业 🔄") << QByteArray("\"Đurić 乳业 🔄\"");
    // JSON lets a slash be escaped and does not count DEL among the control characters, so both
    // are expected unescaped.
    QTest::newRow("slash and del") << QByteArray("a/b\x7f") << QByteArray("\"a/b\x7f\"");
}

void TestJsonIo::escapes_strings()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, written);
    json::Document d;
    // The size goes along with the pointer so that the NUL row is stored whole. For the same
    // reason the text read back is built from GetStringLength.
    d.SetString(raw.constData(), static_cast<rapidjson::SizeType>(raw.size()), d.GetAllocator());
    const std::string out = json::write(d, 4);
    QCOMPARE(QByteArray::fromStdString(out), written);
    json::Document back;
    QVERIFY(json::parse(out, back));
    QCOMPARE(QByteArray(back.GetString(), static_cast<int>(back.GetStringLength())), raw);
}

// Fixes the exact layout: empty lists and objects stay on one line, the others put each element on
// a line of its own, and "b" stays before "a" because members are not sorted.
void TestJsonIo::writes_nested_layout()
{
    json::Document d;
    // The last number is 2^64 - 1, the greatest uint64. Held as a double it would come back as
    // 1.8446744073709552e+19 instead of digit for digit.
    QVERIFY(json::parse(R"({"b":[],"a":{},"list":[1,{"x":true,"y":null}],"n":-7,"big":18446744073709551615})", d));
    QCOMPARE(QString::fromStdString(json::write(d, 2)),
             QString("{\n"
                     "  \"b\": [],\n"
                     "  \"a\": {},\n"
                     "  \"list\": [\n"
                     "    1,\n"
                     "    {\n"
                     "      \"x\": true,\n"
                     "      \"y\": null\n"
                     "    }\n"
                     "  ],\n"
                     "  \"n\": -7,\n"
                     "  \"big\": 18446744073709551615\n"
                     "}"));
    json::Document empty;
    empty.SetArray();
    QCOMPARE(QString::fromStdString(json::write(empty, 4)), QString("[]"));
}

// The reason is a part of the error text, compared without regard to case. An empty reason accepts
// any error, since every text contains the empty one; such a row checks just that the text is
// refused.
void TestJsonIo::refuses_bad_input_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[]") << "byte-order mark";
    // The byte E9 opens a three-byte UTF-8 character, but a quote follows where a continuation
    // byte is needed.
    QTest::newRow("invalid utf-8") << QByteArray("[\"caf\xE9\"]") << "encoding";
    QTest::newRow("truncated") << QByteArray("[{\"a\": 1}") << "";
    QTest::newRow("trailing comma") << QByteArray("[1,]") << "";
    QTest::newRow("two values") << QByteArray("[] []") << "";
    QTest::newRow("empty") << QByteArray("") << "";
    QTest::newRow("nan literal") << QByteArray("[NaN]") << "";
    // Bytes are counted from 0, so byte 256 is the 257th bracket, the first one over the bound.
    // The accepted side, 256 levels, is checked in deepest_nesting_reads_and_writes.
    QTest::newRow("nested 257 deep") << QByteArray(257, '[') + QByteArray(257, ']') << "nested deeper than 256 levels. (at byte 256)";
    QTest::newRow("objects nested 257 deep")
        << QByteArray("{\"a\":").repeated(256) + "{}" + QByteArray(256, '}') << "nested deeper than 256";
    // The depth must be refused on the way down: a reader that noticed the missing ends first
    // would give another reason.
    QTest::newRow("nested 140,000 deep, unclosed") << QByteArray(140000, '[') << "nested deeper than 256";
    // Member names are held to the same rule as text values. In the raw literal the backslash
    // stays, so the parser meets the escape and not a character.
    QTest::newRow("lone low surrogate in a key") << QByteArray(R"({"\udfff": 1})") << "lone surrogate";
    QTest::newRow("two high surrogates") << QByteArray(R"(["\ud800\ud800"])") << "surrogate";
    QTest::newRow("low before high") << QByteArray(R"(["\udc00\ud800"])") << "surrogate";
    QTest::newRow("-1e400") << QByteArray("[-1e400]") << "Number too big to be stored in double";
    // The greatest double is about 1.7976931348623157e308 and the step below it about
    // 0.00000000000000020e308. A text ending in 8 lies less than half a step above it and rounds
    // down, as a row of reads_numbers_data shows; one ending in 9 lies past the half and is too
    // big.
    QTest::newRow("max double, next up") << QByteArray("1.7976931348623159e308") << "Number too big";
    // RapidJSON's streams answer NUL at the end of their input, so a NUL in the text could pass
    // for the end and hide what follows. It must be named as an error, with its place: here byte
    // 3, after the three bytes of "[1]".
    QTest::newRow("NUL after the value") << QByteArray("[1]\0", 4) << "NUL byte follows the value; only white space may. (at byte 3)";
    QTest::newRow("NUL after a number") << QByteArray("12\0 3", 5) << "NUL byte follows the value; only white space may. (at byte 2)";
    QTest::newRow("NUL inside a text") << QByteArray("[\"a\0b\"]", 7) << "";
    QTest::newRow("NUL between values") << QByteArray("[1,\0 2]", 7) << "";
    // The two arguments open a list and a record up to a member's value, and close them again. The
    // name goes through "%s" because addRow takes a printf format, in which a percent sign would
    // be special.
    for (const HostileText& h : hostile_json_texts("[{\"name\": ", "}]"))
        QTest::addRow("%s", h.name) << h.text << h.reason;
}

void TestJsonIo::refuses_bad_input()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    json::Document d;
    // The view is built from pointer and size, so the rows holding a NUL reach the parser whole.
    const Status parsed = json::parse(std::string_view(text.constData(), static_cast<size_t>(text.size())), d);
    QVERIFY(!parsed);
    const std::string& error = parsed.error;
    QVERIFY2(QString::fromStdString(error).contains(reason, Qt::CaseInsensitive), error.c_str());
}

namespace {
// Writes down every event in one line: "{", "}2" (with its count), "k:name",
// "s:text", "i-2", "u7", "d1.5", "true", "null"; stops after `stop_after` events.
struct EventLog {
    std::string log;
    // The default of -1 means no limit.
    int stop_after = -1;

    // Logs the event first and then answers whether to go on. With stop_after 3 the count falls to
    // 2, 1 and 0, so the third event is still logged and its answer is false. A negative count is
    // not touched, so it never runs out.
    bool add(const std::string& event)
    {
        log += log.empty() ? event : ' ' + event;
        return stop_after < 0 || --stop_after > 0;
    }
    bool Null() { return add("null"); }
    bool Bool(bool b) { return add(b ? "true" : "false"); }
    // There is no Int or Uint handler, so small integers arrive here or in Uint64 too: -2 is
    // logged as "i-2" and 1 as "u1".
    bool Int64(int64_t i) { return add("i" + std::to_string(i)); }
    bool Uint64(uint64_t u) { return add("u" + std::to_string(u)); }
    // Uses the writer's own number form, so 1.50 is logged as "d1.5" and 1e2 as "d100.0".
    bool Double(double d)
    {
        std::string text;
        json::append_double(text, d);
        return add("d" + text);
    }
    // The length is used because a text may hold a NUL. The unnamed flag, which says whether the
    // text must be copied, can be ignored since the log takes a copy at once.
    bool String(const char* s, rapidjson::SizeType n, bool) { return add("s:" + std::string(s, n)); }
    bool Key(const char* s, rapidjson::SizeType n, bool) { return add("k:" + std::string(s, n)); }
    bool StartObject() { return add("{"); }
    bool EndObject(rapidjson::SizeType n) { return add("}" + std::to_string(n)); }
    bool StartArray() { return add("["); }
    bool EndArray(rapidjson::SizeType n) { return add("]" + std::to_string(n)); }
};
} // namespace

// The event reader is the parser's own: the same texts fail with the same reason.
void TestJsonIo::events_refuse_bad_input()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    const std::string_view view(text.constData(), static_cast<size_t>(text.size()));
    json::Document d;
    const Status parsed = json::parse(view, d);
    EventLog events;
    json::EventReader reader(view);
    const Status read = reader.read(events);
    QVERIFY(!read);
    // read() fails both for bad text and for a handler that answers false. This log has no limit,
    // so the failure must be the text's.
    QVERIFY(!reader.stopped());
    // The whole message is compared, so a place given in bytes must agree as well.
    QCOMPARE(QString::fromStdString(read.error), QString::fromStdString(parsed.error));
    QVERIFY2(QString::fromStdString(read.error).contains(reason, Qt::CaseInsensitive), read.error.c_str());
}

// The number 18446744073709551616 is 2^64, one past the greatest uint64, so it arrives as a
// double. The "]8" counts the list's elements and the "}2" the outer object's members; white space
// after the value is allowed.
void TestJsonIo::events_in_order()
{
    EventLog events;
    const Status read = json::parse_events(
        R"({"a": [1, -2, 1.50, 1e2, 18446744073709551616, "x\u00e9", true, null], "b": {}} )", events);
    QVERIFY2(read, read.error.c_str());
    QCOMPARE(QString::fromStdString(events.log),
             QString("{ k:a [ u1 i-2 d1.5 d100.0 d1.8446744073709552e+19 s:x\u00e9 true null ]8 k:b { }0 }2"));
}

// Three events are allowed: the bracket, 1 and 2. The word after the list would be an error of its
// own, but the reading ends before it, and stopped() tells the two failures apart.
void TestJsonIo::handler_stops_the_reading()
{
    EventLog events;
    events.stop_after = 3;
    json::EventReader reader(R"([1, 2, 3, 4] trailing)");
    QVERIFY(!reader.read(events));
    QVERIFY(reader.stopped());
    QCOMPARE(QString::fromStdString(events.log), QString("[ u1 u2"));
    QCOMPARE(reader.offset(), size_t(5)); // just past the 2
}

void TestJsonIo::deepest_nesting_reads_and_writes()
{
    const QByteArray text = QByteArray(256, '[') + QByteArray(256, ']');
    json::Document d;
    QVERIFY(json::parse(text.toStdString(), d));
    // The written form's indentation grows with the depth; the bound keeps it to this.
    const std::string out = json::write(d, 4);
    // With 4 spaces a level, the 255 outer opening lines take 4 × (0 + 1 + ... + 254) + 2 × 255 =
    // 130050 bytes, the closing lines as many, and the innermost "[]" 1020 + 2. Together that is
    // 261122.
    QCOMPARE(out.size(), size_t(261122));
    json::Document back;
    QVERIFY(json::parse(out, back));
    QVERIFY(back == d);
}

void TestJsonIo::reads_numbers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("written"); // the value as the writer writes it back
    QTest::newRow("many zero decimals") << QByteArray("0.00000000000000000000000000") << "0.0";
    QTest::newRow("0e40") << QByteArray("0e40") << "0.0";
    QTest::newRow("0e308") << QByteArray("0E+308") << "0.0";
    // The 5 is the 71st digit, so the value is just under 10^71 × 10^200 and rounds to 1e+271. The
    // digits alone are far more than a double or a 64-bit integer holds.
    QTest::newRow("seventy nines then 5e200")
        << QByteArray(70, '9') + "5e200" << "1e+271";
    QTest::newRow("tenth") << QByteArray("0.1") << "0.1";
    QTest::newRow("2.675") << QByteArray("2.675") << "2.675";
    QTest::newRow("sum text") << QByteArray("0.30000000000000004") << "0.30000000000000004";
    QTest::newRow("exponent only") << QByteArray("1E2") << "100.0";
    QTest::newRow("largest") << QByteArray("1.7976931348623157e308") << "1.7976931348623157e+308";
    QTest::newRow("largest, rounded down") << QByteArray("1.7976931348623158e308") << "1.7976931348623157e+308";
    QTest::newRow("smallest") << QByteArray("4.9406564584124654e-324") << "5e-324";
    // Half the smallest double is about 2.47032822920623272e-324. This text lies above it and
    // rounds up to the smallest; the next row, ending in 7, lies below and rounds to zero.
    QTest::newRow("just above half the smallest") << QByteArray("2.4703282292062328e-324") << "5e-324";
    QTest::newRow("just below half the smallest") << QByteArray("2.4703282292062327e-324") << "0.0";
    QTest::newRow("far below") << QByteArray("1e-400") << "0.0";
    QTest::newRow("far below, negative") << QByteArray("-1e-400") << "-0.0";
    // The value is 10^-501, made small by its digits alone with no exponent to give it away.
    QTest::newRow("long fraction, far below")
        << QByteArray("0.") + QByteArray(500, '0') + "1" << "0.0";
    // This is exactly 1 + 2^-53, halfway between 1 and the next double, and a tie goes to the even
    // one, 1.0. The next row differs only in its last digit and must round up, so no digit may be
    // dropped in reading.
    QTest::newRow("tie to even, down")
        << QByteArray("1.00000000000000011102230246251565404236316680908203125") << "1.0";
    QTest::newRow("past the tie, up")
        << QByteArray("1.00000000000000011102230246251565404236316680908203126") << "1.0000000000000002";
    // A double cannot hold 2^53 + 1, so the digits survive only if the number is kept as an
    // integer.
    QTest::newRow("2^53 + 1 stays whole") << QByteArray("9007199254740993") << "9007199254740993";
    QTest::newRow("least int64") << QByteArray("-9223372036854775808") << "-9223372036854775808";
    QTest::newRow("below int64") << QByteArray("-9223372036854775809") << "-9.223372036854776e+18";
    QTest::newRow("greatest uint64") << QByteArray("18446744073709551615") << "18446744073709551615";
    QTest::newRow("past uint64") << QByteArray("18446744073709551616") << "1.8446744073709552e+19";
    // Without a point or exponent this is an integer, and an integer zero has no sign. The next
    // row is a double and keeps it.
    QTest::newRow("minus zero, whole") << QByteArray("-0") << "0";
    QTest::newRow("minus zero") << QByteArray("-0.0") << "-0.0";
}

void TestJsonIo::reads_numbers()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, written);
    json::Document d;
    const Status parsed = json::parse(text.toStdString(), d);
    QVERIFY2(parsed, parsed.error.c_str());
    // The written text is compared because it shows more than the value does: 0.0 equals -0.0 and
    // 100 equals 100.0 as numbers, but their texts differ.
    QCOMPARE(QString::fromStdString(json::write(d, 4)), written);
}

namespace {

// A JSON number text of one of the forms files hold or a hand could type.
std::string random_number(QRandomGenerator& rng)
{
    // JSON allows no leading zero in a whole part, so on request the first digit is drawn from 1
    // to 9. A fraction may begin with zeros.
    const auto digits = [&](int n, bool leading_nonzero) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += char('0' + (i == 0 && leading_nonzero ? 1 + rng.bounded(9) : rng.bounded(10)));
        return s;
    };
    // The longest text put here has a sign, a digit, a point, 25 decimals and an exponent such as
    // e-308: 1 + 1 + 1 + 25 + 5 = 33 characters.
    char buffer[64];
    // The values 2 and 3 both go to the default, so about half of the texts are free forms.
    switch (rng.bounded(4)) {
    case 0: { // a random double written shortest, or with 17 or 25 digits
        double d;
        do {
            // Any 64 bits are taken as a double, which spreads the values over the whole range of
            // exponents. NaN and the infinities are drawn again, as JSON cannot write them.
            const quint64 bits = rng.generate64();
            std::memcpy(&d, &bits, sizeof d);
        } while (!std::isfinite(d));
        const int form = rng.bounded(3);
        if (form == 0)
            return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, d).ptr);
        // Written as JSON writes numbers, whatever the C library's locale.
        const auto end = form == 1 ? std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::general, 17)
                                   : std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::scientific, 25);
        // to_chars writes no closing NUL; the end it returns bounds the text.
        return std::string(buffer, end.ptr);
    }
    case 1: { // money-like amounts
        // Whole part and cents are printed as two integers with a literal point between them, so a
        // locale with a decimal comma changes nothing.
        std::snprintf(buffer, sizeof buffer, "%s%u.%02u", rng.bounded(4) == 0 ? "-" : "", rng.bounded(10000000u),
                      rng.bounded(100u));
        return buffer;
    }
    default: { // free forms: long digit runs, exponents near and past both ends
        std::string s = rng.bounded(3) == 0 ? "-" : "";
        const bool zero_int = rng.bounded(3) == 0;
        s += zero_int ? "0" : digits(1 + rng.bounded(40), true);
        // Tells whether any digit is not zero, which sets the exponent's range below: -400 to 400
        // for a nonzero number, enough to pass both ends of a double, and 0 to 308 for a zero.
        bool nonzero = !zero_int;
        if (zero_int || rng.bounded(2)) {
            std::string fraction = digits(1 + rng.bounded(40), false);
            nonzero = nonzero || fraction.find_first_not_of('0') != std::string::npos;
            s += '.' + fraction;
        }
        if (rng.bounded(3)) {
            // The parser's own grammar check refuses a zero with an exponent
            // past 308 before the number's text is handed over.
            const int exponent = int(rng.bounded(nonzero ? 801 : 309)) - (nonzero ? 400 : 0);
            s += rng.bounded(2) ? 'e' : 'E';
            s += exponent < 0 ? "-" : (rng.bounded(2) ? "+" : "");
            s += std::to_string(std::abs(exponent));
        }
        return s;
    }
    }
}

} // namespace

// Compares the parser with the standard library on 100000 generated texts. An integer that fits 64
// bits must stay an integer of the same value; everything else must be the double from_chars
// gives, or be refused when it is too large.
void TestJsonIo::numbers_match_from_chars()
{
    // strtod, in the C locale, tells too large from too small where from_chars
    // answers only "out of range".
    const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    // The fixed seed gives the same texts on every run, so a failure can be repeated and the
    // counts checked at the end do not vary.
    QRandomGenerator rng(20240609);
    int refused = 0, underflowed = 0, integers = 0;
    for (int n = 0; n < 100000; ++n) {
        const std::string text = random_number(rng);
        const char* first = text.data();
        const char* last = first + text.size();
        json::Document d;
        const Status parsed = json::parse(text, d);
        const QByteArray why = QByteArray::fromStdString(text + ": " + parsed.error);

        // An integer too long for 64 bits fails the from_chars call inside and falls through to
        // the check for doubles, which is how the parser must read it.
        if (text.find_first_of(".eE") == std::string::npos) {
            std::int64_t i = 0;
            std::uint64_t u = 0;
            if (text[0] == '-' ? std::from_chars(first, last, i).ec == std::errc()
                               : std::from_chars(first, last, u).ec == std::errc()) {
                ++integers;
                QVERIFY2(parsed && !d.IsDouble(), why.constData());
                QVERIFY2(text[0] == '-' ? d.GetInt64() == i : d.GetUint64() == u, why.constData());
                continue;
            }
        }
        double expected = 0;
        const auto r = std::from_chars(first, last, expected);
        QVERIFY2(r.ptr == last, why.constData());
        if (r.ec == std::errc::result_out_of_range) {
            // strtod sets errno on a range error but does not clear it on success, so an old value
            // must be removed first.
            errno = 0;
            expected = strtod_l(first, nullptr, c_locale);
            QCOMPARE(errno, ERANGE);
            // An infinite result means too large, which must be refused. A number too small is
            // accepted instead, as the zero or tiny double strtod gives.
            if (std::isinf(expected)) {
                ++refused;
                QVERIFY2(!parsed, why.constData());
                QVERIFY2(parsed.error.find("Number too big") != std::string::npos, why.constData());
                continue;
            }
            ++underflowed;
        }
        QVERIFY2(parsed && d.IsDouble(), why.constData());
        const double got = d.GetDouble();
        // The bytes are compared, so not even the last bit may differ and -0.0 is not taken for
        // 0.0.
        QVERIFY2(std::memcmp(&got, &expected, sizeof got) == 0, why.constData());
    }
    freelocale(c_locale);
    // Every kind of case was met.
    QVERIFY(refused > 100 && underflowed > 100 && integers > 100);
}

namespace {

std::string random_text(QRandomGenerator& rng)
{
    using namespace std::literals;
    // The pieces are those a writer or reader could get wrong: characters that need escapes, signs
    // of JSON's own, and UTF-8 of two to four bytes. The sv suffix keeps the NUL piece one byte
    // long; as a plain C string it would be empty.
    static const std::string_view pieces[] = {"a"sv,  "Z"sv,    " "sv,    "\""sv, "\\"sv, "/"sv, "\n"sv,
                                              "\t"sv, "\x01"sv, "\x1f"sv, "\x7f"sv, "\0"sv, "é"sv, "Đ"sv,
                                              "乳"sv, "🔄"sv,    "{}"sv,   "[,]"sv, ":"sv};
    std::string s;
    for (int n = rng.bounded(8); n > 0; --n)
        s += pieces[rng.bounded(int(std::size(pieces)))];
    return s;
}

// Fills v with a random value, using the document's allocator for all that lies below it. From
// depth 6 on only the cases 0 to 6 are drawn, which hold no other values, so the recursion ends.
void random_value(QRandomGenerator& rng, json::Value& v, json::Allocator& alloc, int depth)
{
    switch (rng.bounded(depth >= 6 ? 7 : 9)) {
    case 0: v.SetNull(); break;
    case 1: v.SetBool(rng.bounded(2)); break;
    case 2: v.SetInt64(std::int64_t(rng.generate64())); break;
    case 3: v.SetUint64(rng.generate64()); break;
    case 4: {
        double d;
        do {
            const quint64 bits = rng.generate64();
            std::memcpy(&d, &bits, sizeof d);
        } while (!std::isfinite(d));
        v.SetDouble(d);
        break;
    }
    case 5: v.SetDouble(double(rng.bounded(1000000)) / 100); break;
    case 6: v = json::string(random_text(rng), alloc); break;
    case 7:
        v.SetArray();
        for (int n = rng.bounded(5); n > 0; --n) {
            json::Value item;
            random_value(rng, item, alloc, depth + 1);
            v.PushBack(item, alloc);
        }
        break;
    default:
        v.SetObject();
        for (int n = rng.bounded(5); n > 0; --n) {
            json::Value item;
            random_value(rng, item, alloc, depth + 1);
            const std::string key = random_text(rng);
            if (!json::member(v, key)) // duplicate names do not compare
                v.AddMember(json::string(key, alloc), item, alloc);
        }
    }
}

} // namespace

void TestJsonIo::round_trip_of_generated_documents()
{
    QRandomGenerator rng(7);
    for (int n = 0; n < 3000; ++n) {
        json::Document doc;
        random_value(rng, doc, doc.GetAllocator(), 0);
        // Indent 0 still breaks lines, it just adds no spaces, as the texts expected in
        // large_file_reads_as_text show.
        for (int indent : {0, 2, 4}) {
            const std::string text = json::write(doc, indent);
            json::Document back;
            const Status parsed = json::parse(text, back);
            QVERIFY2(parsed, (text + ": " + parsed.error).c_str());
            // RapidJSON's == takes 1 and 1.0 as equal, so this alone would not notice a number
            // that changed its type.
            QVERIFY2(back == doc, text.c_str());
            // Same types and the same doubles, minus zero included.
            QCOMPARE(json::write(back, indent), text);
        }
    }
}

// The names are out of alphabetical order, and 1 and 100.0 differ in type, so sorting the members
// or merging the number types would change the text.
void TestJsonIo::keeps_member_order_and_values()
{
    const std::string text = "{\n    \"z\": 1,\n    \"a\": 100.0,\n    \"m\": \"x\",\n    \"b\": 12.5\n}";
    json::Document d;
    QVERIFY(json::parse(text, d));
    QCOMPARE(json::write(d, 4), text);
}

void TestJsonIo::replaces_file_whole()
{
    TestEnv env;
    const QString path = env.work_file("out.json");
    // The old content is the longer one, so a write over it that did not cut the file would leave
    // its tail behind.
    write_bytes(path, "old content that is longer than the new one");
    QVERIFY(json::write_file(path, "[]"));
    QCOMPARE(read_bytes(path), QByteArray("[]"));
    // A lone surrogate in memory would make the next start refuse the file.
    const Status invalid = json::write_file(path, "[\"Caf\xED\xB0\x80" "e\"]");
    QVERIFY(!invalid);
    QCOMPARE(QString::fromStdString(invalid.error), QString("the text to write is not valid UTF-8"));
    QCOMPARE(read_bytes(path), QByteArray("[]"));
    // The refused write must leave no temporary file beside the old one.
    QCOMPARE(QDir(env.work()).entryList(QDir::Files), QStringList({"out.json"}));
    // The folder does not exist and is not made for the write. The error's wording is left open.
    const Status failed = json::write_file(env.work_file("missing/out.json"), "[]");
    QVERIFY(!failed);
    QVERIFY(!failed.error.empty());
    json::Document d;
    QVERIFY(!json::read_file(env.work_file("absent.json"), d));
}

// A reader of many files hands the same array to each: it holds each file's bytes exactly.
void TestJsonIo::reads_files_into_one_array()
{
    TestEnv env;
    // The sizes fall from 70000 bytes to 3 and to none, then rise again, so bytes left over from a
    // longer file would show.
    const QByteArray files[] = {QByteArray(70000, 'x'), "[1]", "", QByteArray("{\"a\": \"\xC5\xA1\"}")};
    QByteArray bytes;
    for (int i = 0; i < 4; ++i) {
        const QString path = env.work_file(QString("f%1.json").arg(i));
        write_bytes(path, files[i]);
        QVERIFY(json::read_bytes(path, bytes));
        QCOMPARE(bytes, files[i]);
    }
    const Status absent = json::read_bytes(env.work_file("absent.json"), bytes);
    QCOMPARE(QString::fromStdString(absent.error), QString("No such file or directory"));
    // A folder exists but has no bytes to read, so this must fail as well and not give an empty
    // array.
    QVERIFY(!json::read_bytes(env.work(), bytes)); // a folder
}

// A value far larger than one piece is written as write() lays it out; text
// that is not UTF-8 in a late piece leaves the old file and no temporary.
void TestJsonIo::writes_large_value_in_pieces()
{
    TestEnv env;
    json::Document doc(rapidjson::kArrayType);
    auto& a = doc.GetAllocator();
    for (int i = 0; i < 20000; ++i) {
        json::Value r(rapidjson::kObjectType);
        // Quotes, a line break and characters of several bytes make the written length differ from
        // the raw one, wherever a piece happens to end.
        r.AddMember("name", json::string("Čaj \"" + std::to_string(i) + "\"\n绿茶", a), a);
        r.AddMember("price", 0.5 + i, a);
        r.AddMember("tags", json::Value(rapidjson::kArrayType).PushBack(i, a), a);
        doc.PushBack(r, a);
    }
    const std::string text = json::write(doc, 4);
    QVERIFY(text.size() > 1000000);
    const QString path = env.work_file("big.json");
    QVERIFY(json::write_value_file(path, doc, 4));
    QVERIFY(read_bytes(path) == QByteArray::fromStdString(text));

    // The bytes ED B0 80 are the surrogate U+DC00 put into UTF-8 form, which UTF-8 forbids. They
    // stand in the last record, so the fault comes up after nearly everything has been laid out.
    // The literal is split because the "e" would otherwise be read as a further hex digit.
    doc[19999]["name"] = json::string("Caf\xED\xB0\x80" "e", a);
    const Status invalid = json::write_value_file(path, doc, 4);
    QCOMPARE(QString::fromStdString(invalid.error), QString("the text to write is not valid UTF-8"));
    QVERIFY(read_bytes(path) == QByteArray::fromStdString(text));
    QCOMPARE(QDir(env.work()).entryList(QDir::Files), QStringList({"big.json"}));
}

// A file is read piece by piece; it is refused as its text is, for the same reason.
void TestJsonIo::file_reader_refuses_as_parse()
{
    QFETCH(QByteArray, text);
    TestEnv env;
    write_bytes(env.work_file("in.json"), text);
    json::Document parsed, read;
    const Status from_text = json::parse(std::string_view(text.constData(), size_t(text.size())), parsed);
    const Status from_file = json::read_file(env.work_file("in.json"), read);
    QVERIFY(!from_file);
    QCOMPARE(QString::fromStdString(from_file.error), QString::fromStdString(from_text.error));
    // A refused file leaves a null document, not the part read before the error.
    QVERIFY(read.IsNull());
}

void TestJsonIo::file_reader_across_pieces_data()
{
    QTest::addColumn<QByteArray>("last");  // the list's last element
    QTest::addColumn<QByteArray>("after"); // what follows the list
    QTest::addColumn<QString>("reason");   // empty: the file reads
    QTest::newRow("reads") << QByteArray("1.5") << QByteArray("\n") << "";
    QTest::newRow("not UTF-8") << QByteArray("\"caf\xE9\"") << QByteArray() << "not valid UTF-8";
    // These are the first two bytes of a three-byte character; the list's closing bracket follows
    // where the third should be.
    QTest::newRow("a character cut at the end") << QByteArray("\"\xE7\xBB") << QByteArray() << "not valid UTF-8";
    QTest::newRow("lone surrogate") << QByteArray(R"("x\udc00")") << QByteArray() << "lone surrogate";
    QTest::newRow("number too big") << QByteArray("1e400") << QByteArray() << "Number too big";
    QTest::newRow("nested too deep") << QByteArray(300, '[') + QByteArray(300, ']') << QByteArray() << "nested deeper";
    QTest::newRow("text after") << QByteArray("1") << QByteArray(" x") << "must not be followed";
    QTest::newRow("NUL after") << QByteArray("1") << QByteArray(" \0", 2) << "NUL byte";
}

// Far beyond the first piece, with characters of two to four bytes cut by the
// pieces' ends: the same document or the same reason (and place) as the text.
void TestJsonIo::file_reader_across_pieces()
{
    QFETCH(QByteArray, last);
    QFETCH(QByteArray, after);
    QFETCH(QString, reason);
    QByteArray text = "[";
    // The filler of 0 to 6 letters and the growing number vary the length of the elements, so the
    // ends of the pieces fall at different places in them.
    for (int i = 0; text.size() < 400000; ++i)
        text += "\"" + QByteArray(i % 7, 'a') + "绿茶 Čaj 😀 \\n " + QByteArray::number(i) + "\", ";
    text += last + "]" + after;
    TestEnv env;
    write_bytes(env.work_file("in.json"), text);
    json::Document parsed, read;
    const Status from_text = json::parse(std::string_view(text.constData(), size_t(text.size())), parsed);
    const Status from_file = json::read_file(env.work_file("in.json"), read);
    // On success both errors are compared too; on failure the place must be counted from the start
    // of the file, not of the piece.
    QCOMPARE(QString::fromStdString(from_file.error), QString::fromStdString(from_text.error));
    QVERIFY2(QString::fromStdString(from_file.error).contains(reason), from_file.error.c_str());
    QCOMPARE(from_file.ok, reason.isEmpty());
    if (from_file)
        QVERIFY(json::write(read, 1) == json::write(parsed, 1));
}

// A \u escape whose backslash ends one piece of the file and whose "u" starts
// the next is still found: the lone surrogate it makes is refused.
void TestJsonIo::file_reader_finds_escapes_cut_by_pieces()
{
    TestEnv env;
    // The backslash is at byte filler + 2, so the loop moves it from 65522 to 65542, across the 64
    // KiB mark. With filler 65533 it is byte 65535 and the "u" is byte 65536.
    for (int filler = 65520; filler <= 65540; ++filler) {
        const QByteArray text = "[\"" + QByteArray(filler, 'a') + "\\udc00\"]";
        write_bytes(env.work_file("in.json"), text);
        json::Document read;
        const Status from_file = json::read_file(env.work_file("in.json"), read);
        // The reported place is just past the text's closing quote: 2 bytes for the bracket and
        // quote, the filler, 6 for the escape and 1 for the quote. A filler of 65520 gives byte
        // 65529.
        QCOMPARE(QString::fromStdString(from_file.error),
                 "A text holds a lone surrogate escape (\\uD800 to \\uDFFF). (at byte " + QString::number(filler + 9)
                     + ")");
    }
}

void TestJsonIo::large_file_reads_as_text_data()
{
    QTest::addColumn<QByteArray>("after"); // what follows the records in the list
    QTest::addColumn<QString>("reason");   // empty: the file reads
    QTest::newRow("reads") << QByteArray("]") << "";
    QTest::newRow("lone surrogate at the end") << QByteArray(R"(, "x\udc00"])") << "lone surrogate";
    // The text ends where a member's value is due, so the reader fails at the very end, after
    // 100000 good records.
    QTest::newRow("cut short") << QByteArray(", {\"code\": ") << "Invalid value.";
}

// A file of several MiB (its document in memory of its own): the same document
// as its text gives, or the same reason; the document then takes a record made
// with its allocator and keeps every value when swapped into another one.
void TestJsonIo::large_file_reads_as_text()
{
    QFETCH(QByteArray, after);
    QFETCH(QString, reason);
    QByteArray text = "[";
    for (int i = 0; i < 100000; ++i)
        text += (i ? ", " : "") + QByteArray("{\"code\": \"P") + QByteArray::number(i) + "\", \"name\": \"Čaj od nane "
                + QByteArray::number(i) + "\", \"price\": " + QByteArray::number(i) + ".25}";
    text += after;
    QVERIFY(text.size() > 5000000);
    TestEnv env;
    write_bytes(env.work_file("in.json"), text);
    json::Document parsed;
    // Declared outside the block so that it outlives the document read there.
    json::Document kept;
    {
        json::Document read;
        const Status from_text = json::parse(std::string_view(text.constData(), size_t(text.size())), parsed);
        const Status from_file = json::read_file(env.work_file("in.json"), read);
        QCOMPARE(QString::fromStdString(from_file.error), QString::fromStdString(from_text.error));
        QVERIFY2(QString::fromStdString(from_file.error).contains(reason), from_file.error.c_str());
        QCOMPARE(from_file.ok, reason.isEmpty());
        if (!from_file) {
            QVERIFY(read.IsNull());
            return;
        }
        QVERIFY(json::write(read, 0) == json::write(parsed, 0));
        // A value added to a document must come from that document's allocator, or its memory
        // could be freed while the document still points to it.
        auto& a = read.GetAllocator();
        json::Value added(rapidjson::kObjectType);
        added.AddMember("code", json::string("N-1", a), a);
        added.AddMember("name", json::string("Novi čaj 绿茶, dodat posle čitanja", a), a);
        read.PushBack(added, a);
        // Swapping documents exchanges their allocators along with the values, so the records stay
        // valid when read is destroyed at the end of the block.
        kept.Swap(read);
    }
    QCOMPARE(kept.Size(), rapidjson::SizeType(100001));
    // The last record from the file is looked at after that destruction, and then the added one,
    // which shows that both kinds of memory moved along.
    QCOMPARE(QString::fromStdString(json::write(kept[99999], 0)),
             QString("{\n\"code\": \"P99999\",\n\"name\": \"Čaj od nane 99999\",\n\"price\": 99999.25\n}"));
    QCOMPARE(QString::fromStdString(json::write(kept[100000], 0)),
             QString("{\n\"code\": \"N-1\",\n\"name\": \"Novi čaj 绿茶, dodat posle čitanja\"\n}"));
}

// The class with Q_OBJECT is declared in a source file, so the moc output has to be included after
// it.
TILLORY_TEST_MAIN(TestJsonIo)
#include "tst_json_io.moc"
