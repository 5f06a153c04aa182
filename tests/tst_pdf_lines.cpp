// Line breaking of the printed page with made-up widths: every character one
// unit wide (marks none), a space one unit; no painter, no font.
#include "pdf/pdf_lines.h"
#include "pdf/pdf_hyphens.h"
#include "test_env.h"

namespace {

// Stands in for a real font so that a line's width equals its character count and the expected
// lines can be checked by counting.
pdf::Measure unit_measure()
{
    pdf::Measure m;
    // The whole text comes back as one segment in one face, so no piece boundary here is due to a
    // change of face.
    m.split = [](const QString& text, bool, std::vector<pdf::Segment>& out) {
        out.push_back({0, int(text.size()), pdf::Face::Sans});
    };
    m.width = [](const QString& text, pdf::Face) {
        double width = 0;
        // The loop steps over UTF-16 units, so a character stored as a surrogate pair would count
        // as two units.
        for (const QChar ch : text)
            width += ch.isMark() ? 0 : 1;
        return width;
    };
    m.space = [](pdf::Face) { return 1.0; };
    return m;
}

// The lines of a block, its words joined by " " where a space stands between them.
QStringList lines_of(const pdf::TextBlock& block)
{
    // Follows the block's two levels of indexes: a line names a range of words, and a word names a
    // range of pieces whose texts join without a gap.
    QStringList out;
    for (const pdf::LineText& line : block.lines) {
        QString text;
        for (int w = line.first_word; w < line.first_word + line.word_count; ++w) {
            const pdf::Word& word = block.words[size_t(w)];
            // The first word's space is dropped, because a space where the line was broken is not
            // printed: "aa bb cc dd" at width 5 gives "cc dd", not " cc dd".
            if (w > line.first_word && word.space_before)
                text += ' ';
            for (int p = word.first; p < word.first + word.count; ++p)
                text += block.pieces[size_t(p)].text;
        }
        out << text;
    }
    return out;
}

// The two options act at different stages: keep_line_breaks decides how tokenize reads white
// space, split_words decides whether break_lines may cut a word wider than the line.
QStringList broken(const QString& text, double width, bool keep_line_breaks = false, bool split_words = true)
{
    const pdf::Measure m = unit_measure();
    pdf::TextBlock block;
    pdf::tokenize({{text, false, false}}, keep_line_breaks, m, block);
    pdf::break_lines(block, width, m, split_words);
    return lines_of(block);
}

} // namespace

// Qt Test runs the private slots as tests; one ending in _data supplies the rows for the slot of
// the same name without that ending.
class TestPdfLines : public QObject {
    Q_OBJECT

private slots:
    // Words cut where their language's patterns allow, never "E-spresso".
    void hyphenation_points_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("syllables");
        QTest::newRow("de compound") << "de" << "Donaudampfschifffahrtsgesellschaft"
                                     << "Do-nau-dampf-schiff-fahrts-ge-sell-schaft";
        QTest::newRow("de") << "de" << "Espressomaschine" << "Es-pres-so-ma-schi-ne";
        QTest::newRow("de, comma") << "de" << "Rechnungskorrektur," << "Rech-nungs-kor-rek-tur,";
        QTest::newRow("es") << "es" << "rectificativa" << "rec-ti-fi-ca-ti-va";
        QTest::newRow("sr") << "sr" << "obračunavanje" << "ob-ra-ču-na-va-nje";
        QTest::newRow("zh: none") << "zh" << "增值税发票" << "增值税发票";
        QTest::newRow("digits") << "de" << "DE123456789" << "DE123456789";
    }
    void hyphenation_points()
    {
        QFETCH(QString, language);
        QFETCH(QString, word);
        QFETCH(QString, syllables);
        QString cut;
        int start = 0;
        // Points are offsets into the word and must come in ascending order, since each piece runs
        // from the previous point: 2, 6, 8, 10, 14 give "Es-pres-so-ma-schi-ne". With no points
        // the word stays whole.
        for (const int point : pdf::hyphen_points(word, language)) {
            cut += word.mid(start, point - start) + '-';
            start = point;
        }
        QCOMPARE(cut + word.mid(start), syllables);
    }

    void breaking_data();
    void breaking();
    void runs_and_breaks();
    void single_line();
    void white_space();
    void widths();
};

