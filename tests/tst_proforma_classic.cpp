// The printed invoice, read back from the written PDF with Poppler: its text and
// where it stands, its fonts and its pages.
#include "locale/default_locales.h"
#include "pdf/pdf_layout.h"
#include "pdf_pages.h"
#include "page/proforma_classic.h"
#include "test_env.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace {

// The English texts of the page's keys, as the translator hands them over.
proforma_classic::Translate table_of(const char* language)
{
    // The lambda keeps only the pointer, not the text behind it, so `language` must stay valid
    // until the last key has been looked up. The key goes in twice, as the member's name and as
    // the last argument.
    return [language](const QString& key) {
        return QString::fromStdString(
            json::string_member(default_locales::table(language), key.toStdString(), key.toStdString()));
    };
}

// An invoice record as the Invoice tab assembles it, with `items` (a JSON list) and changes.
json::Document invoice_record(const QByteArray& items = R"([{"name": "Widget", "description": "Blue widget",
        "quantity": 3, "price": 10, "discount": 10, "tax": 8, "total": 29.16}])",
                              const QByteArray& extra = "{}")
{
    // `items` is spliced into the text as raw JSON, so a caller passes a complete list with its
    // brackets, and any quotes inside it must already be escaped for JSON.
    json::Document doc;
    const QByteArray text = R"({"invoice_number": "INV-7", "invoice_date": "05.03.2025",
        "transaction_date": "06.03.2025", "valid_until": "20.03.2025",
        "buyer": {"name": "Ana Kovač - Kovač d.o.o.", "address": "Trg 1", "city": "Niš", "vat": "123456789",
                  "swift": "KOVARS22"},
        "notes": "", "legal_clauses": "", "items": )"
                            + items + "}";
    // A fixture that does not parse ends the whole run through qFatal, so a typing mistake in a
    // test's JSON cannot be mistaken for a fault of the printed page.
    if (!json::parse(text.toStdString(), doc))
        qFatal("bad invoice fixture");
    json::Document changes;
    if (!json::parse(extra.toStdString(), changes))
        qFatal("bad change fixture");
    // Members of `extra` replace those of the same name as a whole and are not merged: a changed
    // "buyer" has to bring all its fields. `extra` must be a JSON object, since GetObject accepts
    // nothing else.
    for (auto& m : changes.GetObject()) {
        // Key and value are deep copies made with the allocator of `doc`. `changes` is destroyed
        // when the function returns, and anything still held in its memory would dangle in the
        // returned record.
        json::Value key(m.name, doc.GetAllocator());
        json::Value value(m.value, doc.GetAllocator());
        if (doc.HasMember(m.name))
            doc[m.name] = value;
        else
            doc.AddMember(key, value, doc.GetAllocator());
    }
    return doc;
}

// Unlike invoice_record this can only replace members: `doc[m.name]` needs the name to exist
// already, so `changes` may name just the fields listed in the text below.
json::Document company_record(const QByteArray& changes = "{}")
{
    json::Document doc;
    json::parse(R"({"name": "Norvale Trade", "address": "Main Street 1", "city": "Belgrade", "zip_code": "11000",
        "country": "Serbia", "phone": "+381 11 123", "email": "office@norvale.example", "tax_id": "RS100",
        "registration_number": "0777", "bank_account": "160-1"})",
                doc);
    json::Document extra;
    json::parse(changes.toStdString(), extra);
    // Each value is copied into the allocator of `doc`, because `extra` and its memory end with
    // this function.
    for (auto& m : extra.GetObject())
        doc[m.name] = json::Value(m.value, doc.GetAllocator());
    return doc;
}

// Builds with the English texts; `path` is in the test's working folder.
Pdf print(const json::Value& invoice, const json::Value& company, const QString& path, const QString& currency,
          bool render = false)
{
    // The Status is false on failure and carries the reason in `error`, which goes into the test's
    // message.
    const Status status = proforma_classic::build(invoice, company, path, currency, table_of("en"));
    if (!status) {
        // qFail is called directly because the QFAIL macro contains a plain `return;`, which a
        // function returning a Pdf cannot have. It records the failure but does not leave the
        // calling test, which carries on with an empty Pdf.
        QTest::qFail(qPrintable(QString::fromStdString("build failed: " + status.error)), __FILE__, __LINE__);
        return {};
    }
    return read_pdf(path, render);
}

