// The saved-invoice list driven through the dialog seam: order, columns, the
// find field, unreadable files, and what Open and Duplicate hand back.
#include "test_env.h"

#include "invoice/saved_invoices.h"
#include "locale/simple_translator.h"
#include "gui/tabs/open_invoice_dialog.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// One line of `total`, untaxed; the stored total, a stale 1.0, is not what the list shows.
QByteArray record(const char* number, const char* date, const char* client, const char* total, const char* currency)
{
    // The values are spliced in as they are, without escaping: a text must not contain a quote,
    // and `total` must be a valid JSON number, since it becomes the price. There is no "kind"
    // field, and the list shows such records as proformas.
    return QByteArray(R"({"invoice_number": ")") + number + R"(", "invoice_date": ")" + date + R"(", "client": ")"
           + client + R"(", "items": [{"name": "A", "quantity": 1, "price": )" + total
           + R"(, "tax": 0, "total": 1.0}], "total": 1.0, "currency": ")" + currency + R"("})";
}

// Three readable records and one broken off in the middle. The tests rely on their order in the
// list: 003, 002, 001 by date, then the unreadable file as row 3.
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
    // Goes through the table's model, so it gives the rows as displayed, in their order and with
    // their formatted texts. An empty cell leaves nothing between its separators.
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
    // Column 1 is the number; for an unreadable file it holds the file name, which is why the
    // expected lists mix the two.
    QStringList numbers;
    for (int r = 0; r < dialog.shown_count(); ++r)
        numbers << dialog.table->model()->index(r, 1).data().toString();
    return numbers;
}

} // namespace

// The test slots are declared here and defined below, next to the helpers they use. Each _data
// slot fills the table of the slot it is named after.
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
    void status_filters_and_sums_data();
    void status_filters_and_sums();
    void follows_a_list_still_read_data();
    void follows_a_list_still_read();
    void chosen_from_a_list_still_read();
    void told_when_the_list_is_whole_data();
    void told_when_the_list_is_whole();
    void asks_for_rows_worth_making_data();
    void asks_for_rows_worth_making();
};

void TestOpenInvoiceDialog::rows_newest_first_with_unreadable_file()
{
    TestEnv env;
    write_folder(env);
    OpenInvoiceDialog dialog(nullptr, list_saved_invoices(env.work()), "en_US");
    QCOMPARE(dialog.windowTitle(), QString("Open Invoice"));
    QStringList headers;
    // Other tests address columns by index (1 number, 2 date, 4 total, 5 paid, 6 still due, 7
    // status), so a column moved here has to be moved there too.
    for (int c = 0; c < dialog.table->model()->columnCount(); ++c)
        headers << dialog.table->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, QStringList({"Kind", "Number", "Date", "Client", "Total", "Paid", "Still due", "Status"}));
    // The total comes from the line and not from the stored 1.0: a price of 1234.5 shows as
    // $1,234.50. Without a currency the bare figure 7.5 is shown, with neither symbol nor padding.
    QCOMPARE(rows_of(dialog),
             QStringList({
                 // A proforma is offered, never owed.
                 QString::fromUtf8("Proforma | 2024-003 | 04/01/2024 | 中国贸易 - 公司 | 7.5 |  |  | Offered"),
                 QString::fromUtf8("Proforma | 2024-002 | 03/01/2024 | Ölmühle - GmbH | €10.00 |  |  | Offered"),
                 QString::fromUtf8(
                     "Proforma | 2024-001 | 02/01/2024 | Ćevabdžinica Čuka - Niš | $1,234.50 |  |  | Offered"),
                 " | invoice_2024-004.json |  | Unreadable file |  |  |  | ",
             }));
    // The unreadable row has few cells to explain itself with, so it must have a tooltip.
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

    // Case and accents are ignored, so plain letters find "Ćevabdžinica Čuka", the ž included.
    QTest::newRow("c finds Ć and Č") << "cevabdzinica cuka" << QStringList{"2024-001"};
    // What is typed is folded as well, not just the stored name: capital "ČUK" finds "Čuka".
    QTest::newRow("č typed finds Č") << QString::fromUtf8("ČUK") << QStringList{"2024-001"};
    QTest::newRow("o finds Ö") << "olm" << QStringList{"2024-002"};
    QTest::newRow("中 finds 中") << QString::fromUtf8("中") << QStringList{"2024-003"};
    QTest::newRow("by number") << "-002" << QStringList{"2024-002"};
    // "4-00" is part of each number 2024-00x and of the broken file's name, so all four rows stay,
    // in their usual order.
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
    // The field is used and emptied first, so that each row starts from a filter that was set and
    // taken away. For the row "emptied again", where nothing more is typed, this is the whole
    // test.
    QTest::keyClicks(dialog.filter_edit, "x");
    dialog.filter_edit->clear();
    type_text(dialog.filter_edit, typed);
    QCOMPARE(numbers_shown(dialog), numbers);
    // The first row kept is the chosen one; with none, nothing can be opened.
    QCOMPARE(dialog.selected_row(), numbers.isEmpty() ? -1 : 0);
    // Readable numbers begin with "2024" and the broken file's name with "invoice_". So Open must
    // be off both when nothing is left and when the unreadable file is the first row.
    QCOMPARE(dialog.open_btn->isEnabled(), !numbers.isEmpty() && numbers.first().startsWith("2024"));
}

