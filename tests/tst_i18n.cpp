// Locale files brought up to date at start, and the look-up chain.
#include "locale/default_locales.h"
#include "hostile_json.h"
#include "locale/i18n.h"
#include "json/json_io.h"
#include "test_env.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <memory>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Far in the past, so that a write during the test shows as a changed modification time.
const QDateTime old_time(QDate(2001, 1, 1), QTime(12, 0), Qt::UTC);

QString locale_file(const TestEnv& env, const QString& lang)
{
    return env.appdata() + "/data/locales/" + lang + "/app.json";
}

// The file is reopened ReadWrite because setFileTime() needs an open file and this mode does not
// truncate it. A failed QVERIFY returns from this helper but not from its caller.
void put_file(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    write_bytes(path, bytes);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(old_time, QFileDevice::FileModificationTime));
}

// Puts `before` in place of a locale file and starts: the file is then `after`,
// or, when `after` is empty, left untouched (not even written again).
void start_with(const QString& path, const QByteArray& before, const QByteArray& after)
{
    put_file(path, before);
    i18n();
    // The time is compared too: writing the same bytes again would pass a comparison of contents
    // alone.
    if (after.isEmpty()) {
        QCOMPARE(read_bytes(path), before);
        QCOMPARE(QFileInfo(path).lastModified().toUTC(), old_time);
    } else {
        QCOMPARE(QString::fromUtf8(read_bytes(path)), QString::fromUtf8(after));
    }
}

// Keeps the order of the file. Text that does not parse or is not an object gives an empty list.
QStringList keys_of(const QByteArray& bytes)
{
    json::Document doc;
    QStringList keys;
    if (json::parse(bytes.toStdString(), doc) && doc.IsObject())
        for (const auto& m : doc.GetObject())
            keys << QString::fromUtf8(m.name.GetString());
    return keys;
}

// The written form of a locale file, by its rule: "{", one member a line
// indented by two spaces, quotes, backslashes and line breaks escaped, other
// characters as they are in UTF-8, and "}" with no line break after it.
QByteArray written_form(const json::Value& table)
{
    // Backslashes go first; otherwise those added for quotes and line breaks would be doubled in
    // their turn.
    auto quoted = [](QString text) {
        text.replace('\\', "\\\\").replace('"', "\\\"").replace('\n', "\\n");
        return '"' + text + '"';
    };
    QStringList lines;
    // GetString() requires a string, so this suits tables whose values are texts, not one holding
    // a null or a number.
    for (const auto& m : table.GetObject())
        lines << "  " + quoted(QString::fromUtf8(m.name.GetString())) + ": " + quoted(QString::fromUtf8(m.value.GetString()));
    return ("{\n" + lines.join(",\n") + "\n}").toUtf8();
}

// A language's default table with edits: `set` lays members over it (a JSON
// object text), `drop` removes keys, `reverse` turns the member order round.
QByteArray edited(const char* lang, const char* set = "{}", QStringList drop = {}, bool reverse = false)
{
    json::Document doc;
    doc.CopyFrom(default_locales::table(lang), doc.GetAllocator());
    // RemoveMember() may move the last member into the gap, so a result with dropped keys can be
    // out of the default order as well as shorter.
    for (const QString& k : drop)
        doc.RemoveMember(k.toStdString());
    json::Document over;
    json::parse(set, over);
    // A known key keeps its place and a new one goes to the end, which matters because results are
    // compared byte for byte. Names and values are copied with doc's allocator, as `over` ends
    // with this function.
    for (auto& m : over.GetObject()) {
        if (doc.HasMember(m.name))
            doc[m.name].CopyFrom(m.value, doc.GetAllocator());
        else
            doc.AddMember(json::Value(m.name, doc.GetAllocator()), json::Value(m.value, doc.GetAllocator()), doc.GetAllocator());
    }
    if (reverse) {
        json::Document rev(rapidjson::kObjectType);
        for (auto m = doc.MemberEnd(); m != doc.MemberBegin();) {
            --m;
            rev.AddMember(json::Value(m->name, rev.GetAllocator()), json::Value(m->value, rev.GetAllocator()), rev.GetAllocator());
        }
        return QByteArray::fromStdString(json::write(rev, 2));
    }
    return QByteArray::fromStdString(json::write(doc, 2));
}

