// The next free invoice number from the pattern and the numbers saved.
#include "test_env.h"

#include "invoice/invoice_numbers.h"

// Runs next_invoice_number and InvoiceNumberPattern against tables of cases. Qt Test calls a slot
// ending in _data first, then its partner once for each row the table holds, with QFETCH taking
// the row's values by column name. The rows for the next number give a pattern, a date, the
// numbers saved and the names of further files. The date rows go both ways: a number is written
// from a date and a running number, then the running number is read back out of it. The one test
// without a table needs a time limit around its call instead.
class TestInvoiceNumbers : public QObject {
    Q_OBJECT
private slots:
    void next_number_data();
    void next_number();
    void pattern_writes_the_date_data();
    void pattern_writes_the_date();
    void pattern_past_a_file_name_returns_at_once();
};

// 200 bytes of text before the running number: every number cleans to one cut
// file name. The search gives up at once instead of trying for ever, and the
// pattern is one Settings refuses.
void TestInvoiceNumbers::pattern_past_a_file_name_returns_at_once()
{
    const QString pattern = QString(200, QLatin1Char('x')) + "{NNN}";
    const QDate date(2024, 3, 5);
    const QString first = QString(200, QLatin1Char('x')) + "001";
    // Starts as a text that is not empty, so the comparison with an empty string below can pass
    // only when the call came back and wrote its result here.
    QString next = "unset";
    QVERIFY(returns_within(5, [&] { next = next_invoice_number(pattern, date, {first}); }));
    QCOMPARE(next, QString());
    QVERIFY(!InvoiceNumberPattern(pattern).fits_file_name());
    // Room for the date and nine digits is enough; the default fits.
    QVERIFY(InvoiceNumberPattern(QString(180, QLatin1Char('x')) + "{YYYY}{MM}{NNN}").fits_file_name());
    // With nine digits for the running number, the line above comes to 180 + 4 + 2 + 9 = 195
    // characters and fits; this one comes to 186 + 15 = 201 and does not.
    QVERIFY(!InvoiceNumberPattern(QString(186, QLatin1Char('x')) + "{YYYY}{MM}{NNN}").fits_file_name());
    QVERIFY(InvoiceNumberPattern().fits_file_name());
}