void TestPdfLines::breaking_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("keep_line_breaks");
    QTest::addColumn<bool>("split_words");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("white space collapses") << "a  b\t\n c\r\nd" << 20.0 << false << true << QStringList{"a b c d"};
    // "\r\n" counts as one break, so no empty line appears between "c" and "d", and the space
    // after a break does not indent the next line.
    QTest::newRow("typed breaks kept") << "a  b\n c\r\nd\u2028e" << 20.0 << true << true
                                       << QStringList{"a b", "c", "d", "e"};
    // A break at the very end still opens a last, empty line, so three breaks make four lines.
    QTest::newRow("empty lines kept") << "a\n\nb\n" << 20.0 << true << true << QStringList{"a", "", "b", ""};
    QTest::newRow("greedy at spaces") << "aa bb cc dd" << 5.0 << false << true << QStringList{"aa bb", "cc dd"};
    // 3 + 1 + 2 is exactly 6: a line may fill its width completely.
    QTest::newRow("exact fit") << "aaa bb" << 6.0 << false << true << QStringList{"aaa bb"};
    // A word cut between letters takes a hyphen, which needs its room; digits take none.
    QTest::newRow("wide word cut") << "abcdefgh ij" << 3.0 << false << true
                                   << QStringList{"ab-", "cd-", "ef-", "gh", "ij"};
    QTest::newRow("wide number cut") << "12345678 ij" << 3.0 << false << true
                                     << QStringList{"123", "456", "78", "ij"};
    // The last part needs no hyphen, so three letters fit where the first line holds two and a
    // hyphen.
    QTest::newRow("Cyrillic word cut") << QString::fromUtf8("абвгд") << 3.0 << false << true
                                       << QStringList{QString::fromUtf8("аб-"), QString::fromUtf8("вгд")};
    QTest::newRow("wide word kept whole") << "abcdefgh ij" << 3.0 << false << false
                                          << QStringList{"abcdefgh", "ij"};
    // Each letter with its accent measures 1, so three pairs fill the line although they are six
    // characters.
    QTest::newRow("marks stay with their letter")
        << QString("e\u0301e\u0301e\u0301e\u0301") << 3.0 << false << true
        << QStringList{QString("e\u0301e\u0301e\u0301"), QString("e\u0301")};
    QTest::newRow("ideographs break anywhere") << "中文字，好" << 2.0 << false << true
                                               << QStringList{"中文", "字，", "好"};
    // "10 000 EUR" would take 10 units of 8, and the only break allowed is at the ordinary space
    // before "EUR".
    QTest::newRow("no-break space holds") << QString("total 10\u00A0000 EUR") << 8.0 << false << true
                                          << QStringList{"total", QString("10\u00A0000"), "EUR"};
    // Marks measure nothing, so the words are 4 and 3 wide; together they pass 5 and part without
    // a space or hyphen.
    QTest::newRow("Thai words by dictionary") << "สวัสดีครับ" << 5.0 << false << true
                                              << QStringList{"สวัสดี", "ครับ"};
}

void TestPdfLines::breaking()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(bool, keep_line_breaks);
    QFETCH(bool, split_words);
    QFETCH(QStringList, lines);
    QCOMPARE(broken(text, width, keep_line_breaks, split_words), lines);
}

// Bold runs are words of their own; a line-break run ends a line whatever the option.
void TestPdfLines::runs_and_breaks()
{
    const pdf::Measure m = unit_measure();
    pdf::TextBlock block;
    // The "\n" inside the second run becomes a space because breaks are not kept. At width 40 all
    // the text would fit on one line, so only the line-break run can cause the second one.
    pdf::tokenize({{"Label:", true, false}, {" value\nmore", false, false}, {{}, false, true}, {"next", false, false}},
                  false, m, block);
    pdf::break_lines(block, 40, m);
    QCOMPARE(lines_of(block), (QStringList{"Label: value more", "next"}));
    QVERIFY(block.words[0].bold);
    QVERIFY(!block.words[1].bold);
    // 6 + 1 + 5 + 1 + 4 for "Label: value more".
    QCOMPARE(block.lines[0].width, 17.0);
}

void TestPdfLines::single_line()
{
    const pdf::Measure m = unit_measure();
    pdf::TextBlock fits;
    QVERIFY(pdf::single_line("10.00 EUR", false, 9, m, fits));
    QCOMPARE(lines_of(fits), QStringList{"10.00 EUR"});
    QCOMPARE(fits.lines[0].width, 9.0);
    // " lead" and "a\nb" are only 5 and 3 wide, so their refusal at width 8 comes from their white
    // space and not from their length.
    for (const QString& text : {QString("10.00 EUR"), QString("two  spaces"), QString(" lead"), QString("a\nb")}) {
        pdf::TextBlock block;
        QVERIFY2(!pdf::single_line(text, false, 8, m, block), qPrintable(text));
        // A refusal must leave the block empty, with no half-filled pieces or lines.
        QVERIFY(block.pieces.empty() && block.lines.empty());
    }
}

void TestPdfLines::white_space()
{
    for (const char32_t c : {U' ', U'\t', U'\n', U'\r', U'\v', U'\f', U'\u3000', U'\u2028', U'\u2029'})
        QVERIFY2(pdf::is_space(c), qPrintable(QString::number(uint(c), 16)));
    // The no-break spaces must not count as white space, or "10 000" could be parted at the end of
    // a line.
    for (const char32_t c : {U'a', U'\u00A0', U'\u202F', U'\u2007', U'\u200B', U'-'})
        QVERIFY2(!pdf::is_space(c), qPrintable(QString::number(uint(c), 16)));
    for (const char32_t c : {U'\n', U'\r', U'\u2028', U'\u2029'})
        QVERIFY(pdf::is_line_break(c));
    // A tab is white space but ends no line, so the two tests of a character are not
    // interchangeable.
    QVERIFY(!pdf::is_line_break(U'\t'));
}

void TestPdfLines::widths()
{
    const pdf::Measure m = unit_measure();
    pdf::TextBlock block;
    // break_lines is not called: both widths come from the tokenized words alone. The typed break
    // is kept, yet one_line_width counts it as a space: 2 + 1 + 4 + 1 + 1 = 9.
    pdf::tokenize({{"ab cdef\ng", false, false}}, true, m, block);
    QCOMPARE(pdf::widest_word(block), 4.0);
    QCOMPARE(pdf::one_line_width(block, m), 9.0); // "ab cdef g"
}

TILLORY_TEST_MAIN(TestPdfLines)
#include "tst_pdf_lines.moc"
