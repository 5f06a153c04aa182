// A Chinese interface is set in a Chinese face, its bold included, and the
// other languages get the desktop's font back; the emoji face follows the text
// face. The printed page keeps its own faces whatever the interface's.
#include "gui/invoice_app.h"
#include "locale/default_locales.h"
#include "page/invoice_page.h"
#include "pdf_pages.h"
#include "test_env.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QRawFont>
#include <QTextLayout>

namespace {

// The faces `text` is drawn from, as "family/style", sorted.
QStringList faces_of(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        // A face loaded for a list of families is named by the whole list.
        const QRawFont face = run.rawFont();
        faces << face.familyName().section(',', 0, 0) + '/' + face.styleName();
    }
    faces.removeDuplicates();
    faces.sort();
    return faces;
}

QPushButton* button_with(const QWidget& window, const QString& text)
{
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->text().contains(text))
            return button;
    return nullptr;
}

// Dark pixels of `text` drawn black on white.
int ink(const QString& text, const QFont& font)
{
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    painter.end();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

} // namespace

class TestInterfaceFont : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void chinese_in_one_chinese_face_data();
    void chinese_in_one_chinese_face();
    void emoji_and_text_each_from_their_face_data();
    void emoji_and_text_each_from_their_face();
    void page_keeps_its_faces_data();
    void page_keeps_its_faces();

private:
    QFont desktop; // before any window set the application's font
};

void TestInterfaceFont::initTestCase() { desktop = QApplication::font(); }

void TestInterfaceFont::chinese_in_one_chinese_face_data()
{
    QTest::addColumn<bool>("at_start");
    QTest::newRow("stored") << true;
    QTest::newRow("chosen in the window") << false;
}

void TestInterfaceFont::chinese_in_one_chinese_face()
{
    QFETCH(bool, at_start);
    TestEnv env;
    if (at_start)
        env.write_config(R"({"language": "zh"})");
    StdoutCapture out;
    InvoiceApp app;
    if (!at_start)
        app.change_language("zh");

    // Chinese forms (the SC face), not the Japanese ones a non-Chinese desktop
    // falls back to; Latin letters and bold from the same face.
    QFont regular = QApplication::font();
    regular.setPixelSize(14);
    QFont bold = regular;
    bold.setBold(true);
    const QString text = QString::fromUtf8("保存设置 Save 设置");
    for (const QFont& font : {regular, bold})
        QCOMPARE(faces_of(text, font), QStringList{"Noto Sans CJK SC/Regular"});
    // A styled bold button takes the face too.
    QPushButton* refresh = button_with(app, QString::fromUtf8("全部刷新"));
    QVERIFY(refresh);
    refresh->ensurePolished();
    QVERIFY(refresh->font().bold());
    QCOMPARE(faces_of(QString::fromUtf8("全部刷新"), refresh->font()), QStringList{"Noto Sans CJK SC/Regular"});

    // Still bold to the eye: the face emboldened.
    const QString label = QString::fromUtf8("保存设置");
    QVERIFY2(ink(label, bold) > ink(label, regular) * 1.15,
             qPrintable(QString("bold %1, regular %2 dark pixels").arg(ink(label, bold)).arg(ink(label, regular))));

    app.change_language("de");
    QCOMPARE(QFontInfo(QApplication::font()).family(), QFontInfo(desktop).family());
    QCOMPARE(QApplication::font().styleName(), QString());
    QCOMPARE(QApplication::font().pointSizeF(), desktop.pointSizeF());
}

void TestInterfaceFont::emoji_and_text_each_from_their_face_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("refresh_all");
    QTest::addColumn<QString>("text_face");

    const QString desktop_bold = QFontInfo(desktop).family() + "/Bold";
    QTest::newRow("en") << "en" << "Refresh All" << desktop_bold;
    QTest::newRow("sr") << "sr" << QString::fromUtf8("Osveži sve") << desktop_bold;
    // The regular face emboldened.
    QTest::newRow("zh") << "zh" << QString::fromUtf8("全部刷新") << "Noto Sans CJK SC/Regular";
}

void TestInterfaceFont::emoji_and_text_each_from_their_face()
{
    QFETCH(QString, language);
    QFETCH(QString, refresh_all);
    QFETCH(QString, text_face);
    TestEnv env;
    env.write_config(QString(R"({"language": "%1"})").arg(language).toUtf8());
    StdoutCapture out;
    InvoiceApp app;

    QPushButton* refresh = button_with(app, refresh_all);
    QVERIFY(refresh);
    refresh->ensurePolished();
    QCOMPARE(refresh->text(), QString::fromUtf8("🔄 ") + refresh_all);
    QStringList expected{"Noto Color Emoji/Regular", text_face};
    expected.sort();
    QCOMPARE(faces_of(refresh->text(), refresh->font()), expected);
}

void TestInterfaceFont::page_keeps_its_faces_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("faces");
    QTest::newRow("en") << "en" << QStringList{"LiberationSans", "LiberationSans-Bold", "NotoSansCJKsc-Regular"};
    // The page's Chinese labels in bold: the page has its bold face.
    QTest::newRow("zh") << "zh"
                        << QStringList{"LiberationSans", "LiberationSans-Bold", "NotoSansCJKsc-Bold",
                                       "NotoSansCJKsc-Regular"};
}

void TestInterfaceFont::page_keeps_its_faces()
{
    QFETCH(QString, language);
    QFETCH(QStringList, faces);
    TestEnv env;
    env.write_config(QString(R"({"language": "%1"})").arg(language).toUtf8());
    StdoutCapture out;
    InvoiceApp app;

    Invoice invoice = Invoice::blank(QDate(2026, 12, 15));
    invoice.number = "2026-001";
    invoice.currency = "EUR";
    InvoiceLine line;
    line.name = QString::fromUtf8("Čaj 绿茶");
    line.quantity = 1;
    line.price = 10;
    invoice.lines = {line};
    Party seller;
    seller.name = "Norvale d.o.o.";
    const json::Value& table = default_locales::table(language.toStdString());
    const proforma::Translate tr = [&table](const QString& key) {
        return QString::fromStdString(json::string_member(table, key.toStdString(), key.toStdString()));
    };
    const QString path = env.work_file("page.pdf");
    const Status made = invoice_page::build(invoice, seller, path, tr, language);
    QVERIFY2(made.ok, made.error.c_str());

    QStringList embedded;
    for (const Poppler::FontInfo& font : read_pdf(path).fonts)
        embedded << font.name().section('+', -1); // without the subset's tag
    embedded.removeDuplicates();
    embedded.sort();
    QCOMPARE(embedded, faces);
}

TILLORY_TEST_MAIN(TestInterfaceFont)
#include "tst_interface_font.moc"
