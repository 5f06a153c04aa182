// The saved invoices of a folder as the list shows them.
#include "test_env.h"

#include "invoice/invoice_files.h"
#include "invoice/saved_invoices.h"
#include "core/file_copies.h"
#include "json/record_file.h"

#include <QFile>
#include <QMap>
#include <QRandomGenerator>

#include <algorithm>
#include <numeric>

#include <sys/stat.h>
#include "invoice/saved_invoice_index.h"
#include "json/json_io.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace {

// A saved record in its written form, with lines whose own keys must not be
// taken for the invoice's; its stored total, unrounded as earlier versions
// wrote it, is not what the list shows: the lines' printed total is.
const char* two_lines = R"([{"name": "A", "client": "inner", "quantity": 1, "price": 1, "tax": 0, "total": 1.0},)"
                        R"({"name": "B", "invoice_number": "inner", "quantity": 1, "price": 2, "tax": 0, "total": 2.0}])";

QByteArray record(const char* number, const char* date, const char* client, const char* items = two_lines,
                  const char* currency = "USD")
{
    return QByteArray("{\n    \"invoice_number\": \"") + number + "\",\n    \"invoice_date\": \"" + date
           + "\",\n    \"transaction_date\": \"2024-01-01\",\n    \"due_date\": \"2024-01-31\",\n    \"client\": \""
           + client + "\",\n    \"items\": " + items
           + ",\n    \"subtotal\": 1.0,\n    \"tax\": 0.0,\n    \"total\": 573.5763,\n    \"legal_clauses\": \"\","
             "\n    \"notes\": \"\",\n    \"currency\": \""
           + currency + "\",\n    \"format\": \"Universal\"\n}";
}

QByteArray nested(int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); }

// Every kind of file the folder may hold, by name.
QList<QPair<QString, QByteArray>> folder_files()
{
    return {
        {"invoice_2024-001.json", record("2024-001", "2024-03-01", "Zoran Zec - Zec d.o.o.")},
        // Unrounded sums of these lines were stored as 573.5763; they print 573.57.
        {"invoice_2024-002.json",
         record("2024-002", "2024-03-05", "Ana - ",
                R"([{"quantity": 4, "price": 35.76, "tax": 10}, {"quantity": 8, "price": 37.73, "tax": 20},)"
                R"({"quantity": 1, "price": 54.57, "discount": 10, "tax": 10}])",
                "EUR")},
        {"invoice_2024-010.json",
         record("2024-010", "2024-03-05", "Đurić - Mlekara", R"([{"quantity": "1", "price": "3329,75"}])", "RSD")},
        {"invoice_2024-9.json", record("2024-9", "2024-03-05", "Nine")},
        {"invoice_late.json", record("L-1", "2025-01-15", "中国贸易 - 公司", R"([{"quantity": 2, "price": 2.5, "tax": 0}])")},
        {"invoice_undated.json", record("U-1", "05.03.2024", "Undated", "[]")},
        {"invoice_broken.json", "{\"invoice_number\": \"B-1\", \"items\": ["},
        {"invoice_latin1.json", "{\"invoice_number\": \"\xe9\", \"items\": []}"},
        {"invoice_deep.json", "{\"invoice_number\": \"D-1\", \"items\": " + nested(300) + "}"},
        {"invoice_list.json", "[{\"invoice_number\": \"X\"}]"},
        {"invoice_no_items.json", "{\"invoice_number\": \"Y\", \"client\": \"c\"}"},
        {"invoice_number_not_text.json", "{\"invoice_number\": 7, \"items\": []}"},
        {"current_invoice.json", record("C-1", "2024-03-09", "Current")},
        {"invoice_2024-003.json.replaced-20240301-101010", record("2024-003", "2024-03-09", "Old")},
        {"pricelist.json", "[]"},
    };
}

} // namespace

class TestSavedInvoices : public QObject {
    Q_OBJECT
private slots:
    void lists_newest_first_and_unreadable_last();
    void columns_from_the_top_level_only();
    void numbers_and_file_names();
    void empty_or_missing_folder();
    void special_and_huge_files_return_at_once();
    void index_follows_the_folder();
    void prepared_behind_the_window();
    void an_index_that_does_not_fit_is_never_believed();
    void the_index_name_taken_by_a_pipe_or_a_link_data();
    void the_index_name_taken_by_a_pipe_or_a_link();
    void a_first_listing_tells_what_it_knows_newest_first_data();
    void a_first_listing_tells_what_it_knows_newest_first();
    void the_list_now_once_it_is_made();
};

