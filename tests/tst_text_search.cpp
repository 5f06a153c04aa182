// Finding by typed letters whatever the case and accents.
#include "test_env.h"

#include "locale/text_search.h"

// search_contains() is tested on single texts, fold_for_search() on the form it gives a text, and
// SearchIndex on several entries at once.
class TestTextSearch : public QObject {
    Q_OBJECT
private slots:
    void contains_data();
    void contains();
    void folded_form();
    void index_finds_entries_data();
    void index_finds_entries();
};

void TestTextSearch::contains_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("found");

    auto row = [](const char* name, const char* text, const char* typed, bool found) {
        QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(typed) << found;
    };
    row("č in the text, c typed", "Ćevapi i Čorba", "corba", true);
    row("č typed, c in the text", "Corba", "Čor", true);
    row("Ö in the text, o typed", "Ölfilter", "olf", true);
    row("upper case typed", "laptop", "LAP", true);
    // Unicode does not split đ into d and an accent, so removing accents alone would not match it.
    // The same holds for ø and æ below.
    row("đ is d", "Đorđe Đurić", "dorde dur", true);
    row("ß is ss", "Straße", "strasse", true);
    row("ss finds ß both ways", "STRASSE", "straß", true);
    row("中 finds 中", "中文键盘", "中", true);
    row("CJK in order only", "中文键盘", "文中", false);
    row("ø æ", "Ærøskøbing", "aeroskobing", true);
    row("ligature and full width", "ﬁle Ｌａｐ", "file lap", true);
    // Greek writes a small sigma differently at the end of a word, so both forms have to fold to
    // one letter.
    row("Greek final sigma", "ΟΔΟΣ", "οδος", true);
    row("Cyrillic case", "Београд", "БЕОГ", true);
    row("nothing typed", "abc", "", true);
    row("not there", "abc", "abd", false);
}

void TestTextSearch::contains()
{
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QFETCH(bool, found);
    QCOMPARE(search_contains(text, typed), found);
}

void TestTextSearch::folded_form()
{
    // A blank stays a blank, but the tab becomes character 0. That character is added separately
    // because fromUtf8() would end a plain literal at it.
    QCOMPARE(fold_for_search(QString::fromUtf8("Čevapi ŠĐ Straße Ÿ\tx")),
             QString::fromUtf8("cevapi sd strasse y") + QChar(0) + "x");
}

void TestTextSearch::index_finds_entries_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("found");

    QTest::newRow("name or code") << "lap" << QList<int>{0, 2};
    QTest::newRow("accents") << "casa" << QList<int>{3};
    QTest::newRow("code only") << "lp-1" << QList<int>{0};
    // Entry 0 has "Pro" followed by "LP-1". Joined without a separator, they would match.
    QTest::newRow("not across name and code") << "prolp" << QList<int>{};
    // Entry 0 ends in 1 and entry 1 begins with Lampa, so this finds a search running over the
    // border between two entries.
    QTest::newRow("not across entries") << "1lampa" << QList<int>{};
    QTest::newRow("twice in one entry, listed once") << "a" << QList<int>{0, 1, 2, 3};
    QTest::newRow("nothing typed: all") << "" << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("CJK") << QString::fromUtf8("键盘") << QList<int>{4};
    // With the separators gone nothing is left to look for, so this counts as an empty search.
    QTest::newRow("only separators typed: all") << "\n" << QList<int>{0, 1, 2, 3, 4};
}

void TestTextSearch::index_finds_entries()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, found);
    // The numbers in the rows are positions in this array. A line break parts the name from the
    // code.
    const char* entries[] = {"Laptop Pro\nLP-1", "Lampa", "Kabl\nLAP-9", "Čaša za čaj", "中文键盘"};
    // Built from texts and from UTF-8, the same entries are found.
    SearchIndex from_text, from_utf8;
    for (const char* entry : entries) {
        from_text.append(QString::fromUtf8(entry));
        from_utf8.append_utf8({entry});
    }
    QCOMPARE(from_text.size(), 5);
    const std::vector<int> text_hits = from_text.find(typed);
    const std::vector<int> utf8_hits = from_utf8.find(typed);
    // Compared as lists, so the hits must come in entry order and each entry only once.
    QCOMPARE(QList<int>(text_hits.begin(), text_hits.end()), found);
    QCOMPARE(QList<int>(utf8_hits.begin(), utf8_hits.end()), found);
}

TILLORY_TEST_MAIN(TestTextSearch)
#include "tst_text_search.moc"
