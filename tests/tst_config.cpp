/*
 * Runs Config against real files and checks what it loads, what it prints and what it leaves on
 * the disk. A test makes its own TestEnv, puts config.json and its backup into the state it needs,
 * and then constructs Config, because the constructor does the loading and prints about it.
 * Afterwards the captured lines, the values in memory or the bytes of the files are compared.
 * Failed and broken-off saves are provoked with blocked paths, a limit on file size and a child
 * process killed while it saves.
 */
#include "settings/config.h"
#include "hostile_json.h"
#include "test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <csignal>
#include <optional>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
QString config_path(const TestEnv& env) { return env.config_file(); }
QString backup_path(const TestEnv& env) { return config_path(env) + ".backup"; }
// StringRef keeps the pointer and copies no characters, so s must outlive the value; the one
// caller passes a literal.
json::Value text_value(const char* s) { return json::Value(rapidjson::StringRef(s)); }

// Compares captured lines with the expected ones, where CFG and BAK stand for
// the two paths and a line ending in {} for any failure's text after it.
void compare_lines(const QStringList& got, const QStringList& expected, const TestEnv& env)
{
    // A failed QCOMPARE returns from this helper but not from the test that called it, so the
    // caller goes on. The size is checked first to keep got[i] within range.
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QString want = expected[i];
        want.replace("CFG", config_path(env)).replace("BAK", backup_path(env));
        // "Backup also corrupted: {}" becomes the start that a line must have, and the line must
        // be longer than that, so an error printed without a reason fails.
        if (want.endsWith("{}")) {
            want.chop(2);
            QVERIFY2(got[i].startsWith(want) && got[i].size() > want.size(), qPrintable(got[i]));
        } else {
            QCOMPARE(got[i], want);
        }
    }
}

// Hidden files are included so that a temporary file with a leading dot would be noticed, and
// sorting by name lets two lists be compared directly.
QStringList data_folder_files(const TestEnv& env)
{
    return QDir(env.appdata() + "/data").entryList(QDir::Files | QDir::Hidden, QDir::Name);
}
} // namespace

class TestConfig : public QObject {
    Q_OBJECT
private slots:
    void first_start();
    void load_order_data();
    void load_order();
    void hostile_file_falls_back_to_backup_data();
    void hostile_file_falls_back_to_backup();
    void dotted_get_data();
    void dotted_get();
    void dotted_set_creates_objects();
    void set_through_non_object_fails_unchanged();
    void backup_holds_file_before_last_save();
    void written_form();
    void failed_save_is_reported_data();
    void failed_save_is_reported();
    void full_disk_data();
    void full_disk();
    void killed_saves_leave_whole_files();
    void leftover_temporary_files_removed_at_start();
    void company_info_accessors();
    void another_writer_is_kept();
};

// Another copy on the same HOME stored a setting since this one read the
// file: storing one key here keeps theirs instead of writing an old state back.
void TestConfig::another_writer_is_kept()
{
    TestEnv env;
    env.write_config(R"({"language": "en", "currency": "USD", "invoice_format": "Universal"})");
    // Loaded before the other copy writes, so what it has read still says USD and has no company
    // name.
    Config mine;
    {
        Config theirs;
        QVERIFY(theirs.set("currency", std::string_view("EUR")));
        QVERIFY(theirs.set("company_info.name", std::string_view("Acme")));
    }
    QVERIFY(mine.set("invoice_format", std::string_view("ProformaClassic")));
    json::Document file;
    QVERIFY(json::read_file(env.config_file(), file));
    QCOMPARE(json::string_member(file, "currency"), std::string("EUR"));
    QCOMPARE(json::string_member(file["company_info"], "name"), std::string("Acme"));
    QCOMPARE(json::string_member(file, "invoice_format"), std::string("ProformaClassic"));
}

void TestConfig::first_start()
{
    TestEnv env;
    // The capture has to start before Config is built, as the constructor prints these lines.
    StdoutCapture out;
    Config c;
    QCOMPARE(out.lines(), QStringList({"Config file not found: " + config_path(env), "Using default configuration"}));
    QCOMPARE(c.get_string("language"), std::string("en"));
    QCOMPARE(c.get_string("invoice_format"), std::string("Universal"));
    // The seller's fields of the settings form are there from the start, as empty texts.
    for (const char* field : {"name", "address", "city", "zip_code", "country", "phone", "email", "tax_id",
                              "bank_account"}) {
        const json::Value* value = json::member(c.get_company_info(), field);
        QVERIFY2(value && value->IsString() && value->GetStringLength() == 0, field);
    }
    QVERIFY(!QFileInfo::exists(config_path(env)));
}