void TestOpenInvoiceDialog::hands_back_the_choice_data()
{
    // `row` counts the rows left after the find field has been applied; -1 stands for pressing the
    // arrow key down instead of choosing a row directly.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("button"); // open, duplicate, double-click, enter, cancel
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("file");

    using A = OpenInvoiceChoice::Action;
    QTest::newRow("Open the newest") << "" << 0 << "open" << int(A::Open) << "invoice_2024-003.json";
    QTest::newRow("Duplicate the second") << "" << 1 << "duplicate" << int(A::Duplicate) << "invoice_2024-002.json";
    QTest::newRow("found, then Enter") << "olm" << 0 << "enter" << int(A::Open) << "invoice_2024-002.json";
    // The newest row is chosen when the dialog opens, so one press of the arrow goes from 2024-003
    // to 2024-002. The key is sent to the find field, which has to pass it on to the table.
    QTest::newRow("arrow down, then Enter") << "" << -1 << "enter" << int(A::Open) << "invoice_2024-002.json";
    QTest::newRow("double click opens") << "" << 2 << "double-click" << int(A::Open) << "invoice_2024-001.json";
    // A row is chosen here as well, yet after Cancel the path handed back must be empty.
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
    // The answer is queued first and runs inside choose_saved_invoice below. Capturing by
    // reference works because the fetched values are still in scope then.
    ui().queue_dialog(answer_dialog<OpenInvoiceDialog>([&](OpenInvoiceDialog& d) {
        d.show(); // Enter reaches only a visible default button
        type_text(d.filter_edit, typed);
        if (row >= 0)
            d.select_row(row);
        else
            QTest::keyClick(d.filter_edit, Qt::Key_Down);
        // The buttons get real clicks and Enter a real key press; the double click is sent as the
        // table's own signal, on the date column, so the row alone has to decide what opens.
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
        // The step above has already ended the dialog; this passes on the result it set, so that
        // the seam returns what a user would have caused.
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
        // Row 3 is the unreadable file, sorted last. Every way of opening is tried on it in turn:
        // the two buttons, a double click and Enter.
        d.select_row(3);
        if (d.open_btn->isEnabled() || d.duplicate_btn->isEnabled())
            return QDialog::Accepted;
        emit d.table->doubleClicked(d.table->model()->index(3, 0));
        QTest::keyClick(d.filter_edit, Qt::Key_Return);
        // A dialog's result is Rejected until something accepts it, so this turns into Accepted if
        // the double click or Enter got through.
        return QDialog::DialogCode(d.result());
    }));
    const OpenInvoiceChoice choice = choose_saved_invoice(nullptr, list_saved_invoices(env.work()), "en_US");
    QCOMPARE(int(choice.action), int(OpenInvoiceChoice::Action::Cancel));
    QCOMPARE(choice.path, QString());
    // Trying to open the broken file must not rewrite it either.
    QCOMPARE(read_bytes(env.work_file("invoice_2024-004.json")), QByteArray("{\"invoice_number\": "));
}

