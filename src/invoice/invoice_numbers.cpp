/*
 * Turns a pattern into invoice numbers, reads running numbers back out of saved ones and searches
 * for the next free number. The pattern is cut at its first running token, the text on both sides
 * is filled from the invoice date, and a saved number counts only when exactly those texts
 * surround plain digits. The search starts one above the greatest running number and steps past
 * candidates whose cleaned file name is taken. TakenNames answers that from sorted hashes, which
 * have to change in step with its two lists.
 */
#include "invoice/invoice_numbers.h"

#include "invoice/invoice_files.h"
#include "invoice/saved_invoice.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Beyond 19 digits a running number no longer fits 64 bits; such a number is
// not one the pattern made.
constexpr int max_digits = 19;

const QRegularExpression& running_token()
{
    static const QRegularExpression token(QStringLiteral("\\{(N+)\\}"), QRegularExpression::CaseInsensitiveOption);
    return token;
}

QString two_digits(int value) { return QString::number(value % 100).rightJustified(2, QLatin1Char('0')); }

// `text` with the date's fields in place of {YYYY}, {YY} and {MM}, any case.
QString fill_date(QString text, const QDate& date)
{
    text.replace(QLatin1String("{YYYY}"), QString::number(date.year()).rightJustified(4, QLatin1Char('0')),
                 Qt::CaseInsensitive);
    text.replace(QLatin1String("{YY}"), two_digits(date.year()), Qt::CaseInsensitive);
    text.replace(QLatin1String("{MM}"), two_digits(date.month()), Qt::CaseInsensitive);
    return text;
}

// Only ASCII digits pass, so a sign or space that toULongLong would accept is refused. An empty
// text passes; running_between rules it out by length beforehand.
bool all_digits(QStringView text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

} // namespace

InvoiceNumberPattern::InvoiceNumberPattern(const QString& text) : pattern(text)
{
    if (pattern.trimmed().isEmpty())
        pattern = QString::fromLatin1(default_invoice_number_pattern);
    QRegularExpressionMatch match = running_token().match(pattern);
    if (!match.hasMatch()) {
        pattern += QStringLiteral("-{NNN}");
        // Matched again because the offsets must refer to the lengthened text: "{YYYY}" becomes
        // "{YYYY}-{NNN}", so running_at is 7, running_size 5 and digits 3. They are offsets before
        // any date is filled in, which is why before() and after() cut first and fill afterwards.
        match = running_token().match(pattern);
    }
    running_at = match.capturedStart(0);
    running_size = match.capturedLength(0);
    digits = std::min(match.capturedLength(1), max_digits);
}

QString InvoiceNumberPattern::before(const QDate& date) const { return fill_date(pattern.left(running_at), date); }

QString InvoiceNumberPattern::after(const QDate& date) const
{
    return fill_date(pattern.mid(running_at + running_size), date);
}

// Padding never shortens: for "{YYYY}-{NNN}" in 2024, running number 7 gives "2024-007" and 1000
// gives "2024-1000".
QString InvoiceNumberPattern::number(const QDate& date, std::uint64_t running) const
{
    return before(date) + QString::number(running).rightJustified(digits, QLatin1Char('0')) + after(date);
}

std::optional<std::uint64_t> InvoiceNumberPattern::running_number(const QString& number, const QDate& date) const
{
    return running_between(number, before(date), after(date));
}

std::optional<std::uint64_t> InvoiceNumberPattern::running_between(const QString& number, const QString& head,
                                                                  const QString& tail) const
{
    const int size = number.size() - head.size() - tail.size();
    // `digits` is at least 1, so the negative size of a number shorter than head and tail together
    // is refused before the middle is cut. With "{YYYY}-{NNN}" in 2024, "2024-07" has size 2 and
    // does not fit, while "2024-1000" has size 4 and gives 1000.
    if (size < digits || size > max_digits || !number.startsWith(head) || !number.endsWith(tail))
        return std::nullopt;
    const QStringView middle = QStringView(number).mid(head.size(), size);
    if (!all_digits(middle))
        return std::nullopt;
    // Cannot overflow: nineteen nines stay below the unsigned 64-bit limit of about 1.8e19.
    return middle.toString().toULongLong();
}

bool InvoiceNumberPattern::fits_file_name() const
{
    // The longest texts the date fields give: a four-digit year, two-digit month.
    const QDate widest(9999, 12, 31);
    // Running numbers outgrow their padding, so {NNN} is measured with nine digits, and a token of
    // twelve N with twelve.
    const int shown_digits = std::max(digits, 9);
    const QString longest =
        before(widest) + QString(shown_digits, QLatin1Char('9')) + after(widest);
    return number_fits_file_name(longest);
}

namespace {

bool plain_character(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('_');
}

// A number of plain letters, digits and dashes, too long for a device name and
// short enough, is its own file stem, as most numbers are.
bool plain_number(const QString& number)
{
    return number.size() >= 5 && number.size() <= 64 && std::all_of(number.begin(), number.end(), plain_character);
}

// FNV-1a over the UTF-16 units of a text as it case folds, fed piece by piece.
struct FoldedHash {
    quint64 value = 14695981039346656037ULL;

