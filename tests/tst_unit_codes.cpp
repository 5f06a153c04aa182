// The codes e-invoices need from what users type and pick: units of measure
// by their words in the five languages, and countries by their names.
#include "locale/country_names.h"
#include "locale/unit_codes.h"
#include "test_env.h"

// Checks two lookups against tables of expected values: unit words to unit codes, and country
// codes to names in a given language. Qt Test pairs the slots by name: the one ending in _data
// runs first and fills the rows, then its partner runs once per row and fetches the columns by the
// same names and types.
class TestUnitCodes : public QObject {
    Q_OBJECT
private slots:
    void unit_words_data();
    void unit_words();
    void countries_in_the_interface_language_data();
    void countries_in_the_interface_language();
};

void TestUnitCodes::unit_words_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("code");
    // The unit doubles as the row's name, so a failure shows which word broke. Units are read as
    // UTF-8 because some, such as "día" or "小时", go beyond ASCII; the codes don't.
    const auto row = [](const char* unit, const char* code) {
        QTest::newRow(unit) << QString::fromUtf8(unit) << QString::fromLatin1(code);
    };
    row("kom", "C62");
    row("Stk.", "C62");
    row("pcs", "C62");
    row("ud.", "C62");
    row("个", "C62");
    row("h", "HUR");
    row("Std.", "HUR");
    row("sat", "HUR");
    row("hora", "HUR");
    row("小时", "HUR");
    row("Tag", "DAY");
    row("dan", "DAY");
    row("día", "DAY");
    row("kg", "KGM");
    row("公斤", "KGM");
    row("m", "MTR");
    row("metar", "MTR");
    row("l", "LTR");
    row("Liter", "LTR");
    row("m²", "MTK");
    row("mesec", "MON");
    row("Stunde ", "HUR"); // spaces aside
    row("bushel", "C62"); // unknown: one piece
    row("", "C62");
}

void TestUnitCodes::unit_words()
{
    QFETCH(QString, unit);
    QFETCH(QString, code);
    QCOMPARE(unit_code_for(unit), code);
}

void TestUnitCodes::countries_in_the_interface_language_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("serbia");
    QTest::addColumn<QString>("germany");
    QTest::newRow("en") << "en"
                        << "Serbia"
                        << "Germany";
    QTest::newRow("sr, in Latin letters") << "sr"
                                          << "Srbija"
                                          << "Nemačka";
    QTest::newRow("de") << "de"
                        << "Serbien"
                        << "Deutschland";
    QTest::newRow("es") << "es"
                        << "Serbia"
                        << "Alemania";
    QTest::newRow("zh") << "zh"
                        << "塞尔维亚"
                        << "德国";
}

void TestUnitCodes::countries_in_the_interface_language()
{
    QFETCH(QString, language);
    QFETCH(QString, serbia);
    QFETCH(QString, germany);
    const auto choices = country_choices(language);
    // A lower bound, not an exact count, so a few countries more or less don't break the test.
    QVERIFY(choices.size() > 240);
    // A missing code gives an empty string, which then fails the comparison with the expected
    // name.
    const auto named = [&](const QString& code) {
        for (const auto& [iso, name] : choices)
            if (iso == code)
                return name;
        return QString();
    };
    QCOMPARE(named("RS"), serbia);
    QCOMPARE(named("DE"), germany);
    if (language != "zh") {
        // In the language's alphabetical order: Germany before Serbia in every one of them.
        const auto at = [&](const QString& code) {
            for (size_t i = 0; i < choices.size(); ++i)
                if (choices[i].first == code)
                    return int(i);
            return -1;
        };
        QVERIFY(at("DE") < at("RS"));
    }
}

TILLORY_TEST_MAIN(TestUnitCodes)
#include "tst_unit_codes.moc"
