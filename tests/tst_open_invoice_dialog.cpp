// The saved-invoice list driven through the dialog seam: order, columns, the
// find field, unreadable files, and what Open and Duplicate hand back.
#include "test_env.h"

#include "invoice/saved_invoices.h"
#include "locale/simple_translator.h"
#include "gui/tabs/open_invoice_dialog.h"

#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// One line of `total`, untaxed; the stored total, a stale 1.0, is not what the list shows.
QByteArray record(const char* number, const char* date, const char* client, const char* total, const char* currency)
{
    return QByteArray(R"({"invoice_number": ")") + number + R"(", "invoice_date": ")" + date + R"(", "client": ")"
           + client + R"(", "items": [{"name": "A", "quantity": 1, "price": )" + total
           + R"(, "tax": 0, "total": 1.0}], "total": 1.0, "currency": ")" + currency + R"("})";
}

void write_folder(const TestEnv& env)
{
    write_bytes(env.work_file("invoice_2024-001.json"),
                record("2024-001", "2024-02-01", "Ćevabdžinica Čuka - Niš", "1234.5", "USD"));
    write_bytes(env.work_file("invoice_2024-002.json"), record("2024-002", "2024-03-01", "Ölmühle - GmbH", "10", "EUR"));
    write_bytes(env.work_file("invoice_2024-003.json"), record("2024-003", "2024-04-01", "中国贸易 - 公司", "7.5", ""));
    write_bytes(env.work_file("invoice_2024-004.json"), "{\"invoice_number\": ");
}

// The texts of the shown rows, one line a row, cells joined by " | ".
QStringList rows_of(const OpenInvoiceDialog& dialog)
{
    QStringList rows;
    const QAbstractItemModel* model = dialog.table->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        rows << cells.join(" | ");
    }
    return rows;
}

QStringList numbers_shown(const OpenInvoiceDialog& dialog)
{
    QStringList numbers;
    for (int r = 0; r < dialog.shown_count(); ++r)
        numbers << dialog.table->model()->index(r, 0).data().toString();
    return numbers;
}

} // namespace

class TestOpenInvoiceDialog : public QObject {
    Q_OBJECT
private slots:
    void rows_newest_first_with_unreadable_file();
    void find_field_data();
    void find_field();
    void hands_back_the_choice_data();
    void hands_back_the_choice();
    void unreadable_row_cannot_be_opened();
    void german_texts();
};

void TestOpenInvoiceDialog::rows_newest_first_with_unreadable_file()
{
    TestEnv env;
    write_folder(env);
    OpenInvoiceDialog dialog(nullptr, list_saved_invoices(env.work()), "en_US");
    QCOMPARE(dialog.windowTitle(), QString("Open Invoice"));
    QStringList headers;
    for (int c = 0; c < 4; ++c)
        headers << dialog.table->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, QStringList({"Number", "Date", "Client", "Total"}));
    QCOMPARE(rows_of(dialog), QStringList({
                                  QString::fromUtf8("2024-003 | 2024-04-01 | 中国贸易 - 公司 | 7.5"),
                                  QString::fromUtf8("2024-002 | 2024-03-01 | Ölmühle - GmbH | €10.00"),
                                  QString::fromUtf8("2024-001 | 2024-02-01 | Ćevabdžinica Čuka - Niš | $1,234.50"),
                                  "invoice_2024-004.json |  | Unreadable file | ",
                              }));
    QVERIFY(!dialog.table->model()->index(3, 0).data(Qt::ToolTipRole).toString().isEmpty());
    // The newest is chosen at first, ready for Open.
    QCOMPARE(dialog.selected_row(), 0);
    QVERIFY(dialog.open_btn->isEnabled());
    QVERIFY(dialog.duplicate_btn->isEnabled());
}

void TestOpenInvoiceDialog::find_field_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("numbers");

    QTest::newRow("c finds Ć and Č") << "cevabdzinica cuka" << QStringList{"2024-001"};
    QTest::newRow("č typed finds Č") << QString::fromUtf8("ČUK") << QStringList{"2024-001"};
    QTest::newRow("o finds Ö") << "olm" << QStringList{"2024-002"};
    QTest::newRow("中 finds 中") << QString::fromUtf8("中") << QStringList{"2024-003"};
    QTest::newRow("by number") << "-002" << QStringList{"2024-002"};
    QTest::newRow("numbers and a file name")
        << "4-00" << QStringList{"2024-003", "2024-002", "2024-001", "invoice_2024-004.json"};
    QTest::newRow("unreadable by file name") << "004" << QStringList{"invoice_2024-004.json"};
    QTest::newRow("nothing") << "zzz" << QStringList{};
    QTest::newRow("emptied again") << "" << QStringList{"2024-003", "2024-002", "2024-001", "invoice_2024-004.json"};
}