void TestOpenInvoiceDialog::german_texts()
{
    TestEnv env;
    write_folder(env);
    // The language gives the words and the "de_DE" passed to the dialog the format of dates and
    // amounts. The language is set before the dialog is built.
    set_language("de");
    OpenInvoiceDialog dialog(nullptr, list_saved_invoices(env.work()), "de_DE");
    QCOMPARE(dialog.windowTitle(), QString::fromUtf8("Rechnung öffnen"));
    QCOMPARE(dialog.open_btn->text(), QString::fromUtf8("Öffnen"));
    QCOMPARE(dialog.duplicate_btn->text(), QString("Duplizieren"));
    QCOMPARE(dialog.table->model()->headerData(3, Qt::Horizontal).toString(), QString("Kunde"));
    // Row 3 is the unreadable file and row 1 is 2024-002, the same order as in English.
    QCOMPARE(dialog.table->model()->index(3, 3).data().toString(), QString("Datei nicht lesbar"));
    QCOMPARE(dialog.table->model()->index(1, 2).data().toString(), QString("01.03.2024")); // as the date fields show it
    // The euro sign comes after the amount, parted from it by a no-break space; an ordinary space
    // in the expected text would not match.
    QCOMPARE(dialog.table->model()->index(1, 4).data().toString(), QString::fromUtf8("10,00\u00a0€"));
    QCOMPARE(dialog.table->model()->index(1, 7).data().toString(), QString("Angeboten"));
}

