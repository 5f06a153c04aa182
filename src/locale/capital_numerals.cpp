/*
 * Spells an amount of minor units in integer arithmetic, so no floating-point rounding enters.
 * chinese_capital_amount splits it into whole units and two decimal digits, has ICU spell the
 * whole part through spelled, and adds the digits from its own table. A failed spelling empties
 * the whole result, while a failed name lookup only falls back to the currency code.
 */
#include "locale/capital_numerals.h"

#include <unicode/rbnf.h>
#include <unicode/ucurr.h>

#include <memory>

namespace {

QString to_qstring(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString spelled(long long whole)
{
    UErrorCode status = U_ZERO_ERROR;
    // Built once per thread, on the first call, and reused after that.
    thread_local std::unique_ptr<icu::RuleBasedNumberFormat> format(
        new icu::RuleBasedNumberFormat(icu::URBNF_SPELLOUT, icu::Locale("zh"), status));
    if (U_FAILURE(status) || !format)
        return {};
    icu::UnicodeString out;
    icu::FieldPosition position;
    format->format(static_cast<int64_t>(whole), icu::UnicodeString(u"%spellout-cardinal-financial"), out, position,
                   status);
    if (U_FAILURE(status))
        return {};
    QString text = to_qstring(out);
    // 15 comes as 拾伍 and leaves as 壹拾伍.
    if (text.startsWith(QChar(0x62FE))) // 拾
        text.prepend(QChar(0x58F9)); // 壹
    return text;
}

QString currency_name(const QString& currency)
{
    if (currency == QLatin1String("CNY"))
        return QStringLiteral("人民币");
    UErrorCode status = U_ZERO_ERROR;
    UBool is_choice = false;
    int32_t length = 0;
    // Kept in a variable because ICU reads a NUL-terminated code through the pointer.
    const std::u16string code = currency.toStdU16String();
    const UChar* name = ucurr_getName(code.c_str(), "zh", UCURR_LONG_NAME, &is_choice, &length, &status);
    if (U_FAILURE(status) || !name)
        return currency;
    return QString(reinterpret_cast<const QChar*>(name), length);
}

} // namespace

QString chinese_capital_amount(long long minor, int places, const QString& currency)
{
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    const bool negative = minor < 0;
    long long rest = negative ? -minor : minor;
    long long unit = 1;
    for (int i = 0; i < places; ++i)
        unit *= 10;
    // For 185209 with two places, unit is 100, whole 1852 and rest 9, giving jiao 0 and fen 9.
    // With three places, 1239 gives 1, 2 and 3; the last digit is cut off, not rounded.
    const long long whole = rest / unit;
    rest %= unit;
    // 角 and 分 from the first two decimals (a currency of three keeps two).
    int jiao = 0, fen = 0;
    if (places >= 1)
        jiao = int(rest * 10 / unit);
    if (places >= 2)
        fen = int(rest * 100 / unit % 10);
    QString text;
    // A zero whole part is spelled only when no decimals follow, so that zero itself still has a
    // text; 50 with two places gives just 伍角整.
    if (whole > 0 || (jiao == 0 && fen == 0)) {
        const QString spelled_whole = spelled(whole);
        if (spelled_whole.isEmpty())
            return {};
        text = spelled_whole + QStringLiteral("元");
    }
    // A zero 角 is marked 零 only after a whole part: 105 ends in 零伍分, but 5 is plain 伍分.
    if (jiao == 0 && fen == 0)
        text += QStringLiteral("整");
    else if (jiao == 0)
        text += (whole > 0 ? QStringLiteral("零") : QString()) + digits[fen] + QStringLiteral("分");
    else
        text += digits[jiao] + QStringLiteral("角") + (fen > 0 ? digits[fen] + QStringLiteral("分") : QStringLiteral("整"));
    return (negative ? QStringLiteral("负") : QString()) + currency_name(currency) + text;
}
