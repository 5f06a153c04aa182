// The date fields' display form for each interface language.
#include "locale/date_display.h"
#include "test_env.h"

#include <QDate>

class TestDateDisplay : public QObject {
    Q_OBJECT
private slots:
    void short_form_data();
    void short_form();
};

void TestDateDisplay::short_form_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("december"); // 2026-12-15
    QTest::addColumn<QString>("march");    // 2026-03-05
    QTest::newRow("en") << "en" << "MM/dd/yyyy" << "12/15/2026" << "03/05/2026";
    QTest::newRow("sr") << "sr" << "dd.MM.yyyy" << "15.12.2026" << "05.03.2026";
    QTest::newRow("de") << "de" << "dd.MM.yyyy" << "15.12.2026" << "05.03.2026";
    QTest::newRow("es") << "es" << "dd/MM/yyyy" << "15/12/2026" << "05/03/2026";
    QTest::newRow("zh") << "zh" << "yyyy/MM/dd" << "2026/12/15" << "2026/03/05";
    QTest::newRow("no table: as English") << "fr" << "MM/dd/yyyy" << "12/15/2026" << "03/05/2026";
}

void TestDateDisplay::short_form()
{
    QFETCH(QString, language);
    QFETCH(QString, format);
    QFETCH(QString, december);
    QFETCH(QString, march);
    QCOMPARE(date_display_format(language), format);
    QCOMPARE(QDate(2026, 12, 15).toString(date_display_format(language)), december);
    QCOMPARE(QDate(2026, 3, 5).toString(date_display_format(language)), march);
}

TILLORY_TEST_MAIN(TestDateDisplay)
#include "tst_date_display.moc"