namespace {
// A document of one untaxed line of `price`, due on `due`, with `payments` (JSON list).
QByteArray document(const char* kind, const char* number, const char* due, const char* price, const char* currency,
                    const char* payments)
{
    // No total is stored, so the amounts in the list have to come from the line and the payments.
    // `payments` is spliced in as raw JSON and must be a complete list.
    return QByteArray(R"({"invoice_number": ")") + number + R"(", "invoice_date": "2024-01-10", "due_date": ")" + due
           + R"(", "client": "C", "items": [{"name": "A", "quantity": 1, "price": )" + price
           + R"(, "tax": 0}], "currency": ")" + currency + R"(", "kind": ")" + kind + R"(", "payments": )" + payments
           + "}";
}
} // namespace

void TestOpenInvoiceDialog::status_filters_and_sums_data()
{
    // The expected numbers are in text order, because the test sorts what is shown before it
    // compares. A row whose documents owe nothing expects an empty label, not a sum of zero.
    QTest::addColumn<int>("kind");  // -1 any
    QTest::addColumn<int>("state"); // -1 any; 0 unpaid, 1 partly paid, 2 paid, 3 overdue, 4 offered, 7 credit
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("still_due");

    // The proforma is never owed, the credit note never unpaid.
    const QString all_due = QString::fromUtf8("Still due: €160.00 · RSD\u00a01,000.50");
    // R-1 owes 100 and R-2 owes 100 - 40 = 60, together €160.00; R-4 has 1,000.50 in dinars.
    // Currencies are listed side by side and not added up.
    QTest::newRow("all") << -1 << -1 << QStringList{"CN-1", "P-1", "R-1", "R-2", "R-3", "R-4"} << all_due;
    QTest::newRow("overdue") << -1 << 3 << QStringList{"R-1"} << QString::fromUtf8("Still due: €100.00");
    QTest::newRow("partly paid") << -1 << 1 << QStringList{"R-2"} << QString::fromUtf8("Still due: €60.00");
    // R-3 was due in 2020 but is paid in full, so it counts as paid and not as overdue.
    QTest::newRow("paid") << -1 << 2 << QStringList{"R-3"} << QString();
    QTest::newRow("unpaid") << -1 << 0 << QStringList{"R-4"} << QString::fromUtf8("Still due: RSD\u00a01,000.50");
    QTest::newRow("offered") << -1 << 4 << QStringList{"P-1"} << QString();
    QTest::newRow("credit notes") << -1 << 7 << QStringList{"CN-1"} << QString();
    QTest::newRow("invoices") << 1 << -1 << QStringList{"R-1", "R-2", "R-3", "R-4"}
                              << QString::fromUtf8("Still due: €160.00 · RSD\u00a01,000.50");
}

// Kind, paid, still due and status from each record's lines and payments; the
// filters narrow the rows and the sums follow them. A credit note owes nothing.
void TestOpenInvoiceDialog::status_filters_and_sums()
{
    QFETCH(int, kind);
    QFETCH(int, state);
    QFETCH(QStringList, numbers);
    QFETCH(QString, still_due);
    TestEnv env;
    // This test doesn't fix the clock, so due dates lie far from any likely today: 2020 for what
    // has to be past due, 2099 for what must not be.
    write_bytes(env.work_file("invoice_R-1.json"), document("invoice", "R-1", "2020-01-01", "100", "EUR", "[]"));
    write_bytes(env.work_file("invoice_R-2.json"),
                document("invoice", "R-2", "2099-01-01", "100", "EUR", R"([{"date": "2024-01-12", "amount": 40}])"));
    // Two payments, 70 and 30, settle the 100 only when they are added up.
    write_bytes(env.work_file("invoice_R-3.json"),
                document("invoice", "R-3", "2020-01-01", "100", "EUR",
                         R"([{"date": "2024-01-12", "amount": 70}, {"date": "2024-01-20", "amount": 30, "note": "x"}])"));
    write_bytes(env.work_file("invoice_R-4.json"), document("invoice", "R-4", "2099-01-01", "1000.5", "RSD", "[]"));
    write_bytes(env.work_file("invoice_P-1.json"), document("proforma", "P-1", "2099-01-01", "50", "EUR", "[]"));
    // Past its due date and with a payment of its own, the credit note must still show as a
    // credit: neither overdue nor paid, and with no part in the sums.
    write_bytes(env.work_file("invoice_CN-1.json"),
                document("credit_note", "CN-1", "2020-01-01", "20", "EUR", R"([{"date": "2024-01-12", "amount": 20}])"));
    OpenInvoiceDialog dialog(nullptr, list_saved_invoices(env.work()), "en_US");
    dialog.set_filters(kind, state);
    // The six documents share one invoice date, so the test sorts the numbers and does not rely on
    // their order in the list.
    QStringList shown = numbers_shown(dialog);
    shown.sort();
    QCOMPARE(shown, numbers);
    QCOMPARE(dialog.still_due_label->text(), still_due);
    // The cells are looked at in the unfiltered row alone. R-2 is found by its number, and the
    // check of the numbers above has made sure it is there.
    if (kind == -1 && state == -1) {
        const QAbstractItemModel* model = dialog.table->model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 1).data().toString() == "R-2") {
                QCOMPARE(model->index(r, 0).data().toString(), QString("Invoice"));
                QCOMPARE(model->index(r, 5).data().toString(), QString::fromUtf8("€40.00"));
                QCOMPARE(model->index(r, 6).data().toString(), QString::fromUtf8("€60.00"));
                QCOMPARE(model->index(r, 7).data().toString(), QString("Partly paid"));
            }
    }
}

namespace {

// What a source still reading tells at one look: the numbers it knows (of the
// folder written above), or the whole list.
struct Look {
    QStringList known;
    // Once set, the whole folder is given and `known` is not looked at.
    bool whole = false;
};

// A source that answers `looks` one after the other, the last one again.
FollowSavedInvoices scripted(const TestEnv& env, const QList<Look>& looks, QList<size_t>& asked)
{
    // The folder is read once, here, and kept in the function returned. `asked` is held by
    // reference, so the caller's list must outlive the source and any dialog that follows it.
    const std::vector<SavedInvoice> all = list_saved_invoices(env.work());
    // The counter is shared, so copies of the function go on through the same script and don't
    // each start it again.
    auto next = std::make_shared<int>(0);
    return {[all, looks, next, &asked](size_t at_least) {
        asked << at_least;
        // Stops at the last look, so a script of one look can be asked any number of times. The
        // script must have at least one.
        const Look& look = looks[std::min(*next, int(looks.size()) - 1)];
        ++*next;
        SavedInvoicesNow now;
        now.whole = look.whole;
        std::vector<SavedInvoice> given;
        // Goes through the folder's list, so the invoices come out newest first whatever the order
        // in `known`: {001, 003} gives 003, 001.
        for (const SavedInvoice& invoice : all)
            if (look.whole || look.known.contains(invoice.number))
                given.push_back(invoice);
        now.known = given.size();
        now.files = given.empty() ? 0 : all.size(); // found once the first are read
        // With nothing known and the list not whole, `invoices` stays unset, which means no rows
        // yet. `at_least` is noted but not obeyed: this source hands over even a single row when
        // 40 were asked for.
        if (!given.empty() || look.whole)
            now.invoices = std::move(given);
        return now;
    }, {}};
}

} // namespace

