// What `cmake --install` puts on a desktop: the program, its menu entry, icon and
// metadata; the entry starts the program in the user's data folder.
#include "test_env.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

namespace {

// The installed desktop entry, metainfo, MIME package and icons are all named after this id.
// installed_tree also spells it out inside two expected texts, the launchable tag and the Icon
// line, which must change together with it.
const QString app_id = "com.norvale.Tillory";
// Each size stands for one PNG: installed_tree expects its path and then checks that the picture
// really measures that many pixels.
const QList<int> icon_sizes{16, 22, 24, 32, 48, 64, 128, 256};

// A code of -1 means there was no normal exit: the program did not start, ran out of time or
// crashed. Comparing with 0 therefore covers those cases too.
struct Run {
    int code = -1;
    QString output;
};

// Blocks until the program ends. The environment given replaces the inherited one whole, so
// callers edit a copy of the system's rather than build one from nothing.
Run run(const QString& program, const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    // Error messages land in the same text as normal output, so a failed check can print them and
    // desktop_entry_validates can demand silence on both streams.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    // False both after 60 seconds and when the program could not be started. The default Run then
    // carries -1 and no output.
    if (!process.waitForFinished(60000))
        return {};
    // An exit code has meaning only after a normal exit, so a crash is turned into -1 here.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll()).trimmed()};
}

} // namespace

// The install is made once, before the first test, and every test reads that one tree. Tests must
// leave it unchanged: those that need other files or settings put them in a TestEnv of their own
// and copy what they use from the prefix.
class TestInstall : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void installed_tree();
    void installed_program_writes_facturx();
    void desktop_entry_validates();
    void metainfo_validates();
    void launcher_starts_in_data_folder_data();
    void launcher_starts_in_data_folder();
    void file_manager_opens_a_record();

private:
    // Lives as long as the test object and is deleted with its contents when that is destroyed.
    QTemporaryDir prefix;
    QString desktop_file() const { return prefix.path() + "/share/applications/" + app_id + ".desktop"; }
};

void TestInstall::initTestCase()
{
    // Installing copies from the build tree without building it, so the build has to be finished
    // first. If this check fails, Qt Test runs none of the tests below.
    const Run install = run(CMAKE_COMMAND, {"--install", TILLORY_BUILD_DIR, "--prefix", prefix.path()});
    QVERIFY2(install.code == 0, qPrintable(install.output));
}

