// The built program run from the command line, as a script runs it: with no
// display, in a folder of saved records, beside a running window.
#include "gui/single_instance.h"
#include "invoice/invoice_files.h"
#include "pdf_pages.h"
#include "test_env.h"

#include <QProcess>

namespace {

struct Run {
    int code = -1;
    QString out;
    QString err;
};

// The program in the test's working folder and HOME, with no display at all
// (or, for the window, on the offscreen platform).
void start(QProcess& process, const QStringList& args, bool window = false)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    if (window)
        environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QDir::currentPath());
    process.start(QStringLiteral(TILLORY_EXECUTABLE), args);
}

Run tillory(const QStringList& args, bool window = false)
{
    QProcess process;
    start(process, args, window);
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
        QVERIFY2(help.out.contains("pdf RECORD.json [-o OUT.pdf]"), qPrintable(help.out));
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

    // -o names the file; a window holding the folder's lock does not stop it.
    void beside_a_running_window()
    {
        TestEnv env;
        moved_since(env);
        save(env.work_file("invoice_INV-2026-001.json"), saved_invoice());
        SingleInstance window(env.appdata(), env.work());
        QVERIFY(window.lock());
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
};

TILLORY_TEST_MAIN(TestCommandLine)
#include "tst_command_line.moc"
