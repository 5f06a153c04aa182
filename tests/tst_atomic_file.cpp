// Every file the program writes is replaced in one step: the old file whole or
// the new one, never a stub; a failure names its cause and leaves no temporary.
#include "test_env.h"

#include "core/atomic_file.h"
#include "invoice/invoice_files.h"
#include "json/json_io.h"
#include "page/proforma_classic.h"
#include "json/record_file.h"
#include "startup/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Hidden and system entries are included so that a temporary with a leading dot, or a dangling
// link, would show up as well. Folders are not listed, and the order is by name, which lets tests
// compare whole lists.
QStringList files_in(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Follows a symbolic link to its target. The mask drops the file type and keeps the permission
// bits with setuid, setgid and sticky; a file that cannot be read gives 0.
mode_t mode_of(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// An invoice of one line, as the Invoice tab writes it.
Invoice invoice()
{
    Invoice f = Invoice::blank(QDate(2025, 3, 5));
    f.number = "INV-7";
    f.client = "Ana Kovač - Kovač d.o.o.";
    f.notes = QString(300, 'n');
    f.currency = "EUR";
    InvoiceLine widget;
    widget.name = "Widget";
    widget.description = "Blue widget";
    widget.quantity = 3;
    widget.price = 10.0;
    widget.tax = 20.0;
    // The total is given, not calculated here: 3 × 10.00 is 30.00, and 20 % tax makes it 36.00.
    widget.total = 36.0;
    f.lines = {widget};
    return f;
}

// Builds an array of `count` objects with ids from 1. Names and members use the document's own
// allocator, so they live as long as the document that is returned; PushBack moves `r` into the
// array, which is why each round makes a new one.
json::Document records(int count)
{
    json::Document doc(rapidjson::kArrayType);
    for (int i = 0; i < count; ++i) {
        json::Value r(rapidjson::kObjectType);
        r.AddMember("name", json::string("Čaj " + std::to_string(i), doc.GetAllocator()), doc.GetAllocator());
        r.AddMember("id", i + 1, doc.GetAllocator());
        doc.PushBack(r, doc.GetAllocator());
    }
    return doc;
}

json::Document object(const char* text)
{
    json::Document doc;
    json::parse(text, doc);
    return doc;
}

// Writes the file each row names, at `path`, as the program does.
Status write_as_program(const QString& what, const QString& path)
{
    if (what == "JSON text")
        return json::write_file(path, json::write(records(20), 4));
    if (what == "master data") {
        RecordFile file(path);
        return file.save(records(20));
    }
    if (what == "invoice in progress")
        return CurrentInvoiceFile(path).save(invoice());
    // Takes no path: save_invoice_record chooses the file itself, so the row's file name has to
    // match the number INV-7 for the test to find it.
    if (what == "saved invoice") {
        QString written;
        return save_invoice_record(invoice(), &written);
    }
    // Any other name ends here, among them "small PDF". An invoice without items keeps the page
    // short and the file small.
    const json::Document invoice = object(R"({"invoice_number": "7", "items": []})");
    return proforma_classic::build(invoice, object("{}"), path, "EUR");
}
} // namespace

// Qt Test runs each private slot as a test, in the order declared. A slot ending in _data is not a
// test itself: it fills the rows for the slot of the same name, which then runs once per row and
// reads them with QFETCH.
class TestAtomicFile : public QObject {
    Q_OBJECT
private slots:
    void replaces_whole_file_keeping_its_mode();
    void writes_what_a_producer_gives();
    void failures_name_their_cause_data();
    void failures_name_their_cause();
    void keeps_old_file_aside();
    void symbolic_link_replaces_its_target();
    void writers_on_a_full_disk_data();
    void writers_on_a_full_disk();
    void stale_temporaries_removed();
    void stale_temporaries_of_a_wildcard_removed();
    void start_removes_invoice_temporaries_left_by_kills();
    void tidying_leaves_a_write_under_way();
    void interrupted_write_leaves_no_temporary_data();
    void interrupted_write_leaves_no_temporary();
};

void TestAtomicFile::replaces_whole_file_keeping_its_mode()
{
    TestEnv env;
    const QString path = env.work_file("out.json");
    // Longer than what replaces it, so a write over the old bytes without cutting the file would
    // leave a tail behind "[]". The mode 0640 differs from what a new file would get, which shows
    // that it is carried over.
    write_bytes(path, "old content that is longer than the new one");
    ::chmod(QFile::encodeName(path).constData(), 0640);
    QVERIFY(atomic_file::replace(path, std::string_view("[]")));
    QCOMPARE(read_bytes(path), QByteArray("[]"));
    QCOMPARE(mode_of(path), mode_t(0640));
    QCOMPARE(files_in(env.work()), QStringList{"out.json"});

    // A new file gets the mode any new file gets.
    const mode_t mask = ::umask(022);
    // The mask belongs to the whole process, so it is fixed for this one call and put back at
    // once; the result then does not depend on the shell that started the test.
    QVERIFY(atomic_file::replace(env.work_file("new.json"), std::string_view("{}")));
    ::umask(mask);
    // 0666 without the bits of mask 022 is 0644. A temporary created with a private mode such as
    // 0600 must therefore not pass that mode on to the new file.
    QCOMPARE(mode_of(env.work_file("new.json")), mode_t(0644));

    // Not waited for on the disk, and replaced the same way.
    atomic_file::Options unsynced;
    unsynced.sync = false;
    QVERIFY(atomic_file::replace(path, std::string_view("[1]"), unsynced));
    QCOMPARE(read_bytes(path), QByteArray("[1]"));
    QCOMPARE(files_in(env.work()), (QStringList{"new.json", "out.json"}));
}

void TestAtomicFile::writes_what_a_producer_gives()
{
    TestEnv env;
    const QString path = env.work_file("out.txt");
    write_bytes(path, "old");
    // The producer gets an open output and writes in pieces, and the Status it returns decides
    // whether the file is replaced. The size counts over all pieces: 4 + 4 + 5 bytes make 13.
    QVERIFY(atomic_file::replace(path, [](atomic_file::Output& out) {
        for (const char* piece : {"one ", "two ", "three"})
            if (Status written = out.write(piece); !written)
                return written;
        return Status(out.size() == 13 ? Status::success() : Status::failure("counted wrong"));
    }));
    QCOMPARE(read_bytes(path), QByteArray("one two three"));

    // A producer that gives up midway: its reason, the old file, no temporary.
    const Status refused = atomic_file::replace(path, [](atomic_file::Output& out) {
        (void)out.write("half of it");
        return Status::failure("the producer gave up");
    });
    // The producer's own reason reaches the caller word for word, with nothing put before it.
    QCOMPARE(QString::fromStdString(refused.error), QString("the producer gave up"));
    QCOMPARE(read_bytes(path), QByteArray("one two three"));
    QCOMPARE(files_in(env.work()), QStringList{"out.txt"});
}

void TestAtomicFile::failures_name_their_cause_data()
{
    // `setup` selects the branch that prepares the failure; `cause` is compared whole, the
    // program's phrase followed by the system's own text in brackets.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("cause");
    QTest::newRow("missing folder") << "missing folder" << "the folder does not exist (No such file or directory)";
    QTest::newRow("a folder") << "a folder" << "it is a folder (Is a directory)";
    QTest::newRow("path through a file")
        << "path through a file" << "a part of the path is not a folder (Not a directory)";
    QTest::newRow("full disk") << "full disk" << "the file grew past the size the system allows (File too large)";
    QTest::newRow("read-only file") << "read-only file" << "permission denied (Permission denied)";
    QTest::newRow("read-only folder") << "read-only folder" << "permission denied (Permission denied)";
}

void TestAtomicFile::failures_name_their_cause()
{
    QFETCH(QString, setup);
    QFETCH(QString, cause);
    TestEnv env;
    const QString folder = env.work() + "/data";
    QDir().mkpath(folder);
    const QByteArray old = "the old content, whole";
    write_bytes(folder + "/out.json", old);
    QString path = folder + "/out.json";
    // Declared after `env`, so it runs before the destructor of `env`, which could not empty a
    // folder that is still read-only. It also runs when a check or QSKIP leaves the function
    // early.
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    // Optional, so that only one row works under the limit and the limit can be lifted before the
    // function ends.
    std::optional<FullDisk> full;
    if (setup == "missing folder") {
        path = folder + "/missing/out.json";
    } else if (setup == "a folder") {
        path = folder;
    } else if (setup == "path through a file") {
        path = folder + "/out.json/inner.json";
    } else if (setup == "full disk") {
        // Eight bytes are fewer than the new content needs but enough for the write to begin, so
        // the failure comes midway, with a temporary already there.
        full.emplace(8);
        QVERIFY(full->active());
    } else {
        if (setup == "read-only file")
            ::chmod(QFile::encodeName(path).constData(), 0444);
        else
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        // Permissions do not hold back root, so the row is skipped when the system would allow the
        // write after all. The read-only file row asks about the file, the other about its folder.
        if (::access(QFile::encodeName(setup == "read-only file" ? path : folder).constData(), W_OK) == 0)
            QSKIP("running with privileges that write anyway (root)");
    }
    const Status written = atomic_file::replace(path, std::string_view("[\"a new content, longer than eight bytes\"]"));
    // Lifted before the checks, because the limit covers every file of the process, including a
    // log that the test's own output may be sent to.
    full.reset();
    QVERIFY(!written);
    QCOMPARE(QString::fromStdString(written.error), cause);
    // Holds for every row: even where the target is another path, the file beside it has to stay
    // as it was.
    QCOMPARE(read_bytes(folder + "/out.json"), old);
    QCOMPARE(files_in(folder), QStringList{"out.json"});
}

void TestAtomicFile::keeps_old_file_aside()
{
    TestEnv env;
    // In the calls below, `{kept}` fills the first field of the options: the path at which the old
    // file is kept.
    const QString path = env.work_file("list.json"), kept = env.work_file("list.json.kept");
    // No old file: nothing to keep.
    QVERIFY(atomic_file::replace(path, std::string_view("first"), {kept}));
    QVERIFY(!QFileInfo::exists(kept));
    QVERIFY(atomic_file::replace(path, std::string_view("second"), {kept}));
    // One older version is kept, not a history: after "second" it is "first", and after "third"
    // the kept "second" has taken its place.
    QCOMPARE(read_bytes(kept), QByteArray("first"));
    QVERIFY(atomic_file::replace(path, std::string_view("third"), {kept}));
    QCOMPARE(read_bytes(kept), QByteArray("second"));
    QCOMPARE(read_bytes(path), QByteArray("third"));
    // A failed write keeps nothing and changes nothing.
    {
        // The 16 bytes of the new text do not fit into 4, so the write fails. The kept file must
        // still hold "second": had the old file been put aside before the new one was complete, it
        // would hold "third".
        const FullDisk full(4);
        QVERIFY(!atomic_file::replace(path, std::string_view("fourth, too long"), {kept}));
    }
    QCOMPARE(read_bytes(kept), QByteArray("second"));
    QCOMPARE(read_bytes(path), QByteArray("third"));
    QCOMPARE(files_in(env.work()), (QStringList{"list.json", "list.json.kept"}));
}

void TestAtomicFile::symbolic_link_replaces_its_target()
{
    TestEnv env;
    QDir().mkpath(env.work() + "/real");
    write_bytes(env.work() + "/real/data.json", "old");
    QVERIFY(QFile::link(env.work() + "/real/data.json", env.work_file("data.json")));
    // Renaming a new file over the link would turn the link into a plain file and leave the target
    // old. The checks want the opposite: still a link, new content in the target, and no temporary
    // in the target's folder.
    QVERIFY(atomic_file::replace(env.work_file("data.json"), std::string_view("new")));
    QVERIFY(QFileInfo(env.work_file("data.json")).isSymLink());
    QCOMPARE(read_bytes(env.work() + "/real/data.json"), QByteArray("new"));
    QCOMPARE(files_in(env.work() + "/real"), QStringList{"data.json"});
}

void TestAtomicFile::writers_on_a_full_disk_data()
{
    // `what` selects the writer in write_as_program, and `file` is the name under which its result
    // is looked for in the work folder.
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("file");
    QTest::newRow("JSON text") << "JSON text" << "out.json";
    QTest::newRow("master data") << "master data" << "pricelist.json";
    QTest::newRow("invoice in progress") << "invoice in progress" << "current_invoice.json";
    QTest::newRow("saved invoice") << "saved invoice" << "invoice_INV-7.json";
    QTest::newRow("small PDF") << "small PDF" << "invoice.pdf";
}

// The new file does not fit: the failure is reported with its cause, the old
// file stays whole, and neither a stub nor a temporary is left.
void TestAtomicFile::writers_on_a_full_disk()
{
    QFETCH(QString, what);
    QFETCH(QString, file);
    TestEnv env;
    const QString path = env.work_file(file);
    // The first write has no limit. It provides the old file that must survive, and its size, from
    // which the limit for the second write is taken.
    QVERIFY(write_as_program(what, path));
    const QByteArray old = read_bytes(path);
    if (what == "small PDF") // as small as the PDFs a buffered write used to lose
        QVERIFY2(old.size() < 16 * 1024, qPrintable(QString::number(old.size())));
    // Taken from the folder instead of spelled out, because a writer may leave other files besides
    // the one looked at.
    const QStringList before = files_in(env.work());

    Status written;
    {
        // Half the old size is too little for the same content again, whatever the writer: a file
        // of 1000 bytes gets a limit of 500. The inner block lifts the limit before the checks.
        const FullDisk full(old.size() / 2);
        QVERIFY(full.active());
        written = write_as_program(what, path);
    }
    QVERIFY(!written);
    // Only the end is compared, which leaves each writer free to put its own words before the
    // system's cause.
    QVERIFY2(QString::fromStdString(written.error).endsWith("(File too large)"), written.error.c_str());
    QCOMPARE(read_bytes(path), old);
    QCOMPARE(files_in(env.work()), before);
}

void TestAtomicFile::stale_temporaries_removed()
{
    TestEnv env;
    // A temporary is the full name of its file, a dot and six letters or digits: .a1B2c3 and
    // .ZZZZZZ go. "backup" has six letters too and must still stay, as must a shorter or longer
    // ending, a further suffix, and a name that belongs to another file.
    for (const char* name : {"current_invoice.json", "current_invoice.json.a1B2c3", "current_invoice.json.ZZZZZZ",
                             "current_invoice.json.backup", "current_invoice.json.abc",
                             "current_invoice.json.unreadable-20250305-101010", "current_invoice.json.a1B2c3.x",
                             "pricelist.json.a1B2c3", "xcurrent_invoice.json.a1B2c3"})
        write_bytes(env.work_file(name), "x");
    atomic_file::remove_stale_temporaries(env.work_file("current_invoice.json"));
    QCOMPARE(files_in(env.work()),
             (QStringList{"current_invoice.json", "current_invoice.json.a1B2c3.x", "current_invoice.json.abc",
                          "current_invoice.json.backup", "current_invoice.json.unreadable-20250305-101010",
                          "pricelist.json.a1B2c3", "xcurrent_invoice.json.a1B2c3"}));
}

void TestAtomicFile::stale_temporaries_of_a_wildcard_removed()
{
    TestEnv env;
    // The star may stand for nothing, so invoice_.json.000000 goes. Five characters, a hyphen
    // among the six, .jsonx instead of .json, or a name that only contains "invoice_" further in
    // are no match.
    for (const char* name : {"invoice_7.json", "invoice_7.json.Q9w8E7", "invoice_.json.000000", "invoice_7.json.backup",
                             "invoice_7.json.Q9w8E", "invoice_7.json.Q9-8E7", "invoice_7.jsonx.Q9w8E7",
                             "pricelist.json.Q9w8E7", "a.pdf.Q9w8E7", ".hidden_invoice_1.json.Q9w8E7"})
        write_bytes(env.work_file(name), "x");
    atomic_file::remove_stale_temporaries_of(env.work(), "invoice_*.json");
    QCOMPARE(files_in(env.work()),
             (QStringList{".hidden_invoice_1.json.Q9w8E7", "a.pdf.Q9w8E7", "invoice_7.json", "invoice_7.json.Q9-8E7",
                          "invoice_7.json.Q9w8E", "invoice_7.json.backup", "invoice_7.jsonx.Q9w8E7",
                          "pricelist.json.Q9w8E7"}));
    atomic_file::remove_stale_temporaries_of(env.work(), "*.pdf");
    QVERIFY(!files_in(env.work()).contains("a.pdf.Q9w8E7"));
}

// Saves of the invoice in progress killed at random moments leave whole files,
// and the next start removes their temporaries.
void TestAtomicFile::start_removes_invoice_temporaries_left_by_kills()
{
    TestEnv env;
    const QString path = env.work_file("current_invoice.json");
    QVERIFY(CurrentInvoiceFile(path).save(invoice()));
    const QByteArray whole = read_bytes(path);
    // A fixed seed gives the same series of delays in every run, between 1 and just under 6
    // milliseconds, though where a kill hits still depends on the machine.
    QRandomGenerator rng(7);
    int left = 0;
    for (int run = 0; run < 30; ++run) {
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // The child saves without end until it is killed. SIGKILL cannot be caught, so it has
            // no chance to remove its temporary, which is the state the next start has to deal
            // with.
            CurrentInvoiceFile file(path);
            for (;;)
                (void)file.save(invoice());
        }
        ::usleep(useconds_t(1000 + rng.bounded(5000)));
        ::kill(child, SIGKILL);
        // Waiting for the child makes sure it has stopped writing before the file is read, and
        // leaves no zombie behind.
        QCOMPARE(::waitpid(child, nullptr, 0), child);
        // The date of writing may differ; the rest is the same text.
        QCOMPARE(read_bytes(path).size(), whole.size());
        // Leftovers of earlier rounds are counted again: one from the first round adds 1 in each
        // of the 30. Only whether the sum is zero matters.
        left += files_in(env.work()).size() - 1;
    }
    if (left == 0)
        write_bytes(path + ".q1W2e3", "a save killed midway"); // a kill is not sure to hit a save
    // Saved invoices, master data, the index, printed pages and e-invoices
    // killed midway too, here and in the Documents folder; other files stay.
    for (const char* name : {"invoice_7.json.Ab3dE9", "page.pdf.x1Y2z3", "invoice_7.json.backup", "notes.txt.a1B2c3",
                             "pricelist.json.p1R2c3", "clients.json.C1l2N3", ".tillory_index.I9d8X7",
                             "invoice_7.xml.u1B2l3", "out.xml.ZZ99zz"})
        write_bytes(env.work_file(name), "x");
    // Below the HOME of the TestEnv, so the tidying works on the test's own Documents folder and
    // not on the user's.
    const QString documents = env.home() + "/Documents";
    QDir().mkpath(documents);
    for (const char* name : {"invoice_7.pdf.d0C5x1", "invoice_7.xml.d0C5x2", "letter.odt.d0C5x3"})
        write_bytes(documents + '/' + name, "x");
    // Takes up what the start prints to std::cout, so that it does not mix with the test's report.
    StdoutCapture out;
    start_services();
    // Nothing of it before the window, which the walk of a large folder would hold back.
    QVERIFY(files_in(env.work()).contains("invoice_7.json.Ab3dE9"));
    tidy_working_folders();
    // QTRY_COMPARE handles events and tries again for some seconds, so the tidying may end after
    // its call has returned. notes.txt.a1B2c3 has the ending of a temporary, but stays because
    // notes.txt is not a file the program writes.
    QTRY_COMPARE(files_in(env.work()),
                 (QStringList{"current_invoice.json", "invoice_7.json.backup", "notes.txt.a1B2c3"}));
    QTRY_COMPARE(files_in(documents), QStringList{"letter.odt.d0C5x3"});
    QCOMPARE(read_bytes(path).size(), whole.size());
}