// QVERIFY returns only from this helper: a failure is recorded for the running test, but the
// caller goes on with its next line. That is why the tests call it after their own checks or where
// nothing later depends on it.
void verify_fonts_embedded(const Pdf& pdf)
{
    // An empty list would pass the loop without checking a single font, so it counts as a failure.
    QVERIFY(!pdf.fonts.isEmpty());
    for (const Poppler::FontInfo& font : pdf.fonts) {
        QVERIFY2(font.isEmbedded(), qPrintable(font.name()));
        QVERIFY2(font.isSubset(), qPrintable(font.name()));
    }
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot whose name ends in `_data` is
// not a test itself: it fills the table for the slot of the same name, which then runs once for
// each row.
class TestProformaClassic : public QObject {
    Q_OBJECT

private slots:
    void item_rows_and_totals_data();
    void item_rows_and_totals();
    void blocks_in_order();
    void notes_and_clauses_data();
    void notes_and_clauses();
    void values_print_literally();
    void structural_texts_print_as_typed();
    void title_spelling_keys_stays_text();
    void every_language_prints_as_typed_data();
    void every_language_prints_as_typed();
    void long_invoice_continues_with_its_header();
    void without_translation_and_currency();
    void missing_values_print_empty();
    void failure_leaves_no_file();
    void geometry();
    void long_name_continues_across_pages_data();
    void long_name_continues_across_pages();
};

void TestProformaClassic::item_rows_and_totals_data()
{
    QTest::addColumn<QByteArray>("items");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QStringList>("totals"); // and other lines of the page
    // 3 x 10 = 30, less 10% is 27.00; 8% of that is 2.16, together 29.16. The item's own "total"
    // of 1 contradicts this on purpose: the page must work out the amount and not copy it.
    QTest::newRow("example") << QByteArray(R"([{"name": "Widget", "description": "Blue widget", "quantity": 3,
        "price": 10, "discount": 10, "tax": 8, "total": 1}])")
                             << "EUR" << "Widget Blue widget 3 10.00 EUR 10.0% 8.0% 29.16 EUR"
                             << QStringList{"Subtotal: 27.00 EUR", "VAT: 2.16 EUR", "Total 29.16 EUR"};
    // Without a "tax" key the rate is 8%, so 100 becomes 108.00; without a "discount" key it is
    // 0%.
    QTest::newRow("no tax key") << QByteArray(R"([{"name": "Pen", "quantity": 1, "price": 100}])") << "EUR"
                                << "Pen 1 100.00 EUR 0.0% 8.0% 108.00 EUR"
                                << QStringList{"Subtotal: 100.00 EUR", "VAT: 8.00 EUR", "Total 108.00 EUR"};
    // An explicit tax of 0 stays 0 and does not fall back to the 8% used for a missing key. The
    // two decimals are printed for every currency code, JPY included.
    QTest::newRow("yen") << QByteArray(R"([{"name": "Tea", "quantity": 1, "price": 1500, "tax": 0}])") << "JPY"
                         << "Tea 1 1500.00 JPY 0.0% 0.0% 1500.00 JPY" // kept whole, set smaller in its 20 mm
                         << QStringList{"Subtotal: 1500.00 JPY", "VAT: 0.00 JPY", "Total 1500.00 JPY"};
    // 2.675 has no exact binary form and is stored slightly below, so it prints 2.67. 0.125 and
    // 12.25 are exact ties and go to the even digit, 0.12 and 12.2. The row total comes from the
    // unrounded values: 0.125 x 0.8775 = 0.1097, printed 0.11.
    QTest::newRow("ties to even") << QByteArray(R"([{"name": "A", "quantity": 1, "price": 2.675, "tax": 0},
        {"name": "B", "quantity": 1, "price": 0.125, "discount": 12.25, "tax": 0}])")
                                  << "EUR" << "A 1 2.67 EUR 0.0% 0.0% 2.67 EUR"
                                  << QStringList{"B 1 0.12 EUR 12.2% 0.0% 0.11 EUR"};
    // Quantity, price and tax given as JSON strings count like numbers: "2" times "2.5" with tax
    // "0" is 5.00. Text that is no number is refused, as failure_leaves_no_file shows.
    QTest::newRow("numbers as texts") << QByteArray(R"([{"name": "C", "quantity": "2", "price": "2.5", "tax": "0"}])")
                                      << "EUR" << "C 2 2.50 EUR 0.0% 0.0% 5.00 EUR"
                                      << QStringList{"Total 5.00 EUR"};
}

void TestProformaClassic::item_rows_and_totals()
{
    QFETCH(QByteArray, items);
    QFETCH(QString, currency);
    QFETCH(QString, row);
    QFETCH(QStringList, totals);
    TestEnv env;
    const Pdf pdf = print(invoice_record(items), company_record(), env.work_file("out.pdf"), currency);
    QCOMPARE(pdf.pages.size(), 1);
    // `line` gives the index of a line on the page, or a negative number if the text is not there.
    // On failure the message holds all the text read back, so the actual line can be compared.
    QVERIFY2(pdf.line(0, row) >= 0, qPrintable(pdf.all_text()));
    for (const QString& total : totals)
        QVERIFY2(pdf.line(0, total) >= 0, qPrintable(total + " in\n" + pdf.all_text()));
}