// Needed for Look to be used in a test table's column. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Look)

// A list still read when the dialog opens: the rows known at once, more as
// they come, what is typed and chosen kept, the line saying so until the
// whole list is in.
void TestOpenInvoiceDialog::follows_a_list_still_read_data()
{
    // -1 in after_look means that the user does nothing. `shown` is compared after the user's
    // step, so its entry for that look already has the filter applied.
    QTest::addColumn<QList<Look>>("looks");
    QTest::addColumn<int>("after_look"); // the user's step after this look
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen"); // the number chosen then
    QTest::addColumn<QList<QStringList>>("shown"); // numbers shown after each look
    QTest::addColumn<QString>("chosen_at_end");

    const QStringList whole{"2024-003", "2024-002", "2024-001", "invoice_2024-004.json"};
    // Nobody chose a row here, so the choice stays with the top row: 2024-001 while it is alone,
    // 2024-003 as soon as that comes in above it.
    QTest::newRow("nothing known yet, then more, then all")
        << QList<Look>{{{}}, {{"2024-001"}}, {{"2024-001", "2024-003"}}, {{}, true}} << -1 << "" << ""
        << QList<QStringList>{{}, {"2024-001"}, {"2024-003", "2024-001"}, whole} << "2024-003";
    // "olm" leaves out 2024-001, so nothing is shown at first; 2024-002 has to pass the filter
    // when it comes with the second look.
    QTest::newRow("the find field kept")
        << QList<Look>{{{"2024-001"}}, {{"2024-001", "2024-002"}}, {{}, true}} << 0 << "olm" << ""
        << QList<QStringList>{{}, {"2024-002"}, {"2024-002"}} << "2024-002";
    QTest::newRow("the chosen invoice kept")
        << QList<Look>{{{"2024-001", "2024-002"}}, {{}, true}} << 0 << "" << "2024-001"
        << QList<QStringList>{{"2024-002", "2024-001"}, whole} << "2024-001";
    // 2024-002 is already the top row when the user chooses it. That must count as a choice,
    // unlike the one made by the dialog: 2024-003 later comes in above, and 2024-002 stays chosen.
    QTest::newRow("the first row chosen by hand kept")
        << QList<Look>{{{"2024-001", "2024-002"}}, {{}, true}} << 0 << "" << "2024-002"
        << QList<QStringList>{{"2024-002", "2024-001"}, whole} << "2024-002";
    QTest::newRow("the chosen invoice kept while the list grows")
        << QList<Look>{{{"2024-001", "2024-002"}}, {{"2024-001", "2024-002", "2024-003"}}, {{}, true}} << 0 << ""
        << "2024-001" << QList<QStringList>{{"2024-002", "2024-001"}, {"2024-003", "2024-002", "2024-001"}, whole}
        << "2024-001";
    QTest::newRow("the whole list at once") << QList<Look>{{{}, true}} << -1 << "" << ""
                                            << QList<QStringList>{whole} << "2024-003";
}