void TestSavedInvoices::lists_newest_first_and_unreadable_last()
{
    TestEnv env;
    for (const auto& [name, bytes] : folder_files())
        write_bytes(env.work_file(name), bytes);
    const std::vector<SavedInvoice> listed = list_saved_invoices(env.work());
    QStringList order;
    for (const SavedInvoice& invoice : listed)
        order << invoice.file_name + (invoice.readable ? "" : " (unreadable)");
    QCOMPARE(order, QStringList({
                        "invoice_late.json",
                        "invoice_2024-010.json", // one date: the greatest number first, digits as numbers
                        "invoice_2024-9.json",
                        "invoice_2024-002.json",
                        "invoice_2024-001.json",
                        "invoice_undated.json",
                        "invoice_broken.json (unreadable)",
                        "invoice_deep.json (unreadable)",
                        "invoice_latin1.json (unreadable)",
                    }));
    // Listing changes no file.
    for (const auto& [name, bytes] : folder_files())
        QCOMPARE(read_bytes(env.work_file(name)), bytes);
}

void TestSavedInvoices::columns_from_the_top_level_only()
{
    TestEnv env;
    for (const auto& [name, bytes] : folder_files())
        write_bytes(env.work_file(name), bytes);
    const std::vector<SavedInvoice> listed = list_saved_invoices(env.work());
    QCOMPARE(int(listed.size()), 9);

    const SavedInvoice& late = listed[0];
    QCOMPARE(late.number, QString("L-1"));
    QCOMPARE(late.invoice_date, QDate(2025, 1, 15));
    QCOMPARE(late.client, QString::fromUtf8("中国贸易 - 公司"));
    QCOMPARE(late.total, std::optional<double>(5.0));
    QCOMPARE(late.currency, QString("USD"));
    QCOMPARE(late.path, QDir(env.work()).filePath("invoice_late.json"));

    // Texts read leniently; no tax key is 8 %; RSD with paras.
    const SavedInvoice& text_total = listed[1];
    QCOMPARE(text_total.client, QString::fromUtf8("Đurić - Mlekara"));
    QCOMPARE(text_total.total, std::optional<double>(3596.13));
    QCOMPARE(text_total.currency, QString("RSD"));

    QCOMPARE(listed[2].total, std::optional<double>(3.0));
    QCOMPARE(listed[3].number, QString("2024-002"));
    QCOMPARE(listed[3].total, std::optional<double>(573.57));

    const SavedInvoice& undated = listed[5];
    QVERIFY(!undated.invoice_date.isValid());
    QCOMPARE(undated.invoice_date_text, QString("05.03.2024"));
    QCOMPARE(undated.total, std::optional<double>(0.0));

    const SavedInvoice& broken = listed[6];
    QVERIFY(!broken.readable);
    QVERIFY(!broken.problem.isEmpty());
    QCOMPARE(broken.number, QString());
    QVERIFY2(listed[7].problem.contains("deeper than 256"), qPrintable(listed[7].problem));
}

void TestSavedInvoices::numbers_and_file_names()
{
    TestEnv env;
    for (const auto& [name, bytes] : folder_files())
        write_bytes(env.work_file(name), bytes);
    const std::vector<SavedInvoice> listed = list_saved_invoices(env.work());
    QCOMPARE(saved_numbers(listed), QStringList({"L-1", "2024-010", "2024-9", "2024-002", "2024-001", "U-1"}));
    QCOMPARE(saved_file_names(listed).size(), 9);
    QCOMPARE(saved_file_names(listed).last(), QString("invoice_latin1.json"));
}

void TestSavedInvoices::empty_or_missing_folder()
{
    TestEnv env;
    QVERIFY(list_saved_invoices(env.work()).empty());
    QVERIFY(list_saved_invoices(env.work_file("missing")).empty());
}

