// Sealed series: every issued record carries the seal of its issued content
// and of the record before it in its series; a payment keeps it, an edit or a
// record taken out breaks it, and Open Invoice and tillory verify say so.
#include "invoice_lines.h"
#include "tab_fixture.h"
#include "test_env.h"

#include "cli/verify_command.h"
#include "gui/tabs/invoice_tab.h"
#include "gui/tabs/open_invoice_dialog.h"
#include "invoice/document_flow.h"
#include "invoice/document_kind.h"
#include "invoice/invoice_files.h"
#include "invoice/record_seal.h"
#include "invoice/saved_invoices.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace {

// Issues `count` invoices of one proforma's lines in the working folder, each
// sealed after the one before; their file names, in order.
QStringList issue_invoices(int count, int first = 1)
{
    QStringList files;
    for (int i = first; i < first + count; ++i) {
        Invoice proforma = Invoice::blank(QDate(2027, 3, i));
        proforma.number = QString("P-%1").arg(i);
        proforma.lines = {invoice_line("Tea", i, 10, 0, 8)};
        Invoice invoice = invoice_from_proforma(proforma, QDate(2027, 3, i), QDate(2027, 3, i));
        invoice.number = QString("INV-2027-%1").arg(i, 3, 10, QChar('0'));
        QString written;
        if (!save_document_record(invoice, &written))
            return {};
        files << written;
    }
    return files;
}

json::Document read_json(const QString& path)
{
    json::Document doc;
    json::parse(read_bytes(path).toStdString(), doc);
    return doc;
}

QString member(const QString& path, const char* key)
{
    return QString::fromStdString(json::string_member(read_json(path), key));
}

// What a command writes to one of its outputs.
class OutputCapture {
public:
    explicit OutputCapture(std::FILE* stream) : stream(stream), fd(fileno(stream))
    {
        file.open();
        std::fflush(stream);
        saved = dup(fd);
        dup2(file.handle(), fd);
    }
    ~OutputCapture() { restore(); }
    QString text()
    {
        restore();
        file.seek(0);
        return QString::fromLocal8Bit(file.readAll());
    }

private:
    void restore()
    {
        if (saved < 0)
            return;
        std::fflush(stream);
        dup2(saved, fd);
        close(saved);
        saved = -1;
    }
    std::FILE* stream;
    int fd;
    QTemporaryFile file;
    int saved = -1;
};

struct Verified {
    int code;
    QString out, err;
};

Verified verify(const QString& folder)
{
    OutputCapture out(stdout), err(stderr);
    const int code = run_verify_command({folder});
    return {code, out.text(), err.text()};
}

} // namespace

class TestRecordSeal : public QObject {
    Q_OBJECT
private slots:
    // Each issued record names the one before it and fits its own seal; a
    // proforma is not sealed; a payment leaves the seal fitting.
    void a_chained_series()
    {
        TestEnv env;
        const QStringList files = issue_invoices(3);
        QCOMPARE(files.size(), 3);
        QString before;
        for (const QString& file : files) {
            const QString path = env.work_file(file);
            QVERIFY(read_bytes(path).endsWith("\"\n}") || read_bytes(path).endsWith("\"}"));
            QCOMPARE(member(path, "previous_seal"), before);
            const QString seal = member(path, "seal");
            QCOMPARE(seal.size(), 64);
            QCOMPARE(content_seal(read_json(path)), seal);
            before = seal;
        }
        // The two keys are the record's last, after every key it had before.
        const json::Document first = read_json(env.work_file(files[0]));
        const auto last = first.MemberEnd() - 1;
        QCOMPARE(QString(last->name.GetString()), QString("seal"));
        QCOMPARE(QString((last - 1)->name.GetString()), QString("previous_seal"));

        Invoice proforma = Invoice::blank(QDate(2027, 3, 9));
        proforma.number = "P-9";
        proforma.lines = {invoice_line("Tea", 1, 10, 0, 8)};
        QVERIFY(save_document_record(proforma, nullptr));
        QVERIFY(!read_bytes(env.work_file("invoice_P-9.json")).contains("seal"));

        QVERIFY(add_payment(env.work_file(files[1]), {QDate(2027, 3, 20), 5, "part"}));
        const Verified ok = verify(env.work());
        QCOMPARE(ok.code, 0);
        QCOMPARE(ok.err, QString());
        QVERIFY2(ok.out.contains("3 sealed records checked: every series holds"), qPrintable(ok.out));
    }