QByteArray german(const char* set = "{}", QStringList drop = {}, bool reverse = false)
{
    return edited("de", set, drop, reverse);
}

} // namespace

class TestI18n : public QObject {
    Q_OBJECT
private slots:
    void first_start_writes_every_table();
    void start_replaces_old_defaults_data();
    void start_replaces_old_defaults();
    void second_start_writes_nothing();
    void file_changed_since_the_check_is_checked_again();
    void start_merges_existing_file_data();
    void start_merges_existing_file();
    void full_disk_leaves_no_empty_file();
    void lookup_data();
    void lookup();
    void reselection_rereads_only_the_selected_file();
    void unwritable_tables_answer_from_the_built_in_ones_data();
    void unwritable_tables_answer_from_the_built_in_ones();
};

void TestI18n::first_start_writes_every_table()
{
    TestEnv env;
    StdoutCapture out;
    i18n();
    QCOMPARE(QString::fromStdString(out.text()), QString());

    // The English keys are the model: the other languages must have the same ones in the same
    // order.
    const QStringList english_keys = keys_of(read_bytes(locale_file(env, "en")));
    for (const QString lang : {"en", "sr", "de", "es", "zh"}) {
        const QByteArray written = read_bytes(locale_file(env, lang));
        QCOMPARE(keys_of(written), english_keys);
        QCOMPARE(QString::fromUtf8(written), QString::fromUtf8(written_form(default_locales::table(lang.toStdString()))));
    }
    // The written form, as a person reads the file.
    const QString english = QString::fromUtf8(read_bytes(locale_file(env, "en")));
    QVERIFY(english.startsWith("{\n  \"tabs.settings\": \"Settings\",\n  \"tabs.pricelist\": \"Pricelist\",\n"));
    QVERIFY(english.contains(QString::fromUtf8("\n  \"actions.refresh_all\": \"🔄 Refresh All\",\n")));
    QVERIFY(english.contains("\"Are you sure you want to clear ALL data?\\n\\nThis will remove:\\n- All invoice items"));
    QVERIFY(english.endsWith("\"\n}"));
    const QString serbian = QString::fromUtf8(read_bytes(locale_file(env, "sr")));
    QVERIFY(serbian.contains(QString::fromUtf8("\n  \"invoice.subtotal\": \"Međuzbir:\",\n")));
    QCOMPARE(QString::fromStdString(i18n().tr("tabs.settings")), QString("Settings"));
}

// A text still as an earlier version wrote it takes the new default; a text the
// user changed stays.
void TestI18n::start_replaces_old_defaults_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after"); // empty: the file is left as it was

    const char* old_ascii = R"({"tabs.settings": "Podesavanja", "pdf.proforma_title": "PREDRACUN",
        "invoice.subtotal": "Medjuzbir:"})";
    QTest::newRow("old defaults replaced") << "sr" << edited("sr", old_ascii) << edited("sr");
    // "Podesavanja" goes, while "Racun" stays although it is plain ASCII too: the spelling alone
    // does not mark a text as an old default.
    QTest::newRow("user's text kept") << "sr"
        << edited("sr", R"({"tabs.settings": "Podesavanja", "company.country": "Zemlja:", "tabs.invoice": "Racun"})")
        << edited("sr", R"({"company.country": "Zemlja:", "tabs.invoice": "Racun"})");
    QTest::newRow("old defaults, missing keys") << "sr"
        << edited("sr", old_ascii, {"pdf.vat_id", "client.email"}) << edited("sr");
    QTest::newRow("nothing old, nothing written") << "sr" << edited("sr", R"({"tabs.invoice": "Racun"})") << QByteArray();
    // Only the language's own former texts count.
    QTest::newRow("other language") << "de" << german(R"({"tabs.settings": "Podesavanja"})") << QByteArray();
}