void TestProformaClassic::blocks_in_order()
{
    TestEnv env;
    // In the raw string \n and \r\n are JSON escapes, so the address holds two kinds of line break
    // and leading spaces. All of it must fold into single spaces on one printed line.
    const auto company = company_record(R"({"address": "Main Street 1\nFloor 2\r\n  Door 3"})");
    const Pdf pdf = print(invoice_record(), company, env.work_file("out.pdf"), "EUR");
    // The city stands before the zip code, and the "valid_until" field appears under the label
    // "Due Date".
    const QStringList expected{
        "PROFORMA INVOICE",
        "Norvale Trade",
        "Main Street 1 Floor 2 Door 3",
        "Belgrade 11000",
        "Serbia",
        "Phone: +381 11 123",
        "Email: office@norvale.example",
        "VAT No: RS100",
        "Registration: 0777",
        "Invoice Number: INV-7",
        "Invoice Date: 05.03.2025",
        "Transaction Date: 06.03.2025",
        "Due Date: 20.03.2025",
        "Client: Ana Kovač - Kovač d.o.o.",
        "Address: Trg 1",
        "City: Niš",
        "Tax ID: 123456789",
        "SWIFT: KOVARS22",
    };
    // Comparing the first lines as one run also catches an extra line between the blocks, which
    // looking up each text by itself would miss.
    QCOMPARE(pdf.pages[0].lines.mid(0, expected.size()), expected);
    // The gaps between the blocks, from the bottom of one line to the top of the next.
    auto gap = [&](const QString& above, const QString& below) {
        // Positions are in millimetres and grow down the page, so the top of the lower line minus
        // the bottom of the upper one is the white space between them.
        return pdf.line_box(0, below).top() - pdf.line_box(0, above).bottom();
    };
    // The expected distance is 10.8 mm in all, with a tolerance of 1 mm because the boxes are
    // those of the text, not of the cells around it.
    QVERIFY2(std::abs(gap("PROFORMA INVOICE", "Norvale Trade") - 8 - 2.8) < 1.0, qPrintable(QString::number(gap("PROFORMA INVOICE", "Norvale Trade"))));
    QVERIFY2(std::abs(gap("Registration: 0777", "Invoice Number:") - 6) < 1.0, "6 mm before the details");
    QVERIFY2(std::abs(gap("Due Date:", "Client:") - 6) < 1.0, "6 mm before the buyer");
    // The fixture leaves "legal_clauses" empty, so the default clauses are printed and the second
    // of them closes the page.
    QCOMPARE(pdf.pages[0].lines.last(), QString("• Invoice is valid without stamp and signature"));
    verify_fonts_embedded(pdf);
}

void TestProformaClassic::notes_and_clauses_data()
{
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("clauses");
    QTest::addColumn<QStringList>("after_totals"); // the lines below the totals
    QTest::addColumn<QList<double>>("gaps"); // mm from the totals' foot to each line's top
    // Only as many lines are measured as `gaps` has entries, here the first one; the texts of all
    // lines are compared in any case. Empty notes print no "Notes" heading.
    QTest::newRow("empty notes, default clauses")
        << "" << "" << QStringList{"• In case of late payment, statutory interest will be charged", "• Invoice is valid without stamp and signature"}
        << QList<double>{8.0};
    // Spaces are not the same as empty: the default clauses stay away and the heading stands alone
    // with nothing under it.
    QTest::newRow("clauses of spaces") << "" << "   " << QStringList{"Legal Clauses:"} << QList<double>{8.0};
    // Single and double line breaks both become one space. The three gaps are 8, 12.23 and 20.47
    // mm; the fourth line, the clause's text, is checked for its wording only.
    QTest::newRow("notes and clauses with line breaks")
        << "Pay within\n8 days" << "First\n\nsecond clause"
        << QStringList{"Notes", "Pay within 8 days", "Legal Clauses:", "First second clause"}
        << QList<double>{8.0, 8.0 + 4.23, 8.0 + 8.47 + 4.0};
}

void TestProformaClassic::notes_and_clauses()
{
    QFETCH(QString, notes);
    QFETCH(QString, clauses);
    QFETCH(QStringList, after_totals);
    QFETCH(QList<double>, gaps);
    TestEnv env;
    json::Document invoice = invoice_record();
    invoice["notes"] = json::string(notes.toStdString(), invoice.GetAllocator());
    invoice["legal_clauses"] = json::string(clauses.toStdString(), invoice.GetAllocator());
    // The last argument asks for the rendered page image, which the search for the blue row's foot
    // below needs.
    const Pdf pdf = print(invoice, company_record(), env.work_file("out.pdf"), "EUR", true);
    const PageText& page = pdf.pages[0];
    const int total_line = pdf.line(0, "Total 29.16 EUR");
    QVERIFY(total_line >= 0);
    // The list runs to the end of the page, so any line after the expected ones fails as well.
    QCOMPARE(page.lines.mid(total_line + 1), after_totals);
    // The foot of the blue grand-total row, found on the rendered page.
    double foot = pdf.line_box(0, "Total 29.16 EUR").bottom();
    // From the bottom of the text, which lies inside the row, the search goes down in steps of
    // 0.05 mm until the colour changes. x = 100 mm is well within the band from 15 to 195 mm.
    while (near(pixel(page.image, 100, foot + 0.05), QColor(0x2E, 0x86, 0xAB)))
        foot += 0.05;
    for (int i = 0; i < gaps.size(); ++i) {
        // Entry `i` of `gaps` belongs to the line `i + 1` places after the total, the same order
        // as in `after_totals`.
        const double top = page.line_boxes[total_line + 1 + i].top();
        QVERIFY2(std::abs(top - foot - gaps[i]) < 0.5,
                 qPrintable(QString("%1: %2 mm below the totals").arg(after_totals[i]).arg(top - foot)));
    }
}