    void unit(char16_t u)
    {
        value ^= u;
        value *= 1099511628211ULL;
    }
    // The state carries over between calls, so a text fed in pieces hashes as it would whole,
    // provided no piece ends inside a surrogate pair.
    FoldedHash& add(QStringView text)
    {
        for (int i = 0; i < text.size(); ++i) {
            uint c = text[i].unicode();
            if (c < 0x80) { // most names: ASCII, folded as lower case
                unit(char16_t(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
                continue;
            }
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                c = QChar::toCaseFolded(QChar::surrogateToUcs4(char16_t(c), text[i + 1].unicode()));
                ++i;
            } else {
                c = QChar::toCaseFolded(c);
            }
            if (QChar::requiresSurrogates(c)) {
                unit(QChar::highSurrogate(c));
                unit(QChar::lowSurrogate(c));
            } else {
                unit(char16_t(c));
            }
        }
        return *this;
    }
};

quint64 hash_of_number(const QString& number)
{
    if (!plain_number(number))
        return FoldedHash().add(saved_invoice_file_name(number)).value;
    return FoldedHash().add(u"invoice_").add(number).add(u".json").value;
}

} // namespace

std::uint64_t greatest_running_number(const InvoiceNumberPattern& numbers, const QString& head, const QString& tail,
                                      const QStringList& saved)
{
    std::uint64_t greatest = 0;
    for (const QString& number : saved) {
        // Where the pattern shows the year or month, numbers of another period lack this head or
        // tail and are skipped, so a new period gives 0 and its search starts at 1.
        if (const std::optional<std::uint64_t> running = numbers.running_between(number, head, tail))
            greatest = std::max(greatest, *running);
    }
    return greatest;
}

TakenNames::TakenNames(const QStringList& saved, const QStringList& file_names) : saved(saved), names(file_names)
{
    hashes.reserve(room_for_saved_invoices(size_t(saved.size() + file_names.size())));
    for (const QString& number : saved)
        hashes.push_back(hash_of_number(number));
    for (const QString& name : file_names)
        hashes.push_back(FoldedHash().add(name).value);
    std::sort(hashes.begin(), hashes.end());
    // Equal hashes are neighbours after the sort, so each run counts once: 3, 3, 7 gives 2. An
    // invoice whose number cleans to its own file name contributes two equal hashes.
    for (size_t i = 0; i < hashes.size(); ++i)
        distinct += i == 0 || hashes[i] != hashes[i - 1];
}

void TakenNames::add_hash(quint64 hash)
{
    const auto at = std::lower_bound(hashes.begin(), hashes.end(), hash);
    // Counted before the insertion, which invalidates `at`. A repeated hash is still stored, so
    // removing one holder leaves the name taken by the other.
    if (at == hashes.end() || *at != hash)
        ++distinct;
    hashes.insert(at, hash);
}

void TakenNames::remove_hash(quint64 hash)
{
    const auto at = std::lower_bound(hashes.begin(), hashes.end(), hash);
    if (at == hashes.end() || *at != hash)
        return;
    // lower_bound gives the first of equal hashes, so checking its successor is enough. From 3, 3,
    // 7, removing 3 leaves `distinct` at 2; removing it again lowers it to 1.
    const bool last = std::next(at) == hashes.end() || *std::next(at) != hash;
    hashes.erase(at);
    if (last)
        --distinct;
}

void TakenNames::add(const QString& file_name, bool has_number, const QString& number)
{
    if (has_number) {
        saved << number;
        add_hash(hash_of_number(number));
    }
    names << file_name;
    add_hash(FoldedHash().add(file_name).value);
}

void TakenNames::remove(const QString& file_name, bool has_number, const QString& number)
{
    // The hash goes only when the list held the text; otherwise an unmatched removal could drop
    // the hash of another invoice with the same file name.
    if (has_number && saved.removeOne(number))
        remove_hash(hash_of_number(number));
    if (names.removeOne(file_name))
        remove_hash(FoldedHash().add(file_name).value);
}

// `folded` must already be case folded, since the final comparisons fold only the stored side. An
// absent hash ends the question without going through the lists.
bool TakenNames::contains(const QString& folded) const
{
    if (!std::binary_search(hashes.begin(), hashes.end(), FoldedHash().add(folded).value))
        return false;
    // A hash met: the names themselves tell.
    return std::any_of(names.begin(), names.end(), [&](const QString& name) { return name.toCaseFolded() == folded; })
           || std::any_of(saved.begin(), saved.end(), [&](const QString& number) {
                  return saved_invoice_file_name(number).toCaseFolded() == folded;
              });
}

QString next_invoice_number(const QString& pattern, const QDate& invoice_date, const QStringList& saved,
                            const QStringList& file_names)
{
    return next_invoice_number(pattern, invoice_date, saved, TakenNames(saved, file_names));
}

QString next_invoice_number(const QString& pattern, const QDate& invoice_date, const QStringList& saved,
                            const TakenNames& taken)
{
    const InvoiceNumberPattern numbers(pattern);
    return next_invoice_number(
        pattern, invoice_date,
        greatest_running_number(numbers, numbers.before(invoice_date), numbers.after(invoice_date), saved), taken);
}

QString next_invoice_number(const QString& pattern, const QDate& invoice_date, std::uint64_t greatest,
                            const TakenNames& taken)
{
    const InvoiceNumberPattern numbers(pattern);
    std::uint64_t running = greatest + 1;
    // Each number passed over is one of the names taken, unless two numbers
    // clean to one name: then no number of the pattern is free and the search stops.
    for (size_t tries = 0; tries <= taken.size(); ++tries, ++running) {
        // The loop allows one try more than there are names: with 2 taken, 3 candidates with
        // different file names cannot all be taken.
        const QString next = numbers.number(invoice_date, running);
        if (!taken.contains(saved_invoice_file_name(next).toCaseFolded()))
            return next;
    }
    return {};
}
