// The date fields' display form for each interface language, and a date as the
// printed page of each language writes it.
#include "locale/date_display.h"
#include "test_env.h"

#include <QDate>

// Both tests use the same two dates. In December 15 the day cannot pass for a month, so a swapped
// order shows; March 5 has a one-digit day and month, so missing or unwanted leading zeros show.
class TestDateDisplay : public QObject {
    Q_OBJECT
private slots:
    void short_form_data();
    void short_form();
    void on_the_page_data();
    void on_the_page();
};

void TestDateDisplay::short_form_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("december"); // 2026-12-15
    QTest::addColumn<QString>("march");    // 2026-03-05
    // The letters are QDate's: capital MM is the month, while lower-case mm would mean minutes.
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
    // The pattern is compared first, then the dates it produces, so a failure tells a changed
    // pattern from a wrong text.
    QCOMPARE(date_display_format(language), format);
    QCOMPARE(QDate(2026, 12, 15).toString(date_display_format(language)), december);
    QCOMPARE(QDate(2026, 3, 5).toString(date_display_format(language)), march);
}

void TestDateDisplay::on_the_page_data()
{
    QTest::addColumn<QString>("language");
    // March comes first here, the reverse of short_form_data(). Both columns are QString, so
    // swapped values would compile.
    QTest::addColumn<QString>("march"); // 2026-03-05
    QTest::addColumn<QString>("december"); // 2026-12-15
    QTest::newRow("en") << "en" << "Mar 5, 2026" << "Dec 15, 2026";
    QTest::newRow("de") << "de" << "05.03.2026" << "15.12.2026";
    // The printed form ends in a dot that the Serbian field form lacks, so the two cannot share
    // one pattern.
    QTest::newRow("sr") << "sr" << "05.03.2026." << "15.12.2026.";
    QTest::newRow("es") << "es" << "05/03/2026" << "15/12/2026";
    QTest::newRow("zh") << "zh" << QString::fromUtf8("2026年3月5日") << QString::fromUtf8("2026年12月15日");
    QTest::newRow("no table: as English") << "fr" << "Mar 5, 2026" << "Dec 15, 2026";
}

void TestDateDisplay::on_the_page()
{
    QFETCH(QString, language);
    QFETCH(QString, march);
    QFETCH(QString, december);
    QCOMPARE(document_date(QDate(2026, 3, 5), language), march);
    QCOMPARE(document_date(QDate(2026, 12, 15), language), december);
    // An invalid date prints as nothing; QString counts null and empty as equal here.
    QCOMPARE(document_date(QDate(), language), QString());
}

TILLORY_TEST_MAIN(TestDateDisplay)
#include "tst_date_display.moc"
