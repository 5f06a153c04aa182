// The two rounding rules side by side, on the cases where they part.
#include "core/decimal.h"
#include "test_env.h"

class TestDecimal : public QObject {
    Q_OBJECT

private slots:
    void rounding_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("half_away"); // the screen's rule, on the shortest text
        QTest::addColumn<QString>("half_even"); // the records' rule, on the exact double
        // The double is slightly below 2.675, so the exact rule sees less than a half and rounds
        // down, while the text rule sees a tie.
        QTest::newRow("2.675") << 2.675 << 2 << "2.68" << "2.67";
        // 0.125 is exact in binary, a true tie for both rules: away from zero gives 0.13, the even
        // digit 0.12.
        QTest::newRow("0.125") << 0.125 << 2 << "0.13" << "0.12";
        // Also a true tie, but 7 is odd, so going to the even digit rounds up as well.
        QTest::newRow("0.375") << 0.375 << 2 << "0.38" << "0.38";
        QTest::newRow("1.005") << 1.005 << 2 << "1.01" << "1.00";
        QTest::newRow("-0.125") << -0.125 << 2 << "-0.13" << "-0.12";
        QTest::newRow("tiny negative") << -0.001 << 2 << "0.00" << "0.00";
        QTest::newRow("integer places") << 1234.5 << 0 << "1235" << "1234";
        QTest::newRow("three places") << 0.5 << 3 << "0.500" << "0.500";
        QTest::newRow("large") << 1e16 << 2 << "10000000000000000.00" << "10000000000000000.00";
        QTest::newRow("0.1+0.2") << 0.1 + 0.2 << 2 << "0.30" << "0.30";
    }
    void rounding()
    {
        QFETCH(double, value);
        QFETCH(int, places);
        QFETCH(QString, half_away);
        QFETCH(QString, half_even);
        QCOMPARE(QString::fromStdString(decimal::round_half_away_text(value, places)), half_away);
        QCOMPARE(QString::fromStdString(decimal::fixed_half_even(value, places)), half_even);
        // QCOMPARE allows doubles a tiny relative difference, so this checks the value and not its
        // last bit.
        QCOMPARE(decimal::round_half_even(value, places), half_even.toDouble());
    }

    void shortest_digits()
    {
        // The value is digits × 10^exponent with the sign kept apart: 30000000000000004 × 10^-17
        // here, and 15 × 10^2 for 1500, without trailing zeros.
        const decimal::Shortest s = decimal::shortest(-0.30000000000000004);
        QVERIFY(s.negative);
        QCOMPARE(s.digits, std::string("30000000000000004"));
        QCOMPARE(s.exponent, -17);
        QCOMPARE(decimal::shortest(1500.0).digits, std::string("15"));
        QCOMPARE(decimal::shortest(1500.0).exponent, 2);
        QCOMPARE(decimal::shortest(0.0).digits, std::string("0"));
    }

    void integers_round_half_away()
    {
        // The LL suffix picks the integer overload, which only has to append zeros; with no places
        // there is no decimal point either.
        QCOMPARE(decimal::round_half_away_text(-1234LL, 2), std::string("-1234.00"));
        QCOMPARE(decimal::round_half_away_text(0LL, 0), std::string("0"));
    }
};

QTEST_APPLESS_MAIN(TestDecimal)
#include "tst_decimal.moc"