void TestOpenInvoiceDialog::follows_a_list_still_read()
{
    QFETCH(QList<Look>, looks);
    QFETCH(int, after_look);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QFETCH(QList<QStringList>, shown);
    QFETCH(QString, chosen_at_end);
    TestEnv env;
    write_folder(env);
    QList<size_t> asked;
    OpenInvoiceDialog dialog(nullptr, {}, "en_US");
    for (int look = 0; look < looks.size(); ++look) {
        // follow() takes the first look itself, and look_again() each one after it. That makes one
        // question to the source per look, which the count after the loop checks.
        if (look == 0)
            dialog.follow(scripted(env, looks, asked));
        else
            dialog.look_again();
        if (look == after_look) {
            type_text(dialog.filter_edit, typed);
            // The row is looked up by number in what is shown now, so `chosen` must be among the
            // rows of that look.
            if (!chosen.isEmpty())
                dialog.select_row(int(numbers_shown(dialog).indexOf(chosen)));
        }
        QCOMPARE(numbers_shown(dialog), shown[look]);
        const bool still = !looks[look].whole;
        QCOMPARE(dialog.following(), still);
        // The dialog isn't shown in this test, so isVisible() would be false throughout;
        // isVisibleTo() tells whether the label would appear along with the dialog.
        QCOMPARE(dialog.reading_label->isVisibleTo(&dialog), still);
        // The count is of the files read and not of the rows the filter lets through. The 4
        // includes the unreadable file.
        if (still)
            QCOMPARE(dialog.reading_label->text(),
                     looks[look].known.isEmpty()
                         ? QStringLiteral("Reading the saved invoices…")
                         : QStringLiteral("Still reading the saved invoices: %1 of 4…").arg(looks[look].known.size()));
    }
    QCOMPARE(int(asked.size()), looks.size());
    // Never fewer than a page asked for, and more than shown.
    for (size_t at_least : asked)
        QVERIFY(at_least >= 40);
    QCOMPARE(dialog.shown_invoice(dialog.selected_row()).number, chosen_at_end);
    // Once whole, looking again asks nothing more.
    dialog.look_again();
    QCOMPARE(int(asked.size()), looks.size());
}

// Through the seam: a row known before the list is whole can be opened.
void TestOpenInvoiceDialog::chosen_from_a_list_still_read()
{
    TestEnv env;
    write_folder(env);
    QList<size_t> asked;
    // One look that is never whole, so the dialog is still following when Open is clicked.
    const FollowSavedInvoices source = scripted(env, {{{"2024-002"}}}, asked);
    ui().queue_dialog(answer_dialog<OpenInvoiceDialog>([&](OpenInvoiceDialog& d) {
        // If the one known row isn't there yet, the dialog is rejected and the check for Open
        // below fails.
        if (!d.following() || d.shown_count() != 1)
            return QDialog::Rejected;
        d.open_btn->click();
        return QDialog::DialogCode(d.result());
    }));
    const OpenInvoiceChoice choice = choose_saved_invoice(nullptr, source, "en_US");
    QCOMPARE(int(choice.action), int(OpenInvoiceChoice::Action::Open));
    QCOMPARE(choice.path, QDir(env.work()).filePath("invoice_2024-002.json"));
}

// The source's call once the list is whole brings it in at once, without
// waiting for the next look; one that comes after the dialog is gone is
// harmless.
void TestOpenInvoiceDialog::told_when_the_list_is_whole_data()
{
    QTest::addColumn<bool>("closed_first");
    QTest::newRow("the dialog still open") << false;
    QTest::newRow("the dialog closed before") << true;
}

void TestOpenInvoiceDialog::told_when_the_list_is_whole()
{
    QFETCH(bool, closed_first);
    TestEnv env;
    write_folder(env);
    const std::vector<SavedInvoice> all = list_saved_invoices(env.work());
    bool whole = false;
    std::function<void()> told;
    // Gives no rows until `whole` is set. The second function keeps the dialog's callback, so that
    // the test can call it when it likes.
    FollowSavedInvoices source{[&](size_t) {
                                   SavedInvoicesNow now;
                                   now.whole = whole;
                                   if (whole)
                                       now.invoices = all;
                                   return now;
                               },
                               [&](std::function<void()> call) { told = std::move(call); }};
    // Held by pointer so that the dialog can be destroyed in the middle of the test, while `told`
    // is still there to be called.
    auto dialog = std::make_unique<OpenInvoiceDialog>(nullptr, std::vector<SavedInvoice>{}, "en_US");
    dialog->follow(source);
    QVERIFY(told);
    QVERIFY(dialog->following());
    QCOMPARE(dialog->shown_count(), 0);
    // Set before the call, because the call makes the dialog ask the source again, and it must
    // then find the whole list.
    whole = true;
    // With the dialog gone there is nothing left to compare: the test passes if the call returns
    // without touching it.
    if (closed_first) {
        dialog.reset();
        told();
        return;
    }
    // No events are processed between this call and the checks, so the rows have to be in by the
    // time it returns.
    told();
    QVERIFY(!dialog->following());
    QCOMPARE(dialog->shown_count(), 4);
    QVERIFY(!dialog->reading_label->isVisibleTo(dialog.get()));
}

