#include "invoice/invoice_numbers.h"

#include "invoice/invoice_files.h"

#include <QRegularExpression>
#include <QSet>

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

QString InvoiceNumberPattern::number(const QDate& date, std::uint64_t running) const
{
    return before(date) + QString::number(running).rightJustified(digits, QLatin1Char('0')) + after(date);
}

std::optional<std::uint64_t> InvoiceNumberPattern::running_number(const QString& number, const QDate& date) const
{
    const QString head = before(date);
    const QString tail = after(date);
    const int size = number.size() - head.size() - tail.size();
    if (size < digits || size > max_digits || !number.startsWith(head) || !number.endsWith(tail))
        return std::nullopt;
    const QStringView middle = QStringView(number).mid(head.size(), size);
    if (!all_digits(middle))
        return std::nullopt;
    return middle.toString().toULongLong();
}

bool InvoiceNumberPattern::fits_file_name() const
{
    // The longest texts the date fields give: a four-digit year, two-digit month.
    const QDate widest(9999, 12, 31);
    const int shown_digits = std::max(digits, 9);
    const QString longest =
        before(widest) + QString(shown_digits, QLatin1Char('9')) + after(widest);
    return number_fits_file_name(longest);
}

QString next_invoice_number(const QString& pattern, const QDate& invoice_date, const QStringList& saved,
                            const QStringList& file_names)
{
    const InvoiceNumberPattern numbers(pattern);
    std::uint64_t greatest = 0;
    // Two numbers that clean to one file name would share the file; the case
    // is ignored as on the file systems that ignore it.
    QSet<QString> taken;
    for (const QString& number : saved) {
        if (const std::optional<std::uint64_t> running = numbers.running_number(number, invoice_date))
            greatest = std::max(greatest, *running);
        taken.insert(saved_invoice_file_name(number).toCaseFolded());
    }
    for (const QString& name : file_names)
        taken.insert(name.toCaseFolded());
    // Each number passed over is one of the names taken, unless two numbers
    // clean to one name: then no number of the pattern is free and the search stops.
    std::uint64_t running = greatest + 1;
    for (int tries = 0; tries <= taken.size(); ++tries, ++running) {
        const QString next = numbers.number(invoice_date, running);
        if (!taken.contains(saved_invoice_file_name(next).toCaseFolded()))
            return next;
    }
    return {};
}