void TestOpenInvoiceDialog::find_field()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, numbers);
    TestEnv env;
    write_folder(env);
    OpenInvoiceDialog dialog(nullptr, list_saved_invoices(env.work()), "en_US");
    QTest::keyClicks(dialog.filter_edit, "x");
    dialog.filter_edit->clear();
    type_text(dialog.filter_edit, typed);
    QCOMPARE(numbers_shown(dialog), numbers);
    // The first row kept is the chosen one; with none, nothing can be opened.
    QCOMPARE(dialog.selected_row(), numbers.isEmpty() ? -1 : 0);
    QCOMPARE(dialog.open_btn->isEnabled(), !numbers.isEmpty() && numbers.first().startsWith("2024"));
}

void TestOpenInvoiceDialog::hands_back_the_choice_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("button"); // open, duplicate, double-click, enter, cancel
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("file");

    using A = OpenInvoiceChoice::Action;
    QTest::newRow("Open the newest") << "" << 0 << "open" << int(A::Open) << "invoice_2024-003.json";
    QTest::newRow("Duplicate the second") << "" << 1 << "duplicate" << int(A::Duplicate) << "invoice_2024-002.json";
    QTest::newRow("found, then Enter") << "olm" << 0 << "enter" << int(A::Open) << "invoice_2024-002.json";
    QTest::newRow("arrow down, then Enter") << "" << -1 << "enter" << int(A::Open) << "invoice_2024-002.json";
    QTest::newRow("double click opens") << "" << 2 << "double-click" << int(A::Open) << "invoice_2024-001.json";
    QTest::newRow("Cancel") << "" << 1 << "cancel" << int(A::Cancel) << "";
}

void TestOpenInvoiceDialog::hands_back_the_choice()
{
    QFETCH(QString, typed);
    QFETCH(int, row);
    QFETCH(QString, button);
    QFETCH(int, action);
    QFETCH(QString, file);
    TestEnv env;
    write_folder(env);
    const std::vector<SavedInvoice> invoices = list_saved_invoices(env.work());
    ui().queue_dialog(answer_dialog<OpenInvoiceDialog>([&](OpenInvoiceDialog& d) {
        d.show(); // Enter reaches only a visible default button
        type_text(d.filter_edit, typed);
        if (row >= 0)
            d.select_row(row);
        else
            QTest::keyClick(d.filter_edit, Qt::Key_Down);
        if (button == "open")
            d.open_btn->click();
        else if (button == "duplicate")
            d.duplicate_btn->click();
        else if (button == "enter")
            QTest::keyClick(d.filter_edit, Qt::Key_Return);
        else if (button == "double-click")
            emit d.table->doubleClicked(d.table->model()->index(row, 2));
        else
            d.reject();
        return d.result();
    }));
    const OpenInvoiceChoice choice = choose_saved_invoice(nullptr, invoices, "en_US");
    QCOMPARE(int(choice.action), action);
    QCOMPARE(choice.path, file.isEmpty() ? QString() : QDir(env.work()).filePath(file));
}

void TestOpenInvoiceDialog::unreadable_row_cannot_be_opened()
{
    TestEnv env;
    write_folder(env);
    ui().queue_dialog(answer_dialog<OpenInvoiceDialog>([&](OpenInvoiceDialog& d) {
        d.select_row(3);
        if (d.open_btn->isEnabled() || d.duplicate_btn->isEnabled())
            return QDialog::Accepted;
        emit d.table->doubleClicked(d.table->model()->index(3, 0));
        QTest::keyClick(d.filter_edit, Qt::Key_Return);
        return QDialog::DialogCode(d.result());
    }));
    const OpenInvoiceChoice choice = choose_saved_invoice(nullptr, list_saved_invoices(env.work()), "en_US");
    QCOMPARE(int(choice.action), int(OpenInvoiceChoice::Action::Cancel));
    QCOMPARE(choice.path, QString());
    QCOMPARE(read_bytes(env.work_file("invoice_2024-004.json")), QByteArray("{\"invoice_number\": "));
}

void TestOpenInvoiceDialog::german_texts()
{
    TestEnv env;
    write_folder(env);
    set_language("de");
    OpenInvoiceDialog dialog(nullptr, list_saved_invoices(env.work()), "de_DE");
    QCOMPARE(dialog.windowTitle(), QString::fromUtf8("Rechnung öffnen"));
    QCOMPARE(dialog.open_btn->text(), QString::fromUtf8("Öffnen"));
    QCOMPARE(dialog.duplicate_btn->text(), QString("Duplizieren"));
    QCOMPARE(dialog.table->model()->headerData(2, Qt::Horizontal).toString(), QString("Kunde"));
    QCOMPARE(dialog.table->model()->index(3, 2).data().toString(), QString("Datei nicht lesbar"));
    QCOMPARE(dialog.table->model()->index(1, 3).data().toString(), QString::fromUtf8("10,00\u00a0€"));
}

TILLORY_TEST_MAIN(TestOpenInvoiceDialog)
#include "tst_open_invoice_dialog.moc"