void TestI18n::start_replaces_old_defaults()
{
    QFETCH(QString, lang);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    TestEnv env;
    const QString path = locale_file(env, lang);
    start_with(path, before, after);
}

void TestI18n::second_start_writes_nothing()
{
    TestEnv env;
    i18n();
    // Set back after the first start, the times show whether the second one writes a file.
    for (const QString lang : {"en", "sr", "de", "es", "zh"}) {
        QFile f(locale_file(env, lang));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(old_time, QFileDevice::FileModificationTime));
    }
    reset_i18n();
    i18n();
    for (const QString lang : {"en", "sr", "de", "es", "zh"})
        QCOMPARE(QFileInfo(locale_file(env, lang)).lastModified().toUTC(), old_time);
}

// A start that finds the files as the last check left them reads no table; a
// file changed since is checked again, even with its size and time kept.
void TestI18n::file_changed_since_the_check_is_checked_again()
{
    TestEnv env;
    i18n();
    const QString path = locale_file(env, "de");
    const QByteArray written = read_bytes(path);
    struct stat before {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &before) == 0);
    // One key's text swapped for another of the same length: size kept, and the time set back.
    QByteArray edited = written;
    const int at = edited.indexOf("\"tabs.settings\"");
    QVERIFY(at > 0);
    edited.replace(at, 15, "\"tabs.xettings\"");
    QCOMPARE(edited.size(), written.size());
    write_bytes(path, edited);
    const timespec times[2] = {before.st_atim, before.st_mtim}; // to the nanosecond
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
    reset_i18n();
    i18n();
    const QStringList keys = keys_of(read_bytes(path));
    QVERIFY(keys.contains("tabs.settings"));
    QVERIFY(keys.contains("tabs.xettings")); // the user's own key stays
}

void TestI18n::start_merges_existing_file_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");  // empty: the file is left as it was
    QTest::addColumn<QByteArray>("backup"); // empty: no app.json.bak

    QTest::newRow("changed text survives") << german(R"({"tabs.invoice": "Faktura"})") << QByteArray() << QByteArray();
    // Member order alone is no reason to rewrite a file.
    QTest::newRow("other order, every text changed")
        << german(R"({"tabs.invoice": "X", "msg.error": "Y"})", {}, true) << QByteArray() << QByteArray();
    QTest::newRow("added key alone") << german(R"({"my.key": "mine"})") << QByteArray() << QByteArray();
    // The dropped keys return at their default positions, and the user's "Faktura" is kept.
    QTest::newRow("deleted key back at its place")
        << german(R"({"tabs.invoice": "Faktura"})", {"paging.prev", "tabs.settings"})
        << german(R"({"tabs.invoice": "Faktura"})") << QByteArray();
    // The user's own key comes first in the old file but after the defaults in the new one, and
    // the null under "my.other" is kept as it is.
    QTest::newRow("added key stays after the defaults")
        << QByteArray(R"({"my.key": "mine", "tabs.invoice": "Faktura", "my.other": null})")
        << german(R"({"tabs.invoice": "Faktura", "my.key": "mine", "my.other": null})") << QByteArray();
    QTest::newRow("empty object") << QByteArray("{}") << german() << QByteArray();
    // An empty file holds nothing to save, so no backup is expected, unlike the broken ones below.
    QTest::newRow("empty file") << QByteArray() << german() << QByteArray();
    const QByteArray stray_comma = R"({"tabs.invoice": "Meine Rechnung",})";
    // The whole file goes to the backup unchanged; "Meine Rechnung" is not carried into the new
    // file, which holds the plain defaults.
    QTest::newRow("broken JSON kept aside") << stray_comma << german() << stray_comma;
    QTest::newRow("array kept aside") << QByteArray(R"(["x"])") << german() << QByteArray(R"(["x"])");
    // E9 opens a three-byte UTF-8 sequence, but a quote follows it, so the text is invalid.
    const QByteArray invalid_utf8 = "{\"tabs.invoice\": \"Caf\xE9\"}";
    QTest::newRow("invalid UTF-8 kept aside") << invalid_utf8 << german() << invalid_utf8;
    for (const HostileText& h : hostile_json_texts(R"({"tabs.invoice": )", "}"))
        QTest::addRow("%s, kept aside", h.name) << h.text << german() << h.text;
}