void TestProformaClassic::values_print_literally()
{
    TestEnv env;
    // Both directions are covered: a tag must not be taken as formatting, and "&lt;" must stay
    // four characters instead of turning into "<".
    json::Document invoice = invoice_record(R"([{"name": "<i>x</i>", "description": "a &lt; b & c", "quantity": 1, "price": 1}])");
    // A string literal can be assigned directly because RapidJSON keeps just the pointer and a
    // literal lives as long as the program. Text made at run time has to go through json::string
    // with the document's allocator.
    invoice["buyer"]["name"] = "B <br/> & C";
    invoice["notes"] = "<b>not bold</b> &amp;";
    const Pdf pdf = print(invoice, company_record(R"({"name": "A & B <b>x</b>"})"), env.work_file("out.pdf"), "EUR");
    for (const char* text : {"A & B <b>x</b>", "Client: B <br/> & C", "<i>x</i> a &lt; b & c", "<b>not bold</b> &amp;"})
        QVERIFY2(pdf.line(0, text) >= 0, qPrintable(QString(text) + " in\n" + pdf.all_text()));
}

// Texts that look like PDF syntax, in the values the page prints and in the
// document's title (the invoice number).
void TestProformaClassic::structural_texts_print_as_typed()
{
    TestEnv env;
    json::Document invoice = invoice_record(
        R"([{"name": "a) Tj (b", "description": "endstream endobj 9 0 obj", "quantity": 1, "price": 1}])");
    // In C++ "\\" is a single backslash, so the number reads 7 0 obj (\) endobj. It is checked
    // twice below, as a printed line and as part of the title.
    invoice["invoice_number"] = "7 0 obj (\\) endobj";
    invoice["buyer"]["name"] = "Smith (\"Ltd\") \\ endstream obj";
    // Here "\\n" is a backslash followed by the letter n, not a line break, and it must come back
    // as those two characters.
    invoice["buyer"]["address"] = "stream\\n BT /F7 12 Tf ET <0041> Tj";
    invoice["notes"] = "trailer << /Root 1 0 R >> startxref 0 %%EOF xref";
    // The delimiter x is needed because the text itself contains a parenthesis followed by a
    // quote, which would end a plain raw string too early. After JSON's own unescaping the name
    // has one backslash at each end.
    const auto company = company_record(R"x({"name": "\\( ((( ))) \\)"})x");
    const QString path = env.work_file("out.pdf");
    QVERIFY(proforma_classic::build(invoice, company, path, "EUR", table_of("en")));

    const Pdf pdf = read_pdf(path);
    for (const char* text : {"\\( ((( ))) \\)", "Invoice Number: 7 0 obj (\\) endobj",
                             "Client: Smith (\"Ltd\") \\ endstream obj", "Address: stream\\n BT /F7 12 Tf ET <0041> Tj",
                             "a) Tj (b endstream endobj 9 0 obj", "trailer << /Root 1 0 R >> startxref 0 %%EOF xref"})
        QVERIFY2(pdf.line(0, text) >= 0, qPrintable(QString(text) + " in\n" + pdf.all_text()));
    verify_fonts_embedded(pdf); // the font names were mended: the rewriting ran
    // The file is opened a second time because the title belongs to the document's information and
    // not to the text of its pages.
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(path));
    QCOMPARE(doc->info("Title"), QString("PROFORMA INVOICE 7 0 obj (\\) endobj"));
}