// A FIFO, a link to one and a 1 GB file among the invoices: the listing, the
// readers of every data file and the copy kept aside return at once; the FIFO
// and its link are refused unopened, the large file is listed as too large unread.
void TestSavedInvoices::special_and_huge_files_return_at_once()
{
    TestEnv env;
    QDir::setCurrent(env.work());
    write_bytes(env.work_file("invoice_2024-001.json"), record("2024-001", "2024-03-01", "A"));
    QCOMPARE(::mkfifo(QFile::encodeName(env.work_file("fifo")).constData(), 0600), 0);
    QVERIFY(QFile::link(env.work_file("fifo"), env.work_file("invoice_link.json")));
    QVERIFY(QFile::link(env.work_file("fifo"), env.work_file("pricelist.json")));
    QCOMPARE(::mkfifo(QFile::encodeName(env.work_file("current_invoice.json")).constData(), 0600), 0);
    const qint64 gigabyte = qint64(1) << 30;
    {
        QFile huge(env.work_file("invoice_huge.json"));
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(gigabyte)); // sparse: no disk used
    }
    std::vector<SavedInvoice> listed;
    Loaded pricelist = Loaded::Read, current = Loaded::Read;
    Status opened, copied;
    QVERIFY(returns_within(10, [&] {
        listed = list_saved_invoices(env.work());
        json::Document records;
        pricelist = RecordFile("pricelist.json").load(records, nullptr);
        StoredInvoice stored;
        current = CurrentInvoiceFile().load(stored, nullptr);
        opened = read_stored_invoice(env.work_file("invoice_huge.json"), stored);
        copied = keep_copy_beside(env.work_file("invoice_link.json"), "changed");
    }));
    QCOMPARE(pricelist, Loaded::Failed);
    QCOMPARE(current, Loaded::Failed);
    QVERIFY(!opened && QString::fromStdString(opened.error).startsWith("The file is too large"));
    QVERIFY(!copied);
    QMap<QString, QString> problems;
    for (const SavedInvoice& invoice : listed)
        problems[invoice.file_name] = invoice.readable ? QString("readable") : invoice.problem;
    QCOMPARE(problems.value("invoice_2024-001.json"), QString("readable"));
    QCOMPARE(problems.value("invoice_huge.json"), QString("The file is too large: 1073741824 bytes."));
    QVERIFY2(problems.value("invoice_link.json").startsWith("It is not a regular file"),
             qPrintable(problems.value("invoice_link.json")));
}