void TestI18n::start_merges_existing_file()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QByteArray, backup);
    TestEnv env;
    const QString path = locale_file(env, "de");
    start_with(path, before, after);
    // Checked both ways: a row with an empty backup column requires that no .bak file appears.
    QCOMPARE(QFileInfo::exists(path + ".bak"), !backup.isEmpty());
    if (!backup.isEmpty())
        QCOMPARE(read_bytes(path + ".bak"), backup);
}

void TestI18n::full_disk_leaves_no_empty_file()
{
    TestEnv env;
    {
        const FullDisk full(16);
        QVERIFY(full.active());
        i18n();
    }
    for (const QString lang : {"en", "sr", "de", "es", "zh"})
        QCOMPARE(QDir(env.appdata() + "/data/locales/" + lang).entryList(QDir::Files | QDir::Hidden), QStringList());
    // The texts come from the built-in tables meanwhile, not as their keys.
    QCOMPARE(QString::fromStdString(i18n().tr("tabs.settings")), QString("Settings"));

    // The next start writes them whole.
    reset_i18n();
    i18n();
    QCOMPARE(read_bytes(locale_file(env, "en")), written_form(default_locales::table("en")));
    QCOMPARE(QString::fromStdString(i18n().tr("tabs.settings")), QString("Settings"));
}

// The rows rely on the files lookup() writes: "de" lacks "paging.prev" and has one empty, one null
// and one number value; "es" is cut short.
void TestI18n::lookup_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("warns");

    QTest::newRow("own text") << "de" << "tabs.invoice" << "Rechnung" << false;
    QTest::newRow("empty text as is") << "de" << "tabs.clients" << "" << false;
    QTest::newRow("null falls back") << "de" << "tabs.settings" << "Settings" << false;
    QTest::newRow("number falls back") << "de" << "tabs.pricelist" << "Pricelist" << false;
    QTest::newRow("missing key from English") << "de" << "paging.prev" << "Previous" << false;
    QTest::newRow("placeholders left in") << "de" << "paging.page_of" << "Seite: {} von {}" << false;
    QTest::newRow("missing everywhere") << "de" << "no.such_key" << "no.such_key" << true;
    // A language without a file answers in English without a warning; the warning is for a key
    // that English lacks as well.
    QTest::newRow("unknown language") << "fr" << "tabs.invoice" << "Invoice" << false;
    QTest::newRow("unknown language, missing") << "fr" << "no.such_key" << "no.such_key" << true;
    // The "es" file does hold a text for this key, but it lacks its closing brace, so none of it
    // is used.
    QTest::newRow("broken file") << "es" << "tabs.invoice" << "Invoice" << false;
    // Only plain letters name a locale folder; these would name other files.
    QTest::newRow("path out of the folder") << "../../outside" << "tabs.invoice" << "Invoice" << false;
    // Followed as a path, this would reach the German file and answer "Rechnung".
    QTest::newRow("path to another language") << "en/../de" << "tabs.invoice" << "Invoice" << false;
    QTest::newRow("path, missing key") << "../../outside" << "no.such_key" << "no.such_key" << true;
}

void TestI18n::lookup()
{
    QFETCH(QString, lang);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QFETCH(bool, warns);
    TestEnv env;
    // The start comes first: run after the files are put down, it would merge them and bring
    // "paging.prev" back into "de".
    i18n();
    put_file(locale_file(env, "de"),
             german(R"({"tabs.clients": "", "tabs.settings": null, "tabs.pricelist": 5})", {"paging.prev"}));
    put_file(locale_file(env, "es"), "{\"tabs.invoice\": \"Factura\"");
    // "../../outside" taken from data/locales leads to exactly this file, so the answer "Outside"
    // would show that the name had been followed as a path.
    put_file(env.appdata() + "/outside/app.json", R"({"tabs.invoice": "Outside"})");

    i18n().load_lang(lang.toStdString());
    QCOMPARE(QString::fromStdString(i18n().tr(key.toStdString())), expected);

    const QString warning = "Missing i18n key: " + key + " (lang=" + lang + ")";
    QCOMPARE(env.log_text().contains(" - WARNING - " + warning), warns);
    // The looser search catches a warning about another key or language, or at another level, in
    // rows that expect none.
    QCOMPARE(env.log_text().contains("Missing i18n key"), warns);
}