void TestConfig::load_order_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("backup"); // empty: no backup file
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("lines"); // {} stands for the error text
    const QString cfg = "CFG", bak = "BAK";
    QTest::newRow("valid file") << QByteArray(R"({"language": "de"})") << QByteArray() << "de"
                                << QStringList({"Config loaded successfully from CFG"});
    QTest::newRow("broken file, valid backup")
        << QByteArray("{\"language\": ") << QByteArray(R"({"language": "sr"})") << "sr"
        << QStringList({"Error loading config: {}", "Attempting to restore from backup...",
                        "Config restored from backup: BAK"});
    QTest::newRow("both broken") << QByteArray("{") << QByteArray("nope") << "en"
                                 << QStringList({"Error loading config: {}", "Attempting to restore from backup...",
                                                 "Backup also corrupted: {}", "Using default configuration"});
    // The two braces alone would be a valid empty object; the UTF-8 byte order mark before them
    // makes the load fail. With no backup to read, the defaults follow at once.
    QTest::newRow("broken, no backup") << QByteArray("\xEF\xBB\xBF{}") << QByteArray() << "en"
                                       << QStringList({"Error loading config: {}",
                                                       "Attempting to restore from backup...",
                                                       "Using default configuration"});
    // Valid JSON is not enough: the settings need an object at the top, so this array counts as a
    // broken file.
    QTest::newRow("not an object") << QByteArray(R"(["language", "de"])") << QByteArray(R"({"language": "es"})")
                                   << "es"
                                   << QStringList({"Error loading config: {}", "Attempting to restore from backup...",
                                                   "Config restored from backup: BAK"});
}

void TestConfig::load_order()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, backup);
    QFETCH(QString, language);
    QFETCH(QStringList, lines);
    TestEnv env;
    env.write_config(file);
    if (!backup.isEmpty())
        write_bytes(backup_path(env), backup);
    StdoutCapture out;
    Config c;
    QCOMPARE(c.get_qstring("language", "en"), language);
    compare_lines(out.lines(), lines, env);
    QCOMPARE(read_bytes(config_path(env)), file); // loading never writes
}

void TestConfig::hostile_file_falls_back_to_backup_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("reason");
    for (const HostileText& h : hostile_json_texts(R"({"language": "de", "company_info": {"name": )", "}}"))
        QTest::addRow("%s", h.name) << h.text << h.reason;
}

// The file gives de ahead of the damage, yet en is expected: nothing read before the error may be
// kept. The backup has the same bytes, so the load goes through both failures and ends at the
// defaults.
void TestConfig::hostile_file_falls_back_to_backup()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, reason);
    TestEnv env;
    env.write_config(file);
    write_bytes(backup_path(env), file); // the backup is just as damaged
    StdoutCapture out;
    Config c;
    QCOMPARE(c.get_qstring("language", "en"), QString("en"));
    const QStringList got = out.lines();
    compare_lines(got, {"Error loading config: {}", "Attempting to restore from backup...", "Backup also corrupted: {}",
                        "Using default configuration"}, env);
    QVERIFY2(got.value(0).contains(reason), qPrintable(got.value(0)));
    QVERIFY2(got.value(2).contains(reason), qPrintable(got.value(2)));
    QCOMPARE(read_bytes(config_path(env)), file);
}

void TestConfig::dotted_get_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // JSON text of the result; the fallback is "fallback"
    QTest::newRow("top level") << "language"
                               << "\"de\"";
    QTest::newRow("nested") << "company_info.name"
                            << "\"Đurić d.o.o.\"";
    // language holds a text, which has no members, so a path that goes on through it ends in the
    // fallback.
    QTest::newRow("through a string") << "language.code"
                                      << "\"fallback\"";
    QTest::newRow("missing") << "currency"
                             << "\"fallback\"";
    QTest::newRow("missing nested") << "company_info.zip_code"
                                    << "\"fallback\"";
    // A stored null is a value and comes back as null; the fallback is for paths that lead
    // nowhere.
    QTest::newRow("stored null") << "extra"
                                 << "null";
    QTest::newRow("object") << "company_info"
                            << "{\"name\":\"Đurić d.o.o.\"}";
}

