// A page loads the faces its letters need and no other: the Chinese collections
// cost a page without a Chinese letter more than all the rest of its printing.
// A process of its own, so that the faces loaded are this test's alone.
#include "locale/default_locales.h"
#include "page/invoice_page.h"
#include "pdf/pdf_fonts.h"
#include "pdf_pages.h"
#include "test_env.h"

class TestPdfFaces : public QObject {
    Q_OBJECT
private slots:
    void faces_load_when_a_page_first_needs_them_data();
    void faces_load_when_a_page_first_needs_them();
};

namespace {

proforma::Translate table_of(const QString& language)
{
    return [language](const QString& key) {
        return QString::fromStdString(json::string_member(default_locales::table(language.toStdString()),
                                                          key.toStdString(), key.toStdString()));
    };
}

QStringList font_names(const Pdf& pdf)
{
    QStringList names;
    for (const Poppler::FontInfo& font : pdf.fonts)
        names << font.name().section('+', -1);
    names.removeDuplicates();
    names.sort();
    return names;
}

} // namespace

void TestPdfFaces::faces_load_when_a_page_first_needs_them_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("cjk");     // the Chinese faces loaded after this page
    QTest::addColumn<bool>("scripts"); // the other scripts' faces loaded after it
    QTest::addColumn<QString>("face"); // a face the page embeds
    // In this order: each row finds what the rows before it loaded.
    QTest::newRow("Latin and Cyrillic, English") << "en" << "Čaj, чай" << false << false << "LiberationSans";
    QTest::newRow("German") << "de" << "Grüner Tee" << false << false << "LiberationSans-Bold";
    QTest::newRow("a Chinese line") << "en" << "绿茶" << true << false << "NotoSansCJKsc-Regular";
    QTest::newRow("Georgian") << "en" << "მწვანე ჩაი" << true << true << "NotoSansGeorgian-Regular";
}

void TestPdfFaces::faces_load_when_a_page_first_needs_them()
{
    QFETCH(QString, language);
    QFETCH(QString, line);
    QFETCH(bool, cjk);
    QFETCH(bool, scripts);
    QFETCH(QString, face);
    TestEnv env;
    Invoice invoice = Invoice::blank(QDate(2026, 12, 15));
    invoice.number = "2026-017";
    invoice.currency = "EUR";
    InvoiceLine item;
    item.name = line;
    item.quantity = 1;
    item.price = 10;
    invoice.lines = {item};
    invoice.buyer.name = "Ana Kovač";
    Party seller;
    seller.name = "Norvale d.o.o.";
    const QString path = env.work_file("page.pdf");
    const Status made = invoice_page::build(invoice, seller, path, table_of(language), language);
    QVERIFY2(made, made.error.c_str());
    const pdf::Fonts& fonts = pdf::Fonts::get();
    QCOMPARE(fonts.loaded(pdf::Face::Cjk), cjk);
    QVERIFY(!fonts.loaded(pdf::Face::CjkBold)); // no bold Chinese letter on these pages
    QCOMPARE(fonts.loaded(pdf::Face::Georgian), scripts);
    const Pdf pdf = read_pdf(path);
    QVERIFY(pdf.all_text().contains(line));
    QVERIFY2(font_names(pdf).contains(face), qPrintable(font_names(pdf).join(", ")));
    if (!cjk)
        QVERIFY(!font_names(pdf).join(' ').contains("CJK"));
}

TILLORY_TEST_MAIN(TestPdfFaces)
#include "tst_pdf_faces.moc"
