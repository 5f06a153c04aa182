/*
 * Pins down, against fixed tables, how many decimals a currency has, how amounts are rounded and
 * how amounts and numbers are written for a locale. Qt Test calls a slot ending in _data first and
 * then runs the slot of the same name once for each row; the two share nothing but column names
 * and types, so a renamed column has to change in both. The rounding rows pin the digits and the
 * format rows pin the text built around them, so one change to the rounding rule shows up in both
 * tables. A fresh test environment surrounds each run, and nothing is tested when the formatter is
 * missing.
 */
#include "locale/currency_helpers.h"
#include "test_env.h"

#include <limits>

using currency_helpers::_formatter_available;
using currency_helpers::_minor_units;
using currency_helpers::_round_amount;

namespace {
// Expected texts write ICU's no-break space as '~' to stay readable.
QString nb(const char* text)
{
    // The replacement comes after decoding, because the symbols € and ¥ take several bytes in
    // UTF-8. Rows for the plain form skip this helper, so their ordinary space before the code is
    // checked too.
    return QString::fromUtf8(text).replace('~', QChar(0x00A0));
}

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
}  // namespace

class TestCurrencyHelpers : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private slots:
    // When this check fails, Qt Test runs none of the test slots, so a missing formatter is one
    // clear failure and not a table of wrong texts.
    void initTestCase() { QVERIFY(_formatter_available()); }
    // Runs before each data row, not just once per slot.
    void init() { env = std::make_unique<TestEnv>(); }
    // Destroys the environment before the next one is built. Left to the assignment in init(), the
    // new one would be constructed while the old one still existed.
    void cleanup() { env.reset(); }

    void locale_for_language_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en" << "en_US";
        QTest::newRow("sr") << "sr" << "sr_RS";
        QTest::newRow("de") << "de" << "de_DE";
        QTest::newRow("es") << "es" << "es_ES";
        QTest::newRow("zh") << "zh" << "zh_CN";
        // A language without an entry gets the English locale, not an error.
        QTest::newRow("other") << "fr" << "en_US";
        QTest::newRow("empty") << "" << "en_US";
    }
    void locale_for_language()
    {
        QFETCH(QString, language);
        QFETCH(QString, locale);
        // The leading :: is needed: inside the class the plain name finds this slot, which takes
        // no arguments, and hides the free function. The format_amount and format_number tests
        // need it for the same reason.
        QCOMPARE(::locale_for_language(language), locale);
    }

    void minor_units_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<bool>("icu");
        QTest::addColumn<int>("units");
        // One table, ISO 4217's, with ICU or without: the screen rounds to what the
        // invoice adds up (RSD with paras, though CLDR shows dinars whole).
        const struct {
            const char* code;
            int units;
        } table[] = {{"USD", 2}, {"RSD", 2}, {"HUF", 2}, {"JPY", 0}, {"CLP", 0}, {"ISK", 0}, {"KRW", 0},
                     {"KWD", 3}, {"IQD", 3}, {"BHD", 3}, {"ZZZ", 2}, {"jpy", 2}};
        // Each code gives two rows, such as "USD icu" and "USD fallback", 24 in all. The lookup is
        // case-sensitive: "jpy" expects the 2 of an unknown code like ZZZ, not the 0 of JPY.
        for (const auto& row : table)
            for (const bool icu : {true, false})
                QTest::addRow("%s %s", row.code, icu ? "icu" : "fallback") << row.code << icu << row.units;
    }
    void minor_units()
    {
        QFETCH(QString, currency);
        QFETCH(bool, icu);
        QFETCH(int, units);
        QCOMPARE(_minor_units(currency, icu), units);
        // The call without the flag has to agree with the one that asks for ICU; once per code is
        // enough, as the icu column does not affect it.
        if (icu) QCOMPARE(_minor_units(currency), units);
    }

    void round_amount_data()
    {
        QTest::addColumn<double>("amount");
        // Chooses the overload in round_amount(). The amount column stays double because a column
        // has a single type; the whole values used here convert to int exactly.
        QTest::addColumn<bool>("integer");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("rounded");
        QTest::newRow("2.675") << 2.675 << false << "USD" << "2.68";  // the double is 2.67499...
        QTest::newRow("-2.675") << -2.675 << false << "USD" << "-2.68";
        // The nearest double lies just below 1.005, so the expected 1.01 comes from rounding the
        // shortest decimal text, not the exact binary value.
        QTest::newRow("1.005") << 1.005 << false << "USD" << "1.01";
        QTest::newRow("0.1+0.2") << 0.1 + 0.2 << false << "USD" << "0.30";
        // The carry runs through all the nines and adds a digit in front of the number.
        QTest::newRow("carry") << 999999.995 << false << "USD" << "1000000.00";
        QTest::newRow("below half") << 0.0049 << false << "USD" << "0.00";
        // An amount that rounds to zero loses its minus sign.
        QTest::newRow("rounded zero") << -0.001 << false << "USD" << "0.00";
        // The smallest positive double: its first nonzero digit is hundreds of places beyond the
        // two kept.
        QTest::newRow("tiny") << 5e-324 << false << "USD" << "0.00";
        QTest::newRow("JPY half") << 1234.5 << false << "JPY" << "1235";
        QTest::newRow("JPY -half") << -1234.5 << false << "JPY" << "-1235";
        // Too large for a 64-bit integer, so the digits cannot be produced by way of one.
        QTest::newRow("JPY large") << 1e22 << false << "JPY" << "10000000000000000000000";
        QTest::newRow("KWD") << 0.5 << false << "KWD" << "0.500";
        QTest::newRow("KWD half") << -2.0005 << false << "KWD" << "-2.001";
        QTest::newRow("integer EUR") << 5.0 << true << "EUR" << "5.00";
        QTest::newRow("integer KWD") << -7.0 << true << "KWD" << "-7.000";
        QTest::newRow("integer JPY") << 1234.0 << true << "JPY" << "1234";
    }
    void round_amount()
    {
        QFETCH(double, amount);
        QFETCH(bool, integer);
        QFETCH(QString, currency);
        QFETCH(QString, rounded);
        const auto result = integer ? _round_amount(static_cast<int>(amount), currency)
                                    : _round_amount(amount, currency);
        // The result is empty for an amount that cannot be rounded. QVERIFY leaves the slot on
        // failure, so the dereference below is not reached then.
        QVERIFY(result);
        QCOMPARE(QString::fromStdString(*result), rounded);
    }

    void round_amount_of_extreme_integer()
    {
        // The lowest long long has no positive counterpart, so negating it to get its digits would
        // overflow.
        const auto result = _round_amount(std::numeric_limits<long long>::min(), "EUR");
        QVERIFY(result);
        QCOMPARE(*result, std::string("-9223372036854775808.00"));
    }

    void format_amount_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("locale");
        // True asks for the locale's form with a symbol. Some rows below pass true and still
        // expect the plain form, because the locale or the code does not qualify.
        QTest::addColumn<bool>("as_symbol");
        QTest::addColumn<QString>("text");
        // 1234.5: symbol place, grouping, decimal mark and decimals; half away
        // from zero where the currency has none (ICU alone would give 1234).
        const struct {
            const char* currency;
            // Matched by index with the locales array below; a new locale needs an entry in both,
            // a new size here and a new bound in the loop.
            const char* texts[5];  // en_US, de_DE, zh_CN, sr_RS, es_ES
        } matrix[] = {
            {"USD", {"$1,234.50", "1.234,50~$", "US$1,234.50", "1.234,50~US$", "1234,50~US$"}},
            {"EUR", {"€1,234.50", "1.234,50~€", "€1,234.50", "1.234,50~€", "1234,50~€"}},
            {"JPY", {"¥1,235", "1.235~¥", "JP¥1,235", "1.235~¥", "1235~JPY"}},
            {"RSD", {"RSD~1,234.50", "1.234,50~RSD", "RSD~1,234.50", "1.234,50~RSD", "1234,50~RSD"}},
            {"CNY", {"CN¥1,234.50", "1.234,50~CN¥", "¥1,234.50", "1.234,50~CN¥", "1234,50~CNY"}},
            {"KWD", {"KWD~1,234.500", "1.234,500~KWD", "KWD~1,234.500", "1.234,500~KWD", "1234,500~KWD"}},
        };
        const char* locales[] = {"en_US", "de_DE", "zh_CN", "sr_RS", "es_ES"};
        for (const auto& row : matrix)
            for (int i = 0; i < 5; ++i)
                QTest::addRow("%s %s", row.currency, locales[i])
                    << 1234.5 << row.currency << locales[i] << true << nb(row.texts[i]);

        // Spanish leaves four digits ungrouped, as in 1234,50 above, and starts grouping at five.
        QTest::newRow("es groups five digits") << 12345.675 << "EUR" << "es_ES" << true << nb("12.345,68~€");
        // The amount is rounded before it is formatted; half to even would give $1.00.
        QTest::newRow("1.005 before ICU") << 1.005 << "USD" << "en_US" << true << "$1.01";
        QTest::newRow("negative") << -2.675 << "USD" << "en_US" << true << "-$2.68";
        QTest::newRow("negative de") << -2.675 << "EUR" << "de_DE" << true << nb("-2,68~€");
        QTest::newRow("rounded zero") << -0.001 << "USD" << "en_US" << true << "$0.00";
        // Three capital letters are enough for the locale's form: an unknown code stands where the
        // symbol would, with two decimals.
        QTest::newRow("unknown currency") << 1234.5 << "ZZZ" << "en_US" << true << nb("ZZZ~1,234.50");
        QTest::newRow("huge") << 1e22 << "JPY" << "en_US" << true << "¥10,000,000,000,000,000,000,000";

        // The plain form: no grouping, the currency's decimals, the code unchanged.
        QTest::newRow("plain USD") << 1234.5 << "USD" << "de_DE" << false << "1234.50 USD";
        QTest::newRow("plain JPY") << 1234.5 << "JPY" << "en_US" << false << "1235 JPY";
        QTest::newRow("plain KWD") << 0.5 << "KWD" << "en_US" << false << "0.500 KWD";
        QTest::newRow("plain negative") << -2.675 << "USD" << "en_US" << false << "-2.68 USD";
        // An unknown locale gives the plain form with a decimal point, although a symbol was asked
        // for.
        QTest::newRow("invented locale") << 1234.5 << "USD" << "xx_YY" << true << "1234.50 USD";
        QTest::newRow("invented country") << 1234.5 << "EUR" << "de_XX" << true << "1234.50 EUR";
        QTest::newRow("empty locale") << 1234.5 << "EUR" << "" << true << "1234.50 EUR";
        QTest::newRow("malformed code") << 1234.5 << "US" << "en_US" << true << "1234.50 US";
        // The code is not capitalized for the lookup either, so it gets two decimals and not the
        // 1235 of JPY.
        QTest::newRow("lower-case code") << 1234.5 << "jpy" << "en_US" << true << "1234.50 jpy";
        QTest::newRow("mixed-case code") << 1234.5 << "Eur" << "de_DE" << true << "1234.50 Eur";
        QTest::newRow("code with a digit") << 1234.5 << "US1" << "en_US" << true << "1234.50 US1";

        // Amounts that cannot be rounded still give a text.
        QTest::newRow("NaN") << nan_value << "USD" << "en_US" << true << "NaN USD";
        QTest::newRow("infinity") << infinity << "EUR" << "de_DE" << true << "∞ EUR";
        QTest::newRow("-infinity") << -infinity << "USD" << "en_US" << false << "-∞ USD";
    }
    void format_amount()
    {
        QFETCH(double, amount);
        QFETCH(QString, currency);
        QFETCH(QString, locale);
        QFETCH(bool, as_symbol);
        QFETCH(QString, text);
        // Asked twice with the same arguments, since the second answer must not depend on anything
        // the first call left behind.
        QCOMPARE(::format_amount(amount, currency, locale, as_symbol), text);
        QCOMPARE(::format_amount(amount, currency, locale, as_symbol), text);  // from the kept formatter
    }

    void format_integer_amount()
    {
        // An int amount still gets the currency's two decimals, and leaving out the last argument
        // means the symbol form.
        QCOMPARE(::format_amount(5, "EUR", "de_DE"), nb("5,00~€"));
        QCOMPARE(::format_amount(qint64(-1234), "JPY", "en_US", false), QString("-1234 JPY"));
    }

    void non_finite_amounts_are_not_rounded()
    {
        // Such a value has no decimal digits to round, so the result is empty; format_amount()
        // then has to find a text of its own, as its NaN and infinity rows show.
        for (double amount : {nan_value, infinity, -infinity})
            QVERIFY(!_round_amount(amount, "USD"));
    }

    void format_number_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("integer");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        // A locale's form keeps at most three decimals, so 1234.5678 becomes 1,234.568.
        QTest::newRow("en") << 1234.5678 << false << "en_US" << "1,234.568";
        QTest::newRow("de") << 1234.5678 << false << "de_DE" << "1.234,568";
        QTest::newRow("de integer") << 1234567.0 << true << "de_DE" << "1.234.567";
        QTest::newRow("plain") << 1234.5678 << false << "" << "1234.5678";
        // A whole double keeps ".0", which tells it apart from the integer 7 written as "7" below.
        QTest::newRow("plain whole") << 1234.0 << false << "" << "1234.0";
        // The plain form does not round: it writes the shortest digits that read back as the same
        // double.
        QTest::newRow("plain shortest") << 0.1 + 0.2 << false << "" << "0.30000000000000004";
        QTest::newRow("plain integer") << 7.0 << true << "" << "7";
        QTest::newRow("invented locale") << 1234.5 << false << "xx_YY" << "1234.5";
    }
    void format_number()
    {
        QFETCH(double, value);
        QFETCH(bool, integer);
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QCOMPARE(integer ? ::format_number(static_cast<long long>(value), locale) : ::format_number(value, locale),
                 text);
    }
};

TILLORY_TEST_MAIN(TestCurrencyHelpers)
#include "tst_currency_helpers.moc"