// The walk may run while the program writes: a temporary being written now is
// not stale, and its replacement ends as if no walk had run.
void TestAtomicFile::tidying_leaves_a_write_under_way()
{
    TestEnv env;
    const QString path = env.work_file("invoice_7.json");
    write_bytes(env.work_file("invoice_8.json.Ab3dE9"), "stale");
    QStringList seen;
    const Status written = atomic_file::replace(path, [&](atomic_file::Output& out) {
        if (Status first = out.write("{\"half\": "); !first)
            return first;
        // Both the stale file and the temporary being written fit this pattern with six characters
        // after it, so the name alone cannot tell them apart. The folder is listed inside the
        // producer, since the temporary is gone once replace returns.
        atomic_file::remove_stale_temporaries_in(env.work(), {"invoice_*.json"});
        seen = files_in(env.work());
        return out.write("1}");
    });
    QVERIFY2(written, written.error.c_str());
    QCOMPARE(seen.size(), 1); // its own temporary, the stale one gone
    QVERIFY(seen.first().startsWith("invoice_7.json."));
    // Both pieces are there, so the walk in between did not take the file away from its writer.
    QCOMPARE(read_bytes(path), QByteArray("{\"half\": 1}"));
    QCOMPARE(files_in(env.work()), QStringList{"invoice_7.json"});
}