void TestInvoiceNumbers::next_number_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QStringList>("files"); // names of further saved files (unreadable ones)
    QTest::addColumn<QString>("next");

    const QDate march(2024, 3, 5);
    QTest::newRow("first of the year") << "{YYYY}-{NNN}" << march << QStringList{} << QStringList{} << "2024-001";
    QTest::newRow("one more than the greatest, gaps left")
        << "{YYYY}-{NNN}" << march << QStringList{"2024-001", "2024-007", "2024-003"} << QStringList{} << "2024-008";
    // The date writes "2025-" in front of the running number, so neither 041 nor 040 of 2024
    // matches and the count begins anew.
    QTest::newRow("year change starts at 001")
        << "{YYYY}-{NNN}" << QDate(2025, 1, 2) << QStringList{"2024-041", "2024-040"} << QStringList{} << "2025-001";
    QTest::newRow("other years do not count")
        << "{YYYY}-{NNN}" << march << QStringList{"2025-009", "2023-120", "2024-004"} << QStringList{} << "2024-005";
    // Only 2024-002 may count. Had one of the texts with 050 been taken, the answer would be 051,
    // and the Arabic-Indic digits read as 333 would give 334.
    QTest::newRow("numbers that do not fit")
        << "{YYYY}-{NNN}" << march
        << QStringList{"2024-002", "2024-01", "2024-0x9", "INV-2024-050", "2024-050a", "x2024-050", "2024-", "2024-٣٣٣"}
        << QStringList{} << "2024-003";
    QTest::newRow("more than three digits")
        << "{YYYY}-{NNN}" << march << QStringList{"2024-998", "2024-999"} << QStringList{} << "2024-1000";
    // The greatest is found by value: compared as text, 2024-999 would stand above 2024-1000, and
    // the answer would be a number already saved.
    QTest::newRow("past a thousand") << "{YYYY}-{NNN}" << march << QStringList{"2024-999", "2024-1000"}
                                     << QStringList{} << "2024-1001";
    QTest::newRow("{YY}") << "R{YY}-{NNN}" << march << QStringList{"R24-004", "R23-010", "R2024-011"}
                          << QStringList{} << "R24-005";
    QTest::newRow("{MM} starts again each month")
        << "{YYYY}/{MM}-{NN}" << march << QStringList{"2024/02-19", "2024/03-07", "2023/03-30"} << QStringList{}
        << "2024/03-08";
    QTest::newRow("literal text, no year: no restart")
        << "Rechnung Nr. {NNNN}" << QDate(2030, 1, 1) << QStringList{"Rechnung Nr. 0041", "Rechnung Nr. 0009"}
        << QStringList{} << "Rechnung Nr. 0042";
    QTest::newRow("running number before the year")
        << "{NNN}/{YYYY}" << march << QStringList{"012/2024", "013/2023"} << QStringList{} << "013/2024";
    // After 004 comes 005, but INV/2024/005 and INV:2024:005 clean to one file name, so the search
    // goes on to 006.
    QTest::newRow("a number whose file name is taken is passed over")
        << "INV/{YYYY}/{NNN}" << march << QStringList{"INV/2024/004", "INV:2024:005"} << QStringList{}
        << "INV/2024/006";
    QTest::newRow("an unreadable file's name is passed over")
        << "{YYYY}-{NNN}" << march << QStringList{"2024-002"}
        << QStringList{"invoice_2024-003.json", "invoice_2024-004.json"} << "2024-005";
    QTest::newRow("file names compared without case")
        << "inv-{NNN}" << march << QStringList{} << QStringList{"invoice_INV-001.json"} << "inv-002";
    QTest::newRow("a saved number in another case takes its name")
        << "inv-{NNN}" << march << QStringList{"INV-001"} << QStringList{} << "inv-002";
    QTest::newRow("many names taken past the greatest")
        << "{YYYY}-{NNN}" << march << QStringList{"2024-001"}
        << QStringList{"invoice_2024-002.json", "invoice_2024-003.json", "invoice_2024-004.json",
                       "invoice_2024-005.json", "invoice_2024-006.json", "invoice_2024-007.json",
                       "invoice_2024-008.json"}
        << "2024-009";
    QTest::newRow("tokens in any case") << "{yyyy}-{nnn}" << march << QStringList{"2024-001"} << QStringList{}
                                        << "2024-002";
    QTest::newRow("empty pattern: the default") << "" << march << QStringList{} << QStringList{} << "2024-001";
    // The expected 002 shows where the running number goes: behind the text after a hyphen and
    // three digits wide, so the saved INV-2024-001 counts as one of the pattern's numbers.
    QTest::newRow("no running number: one added")
        << "INV-{YYYY}" << march << QStringList{"INV-2024-001"} << QStringList{} << "INV-2024-002";
}

void TestInvoiceNumbers::next_number()
{
    QFETCH(QString, pattern);
    QFETCH(QDate, date);
    QFETCH(QStringList, saved);
    QFETCH(QStringList, files);
    QFETCH(QString, next);
    QCOMPARE(next_invoice_number(pattern, date, saved, files), next);
}

void TestInvoiceNumbers::pattern_writes_the_date_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<qulonglong>("running");
    QTest::addColumn<QString>("number");

    QTest::newRow("default") << "{YYYY}-{NNN}" << QDate(2024, 3, 5) << 7ULL << "2024-007";
    QTest::newRow("all fields") << "F{YY}{MM}/{NNNNN}" << QDate(2009, 11, 30) << 42ULL << "F0911/00042";
    QTest::newRow("one N, any length") << "{N}" << QDate(2024, 1, 1) << 12345ULL << "12345";
    // The second token stays in the number as plain text, braces included, and must be matched as
    // such when the number is read back.
    QTest::newRow("only the first running number counts")
        << "{NN}-{NNN}" << QDate(2024, 1, 1) << 3ULL << "03-{NNN}";
}

void TestInvoiceNumbers::pattern_writes_the_date()
{
    QFETCH(QString, pattern);
    QFETCH(QDate, date);
    QFETCH(qulonglong, running);
    QFETCH(QString, number);
    const InvoiceNumberPattern made(pattern);
    QCOMPARE(made.number(date, running), number);
    // Reading back with the same date must give the same running number, also where it is longer
    // than its token asks for, as 12345 is for {N}.
    QCOMPARE(made.running_number(number, date), std::optional<std::uint64_t>(running));
}

TILLORY_TEST_MAIN(TestInvoiceNumbers)
#include "tst_invoice_numbers.moc"