void TestConfig::dotted_get()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    TestEnv env;
    env.write_config(R"({"language": "de", "company_info": {"name": "Đurić d.o.o."}, "extra": null})");
    StdoutCapture quiet;
    Config c;
    const json::Value fallback = text_value("fallback");
    const json::Value& v = c.get(key.toStdString(), fallback);
    // Compared as JSON values, so the spacing and the order of members in the expected text do not
    // matter.
    json::Document expected_doc;
    QVERIFY(json::parse(expected.toStdString(), expected_doc));
    QVERIFY(v == expected_doc);
}

void TestConfig::dotted_set_creates_objects()
{
    TestEnv env;
    env.write_config(R"({"language": "de"})");
    StdoutCapture out;
    Config c;
    QVERIFY(c.set("ui.theme", std::string_view("dark")).ok);
    QCOMPARE(c.get_string("ui.theme"), std::string("dark"));
    // Fixes the written form to the byte: four spaces a level, the old member first, the new one
    // after it, and no line break at the end.
    QCOMPARE(read_bytes(config_path(env)), QByteArray("{\n    \"language\": \"de\",\n    \"ui\": {\n"
                                                      "        \"theme\": \"dark\"\n    }\n}"));
    // A file without currency is not completed with defaults.
    QVERIFY(!c.get("currency").IsString());
}

void TestConfig::set_through_non_object_fails_unchanged()
{
    TestEnv env;
    env.write_config(R"({"language": "de"})");
    StdoutCapture out;
    Config c;
    const Status s = c.set("language.code", std::string_view("x"));
    QVERIFY(!s.ok);
    QVERIFY(!s.error.empty());
    QCOMPARE(c.get_string("language"), std::string("de"));
    // The refusal comes before any writing: the text de is not thrown away to make room for an
    // object, nothing is saved, and no backup is made.
    QVERIFY(out.text().find("Config saved") == std::string::npos);
    QVERIFY(!QFileInfo::exists(backup_path(env)));
}

void TestConfig::backup_holds_file_before_last_save()
{
    TestEnv env;
    StdoutCapture out;
    Config c;
    QVERIFY(c.set("language", std::string_view("de")).ok);
    QVERIFY(!QFileInfo::exists(backup_path(env))); // nothing to back up the first time
    // An hour back, so a backup stamped with the moment of copying would differ by about 3600
    // seconds and fail the comparison below.
    const QDateTime old_time = QDateTime::currentDateTime().addSecs(-3600);
    {
        QFile f(config_path(env));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(old_time, QFileDevice::FileModificationTime));
    }
    QVERIFY(c.set("currency", std::string_view("EUR")).ok);
    // The backup keeps the times of the file it copies.
    QCOMPARE(QFileInfo(backup_path(env)).lastModified().toSecsSinceEpoch(), old_time.toSecsSinceEpoch());
    // Taken between the second and the third save: the file with EUR but without ProformaClassic
    // is what the third save must leave as the backup.
    const QByteArray before_last = read_bytes(config_path(env));
    QVERIFY(c.set("invoice_format", std::string_view("ProformaClassic")).ok);
    QCOMPARE(read_bytes(backup_path(env)), before_last);
    QVERIFY(read_bytes(config_path(env)).contains("ProformaClassic"));
    QVERIFY(out.text().find(("Backup created: " + backup_path(env)).toStdString()) != std::string::npos);
    QVERIFY(out.text().find(("Config saved successfully to " + config_path(env)).toStdString()) != std::string::npos);
}

void TestConfig::written_form()
{
    TestEnv env;
    StdoutCapture out;
    Config c;
    QVERIFY(c.set("company_info.name", std::string_view("Млекара Đurić 乳业")).ok);
    QVERIFY(c.set("company_info.address", std::string_view("Ulica 1\nSprat 2")).ok);
    json::Document scale;
    // 1.0 has no fraction to print, so the fixture settles how such a number is written; the texts
    // above do the same for letters beyond Latin and for a line break inside a value.
    scale.SetDouble(1.0);
    QVERIFY(c.set("ui.scale", scale).ok);
    QCOMPARE(read_bytes(config_path(env)), read_bytes(fixture_path("config_written.json")));
}

