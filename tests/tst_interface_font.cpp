// A Chinese interface is set in a Chinese face, its bold included, and the
// other languages get the desktop's font back.
#include "gui/invoice_app.h"
#include "test_env.h"

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QRawFont>
#include <QTextLayout>

namespace {

QList<QRawFont> faces_of(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<QRawFont> faces;
    for (const QGlyphRun& run : layout.glyphRuns())
        faces << run.rawFont();
    return faces;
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
    void chinese_in_one_chinese_face_data();
    void chinese_in_one_chinese_face();
};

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
    const QFont desktop = QApplication::font();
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
    for (const QFont& font : {regular, bold}) {
        const QList<QRawFont> faces = faces_of(text, font);
        QCOMPARE(faces.size(), 1);
        QCOMPARE(faces.first().familyName(), QString("Noto Sans CJK SC"));
        QCOMPARE(faces.first().styleName(), QString("Regular"));
    }
    // A styled bold button takes the face too.
    QPushButton* refresh = nullptr;
    for (QPushButton* button : app.findChildren<QPushButton*>())
        if (button->text().contains(QString::fromUtf8("全部刷新")))
            refresh = button;
    QVERIFY(refresh);
    refresh->ensurePolished();
    QVERIFY(refresh->font().bold());
    QCOMPARE(faces_of(QString::fromUtf8("全部刷新"), refresh->font()).first().familyName(),
             QString("Noto Sans CJK SC"));

    // Still bold to the eye: the face emboldened.
    const QString label = QString::fromUtf8("保存设置");
    QVERIFY2(ink(label, bold) > ink(label, regular) * 1.15,
             qPrintable(QString("bold %1, regular %2 dark pixels").arg(ink(label, bold)).arg(ink(label, regular))));

    app.change_language("de");
    QCOMPARE(QApplication::font(), desktop);
    QCOMPARE(QApplication::font().styleName(), desktop.styleName());
}

TILLORY_TEST_MAIN(TestInterfaceFont)
#include "tst_interface_font.moc"
