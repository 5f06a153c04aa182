// The built program run from the command line, as a script runs it: with no
// display, in a folder of saved records, beside a running window.
#include "gui/single_instance.h"
#include "invoice/invoice_files.h"
#include "pdf_pages.h"
#include "test_env.h"
#include "ubl_read.h"

#include <QProcess>

#include <memory>
#include <thread>

#include <fcntl.h>
#include <poll.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

struct Run {
    int code = -1;
    QString out;
    QString err;
};

// The program in the test's working folder and HOME, with no display at all
// (or, for the window, on the offscreen platform); with `file_size_limit` (in
// the shell's blocks), run under ulimit -f.
void start(QProcess& process, const QStringList& args, bool window = false, int file_size_limit = 0)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    if (window)
        environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QDir::currentPath());
    if (file_size_limit > 0)
        process.start("/bin/sh", QStringList{"-c", QStringLiteral("ulimit -f %1; exec \"$0\" \"$@\"").arg(file_size_limit),
                                             QStringLiteral(TILLORY_EXECUTABLE)} + args);
    else
        process.start(QStringLiteral(TILLORY_EXECUTABLE), args);
}

Run tillory(const QStringList& args, bool window = false, int file_size_limit = 0)
{
    QProcess process;
    start(process, args, window, file_size_limit);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
    }
    Run run;
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// An invoice saved on 15 December with its seller and buyer as they were then.
Invoice saved_invoice()
{
    Invoice invoice = Invoice::blank(QDate(2026, 12, 15));
    invoice.number = "INV-2026-001";
    invoice.kind = DocumentKind::Invoice;
    invoice.currency = "EUR";
    invoice.document_language = "de";
    invoice.client = "Ana Kovač - Kovač d.o.o.";
    InvoiceLine line;
    line.name = "Servis";
    line.quantity = 1;
    line.price = 100;
    line.tax = 20;
    invoice.lines = {line};
    invoice.seller_record = {{"name", "Norvale d.o.o."}, {"address", "Alte Straße 1"}, {"city", "Beograd"}};
    invoice.buyer_record = {{"name", "Ana Kovač"}, {"company", "Kovač d.o.o."}, {"address", "Stara ulica 5"},
                            {"city", "Niš"}};
    return invoice;
}

// The company and the client as they are now: both have moved since.
void moved_since(const TestEnv& env)
{
    env.write_config(R"({"language": "en", "currency": "USD", "invoice_format": "Universal",
        "company_info": {"name": "Norvale d.o.o.", "address": "Neue Straße 9", "city": "Novi Sad"}})");
    write_bytes(env.work_file("clients.json"), R"([{"name": "Ana Kovač", "company": "Kovač d.o.o.",
        "address": "Nova ulica 77", "city": "Subotica", "id": 1}])");
}

void save(const QString& path, const Invoice& invoice)
{
    write_bytes(path, QByteArray::fromStdString(saved_invoice_text(invoice)));
}