void TestInstall::installed_tree()
{
    // The list is exact: a file too many fails as surely as one missing, so a newly installed file
    // needs its line here. TILLORY_INSTALL_LIBDIR must be a string literal, since it is joined to
    // the text after it at compile time.
    QStringList expected{"bin/tillory", "share/applications/" + app_id + ".desktop",
                         "share/metainfo/" + app_id + ".metainfo.xml", "share/mime/packages/" + app_id + ".xml",
                         "share/icons/hicolor/scalable/apps/" + app_id + ".svg",
                         "share/man/man1/tillory.1.gz", "share/doc/tillory/changelog.gz",
                         "share/doc/tillory/copyright", TILLORY_INSTALL_LIBDIR "/tillory/tillory_pdfa.so"};
    // The first argument fills both %1 places: 16 gives
    // share/icons/hicolor/16x16/apps/com.norvale.Tillory.png.
    for (int size : icon_sizes)
        expected << QString("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(app_id);
    QStringList found;
    // Only files are listed, at every depth, and hidden ones are passed over. Cutting the prefix
    // and one slash leaves paths in the form of the expected list, such as bin/tillory.
    QDirIterator it(prefix.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next().mid(prefix.path().size() + 1);
    // The iterator promises no order, so both lists are sorted before they are compared.
    expected.sort();
    found.sort();
    QCOMPARE(found, expected);

    QVERIFY(QFileInfo(prefix.path() + "/bin/tillory").isExecutable());
    for (int size : icon_sizes) {
        const QImage icon(prefix.path() + QString("/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(app_id));
        // A missing or unreadable picture loads as a null image of size 0x0 and fails here as
        // well.
        QCOMPARE(icon.size(), QSize(size, size));
    }
    const QString metainfo = QString::fromUtf8(read_bytes(prefix.path() + "/share/metainfo/" + app_id + ".metainfo.xml"));
    // The text stops at the opening quote of the date, so any date passes, while a new version
    // number has to be entered here.
    QVERIFY(metainfo.contains("<release version=\"1.0\" date=\""));
    QVERIFY(metainfo.contains("<launchable type=\"desktop-id\">com.norvale.Tillory.desktop</launchable>"));
    QVERIFY(metainfo.contains("<project_license>GPL-3.0-or-later</project_license>"));
    const QString copyright = QString::fromUtf8(read_bytes(prefix.path() + "/share/doc/tillory/copyright"));
    QVERIFY(copyright.startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
    QVERIFY(copyright.contains("\nLicense: GPL-3.0+\n"));
    const QString entry = QString::fromUtf8(read_bytes(desktop_file()));
    // The line breaks on both sides pin the whole line, so a longer key or value does not match.
    QVERIFY(entry.contains("\nIcon=com.norvale.Tillory\n"));
}

// The installed program finds the module that makes a PDF/A where the install put it.
void TestInstall::installed_program_writes_facturx()
{
    TestEnv env;
    // The amounts agree with each other: 2 x 45.5 is 91, 19 percent of it is 17.29, and together
    // they make the total of 108.29.
    write_bytes(env.work_file("invoice_R-1.json"), R"({"invoice_number": "R-1", "invoice_date": "2027-01-04",
        "transaction_date": "2027-01-04", "due_date": "2027-02-03", "client": "",
        "items": [{"name": "Wartung", "description": "", "quantity": 2, "price": 45.5, "discount": 0, "tax": 19,
                   "total": 108.29, "unit_code": "HUR"}],
        "currency": "EUR", "format": "Universal", "kind": "invoice", "document_language": "de",
        "seller": {"name": "Muster GmbH", "address": "Hauptstraße 5", "city": "Berlin", "zip_code": "10115",
                   "country_code": "DE", "email": "r@muster.example", "tax_id": "DE123456789",
                   "bank_account": "DE89 3704 0044 0532 0130 00"},
        "buyer": {"name": "Eva Klein", "company": "Kunde AG", "address": "Marienplatz 1", "city": "München",
                  "zip_code": "80331", "country_code": "DE", "email": "e@kunde.example"},
        "tax_rounding": "per_rate"})");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", env.home());
    // With no X display named, the command has to make the PDF without one.
    environment.remove("DISPLAY");
    const QString pdf = env.work_file("R-1.pdf");
    const Run made = run(prefix.path() + "/bin/tillory", {"pdf", env.work_file("invoice_R-1.json"), "--facturx",
                                                          "-o", pdf}, environment);
    QVERIFY2(made.code == 0, qPrintable(made.output));
    // The raw bytes are searched, so the entry is found only where it stands uncompressed in the
    // PDF.
    QVERIFY(read_bytes(pdf).contains("/AFRelationship /Alternative"));
}

void TestInstall::desktop_entry_validates()
{
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    // An empty path means the tool is not on PATH. QSKIP leaves the function and reports the test
    // as skipped, not failed.
    if (validator.isEmpty())
        QSKIP("desktop-file-validate is not installed (Debian desktop-file-utils)");
    const Run check = run(validator, {desktop_file()});
    // The validator can print warnings and still exit with 0, so its output must be empty too.
    QVERIFY2(check.code == 0 && check.output.isEmpty(), qPrintable(check.output));
}

void TestInstall::metainfo_validates()
{
    const QString validator = QStandardPaths::findExecutable("appstreamcli");
    if (validator.isEmpty())
        QSKIP("appstreamcli is not installed (Debian appstream)");
    // Without network access the result does not depend on whether the addresses in the metadata
    // can be reached.
    const Run check = run(validator, {"validate", "--no-net", prefix.path() + "/share/metainfo/" + app_id + ".metainfo.xml"});
    QVERIFY2(check.code == 0, qPrintable(check.output));
}

void TestInstall::launcher_starts_in_data_folder_data()
{
    QTest::addColumn<QByteArray>("user_dirs"); // ~/.config/user-dirs.dirs; empty: no file
    QTest::addColumn<QString>("folder");       // where the program starts, under HOME
    QTest::newRow("no desktop folders") << QByteArray() << "Documents/Tillory";
    QTest::newRow("German desktop") << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n") << "Dokumente/Tillory";
    // A documents folder equal to HOME is how user-dirs marks it as switched off, so the expected
    // folder is the same as with no file.
    QTest::newRow("Documents switched off") << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/\"\n") << "Documents/Tillory";
}

// The menu entry's command, run as a desktop runs it, with a stand-in for the
// program that notes the folder it was started in.
void TestInstall::launcher_starts_in_data_folder()
{
    QFETCH(QByteArray, user_dirs);
    QFETCH(QString, folder);
    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty())
        QSKIP("gio is not installed (Debian libglib2.0-bin)");
    // Only rows that write a user-dirs file need this tool; the first row runs without it.
    if (!user_dirs.isEmpty() && QStandardPaths::findExecutable("xdg-user-dir").isEmpty())
        QSKIP("xdg-user-dir is not installed (Debian xdg-user-dirs)");
    TestEnv env;
    const QString home = env.work() + "/a home"; // the command must quote the folder
    const QString bin = env.work() + "/bin";
    QVERIFY(QDir().mkpath(home + "/.config") && QDir().mkpath(bin));
    if (!user_dirs.isEmpty())
        write_bytes(home + "/.config/user-dirs.dirs", user_dirs);
    // The note is written under another name and then renamed, so once started_in exists its
    // content is complete.
    write_bytes(bin + "/tillory", "#!/bin/sh\npwd > \"$HOME/started_in.tmp\" && mv \"$HOME/started_in.tmp\" \"$HOME/started_in\"\n");
    QFile(bin + "/tillory").setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.remove("XDG_CONFIG_HOME"); // the desktop's folders are read from HOME's .config
    environment.insert("PATH", bin + ":" + environment.value("PATH"));
    const Run launch = run(gio, {"launch", desktop_file()}, environment);
    QVERIFY2(launch.code == 0, qPrintable(launch.output));
    // gio can return before the program it launched has done its work, so the note is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home + "/started_in"), 10000);
    // The test never creates this folder, so a match also shows that the command made it.
    QCOMPARE(QString::fromUtf8(read_bytes(home + "/started_in")).trimmed(), home + '/' + folder);
}

// A saved record is of the type the package declares, and a file manager
// opening it starts the menu entry's command with the record's path.
void TestInstall::file_manager_opens_a_record()
{
    const QString gio = QStandardPaths::findExecutable("gio");
    const QString mime_tool = QStandardPaths::findExecutable("update-mime-database");
    const QString desktop_tool = QStandardPaths::findExecutable("update-desktop-database");
    if (gio.isEmpty() || mime_tool.isEmpty() || desktop_tool.isEmpty())
        QSKIP("gio, update-mime-database or update-desktop-database is missing "
              "(Debian libglib2.0-bin, shared-mime-info, desktop-file-utils)");
    TestEnv env;
    const QString home = env.work() + "/home";
    // This is the default data folder under HOME, used only while XDG_DATA_HOME is unset, which is
    // why that variable is removed below.
    const QString data = home + "/.local/share";
    const QString bin = env.work() + "/bin";
    QVERIFY(QDir().mkpath(data + "/mime/packages") && QDir().mkpath(data + "/applications") && QDir().mkpath(bin));
    QVERIFY(QFile::copy(prefix.path() + "/share/mime/packages/" + app_id + ".xml", data + "/mime/packages/" + app_id + ".xml"));
    QVERIFY(QFile::copy(desktop_file(), data + "/applications/" + app_id + ".desktop"));
    // What the package's triggers run on a desktop.
    QCOMPARE(run(mime_tool, {data + "/mime"}).code, 0);
    // Builds the cache that maps types to menu entries, so the entry must already be copied.
    QCOMPARE(run(desktop_tool, {data + "/applications"}).code, 0);
    // Each argument gets its own line, so a path split at its space or an extra argument would
    // show in the final comparison.
    write_bytes(bin + "/tillory", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$HOME/given.tmp\" && mv \"$HOME/given.tmp\" \"$HOME/given\"\n");
    QFile(bin + "/tillory").setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The space and the non-ASCII letter test that the path survives on its way through gio and
    // the entry's command.
    const QString folder = env.work() + "/Računi 2027";
    QVERIFY(QDir().mkpath(folder));
    const QString record = folder + "/invoice_2027-001.json";
    write_bytes(record, "{\n    \"invoice_number\": \"2027-001\",\n    \"items\": []\n}");
    write_bytes(folder + "/pricelist.json", "[]");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.remove("XDG_DATA_HOME");
    environment.remove("XDG_CONFIG_HOME");
    environment.insert("PATH", bin + ":" + environment.value("PATH"));
    const QString type = "application/x-tillory-invoice+json";
    const Run types = run(gio, {"info", "-a", "standard::content-type", record, folder + "/pricelist.json"}, environment);
    // Exactly one match for two files: the record has the type, and the price list, though also
    // JSON, does not.
    QCOMPARE(types.output.count("standard::content-type: " + type), 1);
    QVERIFY2(types.output.contains("standard::content-type: application/json"), qPrintable(types.output));
    const Run handler = run(gio, {"mime", type}, environment);
    // Only the end of the first line is compared, which leaves the wording before it free to vary.
    QVERIFY2(handler.output.section('\n', 0, 0).endsWith(": " + app_id + ".desktop"), qPrintable(handler.output)); // the default

    const Run open = run(gio, {"open", record}, environment);
    QVERIFY2(open.code == 0, qPrintable(open.output));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home + "/given"), 10000);
    QCOMPARE(QString::fromUtf8(read_bytes(home + "/given")).trimmed(), record);
}

TILLORY_TEST_MAIN(TestInstall)
#include "tst_install.moc"