// The title is stored as UTF-16 in the information dictionary, where characters
// can spell dictionary keys byte by byte: they stay text, and the rewriting of
// the fonts and pages touches none of the objects they name.
void TestProformaClassic::title_spelling_keys_stays_text()
{
    TestEnv env;
    // Normal and bold text make the writer use more than one font. The content is the same at
    // every call, so two results can differ only through their titles.
    auto write = [](const QString& title) {
        pdf::PageSetup setup;
        setup.title = title;
        pdf::Document document(setup);
        document.paragraph(pdf::Paragraph().text("Plain ").bold("Bold"));
        QByteArray out;
        if (!document.finish(out))
            qFatal("no PDF");
        return out;
    };
    // Latin-1 maps every byte to exactly one character, so the patterns can run over the binary
    // file without any byte being lost or merged.
    auto latin1 = [](const QByteArray& bytes) { return QString::fromLatin1(bytes.constData(), bytes.size()); };
    // Two bytes to a character (none of them escaped by the writer).
    auto spelled = [](QByteArray bytes) {
        // An odd number of bytes is filled up with a space, since the loop below takes them in
        // pairs.
        if (bytes.size() % 2)
            bytes += ' ';
        QString text;
        // The first byte becomes the high half of the character, as in big-endian UTF-16: a line
        // feed (0x0A) and "/" (0x2F) become U+0A2F, which is written to the file as those same two
        // bytes.
        for (int i = 0; i < bytes.size(); i += 2)
            text += QChar(ushort(uchar(bytes[i]) << 8 | uchar(bytes[i + 1])));
        return text;
    };
    // Everything before the information dictionary, the file's last object.
    auto objects = [](const QByteArray& pdf) { return pdf.left(pdf.indexOf("<</Title")); };

    // A first document with a harmless title supplies the real font name and object numbers, and
    // is also the yardstick for the comparison below.
    const QByteArray plain = write("Plain");
    // The groups capture the font's name without its six-letter subset prefix, the number of its
    // descendant font object and the number of its ToUnicode object.
    static const QRegularExpression type0(
        R"(/BaseFont /[A-Z]{6}\+(\S+) /Encoding /Identity-H /DescendantFonts \[(\d+) 0 R\] /ToUnicode (\d+) 0 R)");
    static const QRegularExpression font_file(R"(/FontFile2 (\d+) 0 R)");
    const auto font = type0.match(latin1(plain));
    const auto file = font_file.match(latin1(plain));
    // Without both matches the title would name no real objects, and the test would pass without
    // testing anything.
    QVERIFY(font.hasMatch() && file.hasMatch());
    // The title imitates a font entry and a page entry that point to objects existing in this
    // file; its /Contents even names the stream of the embedded font.
    const QString title = spelled(("\n/Subtype /Type0\n/BaseFont /" + font.captured(1) + "\n/DescendantFonts ["
                                   + font.captured(2) + " 0 R]\n/ToUnicode " + font.captured(3)
                                   + " 0 R\n/Type /Page\n/Contents " + file.captured(1) + " 0 R\n")
                                      .toLatin1());
    const QByteArray hostile = write(title);

    // Byte for byte the same up to the information dictionary: fonts, pages and streams must not
    // depend on what the title spells.
    QCOMPARE(objects(hostile), objects(plain));
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::loadFromData(hostile));
    QVERIFY(doc);
    QCOMPARE(doc->info("Title"), title);
    // The subset mark of each font must survive too, which shows that the real font entries were
    // still found and handled.
    for (const Poppler::FontInfo& info : doc->fonts())
        QVERIFY2(info.isSubset(), qPrintable(info.name()));
    std::unique_ptr<Poppler::Page> page(doc->page(0));
    // An empty rectangle asks Poppler for the text of the whole page.
    QCOMPARE(page->text(QRectF()).simplified(), QString("Plain Bold"));
}

void TestProformaClassic::every_language_prints_as_typed_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("Chinese") << "zh" << "北京贸易有限公司" << "朝阳区建国路一号 日月"
                             << QStringList{"形式发票", "客户： 张伟", "地址： 朝阳区建国路一号 日月", "开票日期： 05.03.2025",
                                            "产品 描述 数量 单价", "小计： 27.00 EUR", "合计 29.16 EUR",
                                            "• 如逾期付款，将依法收取逾期利息", "北京贸易有限公司"};
    // The labels of this language are in Latin letters while the names are Cyrillic, so one page
    // has to show both scripts, along with the accented letters in the notes.
    QTest::newRow("Serbian Cyrillic") << "sr" << "Ђорђе Петровић ДОО" << "Кнеза Михаила 5, Шабац"
                                      << QStringList{"PREDRAČUN", "Kupac: Јелена Жарковић", "Adresa: Кнеза Михаила 5, Шабац",
                                                     "Ђорђе Петровић ДОО", "Čačak Đurđevak žuć",
                                                     "Ukupno 29.16 EUR"};
}

void TestProformaClassic::every_language_prints_as_typed()
{
    QFETCH(QString, language);
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QStringList, expected);
    TestEnv env;
    json::Document invoice = invoice_record(language == "zh"
        ? QByteArray(R"([{"name": "茶叶", "description": "绿茶 一盒", "quantity": 3, "price": 10, "discount": 10, "tax": 8}])")
        : QByteArray(R"([{"name": "Čaj", "description": "Zeleni čaj € ä ñ", "quantity": 3, "price": 10, "discount": 10, "tax": 8}])"));
    // Strings built at run time are stored through the allocator of `invoice`, so that they live
    // as long as the record.
    auto& alloc = invoice.GetAllocator();
    invoice["buyer"]["name"] = json::string(language == "zh" ? "张伟" : "Јелена Жарковић", alloc);
    invoice["buyer"]["address"] = json::string(address.toStdString(), alloc);
    invoice["notes"] = json::string(language == "zh" ? "" : "Čačak Đurđevak žuć", alloc);
    // The name is placed between the quotes as it is, so the table's names must not contain a
    // quote or a backslash.
    const auto company = company_record(QByteArray(R"({"name": ")") + name.toUtf8() + "\"}");
    const QString path = env.work_file("out.pdf");
    // The temporary byte array behind the pointer lives until the end of this full expression,
    // thus through the whole build. Storing the translator in a variable first would leave it with
    // a dangling pointer.
    QVERIFY(proforma_classic::build(invoice, company, path, "EUR", table_of(language.toLatin1().constData())));
    const Pdf pdf = read_pdf(path);
    for (const QString& text : expected)
        QVERIFY2(pdf.line(0, text) >= 0, qPrintable(QString(text) + " in\n" + pdf.all_text()));
    QVERIFY(pdf.all_text().contains(language == "zh" ? "绿茶 一盒" : "Zeleni čaj € ä ñ"));
    verify_fonts_embedded(pdf);
    // Chinese characters must come from the CJK font; the other row makes no demand on a font's
    // name.
    if (language == "zh") {
        QVERIFY(std::any_of(pdf.fonts.begin(), pdf.fonts.end(),
                            [](const Poppler::FontInfo& f) { return f.name().contains("NotoSansCJK"); }));
    }
}

