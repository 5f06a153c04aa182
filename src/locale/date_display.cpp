/*
 * Gives dates in two styles by language: a numeric pattern with the fields in the locale's order,
 * and the finished text of a date for a document. The pattern is derived from Qt's short format,
 * the text from an ICU pattern. Both start from locale_for_language, and both have a fixed form to
 * fall back on.
 */
#include "locale/date_display.h"

#include "locale/currency_helpers.h"

#include <QDateTime>
#include <QLocale>

#include <unicode/udat.h>
#include <unicode/udatpg.h>

#include <memory>

namespace {
bool is_field(QChar c) { return c == 'd' || c == 'M' || c == 'y'; }
} // namespace

// Widens the locale's short format to two-digit days and months and a four-digit year: "d.M.yy"
// gives order "dMy" and separator ".", hence "dd.MM.yyyy". Text after the last field is dropped.
QString date_display_format(const QString& language)
{
    const QString shortest = QLocale(locale_for_language(language)).dateFormat(QLocale::ShortFormat);
    // The fields in the locale's order, and what stands between the first two.
    QString order;
    QString separator;
    for (int i = 0; i < shortest.size(); ++i) {
        const QChar c = shortest[i];
        if (!is_field(c))
            continue;
        if (!order.contains(c))
            order += c;
        // Runs for the first field only: `j` skips its repeated letters, then collects everything
        // up to the next field, so a separator of several characters stays whole.
        if (order.size() == 1 && separator.isEmpty()) {
            int j = i;
            while (j < shortest.size() && shortest[j] == c)
                ++j;
            while (j < shortest.size() && !is_field(shortest[j]))
                separator += shortest[j++];
        }
    }
    // A format lacking one of the three fields, or with nothing after the first, cannot be rebuilt
    // this way.
    if (order.size() != 3 || separator.isEmpty())
        return "MM/dd/yyyy";
    QStringList fields;
    for (const QChar c : order)
        fields << (c == 'y' ? QStringLiteral("yyyy") : QString(2, c));
    return fields.join(separator);
}

namespace {

struct DateFormatClose {
    void operator()(UDateFormat* f) const { udat_close(f); }
};

// Bookkeepers of these languages write the month as a number, with two-digit
// day and month; the others spell the month.
bool numeric_month(const QString& language)
{
    return language == QLatin1String("de") || language == QLatin1String("sr") || language == QLatin1String("es");
}

} // namespace

QString document_date(const QDate& date, const QString& language)
{
    if (!date.isValid())
        return {};
    const QByteArray locale = locale_for_language(language).toLatin1();
    // A skeleton names the wanted fields and their widths; the generator supplies the locale's
    // order and punctuation.
    const char16_t* skeleton = numeric_month(language) ? u"yMMdd" : u"yMMMd";
    UErrorCode status = U_ZERO_ERROR;
    UDateTimePatternGenerator* generator = udatpg_open(locale.constData(), &status);
    UChar pattern[64];
    int32_t length = 0;
    if (U_SUCCESS(status))
        length = udatpg_getBestPattern(generator, reinterpret_cast<const UChar*>(skeleton), -1, pattern, 64, &status);
    // Closed here, ahead of the returns below, because no smart pointer owns it.
    if (generator)
        udatpg_close(generator);
    std::unique_ptr<UDateFormat, DateFormatClose> format;
    if (U_SUCCESS(status))
        format.reset(udat_open(UDAT_PATTERN, UDAT_PATTERN, locale.constData(), u"UTC", -1, pattern, length, &status));
    if (U_FAILURE(status) || !format)
        return date.toString(QStringLiteral("dd.MM.yyyy"));
    // Noon UTC matches the formatter's UTC zone, so the printed day cannot shift with the
    // machine's time zone.
    const UDate at = double(QDateTime(date, QTime(12, 0), Qt::UTC).toMSecsSinceEpoch());
    UChar out[64];
    const int32_t written = udat_format(format.get(), at, out, 64, nullptr, &status);
    // Text longer than the buffer also counts as a failure and gives the numeric form, not a
    // cut-off date.
    if (U_FAILURE(status))
        return date.toString(QStringLiteral("dd.MM.yyyy"));
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(out), written);
}