namespace {

QStringList shown(const std::vector<SavedInvoice>& listed)
{
    QStringList rows;
    for (const SavedInvoice& i : listed)
        rows << QStringList{i.file_name, i.path, i.readable ? "readable" : "unreadable: " + i.problem, i.number,
                            i.invoice_date.toString(Qt::ISODate), i.invoice_date_text, i.client,
                            i.total ? QString::number(*i.total, 'g', 17) : "none", i.currency}
                    .join(" | ");
    return rows;
}

// What reading every file gives: the listing without an index.
QStringList full_read(const QString& folder)
{
    const QString index = QDir(folder).filePath(saved_invoice_index_file);
    const QByteArray kept = read_bytes(index);
    QFile::remove(index);
    const QStringList rows = shown(list_saved_invoices(folder));
    write_bytes(index, kept);
    return rows;
}

void set_modified(const QString& path, const QDateTime& when)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

// Files added, changed and removed behind the program's back, and a damaged
// index: the listing through the index is always what reading every file gives.
void TestSavedInvoices::index_follows_the_folder()
{
    TestEnv env;
    const QDateTime hour_ago = QDateTime::currentDateTime().addSecs(-3600);
    for (const auto& [name, bytes] : folder_files()) {
        write_bytes(env.work_file(name), bytes);
        set_modified(env.work_file(name), hour_ago);
    }
    const QStringList first = shown(list_saved_invoices(env.work()));
    QCOMPARE(first.size(), 9);
    QVERIFY(QFile::exists(env.work_file(saved_invoice_index_file)));
    QCOMPARE(shown(list_saved_invoices(env.work())), first);

    // Changed with the same size (another client of as many bytes), added, removed.
    const QByteArray changed = record("2024-001", "2024-03-01", "Zoran Zec - Zec d.o.o.");
    QByteArray same_size = changed;
    same_size.replace("Zoran Zec", "Marko Mak");
    QCOMPARE(same_size.size(), changed.size());
    write_bytes(env.work_file("invoice_2024-001.json"), same_size);
    set_modified(env.work_file("invoice_2024-001.json"), hour_ago.addSecs(60));
    write_bytes(env.work_file("invoice_2024-020.json"), record("2024-020", "2024-04-01", "New"));
    QVERIFY(QFile::remove(env.work_file("invoice_2024-002.json")));
    // The index as the next run finds it on the disk.
    set_modified(env.work_file(saved_invoice_index_file), hour_ago);
    const QStringList after = shown(list_saved_invoices(env.work()));
    QCOMPARE(after, full_read(env.work()));
    QVERIFY(after.join('\n').contains("Marko Mak - Zec d.o.o."));
    QVERIFY(after.join('\n').contains("invoice_2024-020.json"));
    QVERIFY(!after.join('\n').contains("invoice_2024-002.json"));

    // A damaged index is rebuilt: another file's bytes, one cut short, one
    // grown by a byte.
    const QByteArray good = read_bytes(env.work_file(saved_invoice_index_file));
    QVERIFY(good.size() > 64);
    for (const QByteArray& damaged : {QByteArray("{\"version\": 1, \"made\": 0, \"files\": [[\"invoice_x"),
                                      good.left(good.size() / 2), good.left(40), good + 'x'}) {
        write_bytes(env.work_file(saved_invoice_index_file), damaged);
        set_modified(env.work_file(saved_invoice_index_file), hour_ago);
        QCOMPARE(shown(list_saved_invoices(env.work())), after);
        QVERIFY(read_bytes(env.work_file(saved_invoice_index_file)) != damaged);
    }
    // The index of an earlier version goes when the new one is written.
    write_bytes(env.work_file(old_saved_invoice_index_file), "{\"version\": 2, \"made\": 0, \"files\": []}");
    QVERIFY(QFile::remove(env.work_file(saved_invoice_index_file)));
    QCOMPARE(shown(list_saved_invoices(env.work())), after);
    QVERIFY(!QFile::exists(env.work_file(old_saved_invoice_index_file)));

    // Within one run, the index left as it is: a file renamed, one rewritten in
    // place, one touched, one removed. The list and the next number are still
    // what reading every file gives.
    QCOMPARE(next_saved_invoice_number(env.work(), "{YYYY}-{NNN}", QDate(2024, 5, 1)), QString("2024-021"));
    QVERIFY(QFile::rename(env.work_file("invoice_late.json"), env.work_file("invoice_2024-030.json")));
    {
        QFile in_place(env.work_file("invoice_2024-010.json"));
        QVERIFY(in_place.open(QIODevice::WriteOnly | QIODevice::Truncate));
        in_place.write(record("2024-040", "2024-04-02", "Rewritten"));
    }
    set_modified(env.work_file("invoice_2024-9.json"), hour_ago.addSecs(120));
    QVERIFY(QFile::remove(env.work_file("invoice_2024-020.json")));
    const QStringList later = shown(list_saved_invoices(env.work()));
    QCOMPARE(later, full_read(env.work()));
    QVERIFY(later.join('\n').contains("invoice_2024-030.json"));
    QVERIFY(later.join('\n').contains("Rewritten"));
    QVERIFY(!later.join('\n').contains("invoice_2024-020.json"));
    QCOMPARE(next_saved_invoice_number(env.work(), "{YYYY}-{NNN}", QDate(2024, 5, 1)), QString("2024-041"));

    // The invoice of the greatest number gone: the next one is again one past
    // the greatest left (2024-001; 2024-9 has too few digits for the pattern).
    QVERIFY(QFile::remove(env.work_file("invoice_2024-010.json")));
    QCOMPARE(next_saved_invoice_number(env.work(), "{YYYY}-{NNN}", QDate(2024, 5, 1)), QString("2024-002"));
    write_bytes(env.work_file("invoice_2024-010.json"), record("2024-010", "2024-04-03", "Again"));
    QCOMPARE(next_saved_invoice_number(env.work(), "{YYYY}-{NNN}", QDate(2024, 5, 1)), QString("2024-011"));
    QCOMPARE(shown(list_saved_invoices(env.work())), full_read(env.work()));
}

// Listed on a thread of its own as the window starts: what is asked meanwhile
// waits for it and gets what reading every file gives.
void TestSavedInvoices::prepared_behind_the_window()
{
    TestEnv env;
    for (const auto& [name, bytes] : folder_files())
        write_bytes(env.work_file(name), bytes);
    prepare_saved_invoices(env.work());
    QCOMPARE(next_saved_invoice_number(env.work(), "{YYYY}-{NNN}", QDate(2024, 5, 1)), QString("2024-011"));
    const QStringList prepared = shown(list_saved_invoices(env.work()));
    QCOMPARE(prepared.size(), 9);
    QCOMPARE(prepared, full_read(env.work()));
}

namespace {

void write_folder(const TestEnv& env, const QDateTime& when)
{
    for (const auto& [name, bytes] : folder_files()) {
        write_bytes(env.work_file(name), bytes);
        set_modified(env.work_file(name), when);
    }
}

} // namespace

// The index is only a cache and must never tell what the files do not: damaged
// anywhere, even in a single byte, it is rebuilt; a record changed with its size
// and time put back (a tool that keeps the time, cp -p over it) is read again,
// its change time telling, which no one sets back. Either way the list is what
// reading every file gives.
void TestSavedInvoices::an_index_that_does_not_fit_is_never_believed()
{
    TestEnv env;
    const QDateTime hour_ago = QDateTime::currentDateTime().addSecs(-3600);
    write_folder(env, hour_ago);
    // A file changed moments before the index is made is read again whatever
    // the index says, as the time's resolution may hide a second change: the
    // index is believed only of files older than that.
    QTest::qWait(2100);
    const QString index = env.work_file(saved_invoice_index_file);
    const QStringList truth = shown(list_saved_invoices(env.work()));
    const QByteArray good = read_bytes(index);
    QVERIFY(good.size() > 100);
    QRandomGenerator random(39);
    for (int round = 0; round < 400; ++round) {
        QByteArray damaged = good;
        const int at = int(random.bounded(quint32(good.size())));
        damaged[at] = char(uchar(damaged[at]) ^ uchar(1 + random.bounded(255)));
        write_bytes(index, damaged);
        set_modified(index, hour_ago.addSecs(round)); // as the next run finds it
        const QStringList listed = shown(list_saved_invoices(env.work()));
        QVERIFY2(listed == truth, qPrintable(QStringLiteral("byte %1 of %2 changed").arg(at).arg(good.size())));
    }

    QByteArray same_size = record("2024-001", "2024-03-01", "Zoran Zec - Zec d.o.o.");
    same_size.replace("Zoran Zec", "Marko Mak");
    write_bytes(env.work_file("invoice_2024-001.json"), same_size);
    set_modified(env.work_file("invoice_2024-001.json"), hour_ago);
    // Within this run, and in the next one (the index as it finds it on the disk).
    for (int run = 0; run < 2; ++run) {
        const QStringList listed = shown(list_saved_invoices(env.work()));
        QVERIFY(listed.join('\n').contains("Marko Mak - Zec d.o.o."));
        QCOMPARE(listed, full_read(env.work()));
        set_modified(index, hour_ago.addSecs(1000));
    }
}

// Only a regular file is ever read or written as the index: a pipe under its
// name would hold the list, Next number and the end for ever, a link would be
// written through to what it points to.
void TestSavedInvoices::the_index_name_taken_by_a_pipe_or_a_link_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a pipe") << "pipe";
    QTest::newRow("a link to a file elsewhere") << "link";
    QTest::newRow("a link to nowhere") << "dangling link";
}

