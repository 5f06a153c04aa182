// The codes e-invoices need from what users type and pick: units of measure
// by their words in the five languages, and countries by their names.
#include "locale/country_names.h"
#include "locale/unit_codes.h"
#include "test_env.h"

#include "gui/widgets/combo_search.h"
#include "gui/widgets/unit_code_picker.h"

#include <QComboBox>

class TestUnitCodes : public QObject {
    Q_OBJECT
private slots:
    void unit_words_data();
    void unit_words();
    void codes_of_the_list_data();
    void codes_of_the_list();
    void picked_by_code_or_name_data();
    void picked_by_code_or_name();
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

// Every code of UN/ECE Recommendations 20 and 21 as the EN 16931 code list has
// them, and nothing else: what users typed as a code is no code.
void TestUnitCodes::codes_of_the_list_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("listed");
    for (const char* code : {"H87", "C62", "HUR", "KGM", "XBX", "XPX", "LS", "MTK", "E48", "KWH"})
        QTest::newRow(code) << QString::fromLatin1(code) << true;
    for (const char* code : {"PCS", "KG", "Karton", "kgm", "", "STD"})
        QTest::newRow(code) << QString::fromLatin1(code) << false;
}

void TestUnitCodes::codes_of_the_list()
{
    QFETCH(QString, code);
    QFETCH(bool, listed);
    QCOMPARE(is_unit_code(code), listed);
    QCOMPARE(unit_codes().contains(code), listed);
    QVERIFY(unit_codes().size() > 2000);
    QCOMPARE(unit_codes().first(), QString("H87"));
}

// In the list a product's or a line's code is picked from, typing a code or a
// name in any of the five languages finds it.
void TestUnitCodes::picked_by_code_or_name_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("first_found");
    QTest::newRow("pcs: a piece either way") << "en" << "pcs" << QStringList{"H87", "C62"};
    QTest::newRow("Std.") << "de" << "Std." << QStringList{"HUR"};
    QTest::newRow("Kilogramm, in English") << "en" << "Kilogramm" << QStringList{"KGM"};
    QTest::newRow("komad") << "sr" << "komad" << QStringList{"H87", "C62"};
    QTest::newRow("caja") << "es" << "caja" << QStringList{"XBX"};
    QTest::newRow("小时") << "zh" << "小时" << QStringList{"HUR"};
    QTest::newRow("a code") << "en" << "XPX" << QStringList{"XPX"};
}

void TestUnitCodes::picked_by_code_or_name()
{
    QFETCH(QString, language);
    QFETCH(QString, typed);
    QFETCH(QStringList, first_found);
    TestEnv env;
    env.write_config("{\"language\": \"" + language.toUtf8() + "\"}");
    QWidget parent;
    QComboBox* combo = make_unit_code_combo(&parent, "(none)");
    QCOMPARE(combo->itemText(combo->findData("KGM")),
             QString("KGM – ") + unit_code_name("KGM", language));
    ComboSearch* search = parent.findChild<ComboSearch*>();
    QVERIFY(search);
    search->start(typed);
    QStringList found;
    for (int row : search->shown_rows())
        found << combo->itemData(row).toString();
    QCOMPARE(found.mid(0, first_found.size()), first_found);
    search->choose(0);
    QCOMPARE(chosen_unit_code(combo), first_found.first());
    // A code a record holds that is on no list is shown as it is, not lost.
    choose_unit_code(combo, "PCS");
    QCOMPARE(chosen_unit_code(combo), QString("PCS"));
    choose_unit_code(combo, "");
    QCOMPARE(chosen_unit_code(combo), QString());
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
