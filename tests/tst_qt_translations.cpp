// Qt's own buttons and dialogs speak the interface language, switched with it.
#include "gui/invoice_app.h"
#include "gui/widgets/modal_seams.h"
#include "gui/tabs/clients_tab.h"
#include "test_env.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

// Switches the language of an InvoiceApp and compares the texts on newly built Qt widgets with a
// table of expected ones. One test covers the message boxes and the client dialog's button box,
// the other Qt's save dialog. Each row gets its own TestEnv and InvoiceApp, and the switch comes
// before the widgets are built, so the texts are read as created, not as updated in an open
// dialog.
class TestQtTranslations : public QObject {
    Q_OBJECT
private slots:
    void standard_buttons_data();
    void standard_buttons();
    void file_dialog_labels_data();
    void file_dialog_labels();
};

void TestQtTranslations::standard_buttons_data()
{
    // The language set first, so that a row also shows whether its texts stay behind after the
    // second switch.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("texts"); // Yes, No, OK, Cancel

    QTest::newRow("de") << "en" << "de" << QStringList{"&Ja", "&Nein", "OK", "Abbrechen"};
    QTest::newRow("sr after de") << "de" << "sr" << QStringList{"&Da", "&Ne", "U redu", "Otkaži"};
    QTest::newRow("es") << "en" << "es" << QStringList{QString::fromUtf8("&Sí"), "&No", "Aceptar", "Cancelar"};
    QTest::newRow("zh") << "en" << "zh" << QStringList{QString::fromUtf8("是(&Y)"), QString::fromUtf8("否(&N)"),
                                                       QString::fromUtf8("确定"), QString::fromUtf8("取消")};
    QTest::newRow("en after sr") << "sr" << "en" << QStringList{"&Yes", "&No", "OK", "Cancel"};
    // After de, fr expects the English texts: the German ones, such as "&Ja", must not remain when
    // the new language brings none of its own.
    QTest::newRow("fr after de") << "de" << "fr" << QStringList{"&Yes", "&No", "OK", "Cancel"};
}

void TestQtTranslations::standard_buttons()
{
    QFETCH(QString, before);
    QFETCH(QString, lang);
    QFETCH(QStringList, texts);
    TestEnv env;
    StdoutCapture out;
    InvoiceApp app;
    app.change_language(before);
    app.change_language(lang);

    const auto question = MessageBox::build(&app, {MessageBox::Kind::Question, "Q", "?"});
    QCOMPARE(question->button(QMessageBox::Yes)->text(), texts[0]);
    QCOMPARE(question->button(QMessageBox::No)->text(), texts[1]);
    // Enter on a question answers No, so a stray key press confirms nothing.
    QCOMPARE(question->defaultButton(), question->button(QMessageBox::No));
    const auto warning = MessageBox::build(&app, {MessageBox::Kind::Warning, "W", "!"});
    QCOMPARE(warning->button(QMessageBox::Ok)->text(), texts[2]);

    ClientDialog dialog(&app);
    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    // Ends the row here on null, since the next lines dereference the pointer.
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Ok)->text(), texts[2]);
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), texts[3]);
}

void TestQtTranslations::file_dialog_labels_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("texts"); // look in, file name, type, save

    QTest::newRow("de") << "de" << QStringList{"Suchen in:", "Datei&name:", "Dateien des Typs:", "S&peichern"};
    QTest::newRow("sr") << "sr" << QStringList{"Traži u:", "&Naziv datoteke:", "Vrsta datoteka:", "&Sačuvaj"};
}

void TestQtTranslations::file_dialog_labels()
{
    QFETCH(QString, lang);
    QFETCH(QStringList, texts);
    TestEnv env;
    StdoutCapture out;
    InvoiceApp app;
    app.change_language(lang);

    // Qt's own save dialog, as on a desktop without a native one.
    QFileDialog dialog(&app);
    // A native dialog would have no Qt child widgets to find, so this comes before the lookups
    // below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The button box has a Save button only in this mode; in the default open mode button(Save)
    // would return null.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QCOMPARE(dialog.findChild<QLabel*>("lookInLabel")->text(), texts[0]);
    QCOMPARE(dialog.findChild<QLabel*>("fileNameLabel")->text(), texts[1]);
    QCOMPARE(dialog.findChild<QLabel*>("fileTypeLabel")->text(), texts[2]);
    QCOMPARE(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->text(), texts[3]);
}

TILLORY_TEST_MAIN(TestQtTranslations)
#include "tst_qt_translations.moc"