void TestSavedInvoices::the_index_name_taken_by_a_pipe_or_a_link()
{
    QFETCH(QString, kind);
    TestEnv env;
    const QDateTime hour_ago = QDateTime::currentDateTime().addSecs(-3600);
    write_folder(env, hour_ago);
    const QString index = env.work_file(saved_invoice_index_file);
    const QStringList truth = shown(list_saved_invoices(env.work()));
    QVERIFY(QFile::remove(index));
    const QString elsewhere = env.home() + "/precious.txt";
    write_bytes(elsewhere, "not an index");
    if (kind == "pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(index).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(kind == "link" ? elsewhere : env.home() + "/nothing", index));
    QStringList listed;
    QString number;
    QVERIFY(returns_within(10, [&] {
        listed = shown(list_saved_invoices(env.work()));
        number = next_saved_invoice_number(env.work(), "{YYYY}-{NNN}", QDate(2024, 5, 1));
    }));
    QCOMPARE(listed, truth);
    QCOMPARE(number, QString("2024-011"));
    struct stat st {};
    QCOMPARE(::lstat(QFile::encodeName(index).constData(), &st), 0);
    QVERIFY(S_ISREG(st.st_mode)); // a regular file in its place now
    QCOMPARE(read_bytes(elsewhere), QByteArray("not an index"));
    QVERIFY(!QFileInfo::exists(env.home() + "/nothing"));
}

// The first listing of a folder in a run, which without an index reads every
// file: the files are read the last changed first, so the top of the list is
// known soon, and what it knows is told meanwhile (to a list shown before it
// ends); a later listing tells nothing, nor does any once it ends.
void TestSavedInvoices::a_first_listing_tells_what_it_knows_newest_first_data()
{
    QTest::addColumn<QList<int>>("hours_ago"); // of invoice_0.json, invoice_1.json, ...
    QTest::addColumn<QList<int>>("not_invoices"); // files whose reading finds no invoice

    QTest::newRow("one") << QList<int>{3} << QList<int>{};
    QTest::newRow("names and times in other orders") << QList<int>{5, 1, 9, 3, 12, 7, 2, 11, 4, 8, 6, 10}
                                                     << QList<int>{};
    QTest::newRow("the oldest named last") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12} << QList<int>{};
    QTest::newRow("files that hold none are not counted") << QList<int>{4, 2, 6, 1, 5, 3} << QList<int>{2, 5};
}