    // An edit by hand, a record taken out, a record put in twice's place: each named.
    void broken_series_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("told");
        QTest::newRow("a total edited") << "edit"
                                        << "invoice_INV-2027-002.json: its seal no longer fits its content; it was "
                                           "changed after it was issued";
        QTest::newRow("a record taken out") << "remove"
                                            << "invoice_INV-2027-003.json: the record issued before it in its series "
                                               "(sealed ";
        QTest::newRow("a line's quantity") << "quantity"
                                           << "invoice_INV-2027-002.json: its seal no longer fits its content";
    }
    void broken_series()
    {
        QFETCH(QString, damage);
        QFETCH(QString, told);
        TestEnv env;
        write_sources(env);
        const QStringList files = issue_invoices(3);
        const QString second = env.work_file(files[1]);
        if (damage == "edit") {
            QByteArray text = read_bytes(second);
            text.replace("\"total\": 21.6", "\"total\": 2.16");
            write_bytes(second, text);
        } else if (damage == "quantity") {
            QByteArray text = read_bytes(second);
            text.replace("\"quantity\": 2", "\"quantity\": 1");
            write_bytes(second, text);
        } else {
            QVERIFY(QFile::remove(second));
        }
        const Verified broken = verify(env.work());
        QCOMPARE(broken.code, 1);
        QVERIFY2(broken.err.contains("tillory verify: " + told), qPrintable(broken.err));
        QVERIFY(broken.out.contains("1 broken"));

        // Open Invoice marks it, and the record opened says so.
        const QString marked = damage == "remove" ? "INV-2027-003" : "INV-2027-002";
        QString state;
        ui().queue_dialog(answer_dialog<OpenInvoiceDialog>([&](OpenInvoiceDialog& d) {
            for (int row = 0; row < d.shown_count(); ++row)
                if (d.shown_invoice(row).number == marked) {
                    state = d.table->model()->index(row, 7).data().toString();
                    d.select_row(row);
                }
            d.open_btn->click();
            return QDialog::Accepted;
        }));
        InvoiceTab tab;
        tab.open_btn->click();
        QVERIFY2(state.endsWith(" · seal broken"), qPrintable(state));
        QVERIFY(tab.read_only());
        QVERIFY2(tab.document_state->text().contains("Seal broken: "), qPrintable(tab.document_state->text()));
        ui().take_boxes();
    }

    // Records saved before seals open as before and are listed as unsealed; the
    // first sealed record of a series starts it.
    void older_records_are_unsealed()
    {
        TestEnv env;
        write_sources(env);
        const QByteArray older = R"({"invoice_number": "INV-2026-009", "invoice_date": "2026-12-01",
            "client": "Ann - Acme", "items": [{"name": "Tea", "quantity": 1, "price": 10, "discount": 0, "tax": 8}],
            "currency": "USD", "kind": "invoice", "based_on": "P-0", "payments": []})";
        write_bytes(env.work_file("invoice_INV-2026-009.json"), older);
        const QStringList files = issue_invoices(1);
        QCOMPARE(member(env.work_file(files[0]), "previous_seal"), QString());
        const Verified checked = verify(env.work());
        QCOMPARE(checked.code, 0);
        QVERIFY2(checked.out.contains("1 unsealed, saved before seals: invoice_INV-2026-009.json"), qPrintable(checked.out));
        StoredInvoice stored;
        QVERIFY(read_stored_invoice(env.work_file("invoice_INV-2026-009.json"), stored));
        QVERIFY(stored.changes.isEmpty());
        QCOMPARE(read_bytes(env.work_file("invoice_INV-2026-009.json")), older);
    }

    // The check reads every file as it is now, whatever the index holds.
    void verify_reads_past_the_index()
    {
        TestEnv env;
        const QStringList files = issue_invoices(2);
        (void)list_saved_invoices(env.work()); // the index made
        const QString path = env.work_file(files[0]);
        const QDateTime modified = QFileInfo(path).lastModified();
        QByteArray text = read_bytes(path);
        text.replace("\"price\": 10.0", "\"price\": 90.0"); // the same size
        write_bytes(path, text);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        file.close();
        QCOMPARE(verify(env.work()).code, 1);
    }

    void verify_usage()
    {
        TestEnv env;
        OutputCapture err(stderr);
        QCOMPARE(run_verify_command({"a", "b"}), 2);
        QCOMPARE(run_verify_command({env.work_file("no such folder")}), 1);
        QVERIFY(err.text().contains("no such folder"));
    }
};

TILLORY_TEST_MAIN(TestRecordSeal)
#include "tst_record_seal.moc"