void TestProformaClassic::long_invoice_continues_with_its_header()
{
    TestEnv env;
    // Sixty items are enough to pass one page. Every seventh gets a longer description to make
    // rows of uneven height, and each description starts with "row<i>a" and ends with "row<i>z" so
    // that both ends of a row can be found.
    QByteArray items = "[";
    for (int i = 1; i <= 60; ++i) {
        items += QByteArray(i > 1 ? "," : "") + R"({"name": "Item )" + QByteArray::number(i)
                 + R"(", "description": "row)" + QByteArray::number(i) + "a" + (i % 7 == 0 ? " word word word word word word word word row" + QByteArray::number(i) + "z" : QByteArray(" row") + QByteArray::number(i) + "z")
                 + R"(", "quantity": 1, "price": 1, "tax": 0})";
    }
    items += "]";
    const Pdf pdf = print(invoice_record(items), company_record(), env.work_file("out.pdf"), "EUR", true);
    QVERIFY(pdf.pages.size() >= 2);
    // Every further page starts with the header row, at the top margin.
    for (int p = 1; p < pdf.pages.size(); ++p) {
        const PageText& page = pdf.pages[p];
        // The header on one line: "Discount %" is set smaller in its 20 mm column, not wrapped.
        QCOMPARE(page.lines.first(), QString("Product Description Qty Price Discount % Tax % Total"));
        // 15 mm is the top margin; the 3 mm allow for the space between the cell's edge and its
        // text.
        QVERIFY(std::abs(page.line_boxes.first().top() - 15) < 3);
    }
    // Every row whole on one page: its first and last words on the same page, never past the foot margin.
    for (int i = 1; i <= 60; ++i) {
        // The closing letter keeps the numbers apart: "row1a" does not occur in "row11a", so a
        // search for item 1 cannot hit item 11.
        int found = 0;
        for (int p = 0; p < pdf.pages.size(); ++p) {
            const int first = pdf.line(p, QString("row%1a").arg(i));
            const int last = pdf.line(p, QString("row%1z").arg(i));
            // Either both ends are on this page or neither is; one without the other means a page
            // break went through the row.
            QVERIFY2((first < 0) == (last < 0), qPrintable(QString("row %1 split").arg(i)));
            if (first >= 0) {
                ++found;
                QVERIFY(pdf.pages[p].line_boxes[last].bottom() < 297 - 15);
            }
        }
        // Exactly once: 0 would be a lost item, 2 one printed again after a page break.
        QCOMPARE(found, 1);
    }
    // 60 items at 1.00 without tax or discount add up to 60.00, and the totals follow the table on
    // the last page.
    QVERIFY(pdf.line(pdf.pages.size() - 1, "Total 60.00 EUR") >= 0);
}

void TestProformaClassic::without_translation_and_currency()
{
    TestEnv env;
    const QString path = env.work_file("out.pdf");
    // The call leaves out currency and translator, so the defaults apply: amounts in RSD, and each
    // label printed as its own key.
    QVERIFY(proforma_classic::build(invoice_record(), company_record(), path));
    const Pdf pdf = read_pdf(path);
    QCOMPARE(pdf.pages[0].lines.first(), QString("pdf.proforma_title"));
    for (const char* text : {"common.product", "Widget Blue widget 3 10.00 RSD 10.0% 8.0% 29.16 RSD",
                                "common.total 29.16 RSD", "pdf.client Ana Kovač", "• pdf.late_payment"})
        QVERIFY2(pdf.line(0, text) >= 0, qPrintable(QString(text) + " in\n" + pdf.all_text()));
}

void TestProformaClassic::missing_values_print_empty()
{
    TestEnv env;
    json::Document invoice;
    // A new JSON document is null; SetObject makes it an object without members, so that every
    // lookup meets a missing field rather than a wrong type.
    invoice.SetObject();
    json::Document company;
    company.SetObject();
    const QString path = env.work_file("out.pdf");
    QVERIFY(proforma_classic::build(invoice, company, path, "EUR", table_of("en")));
    const Pdf pdf = read_pdf(path);
    for (const char* text : {"Invoice Number:", "Client:", "SWIFT:", "Total 0.00 EUR"})
        QVERIFY2(pdf.line(0, text) >= 0, qPrintable(text));
    // The whole line is compared here, so a placeholder printed after the label would be noticed.
    QCOMPARE(pdf.pages[0].lines.at(pdf.line(0, "Client:")), QString("Client:"));
}