void TestI18n::reselection_rereads_only_the_selected_file()
{
    TestEnv env;
    i18n().load_lang("de");
    put_file(locale_file(env, "en"), R"({"paging.prev": "Back"})");
    put_file(locale_file(env, "de"), R"({"tabs.invoice": "Neu"})");

    // The files have changed, but the texts held in memory still answer until a language is
    // selected again.
    QCOMPARE(QString::fromStdString(i18n().tr("tabs.invoice")), QString("Rechnung"));
    QCOMPARE(QString::fromStdString(i18n().tr("paging.prev")), QString("Zurück"));
    // Selecting "de" rereads its file, which now lacks "paging.prev"; the fallback is the English
    // text in memory, not "Back" from the disk.
    i18n().load_lang("de");
    QCOMPARE(QString::fromStdString(i18n().tr("tabs.invoice")), QString("Neu"));
    QCOMPARE(QString::fromStdString(i18n().tr("paging.prev")), QString("Previous")); // English read at start
    // Selecting English rereads that file, so the German look-up now falls back to "Back".
    i18n().load_lang("en");
    i18n().load_lang("de");
    QCOMPARE(QString::fromStdString(i18n().tr("paging.prev")), QString("Back"));
}

// Where the locale files cannot be written to HOME (read-only, full, or a
// file where their folder should be) the built-in tables answer every key the
// files lack, on the screen and on the printed page, in the language chosen:
// never a key such as pdf.proforma_title, and no warning. A file that is
// there keeps its own texts.
void TestI18n::unwritable_tables_answer_from_the_built_in_ones_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("lang");
    for (const char* lang : {"en", "sr", "de", "es", "zh"}) {
        QTest::addRow("full disk, %s", lang) << "full" << lang;
        QTest::addRow("no locale folder, %s", lang) << "blocked" << lang;
    }
    QTest::newRow("an old German file, German") << "old file" << "de";
}

void TestI18n::unwritable_tables_answer_from_the_built_in_ones()
{
    QFETCH(QString, how);
    QFETCH(QString, lang);
    TestEnv env;
    if (how == "blocked") {
        QDir().mkpath(env.appdata() + "/data");
        write_bytes(env.appdata() + "/data/locales", "a file where the locale folder should be");
    }
    if (how == "old file") // as an earlier version wrote it, HOME made read-only since
        put_file(locale_file(env, "de"), german(R"({"tabs.invoice": "Faktura"})", {"pdf.proforma_title", "common.total"}));
    {
        std::unique_ptr<FullDisk> full;
        if (how != "blocked")
            full = std::make_unique<FullDisk>(how == "full" ? 16 : 0);
        i18n().load_lang(lang.toStdString());
    }
    const json::Document table = default_locales::table(lang.toStdString());
    const auto page = i18n().texts_of(lang.toStdString());
    int keys = 0;
    for (const auto& m : table.GetObject()) {
        const std::string key(m.name.GetString(), m.name.GetStringLength());
        const QString expected = how == "old file" && key == "tabs.invoice" ? "Faktura" : QString::fromUtf8(m.value.GetString());
        QCOMPARE(QString::fromStdString(i18n().tr(key)), expected);
        QCOMPARE(page(QString::fromStdString(key)), expected);
        ++keys;
    }
    QVERIFY(keys > 100);
    QVERIFY2(!env.log_text().contains("Missing i18n key"), qPrintable(env.log_text()));
}

TILLORY_TEST_MAIN(TestI18n)
#include "tst_i18n.moc"
