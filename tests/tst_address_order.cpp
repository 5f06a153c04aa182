// The postcode before or after the city, as the address's country writes it.
#include "locale/address_order.h"
#include "test_env.h"

// Checks one table of addresses, row by row, against the line that city_line makes of each.
class TestAddressOrder : public QObject {
    Q_OBJECT
private slots:
    void city_line_data();
    void city_line();
};

void TestAddressOrder::city_line_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("postcode");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("language"); // of the document
    QTest::addColumn<QString>("line");
    auto row = [](const char* name, const char* city, const char* postcode, const char* country, const char* language,
                  const char* line) {
        QTest::newRow(name) << QString::fromUtf8(city) << QString::fromUtf8(postcode) << QString::fromUtf8(country)
                            << language << QString::fromUtf8(line);
    };
    // The country decides, in whatever language or form it is typed.
    row("Germany, English page", "Köln", "50667", "Germany", "en", "50667 Köln");
    // City, postcode and language are those of the row before, so the spelling of the country is
    // the only difference.
    row("Deutschland", "Köln", "50667", "Deutschland", "en", "50667 Köln");
    row("Srbija", "Novi Sad", "21000", "Srbija", "en", "21000 Novi Sad");
    // The Serbian name of Germany on an English page: the country's name need not be in the
    // document's language.
    row("Nemačka", "Köln", "50667", "Nemačka", "en", "50667 Köln");
    row("España", "Madrid", "28013", "España", "en", "28013 Madrid");
    row("code", "Paris", "75001", "FR", "en", "75001 Paris");
    // Country and language disagree here. The language alone would put the postcode first, as in
    // the row for a German page without a country.
    row("UK, German page", "London", "SW1A 1AA", "United Kingdom", "de", "London SW1A 1AA");
    // UK is not the ISO code, which is GB, so it has to be known as a typed form.
    row("UK typed short", "London", "SW1A 1AA", "UK", "sr", "London SW1A 1AA");
    row("USA in Spanish", "Springfield", "62701", "Estados Unidos", "es", "Springfield 62701");
    row("USA in Chinese", "Springfield", "62701", "美国", "zh", "Springfield 62701");
    // No country, or one not known: the document's language decides.
    row("no country, English", "Springfield", "62701", "", "en", "Springfield 62701");
    row("no country, German", "Köln", "50667", "", "de", "50667 Köln");
    row("unknown country, Serbian", "Novi Sad", "21000", "Atlantis", "sr", "21000 Novi Sad");
    // An empty part takes its space with it: the line is "Niš", with no blank at the end.
    row("no postcode", "Niš", "", "Srbija", "sr", "Niš");
    row("no city", "", "21000", "", "sr", "21000");
}

void TestAddressOrder::city_line()
{
    QFETCH(QString, city);
    QFETCH(QString, postcode);
    QFETCH(QString, country);
    QFETCH(QString, language);
    QFETCH(QString, line);
    // The leading :: reaches the function under test; inside the class the plain name finds this
    // slot, which takes no arguments.
    QCOMPARE(::city_line(city, postcode, country, language), line);
}

TILLORY_TEST_MAIN(TestAddressOrder)
#include "tst_address_order.moc"