void TestProformaClassic::failure_leaves_no_file()
{
    TestEnv env;
    // A folder that does not exist, and a "folder" that is a file.
    write_bytes(env.work_file("plain"), "x");
    // Neither path can be written: one lacks its folder, and the other treats the file "plain" as
    // a folder.
    for (const QString& path : {env.work_file("missing/out.pdf"), env.work_file("plain/out.pdf")}) {
        const Status status = proforma_classic::build(invoice_record(), company_record(), path, "EUR");
        QVERIFY(!status);
        QVERIFY(!status.error.empty());
        QVERIFY(!QFileInfo::exists(path));
    }
    // The listing also shows that no temporary or half-written file stays behind in the working
    // folder.
    QCOMPARE(QDir(env.work()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"plain"});

    // A generation that fails keeps an existing PDF of that name whole.
    const QString existing = env.work_file("invoice.pdf");
    write_bytes(existing, "%PDF-1.4 the earlier invoice");
    const Status status = proforma_classic::build(
        invoice_record(R"([{"name": "X", "quantity": "three", "price": 1}])"), company_record(), existing, "EUR");
    QVERIFY(!status);
    // The message counts items from 1 and quotes the offending value, so that the user can find
    // the row.
    QCOMPARE(QString::fromStdString(status.error), QString("item 1: quantity is not a number: three"));
    QCOMPARE(read_bytes(existing), QByteArray("%PDF-1.4 the earlier invoice"));
    // entryList sorts by name, hence "invoice.pdf" first. The extra parentheses keep the comma in
    // the braces from splitting the macro's arguments.
    QCOMPARE(QDir(env.work()).entryList(QDir::Files | QDir::NoDotAndDotDot), (QStringList{"invoice.pdf", "plain"}));

    // A successful one replaces it.
    QVERIFY(proforma_classic::build(invoice_record(), company_record(), existing, "EUR"));
    QVERIFY(read_pdf(existing).loaded);
}

void TestProformaClassic::geometry()
{
    TestEnv env;
    const Pdf pdf = print(invoice_record(), company_record(), env.work_file("out.pdf"), "EUR", true);
    const QImage& image = pdf.pages[0].image;
    const QColor blue(0x2E, 0x86, 0xAB);
    const QColor white(0xFF, 0xFF, 0xFF);
    // Title band: 180 mm wide from the left margin, at the top margin.
    const double band_middle = pdf.line_box(0, "PROFORMA INVOICE").center().y();
    // Each edge is tested half a millimetre inside and outside: blue at 15.5 and 194.5, white at
    // 14.5 and 195.5, which places the band from 15 to 195 mm.
    QVERIFY(near(pixel(image, 15.5, band_middle), blue));
    QVERIFY(near(pixel(image, 14.5, band_middle), white));
    QVERIFY(near(pixel(image, 194.5, band_middle), blue));
    QVERIFY(near(pixel(image, 195.5, band_middle), white));
    QVERIFY(near(pixel(image, 30, 15.5), blue));
    QVERIFY(near(pixel(image, 30, 14.5), white));
    // 105 mm is the middle of a page 210 mm wide.
    QVERIFY(std::abs(pdf.line_box(0, "PROFORMA INVOICE").center().x() - 105) < 0.5);

    // Item table: 195 mm centred on the page, the columns' edges at these places.
    const double header_middle = pdf.line_box(0, "Product").center().y();
    // The columns are 40, 60, 15, 20, 20, 15 and 25 mm wide, 195 in all, and (210 - 195) / 2 = 7.5
    // gives the left edge. A changed width moves every edge to its right.
    const QList<double> edges{7.5, 47.5, 107.5, 122.5, 142.5, 162.5, 177.5, 202.5};
    for (const double edge : edges) {
        bool line = false;
        // A grid line is thin, so the search covers half a millimetre to either side in steps of
        // 0.05 mm and is content with one dark pixel. The grey of the header, with a lightness of
        // 224, is far above the limit of 80.
        for (double x = edge - 0.5; x <= edge + 0.5; x += 0.05)
            line = line || pixel(image, x, header_middle).lightness() < 80;
        QVERIFY2(line, qPrintable(QString("no grid line at %1 mm").arg(edge)));
        QVERIFY(!(pixel(image, edge - 1, header_middle + 2).lightness() < 80)); // nothing beside it
    }
    QVERIFY(near(pixel(image, 8.5, header_middle), QColor(0xE0, 0xE0, 0xE0)));
    // Cells: the product centred in its column, numbers against the right edge.
    QVERIFY(std::abs(pdf.word_box(0, "Widget").center().x() - 27.5) < 0.5);
    const QRectF row = pdf.line_box(0, "Widget Blue widget");
    // The text may end up to 2 mm short of the table's right edge, which leaves room for the
    // cell's padding, but must not cross it.
    QVERIFY(row.right() <= 202.5 && row.right() > 202.5 - 2);

    // Totals: against the right margin, the grand total white on blue across 15 to 195 mm.
    const QRectF total = pdf.line_box(0, "Total 29.16 EUR");
    QVERIFY(total.right() <= 195 && total.right() > 195 - 2);
    QVERIFY(near(pixel(image, 15.5, total.center().y()), blue));
    QVERIFY(near(pixel(image, 14.5, total.center().y()), white));
    QVERIFY(near(pixel(image, 194.5, total.center().y()), blue));
    QVERIFY(near(pixel(image, 195.5, total.center().y()), white));
}