void TestSavedInvoices::a_first_listing_tells_what_it_knows_newest_first()
{
    QFETCH(QList<int>, hours_ago);
    QFETCH(QList<int>, not_invoices);
    TestEnv env;
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < hours_ago.size(); ++i) {
        const QString path = env.work_file(QStringLiteral("invoice_%1.json").arg(i));
        write_bytes(path, "{}");
        set_modified(path, now.addSecs(-3600 * hours_ago[i]));
    }
    QVERIFY(!saved_invoices_so_far(env.work()));

    QStringList read_order;
    QList<int> told, files_told;
    const auto read = [&](const QString& name) -> std::optional<SavedInvoice> {
        read_order << name;
        const std::optional<ListingSoFar> known = saved_invoices_so_far(env.work());
        told << (known ? int(known->known) : -1);
        files_told << (known ? int(known->files) : -1);
        if (not_invoices.contains(name.mid(8).chopped(5).toInt()))
            return std::nullopt;
        SavedInvoice invoice;
        invoice.file_name = name;
        return invoice;
    };
    const IndexedInvoices listed = indexed_saved_invoices(env.work(), read);
    QVERIFY(listed.whole);
    QCOMPARE(int(listed.whole->size()), hours_ago.size() - not_invoices.size());

    QStringList newest_first;
    QList<int> counted;
    std::vector<int> by_age(size_t(hours_ago.size()));
    std::iota(by_age.begin(), by_age.end(), 0);
    std::sort(by_age.begin(), by_age.end(), [&](int a, int b) { return hours_ago[a] < hours_ago[b]; });
    int invoices = 0;
    for (int i : by_age) {
        newest_first << QStringLiteral("invoice_%1.json").arg(i);
        counted << invoices;
        invoices += not_invoices.contains(i) ? 0 : 1;
    }
    QCOMPARE(read_order, newest_first);
    QCOMPARE(told, counted);
    // Every file is found before the first is read.
    QCOMPARE(files_told.size(), hours_ago.size());
    for (int files : files_told)
        QCOMPARE(files, hours_ago.size());
    QVERIFY(!saved_invoices_so_far(env.work()));

    // A later listing of the same folder in this run tells nothing while it
    // reads (what changed, and what changed moments before the index was made).
    write_bytes(env.work_file("invoice_0.json"), "{ }");
    read_order.clear();
    told.clear();
    indexed_saved_invoices(env.work(), read);
    QVERIFY(read_order.contains("invoice_0.json"));
    QVERIFY(std::all_of(told.begin(), told.end(), [](int known) { return known == -1; }));
}

// With nothing listed behind the window, the list now is the whole list; a
// listing behind the window, once done, gives it too, and says so when done.
void TestSavedInvoices::the_list_now_once_it_is_made()
{
    TestEnv env;
    for (const auto& [name, bytes] : folder_files())
        write_bytes(env.work_file(name), bytes);
    for (const bool prepared : {false, true}) {
        if (prepared)
            prepare_saved_invoices(env.work());
        // Told once it is done, and whole by then.
        int told = 0;
        bool whole_when_told = false;
        when_saved_invoices_prepared([&] {
            ++told;
            whole_when_told = saved_invoices_now(env.work()).whole;
        });
        QTRY_COMPARE(told, 1);
        QVERIFY(whole_when_told);
        QTest::qWait(20);
        QCOMPARE(told, 1);
        const SavedInvoicesNow now = saved_invoices_now(env.work(), 1000);
        QVERIFY(now.whole);
        QVERIFY(now.invoices);
        QCOMPARE(int(now.known), 9);
        QCOMPARE(shown(*now.invoices), full_read(env.work()));
    }
}

TILLORY_TEST_MAIN(TestSavedInvoices)
#include "tst_saved_invoices.moc"