// Each time the rows are made again costs as much as the list: a page is
// asked for first, then four times as many as shown, and past half the files
// nothing but the whole list.
void TestOpenInvoiceDialog::asks_for_rows_worth_making_data()
{
    QTest::addColumn<int>("files");        // as the source tells them (0: not yet)
    QTest::addColumn<QList<int>>("known"); // at each look
    QTest::addColumn<QList<int>>("asked"); // -1: no rows, only the whole list
    QTest::addColumn<QList<int>>("shown");

    // 50 known rows meet the 40 asked for and are shown; the next goal is 4 × 50 = 200, which 150
    // misses and 300 meets. Then 4 × 300 = 1200 is asked, and the 1000 known change nothing.
    QTest::newRow("a page first, then four times as many")
        << 10000 << QList<int>{0, 50, 150, 300, 1000} << QList<int>{40, 40, 200, 200, 1200}
        << QList<int>{0, 50, 50, 300, 300};
    // After 50 rows the next goal would be 200, past half of the 200 files. So the whole list is
    // waited for, and the 50 rows stay meanwhile.
    QTest::newRow("past half the files only the whole list")
        << 200 << QList<int>{50, 120, 190} << QList<int>{40, -1, -1} << QList<int>{50, 50, 50};
    // 40 is already more than half of 60, but the first page is asked for all the same, until the
    // 45 known meet it. The goal after that, 180, is past half.
    QTest::newRow("a page first even past half")
        << 60 << QList<int>{10, 45, 55} << QList<int>{40, 40, -1} << QList<int>{0, 45, 45};
    // With the number of files still 0 there is no half to compare with, so the growth by four
    // goes on: 4 × 60 = 240.
    QTest::newRow("the files not known yet")
        << 0 << QList<int>{0, 60, 500} << QList<int>{40, 40, 240} << QList<int>{0, 60, 500};
}

void TestOpenInvoiceDialog::asks_for_rows_worth_making()
{
    QFETCH(int, files);
    QFETCH(QList<int>, known);
    QFETCH(QList<int>, asked);
    QFETCH(QList<int>, shown);
    // As many as the largest `known` in the table, 1000: the source copies that many from the
    // front, and a larger figure would run past the end.
    std::vector<SavedInvoice> all(1000);
    for (size_t i = 0; i < all.size(); ++i) {
        all[i].file_name = QStringLiteral("invoice_%1.json").arg(i);
        all[i].number = QString::number(i);
    }
    QList<int> asked_for;
    // Declared outside the loop because the source reads it by reference: it answers for whichever
    // look the loop has reached.
    int look = 0;
    FollowSavedInvoices source{[&](size_t at_least) {
                                   // The largest size_t is how the dialog says that no part of the
                                   // list will do; the table writes it as -1.
                                   asked_for << (at_least == std::numeric_limits<size_t>::max() ? -1 : int(at_least));
                                   SavedInvoicesNow now;
                                   now.known = size_t(known[look]);
                                   now.files = size_t(files);
                                   // Unlike the scripted source above, this one obeys `at_least`
                                   // and hands over rows only when enough are known. It never says
                                   // that the list is whole, so the dialog keeps asking.
                                   if (now.known >= at_least)
                                       now.invoices = std::vector<SavedInvoice>(all.begin(), all.begin() + known[look]);
                                   return now;
                               },
                               {}};
    OpenInvoiceDialog dialog(nullptr, {}, "en_US");
    QList<int> counts;
    for (look = 0; look < known.size(); ++look) {
        if (look == 0)
            dialog.follow(source);
        else
            dialog.look_again();
        counts << dialog.shown_count();
    }
    // Comparing the whole list also checks that each look asked the source exactly once.
    QCOMPARE(asked_for, asked);
    QCOMPARE(counts, shown);
}

TILLORY_TEST_MAIN(TestOpenInvoiceDialog)
#include "tst_open_invoice_dialog.moc"
