// The Documents folder of the user's desktop, and the PDF path proposed in it.
#include "page/documents_folder.h"
#include "test_env.h"

class TestDocumentsFolder : public QObject {
    Q_OBJECT
private slots:
    void init() { qunsetenv("XDG_CONFIG_HOME"); } // the folders are read from HOME's .config
    void named_by_the_desktop_data();
    void named_by_the_desktop();
};

void TestDocumentsFolder::named_by_the_desktop_data()
{
    QTest::addColumn<QByteArray>("user_dirs"); // ~/.config/user-dirs.dirs; empty: no file
    QTest::addColumn<QString>("folder");       // under HOME
    QTest::newRow("German desktop") << QByteArray("XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                                  "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n")
                                    << "Dokumente";
    QTest::newRow("no user-dirs.dirs") << QByteArray() << "Documents";
    QTest::newRow("switched off: the home folder") << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/\"\n") << "Documents";
}

void TestDocumentsFolder::named_by_the_desktop()
{
    QFETCH(QByteArray, user_dirs);
    QFETCH(QString, folder);
    TestEnv env;
    if (!user_dirs.isEmpty()) {
        QVERIFY(QDir().mkpath(env.home() + "/.config"));
        write_bytes(env.home() + "/.config/user-dirs.dirs", user_dirs);
    }
    QCOMPARE(documents_folder(), env.home() + '/' + folder);
    QCOMPARE(documents_pdf_path("2026/041"), env.home() + '/' + folder + "/invoice_2026_041.pdf");
    QVERIFY(!QFileInfo::exists(env.home() + '/' + folder)); // nothing created
}

TILLORY_TEST_MAIN(TestDocumentsFolder)
#include "tst_documents_folder.moc"