// A command interrupted while it writes (Ctrl+C, a kill, the terminal closed)
// leaves the old file and no temporary, and ends as the signal ends it.
void TestAtomicFile::interrupted_write_leaves_no_temporary_data()
{
    // Three signals whose default action ends a process. The number is a column because the test
    // both sends it and expects it back as the cause of the child's end.
    QTest::addColumn<int>("signal_number");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestAtomicFile::interrupted_write_leaves_no_temporary()
{
    QFETCH(int, signal_number);
    TestEnv env;
    const QString path = env.work_file("out.xml");
    write_bytes(path, "the old file");
    // The child uses the pipe to say that its temporary exists. Without it the signal could arrive
    // before the write had begun, and the test would pass without testing anything.
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Called in the child only, so the test process keeps its own handling of these signals.
        atomic_file::remove_temporaries_on_signals();
        (void)atomic_file::replace(path, [&](atomic_file::Output& out) {
            (void)out.write("<?xml half");
            (void)::write(ready[1], "w", 1); // the temporary exists now
            // pause() returns once a handled signal has been dealt with. The loop keeps the
            // producer from ever finishing, so the write cannot complete and only the signal can
            // end the child.
            for (;;)
                ::pause();
            return Status::success();
        });
        // If replace returns after all, the child leaves here without running the destructors it
        // inherited; otherwise it would delete the test's folder and go on with the remaining
        // tests. The parent then sees a normal exit and fails the check for a signal.
        _exit(0);
    }
    char byte = 0;
    // Blocks until the child has written half its file.
    QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
    QCOMPARE(files_in(env.work()).size(), 2); // the file and its temporary
    ::kill(child, signal_number);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    ::close(ready[0]);
    ::close(ready[1]);
    // True only if a signal ended the child. A handler that tidied up and called exit() would fail
    // here: a shell must be able to see that the command was interrupted.
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), signal_number);
    QCOMPARE(files_in(env.work()), QStringList{"out.xml"});
    QCOMPARE(read_bytes(path), QByteArray("the old file"));
}

// Supplies main(), which sets up the process before QApplication is made. The moc file is included
// below because a class with Q_OBJECT defined in a .cpp file needs its generated code in the same
// translation unit.
TILLORY_TEST_MAIN(TestAtomicFile)
#include "tst_atomic_file.moc"
