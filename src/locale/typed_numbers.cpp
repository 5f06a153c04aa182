/*
 * Turns a typed amount into decimal text or a double, and a double back into the text of a box.
 * ICU's strict reader for the locale tries first; what it refuses gets a second chance as plain
 * digits with one foreign mark. The double, the typing state and the count of decimals all derive
 * from that one decimal text, so they agree on what is a number. Readers are kept per thread and
 * locale.
 */
#include "locale/typed_numbers.h"

#include "locale/currency_helpers.h"

#include <unicode/decimfmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>

#include <QHash>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <memory>

namespace {

// The locale's strict decimal reader, made once per thread and locale; none
// when ICU cannot make one.
struct Reader {
    std::shared_ptr<icu::DecimalFormat> format;
    QChar point = '.';
    QChar group = ',';
};

// The reference points into the thread's hash, and adding another locale may move its entries, so
// finish with one reader before asking for the next. A locale that ICU refused is stored as well,
// with no format, and is not tried again.
const Reader& reader_for(const QString& locale)
{
    thread_local QHash<QString, Reader> readers;
    auto found = readers.find(locale);
    if (found != readers.end())
        return *found;
    Reader reader;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> made(
        icu::NumberFormat::createInstance(icu::Locale(locale.toUtf8().constData()), UNUM_DECIMAL, status));
    // The type is checked before release(), so an object of another class stays with the
    // unique_ptr and is freed.
    if (U_SUCCESS(status) && dynamic_cast<icu::DecimalFormat*>(made.get())) {
        reader.format.reset(static_cast<icu::DecimalFormat*>(made.release()));
        // Strict: a group mark only where groups are; no exponent ("1e5" is no amount).
        reader.format->setLenient(false);
        reader.format->setParseNoExponent(true);
        const icu::DecimalFormatSymbols* symbols = reader.format->getDecimalFormatSymbols();
        const icu::UnicodeString point = symbols->getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);
        const icu::UnicodeString group = symbols->getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol);
        if (point.length() == 1)
            reader.point = QChar(point.charAt(0));
        if (group.length() == 1)
            reader.group = QChar(group.charAt(0));
    }
    return *readers.insert(locale, reader);
}

bool space_like(QChar c) { return c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(' '); }

// The text as the reader takes it: trimmed; a plain space typed for a group
// mark that is a space of another kind.
QString cleaned(const QString& text, const Reader& reader)
{
    QString t = text.trimmed();
    if (space_like(reader.group))
        for (QChar& c : t)
            if (space_like(c))
                c = reader.group;
    return t;
}

// A decimal as ICU gives it ("1250.5", maybe "1.25E+3") in plain form.
std::string plain_decimal(std::string digits)
{
    // Text without an exponent goes through untouched; "1.25E+3" takes the way over a double and
    // comes out as "1250".
    if (digits.find_first_of("eE") == std::string::npos)
        return digits;
    double value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
    return std::string(buffer, end);
}

std::optional<std::string> read_with_icu(const QString& text, const Reader& reader)
{
    if (!reader.format)
        return std::nullopt;
    const icu::UnicodeString typed(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
    icu::Formattable read;
    icu::ParsePosition position(0);
    reader.format->parse(typed, read, position);
    // The parser stops at the first character it cannot use, so "12abc" ends at 2 of 5 and is
    // refused rather than read as 12.
    if (position.getIndex() != typed.length() || position.getErrorIndex() >= 0)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const icu::StringPiece digits = read.getDecimalNumber(status);
    if (U_FAILURE(status) || digits.empty())
        return std::nullopt;
    return plain_decimal(std::string(digits.data(), static_cast<size_t>(digits.length())));
}

// Digits with one separator that is not the locale's decimal mark: taken as
// the decimal mark when the locale could not read it as a group ("24.90" in German).
std::optional<std::string> read_plainly(const QString& text, const Reader& reader)
{
    static const QRegularExpression plain(R"(^(-?)(\d+)(?:([.,])(\d+))?$)");
    const QRegularExpressionMatch match = plain.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString mark = match.captured(3);
    if (!mark.isEmpty() && mark[0] == reader.point && reader.format)
        return std::nullopt; // the locale's own form, which it refused
    std::string out = (match.captured(1) + match.captured(2)).toStdString();
    // As ICU writes a decimal: no trailing zeros ("24.90" is 24.9).
    QString fraction = match.captured(4);
    // Zeros alone leave no fraction and no point: "5.00" in German becomes "5".
    while (fraction.endsWith('0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        out += '.' + fraction.toStdString();
    return out;
}

} // namespace

std::optional<std::string> read_typed_decimal(const QString& text, const QString& locale)
{
    const Reader& reader = reader_for(locale.isEmpty() ? QStringLiteral("en_US") : locale);
    const QString typed = cleaned(text, reader);
    if (typed.isEmpty())
        return std::nullopt;
    // ICU must come first: "1.250" in German is 1250, where the plain reading would make 1.25 of
    // it.
    if (std::optional<std::string> read = read_with_icu(typed, reader))
        return read;
    return read_plainly(typed, reader);
}

std::optional<double> read_typed_number(const QString& text, const QString& locale)
{
    const std::optional<std::string> digits = read_typed_decimal(text, locale);
    if (!digits)
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(digits->data(), digits->data() + digits->size(), value);
    // The whole text must be consumed and fit a double; one too large comes back as an error and
    // gives nothing.
    if (error != std::errc() || end != digits->data() + digits->size() || !std::isfinite(value))
        return std::nullopt;
    return value == 0 ? 0.0 : value; // no "-0"
}

TypedState typed_state(const QString& text, const QString& locale)
{
    if (read_typed_number(text, locale))
        return TypedState::Number;
    const Reader& reader = reader_for(locale.isEmpty() ? QStringLiteral("en_US") : locale);
    const QString typed = cleaned(text, reader);
    int position = 0;
    // Judges the characters, not their arrangement: an empty text or a lone "-" is Partial, and so
    // is "1,,2" in German, while "1-" is Refused because a sign counts in first place alone.
    for (const QChar c : typed) {
        const bool sign = position++ == 0 && (c == '-' || c == QChar(0x2212));
        if (!sign && !c.isDigit() && c != reader.point && c != reader.group && c != '.' && c != ',')
            return TypedState::Refused;
    }
    return TypedState::Partial;
}

int typed_decimals(const QString& text, const QString& locale)
{
    const std::optional<std::string> digits = read_typed_decimal(text, locale);
    if (!digits)
        return 0;
    // The point here is that of the decimal text, not the locale's: "1,25" in German reads as
    // "1.25" and gives 2, while "1.250" there is 1250 and gives 0.
    const size_t point = digits->find('.');
    return point == std::string::npos ? 0 : static_cast<int>(digits->size() - point - 1);
}

QString typed_number_text(double value, int decimals, const QString& locale, bool trim)
{
    QString plain = QString::number(value == 0 ? 0.0 : value, 'f', decimals);
    // Without the test for a point, "100" would lose its own zeros and become "1".
    if (trim && plain.contains('.')) {
        while (plain.endsWith('0'))
            plain.chop(1);
        if (plain.endsWith('.'))
            plain.chop(1);
    }
    // -0.4 with no decimals is rounded to "-0", which the test on the value above cannot catch.
    if (plain == QLatin1String("-0"))
        plain = QStringLiteral("0");
    return format_decimal_text(plain, locale);
}