void TestConfig::failed_save_is_reported_data()
{
    QTest::addColumn<bool>("backup_blocked"); // else the data folder is blocked
    QTest::addColumn<QByteArray>("file_after");
    QTest::addColumn<QString>("in_memory"); // empty: not checked
    // The value set stays in memory though nothing reached the disk; the empty bytes stand for a
    // settings file that is not there.
    QTest::newRow("data folder blocked") << false << QByteArray() << "de";
    // The backup cannot be replaced: the file is left alone.
    QTest::newRow("backup blocked") << true << QByteArray(R"({"language": "sr"})") << "";
}

void TestConfig::failed_save_is_reported()
{
    QFETCH(bool, backup_blocked);
    QFETCH(QByteArray, file_after);
    QFETCH(QString, in_memory);
    TestEnv env;
    if (backup_blocked) {
        env.write_config(R"({"language": "sr"})");
        // A folder with something in it stands where the backup should go, and a file cannot be
        // renamed over that.
        QDir().mkpath(backup_path(env) + "/blocker");
    }
    StdoutCapture out;
    Config c;
    if (!backup_blocked)
        env.block_config_folder();
    const Status s = c.set("language", std::string_view("de"));
    QVERIFY(!s.ok);
    QVERIFY(!s.error.empty());
    QVERIFY(out.text().find("Error saving config: ") != std::string::npos);
    QCOMPARE(read_bytes(config_path(env)), file_after);
    if (!in_memory.isEmpty())
        QCOMPARE(c.get_qstring("language"), in_memory);
}

void TestConfig::full_disk_data()
{
    QTest::addColumn<QByteArray>("file");   // config.json before; empty: none
    QTest::addColumn<QByteArray>("backup"); // config.json.backup before; empty: none
    QTest::addColumn<int>("limit");         // the greatest file size that can be written
    QTest::addColumn<QByteArray>("backup_after");
    QTest::addColumn<QStringList>("lines");
    const QByteArray sr = R"({"language": "sr"})", es = R"({"language": "es"})";
    // At 64 bytes the 18-byte sr file can be copied to the backup, replacing es, but the new file
    // does not fit: the company name alone has 49 characters, and the keys come on top. So the
    // backup ends as sr.
    QTest::newRow("the new file does not fit")
        << sr << es << 64 << sr
        << QStringList({"Backup created: BAK", "Error saving config: {}",
                        "Config restored from backup after save failure"});
    // At 16 bytes even the 18-byte copy fails. The save stops there, before the settings file is
    // touched, so the old backup es stays and no restore is tried.
    QTest::newRow("the backup does not fit") << sr << es << 16 << es << QStringList({"Error saving config: {}"});
    // With no file there is nothing to back up, so the save goes straight to writing and fails;
    // putting the 18-byte backup back then fails at the same 16 bytes, which gives the second
    // line.
    QTest::newRow("no file, the backup cannot be put back")
        << QByteArray() << es << 16 << es
        << QStringList({"Error saving config: {}", "Failed to restore from backup: {}"});
}

void TestConfig::full_disk()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, backup);
    QFETCH(int, limit);
    QFETCH(QByteArray, backup_after);
    QFETCH(QStringList, lines);
    TestEnv env;
    QDir().mkpath(env.appdata() + "/data");
    if (!file.isEmpty())
        env.write_config(file);
    if (!backup.isEmpty())
        write_bytes(backup_path(env), backup);
    const QStringList files_before = data_folder_files(env);
    // An optional lets this capture end at reset(), after the load and before the capture by which
    // the save is judged.
    std::optional<StdoutCapture> quiet(std::in_place);
    Config c;
    quiet.reset();

    // Set after the files are prepared and loaded, so the limit meets the save and not the steps
    // before it.
    const FullDisk full(limit);
    QVERIFY(full.active());

    StdoutCapture out;
    const Status s = c.set("company_info.name", std::string_view("A company name too long for the disk's last bytes"));
    QVERIFY(!s.ok);
    compare_lines(out.lines(), lines, env);
    QCOMPARE(c.get_string("company_info.name"), std::string("A company name too long for the disk's last bytes"));
    // Both files as they were, byte for byte, and nothing else left behind.
    if (file.isEmpty())
        QVERIFY(!QFileInfo::exists(config_path(env)));
    else
        QCOMPARE(read_bytes(config_path(env)), file);
    QCOMPARE(read_bytes(backup_path(env)), backup_after);
    QCOMPARE(data_folder_files(env), files_before);
}