// The number of the invoice in progress in `folder`, empty when none is kept there.
QString number_in_progress(const QString& folder)
{
    StoredInvoice stored;
    const QString path = folder + "/current_invoice.json";
    return QFileInfo::exists(path) && read_stored_invoice(path, stored) ? stored.invoice_number.value_or(QString())
                                                                         : QString();
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void help_and_version()
    {
        TestEnv env;
        const Run help = tillory({"--help"});
        QCOMPARE(help.code, 0);
        QVERIFY2(help.out.contains("pdf RECORD.json [--facturx [en16931|xrechnung]] [-o OUT.pdf]"), qPrintable(help.out));
        QVERIFY2(help.out.contains("cii RECORD.json [--profile en16931|xrechnung] [-o OUT.xml]"), qPrintable(help.out));
        const Run version = tillory({"--version"});
        QCOMPARE(version.code, 0);
        QCOMPARE(version.out.trimmed(), QString("Tillory " TILLORY_VERSION));
        // A command's own help is asked for, not a misuse: on standard output, exit 0.
        for (const QString& command : {QString("pdf"), QString("ubl")}) {
            const Run own = tillory({command, "--help"});
            QCOMPARE(own.code, 0);
            QVERIFY2(own.out.startsWith("Usage: tillory " + command + " RECORD.json"), qPrintable(own.out));
            QVERIFY(own.err.isEmpty());
        }
        // Nothing was set up for any: no settings, no log.
        QVERIFY(!QFileInfo::exists(env.appdata()));
    }

    void unknown_command()
    {
        TestEnv env;
        const Run run = tillory({"frobnicate"});
        QCOMPARE(run.code, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains("unknown command") && run.err.contains("Usage: tillory"), qPrintable(run.err));
        QCOMPARE(tillory({"pdf"}).code, 2);
        QCOMPARE(tillory({"pdf", "a.json", "--colour"}).code, 2);
        const Run profile = tillory({"ubl", "a.json", "--profile", "zugferd-basic"});
        QCOMPARE(profile.code, 2);
        QVERIFY2(profile.err.contains("unknown profile zugferd-basic") && profile.err.contains("Usage: tillory ubl"),
                 qPrintable(profile.err));
    }

    // The record prints in its own kind and language, with the parties as they
    // were saved, though the company and the client have moved since; a record
    // saved before the parties were kept takes them as they are now.
    void prints_a_saved_record_as_it_was_data()
    {
        QTest::addColumn<bool>("parties_saved");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QStringList>("not_printed");
        QTest::newRow("parties saved") << true << QStringList{"Alte Straße 1", "Stara ulica 5", "Niš"}
                                       << QStringList{"Neue Straße 9", "Nova ulica 77"};
        QTest::newRow("an older record") << false << QStringList{"Neue Straße 9", "Nova ulica 77", "Subotica"}
                                         << QStringList{"Alte Straße 1", "Stara ulica 5"};
    }
    void prints_a_saved_record_as_it_was()
    {
        QFETCH(bool, parties_saved);
        QFETCH(QStringList, printed);
        QFETCH(QStringList, not_printed);
        TestEnv env;
        Invoice invoice = saved_invoice();
        if (!parties_saved) {
            invoice.seller_record.clear();
            invoice.buyer_record.clear();
        }
        save(env.work_file("invoice_INV-2026-001.json"), invoice);
        moved_since(env);

        const Run run = tillory({"pdf", "invoice_INV-2026-001.json"});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QCOMPARE(run.out.trimmed(), QString("invoice_INV-2026-001.pdf"));
        const Pdf pdf = read_pdf(env.work_file("invoice_INV-2026-001.pdf"));
        QVERIFY(pdf.loaded);
        QCOMPARE(pdf.pages[0].lines.first(), QString("RECHNUNG"));
        const QString text = pdf.all_text();
        QVERIFY2(text.contains("120,00 EUR"), qPrintable(text)); // its currency, in German
        for (const QString& shown : printed)
            QVERIFY2(text.contains(shown), qPrintable(shown + " in\n" + text));
        for (const QString& hidden : not_printed)
            QVERIFY2(!text.contains(hidden), qPrintable(hidden + " in\n" + text));
    }

    // --facturx: the record's page with its CII inside, valid by the kit; a
    // proforma is never one, and nothing is written for it.
    void prints_facturx();

    // -o names the file; a window holding the folder's lock does not stop it.
    void beside_a_running_window()
    {
        TestEnv env;
        moved_since(env);
        save(env.work_file("invoice_INV-2026-001.json"), saved_invoice());
        SingleInstance window(env.appdata(), env.work());
        QCOMPARE(window.lock(), SingleInstance::Lock::Taken);
        QVERIFY(QDir().mkpath(env.work_file("out")));
        const Run run = tillory({"pdf", "invoice_INV-2026-001.json", "-o", "out/copy.pdf"});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QCOMPARE(read_pdf(env.work_file("out/copy.pdf")).pages.value(0).lines.value(0), QString("RECHNUNG"));
        QVERIFY(!QFileInfo::exists(env.work_file("invoice_INV-2026-001.pdf")));
    }

    // A saved record given opens in the window, in the record's own folder; a
    // second start on that folder hands its record to the window already open.
    void opens_a_record_given()
    {
        TestEnv env;
        const QString folder = env.work_file("Računi 2026");
        QVERIFY(QDir().mkpath(folder));
        Invoice second = saved_invoice();
        second.number = "INV-2026-002";
        save(folder + "/invoice_INV-2026-001.json", saved_invoice());
        save(folder + "/invoice_INV-2026-002.json", second);

        QProcess window;
        start(window, {"Računi 2026/invoice_INV-2026-001.json"}, true);
        QTRY_COMPARE_WITH_TIMEOUT(number_in_progress(folder), QString("INV-2026-001"), 20000);
        QVERIFY(!QFileInfo::exists(env.work_file("current_invoice.json"))); // not the folder it was started in

        const Run handed = tillory({folder + "/invoice_INV-2026-002.json"}, true);
        QVERIFY2(handed.code == 0, qPrintable(handed.err));
        QTRY_COMPARE_WITH_TIMEOUT(number_in_progress(folder), QString("INV-2026-002"), 20000);
        QCOMPARE(window.state(), QProcess::Running);
        window.kill();
        window.waitForFinished();
    }

    void a_record_misnamed_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QStringList{"invoice_none.json"} << 1 << "no such record: invoice_none.json";
        QTest::newRow("two") << QStringList{"invoice_INV-2026-001.json", "invoice_INV-2026-001.json"} << 2
                             << "one saved record at a time";
        QTest::newRow("after a window option") << QStringList{"-style", "fusion", "invoice_none.json"} << 1
                                               << "no such record";
    }
    void a_record_misnamed()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        TestEnv env;
        save(env.work_file("invoice_INV-2026-001.json"), saved_invoice());
        const Run run = tillory(args, true);
        QCOMPARE(run.code, code);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(env.appdata()));
    }

    // Failures: a message on standard error, a non-zero exit, and no file written.
    void failures_write_nothing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing record") << QStringList{"pdf", "invoice_none.json"} << "no such record";
        QTest::newRow("not JSON") << QStringList{"pdf", "broken.json"} << "cannot read";
        QTest::newRow("not a record") << QStringList{"pdf", "settings.json"} << "is not an invoice record";
        QTest::newRow("unwritable output") << QStringList{"pdf", "invoice_INV-2026-001.json", "-o", "nowhere/out.pdf"}
                                           << "cannot write";
        QTest::newRow("over the record") << QStringList{"pdf", "invoice_INV-2026-001.json", "-o",
                                                        "invoice_INV-2026-001.json"}
                                         << "would replace the record";
    }
    void failures_write_nothing()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        TestEnv env;
        save(env.work_file("invoice_INV-2026-001.json"), saved_invoice());
        write_bytes(env.work_file("broken.json"), "{\"invoice_number\": ");
        write_bytes(env.work_file("settings.json"), R"({"language": "de"})");
        const QStringList before = QDir(env.work()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QByteArray record = read_bytes(env.work_file("invoice_INV-2026-001.json"));

        const Run run = tillory(args);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        QCOMPARE(QDir(env.work()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QCOMPARE(read_bytes(env.work_file("invoice_INV-2026-001.json")), record);
    }

    void never_writes_over_the_record_data();
    void never_writes_over_the_record();
    void special_targets_are_written_or_refused_data();
    void special_targets_are_written_or_refused();
    void file_size_limit_fails_as_a_full_disk_data();
    void file_size_limit_fails_as_a_full_disk();
};

namespace {

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

mode_t kind_of(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & S_IFMT;
}

// An invoice an e-invoice can be made of: the parties' countries, the seller's VAT number, a unit.
Invoice exportable_invoice()
{
    Invoice invoice = saved_invoice();
    invoice.seller_record.push_back({"country", "Deutschland"});
    invoice.seller_record.push_back({"tax_id", "DE123456789"});
    invoice.buyer_record.push_back({"country", "Germany"});
    invoice.lines[0].unit_code = "C62";
    return invoice;
}


// Reads a pipe until every writer has closed it: the test holds a writer of its
// own until the command is done, so that a command that never opens the pipe
// cannot leave the reader waiting.
class PipeReader {
public:
    explicit PipeReader(const QString& path)
    {
        read_end = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        held = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        thread = std::thread([this] {
            char buffer[65536];
            for (;;) {
                pollfd p{read_end, POLLIN, 0};
                ::poll(&p, 1, 1000);
                const ssize_t n = ::read(read_end, buffer, sizeof buffer);
                if (n > 0)
                    received.append(buffer, int(n));
                else if (n == 0)
                    return; // every writer gone
            }
        });
    }
    // After the command: the test's own writer closed, the rest read.
    QByteArray finish()
    {
        ::close(held);
        thread.join();
        ::close(read_end);
        return received;
    }

private:
    int read_end = -1, held = -1;
    std::thread thread;
    QByteArray received;
};

// What a target is made as before the command: a link or a second name of the
// record, a pipe, a device node made here as /dev/null and /dev/full are.
bool make_target(const QString& kind, const QString& record, const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (kind == "link")
        return QFile::link(QFileInfo(record).fileName(), path);
    if (kind == "hard link")
        return ::link(QFile::encodeName(record).constData(), native.constData()) == 0;
    if (kind == "pipe")
        return ::mkfifo(native.constData(), 0600) == 0;
    if (kind == "null device")
        return ::mknod(native.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (kind == "full device")
        return ::mknod(native.constData(), S_IFCHR | 0666, makedev(1, 7)) == 0;
    return true;
}

} // namespace

void TestCommandLine::prints_facturx()
{
    TestEnv env;
    moved_since(env);
    save(env.work_file("invoice_INV-2026-001.json"), exportable_invoice());
    const Run run = tillory({"pdf", "invoice_INV-2026-001.json", "--facturx", "-o", "fx.pdf"});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QVERIFY(read_pdf(env.work_file("fx.pdf")).loaded);
    if (const QString kit = einvoice_kit(); !kit.isEmpty()) {
        const KitVerdict verdict = validate_einvoice(kit, env.work_file("fx.pdf"));
        QVERIFY2(verdict.valid, qPrintable(verdict.output));
    }
    Invoice proforma = exportable_invoice();
    proforma.kind = DocumentKind::Proforma;
    save(env.work_file("invoice_P-1.json"), proforma);
    const Run refused = tillory({"pdf", "invoice_P-1.json", "--facturx", "-o", "p.pdf"});
    QCOMPARE(refused.code, 1);
    QVERIFY2(refused.err.contains("proforma"), qPrintable(refused.err));
    QVERIFY(!QFile::exists(env.work_file("p.pdf")));
}

// The record a command reads is never what it writes, by any name: the same
// path, ./ before it, a symbolic link or a second hard link to it.
void TestCommandLine::never_writes_over_the_record_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("made_as"); // what the output is before the command
    for (const char* command : {"pdf", "ubl", "cii"}) {
        QTest::addRow("%s over the record", command) << command << "invoice_INV-2026-001.json" << "";
        QTest::addRow("%s over ./record", command) << command << "./invoice_INV-2026-001.json" << "";
        QTest::addRow("%s over a link to it", command) << command << "link.json" << "link";
        QTest::addRow("%s over a hard link", command) << command << "second.json" << "hard link";
    }
}

void TestCommandLine::never_writes_over_the_record()
{
    QFETCH(QString, command);
    QFETCH(QString, output);
    QFETCH(QString, made_as);
    TestEnv env;
    moved_since(env);
    const QString record = env.work_file("invoice_INV-2026-001.json");
    save(record, exportable_invoice());
    QVERIFY(make_target(made_as, record, env.work_file(output)));
    const QByteArray before = read_bytes(record);
    const QStringList listed = entries(env.work());
    const Run run = tillory({command, "invoice_INV-2026-001.json", "-o", output});
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains("would replace the record itself"), qPrintable(run.err));
    QCOMPARE(read_bytes(record), before);
    QCOMPARE(kind_of(record), mode_t(S_IFREG));
    QCOMPARE(entries(env.work()), listed);
}