void TestProformaClassic::long_name_continues_across_pages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("joint"); // between the pieces read back
    QString words;
    // Each word takes six characters with its space, "w0001 " and so on, so the loop stops at 834
    // words or 5004 characters.
    for (int i = 1; words.size() < 5000; ++i)
        words += QString("w%1 ").arg(i, 4, 10, QChar('0'));
    // Cutting at 4999 leaves the lone "w" of the last word, and the added "z" makes exactly 5000
    // characters. The name must not end in a space, because a trailing one could not be read back
    // from the page.
    words.truncate(4999);
    words += 'z';
    QTest::newRow("words") << words << " ";
    // With no space to break at, this name has to be cut inside the word. It contains no hyphen of
    // its own, so any hyphen at a line's end was added in printing and can be removed.
    QTest::newRow("one word") << QString("ABCDEFGHIJ").repeated(500) << "";
}

// A row taller than a page continues on the next ones under the repeated header,
// every cell whole and nothing below the bottom margin.
void TestProformaClassic::long_name_continues_across_pages()
{
    QFETCH(QString, name);
    QFETCH(QString, joint);
    QCOMPARE(name.size(), 5000);
    TestEnv env;
    json::Document invoice = invoice_record(R"([{"name": "First", "quantity": 1, "price": 1, "tax": 0},
        {"name": "", "description": "Long one", "quantity": 7, "price": 2, "tax": 0},
        {"name": "Last", "quantity": 1, "price": 1, "tax": 0}])");
    // The long name is put in after parsing, between a first and a last item that mark where its
    // row begins and ends.
    invoice["items"][1]["name"] = json::string(name.toStdString(), invoice.GetAllocator());
    const Pdf pdf = print(invoice, company_record(), env.work_file("out.pdf"), "EUR");
    QVERIFY(pdf.pages.size() >= 2);
    QStringList pieces; // of the product column, below its header
    for (int p = 0; p < pdf.pages.size(); ++p) {
        const double header_foot = pdf.line_box(p, "Product").bottom();
        QVERIFY2(header_foot > 0, qPrintable(QString("no header on page %1").arg(p + 1)));
        // "Last" is the row after the long one. Where it appears it limits the search, so that
        // neither it nor the totals are counted as part of the name; on the other pages the limit
        // is the page's height of 297 mm.
        const QRectF last_row = pdf.line_box(p, "Last");
        const double foot = last_row.isValid() ? last_row.top() : 297;
        QVector<Word> words;
        for (const Word& w : pdf.pages[p].words) {
            QVERIFY2(w.mm.bottom() <= 297 - 15 + 0.2, qPrintable(w.text));
            // Kept are the words lying wholly within the product column, 7.5 to 47.5 mm, and below
            // the repeated header.
            if (w.mm.left() >= 7.5 && w.mm.right() <= 47.5 && w.mm.top() > header_foot && w.mm.bottom() < foot
                && w.text != "First")
                words << w;
        }
        // Reading order is restored from the positions: centres more than 1 mm apart are different
        // lines, anything closer is one line read from left to right. This relies on the lines of
        // text being more than 1 mm apart.
        std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
            if (std::abs(a.mm.center().y() - b.mm.center().y()) > 1.0)
                return a.mm.center().y() < b.mm.center().y();
            return a.mm.left() < b.mm.left();
        });
        for (const Word& w : words)
            pieces << w.text;
    }
    // A word cut at a line's end carries a hyphen there.
    if (joint.isEmpty())
        for (int i = 0; i + 1 < pieces.size(); ++i)
            if (pieces[i].endsWith('-'))
                pieces[i].chop(1);
    // Equality with the full name proves that no piece was lost, repeated or put in the wrong
    // order at a page break.
    QCOMPARE(pieces.join(joint), name);
    // The row's other cells stand beside the start of its name.
    QVERIFY2(pdf.line(0, "Long one 7 2.00 EUR 0.0% 0.0% 14.00 EUR") >= 0, qPrintable(pdf.all_text()));
    QVERIFY(pdf.line(pdf.pages.size() - 1, "Last") >= 0);
    // 1 + 7 x 2 + 1 = 16.00: the row spread over several pages is counted once.
    QVERIFY(pdf.line(pdf.pages.size() - 1, "Total 16.00 EUR") >= 0);
}

// The test class is declared in a .cpp file, so the code moc generates for it has to be included
// here, after the class is complete.
TILLORY_TEST_MAIN(TestProformaClassic)
#include "tst_proforma_classic.moc"