void TestConfig::killed_saves_leave_whole_files()
{
    TestEnv env;
    const QByteArray original = R"({"language": "sr"})";
    env.write_config(original);
    // A fixed seed gives the same delays on each run, from 2 to just under 22 milliseconds between
    // the fork and the kill.
    QRandomGenerator rng(3);
    for (int run = 0; run < 20; ++run) {
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Saves as fast as it can until killed; its lines go nowhere.
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            Config c;
            // The name grows from 0 to 299 letters and starts over, so the file's length keeps
            // changing and a short text written over a long one would leave a tail. Having no end,
            // the loop keeps the child out of the parent's checks.
            for (int i = 0;; ++i)
                (void)c.set("company_info.name", std::string(size_t(i % 300), 'x'));
        }
        ::usleep(useconds_t(2000 + rng.bounded(20000)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is gone, so nothing is still writing when the files are read.
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));

        // Each file is whole: it reads, and it is exactly the written form of what it holds.
        for (const QString& path : {config_path(env), backup_path(env)}) {
            if (path == backup_path(env) && !QFileInfo::exists(path))
                continue; // killed before its first save
            json::Document d;
            const Status read = json::read_file(path, d);
            QVERIFY2(read, qPrintable(path + ": " + QString::fromStdString(read.error)));
            QCOMPARE(json::string_member(d, "language"), std::string("sr"));
            const QByteArray bytes = read_bytes(path);
            // original covers a kill before the first finished save, and a backup copied from that
            // file. Otherwise the bytes must equal their own content written again with 4 spaces,
            // which also catches stray white space that a parser would accept.
            QVERIFY(bytes == original || bytes == QByteArray::fromStdString(json::write(d, 4)));
        }
    }
}

void TestConfig::leftover_temporary_files_removed_at_start()
{
    TestEnv env;
    env.write_config(R"({"language": "sr"})");
    const QString data = env.appdata() + "/data/";
    // Removed are the names made of config.json or config.json.backup, a dot and six letters or
    // digits. The backup itself also ends in six letters and must stay; notes has five, abc and
    // old have three, and other.json is a different file.
    for (const char* name : {"config.json.backup", "config.json.a1B2c3", "config.json.backup.Zz9y8x",
                             "config.json.notes", "config.json.abc", "config.json.backup.old", "other.json.a1B2c3"})
        write_bytes(data + name, "x");
    StdoutCapture out;
    Config c;
    QCOMPARE(data_folder_files(env), QStringList({"config.json", "config.json.abc", "config.json.backup",
                                                  "config.json.backup.old", "config.json.notes",
                                                  "other.json.a1B2c3"}));
}

void TestConfig::company_info_accessors()
{
    TestEnv env;
    env.write_config(R"({"language": "en"})");
    StdoutCapture out;
    Config c;
    // The file has no company_info, yet an empty object comes back, so members can be looked up
    // without asking first whether the block exists.
    QVERIFY(c.get_company_info().IsObject());
    QCOMPARE(c.get_company_info().MemberCount(), 0u);
    json::Document block;
    // registration_number is not among the fields checked at the first start; the block is stored
    // with it all the same.
    QVERIFY(json::parse(R"({"name": "A", "registration_number": "42"})", block));
    QVERIFY(c.set_company_info(block).ok);
    QCOMPARE(json::string_member(c.get_company_info(), "registration_number"), std::string("42"));
    QVERIFY(c.set_farmer_info(block).ok);
    QCOMPARE(json::string_member(c.get_farmer_info(), "name"), std::string("A"));
}

TILLORY_TEST_MAIN(TestConfig)
#include "tst_config.moc"