// A target that is not a regular file is written into or refused, never
// renamed over: a device node stays the device, a pipe stays the pipe.
void TestCommandLine::special_targets_are_written_or_refused_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("made_as");
    QTest::addColumn<bool>("read_from"); // a reader at the pipe's other end
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    for (const char* command : {"pdf", "ubl"}) {
        QTest::addRow("%s into a null device", command) << command << "null device" << false << 0 << "";
        QTest::addRow("%s into a full device", command) << command << "full device" << false << 1 << "the disk is full";
        QTest::addRow("%s into a pipe read from", command) << command << "pipe" << true << 0 << "";
        QTest::addRow("%s into a pipe no one reads", command) << command << "pipe" << false << 1
                                                              << "no program reads from the pipe";
    }
}

void TestCommandLine::special_targets_are_written_or_refused()
{
    QFETCH(QString, command);
    QFETCH(QString, made_as);
    QFETCH(bool, read_from);
    QFETCH(int, code);
    QFETCH(QString, message);
    if (made_as.endsWith("device") && ::geteuid() != 0)
        QSKIP("device nodes are made as root only");
    TestEnv env;
    moved_since(env);
    save(env.work_file("invoice_INV-2026-001.json"), exportable_invoice());
    const QString target = env.work_file("target");
    QVERIFY(make_target(made_as, {}, target));
    const mode_t kind = kind_of(target);
    std::unique_ptr<PipeReader> reader;
    if (read_from)
        reader = std::make_unique<PipeReader>(target);
    const Run run = tillory({command, "invoice_INV-2026-001.json", "-o", "target"});
    const QByteArray received = reader ? reader->finish() : QByteArray();
    QCOMPARE(run.code, code);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(kind_of(target), kind);
    if (read_from)
        QVERIFY(received.startsWith(command == "pdf" ? "%PDF" : "<?xml"));
    // Nothing was made beside it.
    QCOMPARE(entries(env.work()), (QStringList{"clients.json", "invoice_INV-2026-001.json", "target"}));
}

// Under a limit to the size of a file (ulimit -f) a write that passes it fails
// as on a full disk: told, the old file kept, no temporary left.
void TestCommandLine::file_size_limit_fails_as_a_full_disk_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("pdf") << "pdf";
    QTest::newRow("ubl") << "ubl";
}

void TestCommandLine::file_size_limit_fails_as_a_full_disk()
{
    QFETCH(QString, command);
    TestEnv env;
    moved_since(env);
    save(env.work_file("invoice_INV-2026-001.json"), exportable_invoice());
    write_bytes(env.work_file("out"), "the old file");
    const Run run = tillory({command, "invoice_INV-2026-001.json", "-o", "out"}, false, 1);
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains("the file grew past the size the system allows"), qPrintable(run.err));
    QCOMPARE(read_bytes(env.work_file("out")), QByteArray("the old file"));
    QCOMPARE(entries(env.work()), (QStringList{"clients.json", "invoice_INV-2026-001.json", "out"}));
}

TILLORY_TEST_MAIN(TestCommandLine)
#include "tst_command_line.moc"
