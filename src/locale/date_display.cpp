/*
 * Decides how a date looks in an input field on screen and in the text of a printed page. Both
 * paths first turn the language into a locale name, where English may become a day-first variant:
 * the desktop decides that for the screen, the given country code for the page. The screen path
 * then reduces Qt's short date format to a field order and one separator, while the page path has
 * ICU choose a pattern and write the date with it.
 */
#include "locale/date_display.h"

#include "locale/currency_helpers.h"

#include <QDateTime>
#include <QLocale>

#include <unicode/udat.h>
#include <unicode/udatpg.h>

#include <QStringList>

#include <memory>

namespace {
bool is_field(QChar c) { return c == 'd' || c == 'M' || c == 'y'; }

// English as `country` writes it where English is the country's own language
// and its usage is not the US's: the day first ("en_GB"); empty otherwise.
QString english_of(const QString& country)
{
    static const QStringList day_first{"GB", "IE", "AU", "NZ"};
    const QString code = country.trimmed().toUpper();
    return day_first.contains(code) ? QStringLiteral("en_") + code : QString();
}

// The locale of the screen's dates: English follows an English desktop.
QString screen_locale(const QString& language)
{
    if (language == QLatin1String("en") || !QStringList{"sr", "de", "es", "zh"}.contains(language)) {
        const QLocale desktop = QLocale::system();
        if (desktop.language() == QLocale::English) {
            // A name such as "en_GB" has its country at offset 3, two letters long.
            const QString own = english_of(desktop.name().mid(3, 2));
            if (!own.isEmpty())
                return own;
        }
    }
    return locale_for_language(language);
}
} // namespace

QString page_locale(const QString& language, const QString& country_code)
{
    // Stricter than the screen's rule: a code such as "fr" gets en_US here whatever the country.
    if (language == QLatin1String("en")) {
        const QString own = english_of(country_code);
        if (!own.isEmpty())
            return own;
    }
    return locale_for_language(language);
}

QString date_display_format(const QString& language)
{
    const QString shortest = QLocale(screen_locale(language)).dateFormat(QLocale::ShortFormat);
    // The fields in the locale's order, and what stands between the first two.
    QString order;
    QString separator;
    for (int i = 0; i < shortest.size(); ++i) {
        const QChar c = shortest[i];
        if (!is_field(c))
            continue;
        if (!order.contains(c))
            order += c;
        // Only the gap after the first field counts. "M/d/yy" gives order "Mdy" and separator "/",
        // hence "MM/dd/yyyy"; a closing dot, as in "d.M.yy.", is dropped.
        if (order.size() == 1 && separator.isEmpty()) {
            int j = i;
            while (j < shortest.size() && shortest[j] == c)
                ++j;
            while (j < shortest.size() && !is_field(shortest[j]))
                separator += shortest[j++];
        }
    }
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

QString document_date(const QDate& date, const QString& language, const QString& country_code)
{
    if (!date.isValid())
        return {};
    const QByteArray locale = page_locale(language, country_code).toLatin1();
    // The skeleton names only the fields and their widths; their order and punctuation come from
    // the locale.
    const char16_t* skeleton = numeric_month(language) ? u"yMMdd" : u"yMMMd";
    UErrorCode status = U_ZERO_ERROR;
    UDateTimePatternGenerator* generator = udatpg_open(locale.constData(), &status);
    UChar pattern[64];
    int32_t length = 0;
    if (U_SUCCESS(status))
        length = udatpg_getBestPattern(generator, reinterpret_cast<const UChar*>(skeleton), -1, pattern, 64, &status);
    if (generator)
        udatpg_close(generator);
    // One status runs through the ICU steps, so a failure in any of them ends in the "dd.MM.yyyy"
    // form below.
    std::unique_ptr<UDateFormat, DateFormatClose> format;
    if (U_SUCCESS(status))
        format.reset(udat_open(UDAT_PATTERN, UDAT_PATTERN, locale.constData(), u"UTC", -1, pattern, length, &status));
    if (U_FAILURE(status) || !format)
        return date.toString(QStringLiteral("dd.MM.yyyy"));
    // The instant is built in UTC and the formatter was opened for UTC. The two must agree, or the
    // printed day could shift.
    const UDate at = double(QDateTime(date, QTime(12, 0), Qt::UTC).toMSecsSinceEpoch());
    UChar out[64];
    const int32_t written = udat_format(format.get(), at, out, 64, nullptr, &status);
    // A text longer than the buffer also counts as a failure, so a cut-off date is not returned.
    if (U_FAILURE(status))
        return date.toString(QStringLiteral("dd.MM.yyyy"));
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(out), written);
}
