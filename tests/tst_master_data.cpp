// The Pricelist and Clients tabs: one table of cases run against each tab, as
// they share their paging, file handling and flows.

#include "test_env.h"
#include "hostile_json.h"

#include "settings/config.h"
#include "locale/currency_helpers.h"
#include "locale/simple_translator.h"
#include "gui/tabs/clients_tab.h"
#include "gui/tabs/pricelist_tab.h"
#include "json/record_values.h"

#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableWidget>

#include <csignal>
#include <deque>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The data rows carry this as an int, so the helpers take an int as well. info and make_tab treat
// a value other than Pricelist as Clients.
enum Kind { Pricelist, Clients };

// What differs between the two tabs, so that one test body serves both. The messages are the
// English ones, and the two error texts keep their {} so that a test can fill it or cut the
// message off there.
struct KindInfo {
    QString file;
    QString title;       // of the dialog
    QString load_error;  // English, with {}
    QString save_error;
    QString select_edit;
    QString select_delete;
    QString delete_question;
    QString refreshed;
    // Compared byte for byte with the file saved after full_record was added to an empty list, so
    // this fixture and full_record must change together.
    QString fixture;     // one record as this tab writes it
    QByteArray full_record; // every dialog field filled, non-ASCII and two-line texts
};

// Both records are built once, on the first call, and live until the program ends, so the returned
// reference stays valid in lambdas that run later.
const KindInfo& info(int kind)
{
    static const KindInfo pricelist{
        "pricelist.json", "Pricelist Item", "Error loading pricelist: {}", "Error saving pricelist: {}",
        "Please select an item to edit.", "Please select an item to delete.",
        "Are you sure you want to delete this item?", "Pricelist data refreshed successfully!",
        "pricelist_one_record.json",
        R"({"code": "P-001", "name": "Čaj od nane", "description": "Zeleni čaj\nu kesicama",
            "price": 100, "unit": "kom"})"};
    static const KindInfo clients{
        "clients.json", "Client Information", "Error loading clients: {}", "Error saving clients: {}",
        "Please select a client to edit.", "Please select a client to delete.",
        "Are you sure you want to delete this client?", "Clients data refreshed successfully!",
        "clients_one_record.json",
        R"({"name": "Jovana Petrović", "company": "Šumadija d.o.o.", "email": "jovana@sumadija.rs",
            "phone": "+381 11 123 4567", "address": "Kneza Miloša 12\nstan 4", "city": "Beograd",
            "country": "Srbija", "pib": "101234567", "maticni_broj": "07654321",
            "bank_account": "160-0000000123456-78", "swift": "DBDBRSBG", "notes": "Plaća u roku\nod 15 dana"})"};
    return kind == Pricelist ? pricelist : clients;
}

// The constructor already reads the work file. A test therefore writes the file before this call
// and finds a load warning, if there is one, right after it.
std::unique_ptr<RecordTableTab> make_tab(int kind)
{
    if (kind == Pricelist)
        return std::make_unique<PricelistTab>();
    return std::make_unique<ClientsTab>();
}

// For JSON that must be good: literals of the tests and files a tab has saved. A failure ends the
// whole program through qFatal, not just the row, so the texts that are meant to fail are written
// to the work file instead.
json::Document parse(const QByteArray& text)
{
    json::Document doc;
    if (const Status parsed = json::parse(std::string_view(text.constData(), static_cast<size_t>(text.size())), doc); !parsed)
        qFatal("bad test JSON: %s", parsed.error.c_str());
    return doc;
}

// A file of `count` records with ids 1..count, in our written form.
QByteArray records_file(int count)
{
    json::Document doc;
    doc.SetArray();
    auto& a = doc.GetAllocator();
    for (int i = 1; i <= count; ++i) {
        json::Value r(rapidjson::kObjectType);
        // Names and members are allocated from the document's own allocator, so they live as long
        // as the document. PushBack moves r and leaves it null, which is why each round makes a
        // new one.
        r.AddMember("name", json::string("n" + std::to_string(i), a), a);
        r.AddMember("id", i, a);
        doc.PushBack(r, a);
    }
    // The tests use these bytes as input and also as the expected result of a save, for example
    // after record 101 of 101 is deleted. Member order and the indent of 4 must therefore match
    // what a tab writes. A count of 0 gives an empty list.
    return QByteArray::fromStdString(json::write(doc, 4));
}

// Pages count from 1 here but from 0 in current_page(): page_text(2, pages) goes with
// current_page() == 1.
QString page_text(int page, int pages, const char* pattern = "Page: {} of {}")
{
    return fill(QString::fromUtf8(pattern), {QString::number(page), QString::number(pages)});
}

QString cell(RecordTableTab& tab, int row, int column)
{
    // item() returns null for a cell without an item and for a row or column outside the table.
    // The marker text lets the comparison fail with a readable message instead of a crash, and
    // tells a missing item from an empty cell.
    const QTableWidgetItem* item = tab.table->item(row, column);
    return item ? item->text() : QString("<no item>");
}

// Answers for the record dialog: each fills the dialog and accepts or rejects it.
template <typename Fill>
void answer(Fill fill)
{
    // Has to come before the action that opens the dialog, because add_record and edit_record
    // return only when the dialog is done. A test that opens two dialogs queues an answer before
    // each.
    ui().queue_dialog(answer_dialog<RecordDialog>(fill));
}

auto accept_with(const QByteArray& record)
{
    // Holds its own copy of the record, since the lambda runs later, when a temporary passed by
    // the caller is gone.
    return [record](RecordDialog& dialog) {
        dialog.load_data(parse(record));
        return QDialog::Accepted;
    };
}

auto reject()
{
    return [](RecordDialog&) { return QDialog::Rejected; };
}

// The row counts within the page on screen, not within the whole list: with 101 records, row 0 of
// the second page is record 101.
void select_row(RecordTableTab& tab, int row) { tab.table->setCurrentCell(row, 0); }

} // namespace

// The usual path of a test is to write the work file, build the tab, which reads it, queue answers
// for the dialogs and boxes to come, act, and then compare the table, the boxes shown and the
// bytes of the file. Comparing bytes also catches changes of key order or number form that a
// comparison of values would miss.
class TestMasterData : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Qt Test calls this before each data row, so no file, setting or queued answer kept in
        // the environment is carried over to the next row by the fixture.
        env = std::make_unique<TestEnv>();
    }
    // The tabs are locals of the test functions, so they are already destroyed when their
    // environment goes.
    void cleanup() { env.reset(); }

    void paging_data();
    void paging();
    void page_size_change_returns_to_page_one_data() { kinds(); }
    void page_size_change_returns_to_page_one();
    void deleting_last_record_of_last_page_data() { kinds(); }
    void deleting_last_record_of_last_page();
    void next_id_data() { kinds(); }
    void next_id();
    void written_form_of_one_record_data() { kinds(); }
    void written_form_of_one_record();
    void edit_keeps_id_and_untouched_records_data() { kinds(); }
    void edit_keeps_id_and_untouched_records();
    void einvoice_fields_only_when_given();
    void cancel_and_missing_selection_change_nothing_data() { kinds(); }
    void cancel_and_missing_selection_change_nothing();
    void load_errors_data();
    void load_errors();
    void broken_file_is_kept_aside_before_save_data() { kinds(); }
    void broken_file_is_kept_aside_before_save();
    void failed_save_keeps_old_file_data();
    void failed_save_keeps_old_file();
    void refresh_data() { kinds(); }
    void refresh();
    void retranslate_keeps_page_data() { kinds(); }
    void retranslate_keeps_page();
    void dialog_in_the_language_data();
    void dialog_in_the_language();
    void lenient_price_and_id();
    void price_column_follows_currency_and_stored_language_data();
    void price_column_follows_currency_and_stored_language();
    void clients_ignore_currency();

private:
    // The data for tests that need no column but the kind. Tests with further columns declare the
    // kind column themselves.
    static void kinds()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("pricelist") << int(Pricelist);
        QTest::newRow("clients") << int(Clients);
    }
    // Usable only between init and cleanup, as it goes through env.
    QString work_file(int kind) const { return env->work_file(info(kind).file); }

    std::unique_ptr<TestEnv> env;
};

void TestMasterData::paging_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("records"); // -1: no file
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("last_page_rows");
    // 100 and 101 lie on the two sides of the default page size: 100 records fill one page, 101
    // leave a single row for a second. A missing file and an empty list still count as one page,
    // so the label reads 1 of 1.
    for (int kind : {Pricelist, Clients}) {
        const char* name = kind == Pricelist ? "pricelist" : "clients";
        QTest::addRow("%s, no file", name) << kind << -1 << 1 << 0;
        QTest::addRow("%s, empty list", name) << kind << 0 << 1 << 0;
        QTest::addRow("%s, 100 records", name) << kind << 100 << 1 << 100;
        QTest::addRow("%s, 101 records", name) << kind << 101 << 2 << 1;
    }
}

void TestMasterData::paging()
{
    QFETCH(int, kind);
    QFETCH(int, records);
    QFETCH(int, pages);
    QFETCH(int, last_page_rows);
    // With -1 the folder has no file at all, which is not the same case as a file with an empty
    // list. The last check of the test needs that difference.
    if (records >= 0)
        write_bytes(work_file(kind), records_file(records));
    auto tab = make_tab(kind);

    // If there is a second page, the first one must be full.
    QCOMPARE(tab->table->rowCount(), pages == 1 ? last_page_rows : 100);
    QCOMPARE(tab->page_label->text(), page_text(1, pages));
    QVERIFY(!tab->prev_btn->isEnabled());
    QCOMPARE(tab->next_btn->isEnabled(), pages > 1);
    if (pages > 1) {
        tab->next_page();
        QCOMPARE(tab->current_page(), 1);
        QCOMPARE(tab->table->rowCount(), last_page_rows);
        // Ids run from 1 to the record count and the second page holds just one record, so its id
        // equals the count: 101.
        QCOMPARE(cell(*tab, 0, 0), QString::number(records));
        QCOMPARE(tab->page_label->text(), page_text(2, pages));
        QVERIFY(tab->prev_btn->isEnabled());
        QVERIFY(!tab->next_btn->isEnabled());
        tab->next_page(); // already the last page
        QCOMPARE(tab->current_page(), 1);
        tab->prev_page();
        QCOMPARE(cell(*tab, 0, 0), QString("1"));
    }
    if (records < 0)
        QVERIFY(!QFile::exists(work_file(kind))); // loading never writes
}

void TestMasterData::page_size_change_returns_to_page_one()
{
    QFETCH(int, kind);
    // 350 records make four pages of 100, so page index 2 starts with record 201. With 50 to a
    // page they make exactly 7.
    write_bytes(work_file(kind), records_file(350));
    auto tab = make_tab(kind);
    QCOMPARE(tab->items_per_page_spin->value(), 100);
    tab->next_page();
    tab->next_page();
    QCOMPARE(tab->current_page(), 2);
    QCOMPARE(cell(*tab, 0, 0), QString("201"));

    // setValue emits the spin box's change signal at once, so the tab has already laid out its
    // pages anew when the next line runs.
    tab->items_per_page_spin->setValue(50); // as the user would
    QCOMPARE(tab->items_per_page(), 50);
    QCOMPARE(tab->current_page(), 0);
    QCOMPARE(tab->table->rowCount(), 50);
    QCOMPARE(cell(*tab, 0, 0), QString("1"));
    QCOMPARE(tab->page_label->text(), page_text(1, 7));
}

void TestMasterData::deleting_last_record_of_last_page()
{
    QFETCH(int, kind);
    write_bytes(work_file(kind), records_file(101));
    auto tab = make_tab(kind);
    tab->next_page();
    select_row(*tab, 0);

    // Declined first: the question is asked, but all 101 records must stay.
    ui().queue_answer(QMessageBox::No);
    tab->delete_record();
    QCOMPARE(tab->records().Size(), 101u);

    ui().queue_answer(QMessageBox::Yes);
    tab->delete_record();
    const Box question = question_box("Confirm Delete", info(kind).delete_question);
    // The question stands here twice, once for the declined delete and once for the confirmed one,
    // since the boxes were not compared in between.
    QCOMPARE_BOXES(question, question);
    QCOMPARE(tab->records().Size(), 100u);
    // Record 101 was alone on page index 1. Without it that page no longer exists, so the tab has
    // to step back to index 0 and not show an empty page.
    QCOMPARE(tab->current_page(), 0);
    QCOMPARE(tab->table->rowCount(), 100);
    QCOMPARE(tab->page_label->text(), page_text(1, 1));
    QCOMPARE(read_bytes(work_file(kind)), records_file(100));
}

void TestMasterData::next_id()
{
    QFETCH(int, kind);
    const QByteArray record = info(kind).full_record;
    {
        // No file exists yet, so numbering starts at 1. The inner scope ends this tab before the
        // test puts another file in place of the one it saved.
        auto tab = make_tab(kind);
        answer(accept_with(record));
        tab->add_record();
        QCOMPARE(record_id(tab->records()[0]), std::int64_t(1));
    }
    // The next id is the highest one plus 1: from 1, 2 and 7 comes 8, not 3 for the first gap and
    // not 4 for the number of records.
    write_bytes(work_file(kind), R"([{"id": 1}, {"id": 2}, {"id": 7}])");
    auto tab = make_tab(kind);
    answer(accept_with(record));
    tab->add_record();
    QCOMPARE(cell(*tab, 3, 0), QString("8"));

    // Removes the record that just got id 8. The highest id left is 7, so the next record gets 8
    // again; the id of a deleted last record is not held back.
    select_row(*tab, 3);
    ui().queue_answer(QMessageBox::Yes);
    tab->delete_record();
    QCOMPARE_BOXES(question_box("Confirm Delete", info(kind).delete_question));
    answer(accept_with(record));
    tab->add_record();
    QCOMPARE(cell(*tab, 3, 0), QString("8"));
    QCOMPARE(record_id(parse(read_bytes(work_file(kind)))[3]), std::int64_t(8));
}

void TestMasterData::written_form_of_one_record()
{
    QFETCH(int, kind);
    auto tab = make_tab(kind);
    answer([kind](RecordDialog& dialog) {
        // The QCOMPARE macros leave a function with a plain return, which does not compile in a
        // lambda that returns an int. qFail records the failure and lets the dialog finish.
        if (dialog.windowTitle() != info(kind).title)
            QTest::qFail("wrong dialog title", __FILE__, __LINE__);
        dialog.load_data(parse(info(kind).full_record));
        return int(QDialog::Accepted);
    });
    tab->add_record();
    QCOMPARE(read_bytes(work_file(kind)), read_bytes(fixture_path(info(kind).fixture)));
    // Edit opens the dialog filled with every field, those the table does not show included.
    select_row(*tab, 0);
    json::Document opened;
    answer([&opened](RecordDialog& dialog) {
        // get_data returns a document that ends with this statement, so its content is copied into
        // opened, which outlives the dialog.
        opened.CopyFrom(dialog.get_data(), opened.GetAllocator());
        return int(QDialog::Accepted);
    });
    tab->edit_record();
    // RapidJSON compares objects without regard to member order and numbers by value, so 100
    // equals 100.0 here. Order and number form are checked by the byte comparison that follows.
    // full_record has no id, so this also shows that the dialog's data comes without one.
    QVERIFY(opened == parse(info(kind).full_record));
    QCOMPARE(read_bytes(work_file(kind)), read_bytes(fixture_path(info(kind).fixture)));
}

void TestMasterData::edit_keeps_id_and_untouched_records()
{
    QFETCH(int, kind);
    // Record 1 has a key of an older version and a whole-number price; record 101 is edited.
    json::Document doc = parse(records_file(101));
    auto& a = doc.GetAllocator();
    doc[0].AddMember("legacy", "kept", a);
    doc[0].AddMember("price", 100, a);
    // An edited record is made of the dialog's data and its old id, so a key the dialog does not
    // know is lost. The same kind of key in record 1, which is not edited, has to survive.
    doc[100].AddMember("extra", "dropped", a);
    // An id that differs from the position. If the edit numbered the record anew, the highest
    // other id, 100, would give 101 and the test would see it.
    doc[100]["id"].SetInt(500);
    const std::string original = json::write(doc, 4);
    write_bytes(work_file(kind), QByteArray::fromStdString(original));

    auto tab = make_tab(kind);
    tab->next_page();
    // Row 0 of the second page is element 100 of the list. An edit that took the row for an index
    // into the whole list would change record 1.
    select_row(*tab, 0);
    QString opened_name;
    answer([&opened_name](RecordDialog& dialog) {
        opened_name = QString::fromStdString(json::string_member(dialog.get_data(), "name"));
        json::Document changed;
        changed.SetObject();
        changed.AddMember("name", "renamed", changed.GetAllocator());
        dialog.load_data(changed);
        return int(QDialog::Accepted);
    });
    tab->edit_record();
    QCOMPARE(opened_name, QString("n101"));

    json::Document expected = parse(QByteArray::fromStdString(original));
    json::Value edited(rapidjson::kObjectType);
    // What an empty dialog returns, so the expected record follows when the dialog gains a field
    // that it writes even when blank.
    const json::Document blank = (kind == Pricelist ? PricelistItemDialog(nullptr).get_data()
                                                    : ClientDialog(nullptr).get_data());
    // Everything in edited comes from the allocator of expected, because the assignment below
    // moves it into that document without copying. The id is added last, as the saved record has
    // it after the dialog's fields and the files are compared by bytes.
    edited.CopyFrom(blank, expected.GetAllocator());
    edited["name"].SetString("renamed", expected.GetAllocator());
    edited.AddMember("id", 500, expected.GetAllocator());
    expected[100] = edited;
    QCOMPARE(read_bytes(work_file(kind)), QByteArray::fromStdString(json::write(expected, 4)));
    QVERIFY(read_bytes(work_file(kind)).contains("\"price\": 100\n")); // untouched: as read, not 100.0
    QCOMPARE(cell(*tab, 0, 0), QString("500"));
}

void TestMasterData::cancel_and_missing_selection_change_nothing()
{
    QFETCH(int, kind);
    write_bytes(work_file(kind), records_file(2));
    auto tab = make_tab(kind);

    // Nothing is selected in a new tab, so both calls must end at their warning. No dialog answer
    // is queued, as no dialog may open.
    tab->edit_record();
    tab->delete_record();
    QCOMPARE_BOXES(warning_box("Warning", info(kind).select_edit), warning_box("Warning", info(kind).select_delete));

    answer(reject());
    tab->add_record();
    select_row(*tab, 1);
    answer(reject());
    tab->edit_record();
    QCOMPARE(tab->records().Size(), 2u);
    QCOMPARE(cell(*tab, 1, kind == Pricelist ? 2 : 1), QString("n2")); // the name column
    // A rejected dialog must leave the file byte for byte as it was, after add as well as after
    // edit.
    QCOMPARE(read_bytes(work_file(kind)), records_file(2));
}

void TestMasterData::load_errors_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason"); // a part of the reason shown
    for (int kind : {Pricelist, Clients}) {
        const char* name = kind == Pricelist ? "pricelist" : "clients";
        QTest::addRow("%s, invalid JSON", name) << kind << QByteArray("[{\"id\": 1},") << "(at byte";
        // Without the mark this would be a valid empty list, so the mark alone makes the file
        // fail.
        QTest::addRow("%s, byte-order mark", name) << kind << QByteArray("\xEF\xBB\xBF[]") << "byte-order mark";
        // C3 opens a sequence of two bytes, but 28, an opening parenthesis, cannot be its second
        // byte.
        QTest::addRow("%s, invalid UTF-8", name) << kind << QByteArray("[{\"name\": \"\xC3\x28\"}]") << "not valid UTF-8";
        QTest::addRow("%s, not a list", name)
            << kind << QByteArray("{\"id\": 1}") << "does not hold a list of records (it holds an object)";
        // The message counts from 1: the number 5 has index 1 in the list and is reported as
        // record 2.
        QTest::addRow("%s, element not an object", name)
            << kind << QByteArray("[{\"id\": 1}, 5]") << "record 2 is not an object (it is a number)";
        // The two arguments are the halves of a list with one record, split where the value of its
        // name belongs.
        for (const HostileText& h : hostile_json_texts(R"([{"id": 1, "name": )", "}]"))
            QTest::addRow("%s, %s", name, h.name) << kind << h.text << h.reason;
    }
}

void TestMasterData::load_errors()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    write_bytes(work_file(kind), content);
    auto tab = make_tab(kind);
    const auto boxes = ui().take_boxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(int(boxes[0].kind), int(MessageBox::Kind::Warning));
    QCOMPARE(boxes[0].title, QString("Warning"));
    // Filling the placeholder with nothing leaves the fixed front of the message, such as "Error
    // loading pricelist: ". The reason is then looked for separately, since the rows give only a
    // part of it.
    const QString prefix = fill(info(kind).load_error, {""});
    QVERIFY2(boxes[0].text.startsWith(prefix) && boxes[0].text.contains(reason), qPrintable(boxes[0].text));
    // One bad element refuses the whole file: even where record 1 is good and only the second is
    // not an object, no record is kept.
    QCOMPARE(tab->records().Size(), 0u);
    QCOMPARE(tab->table->rowCount(), 0);
    QCOMPARE(tab->load_records(), false);
    QCOMPARE_BOXES(warning_box("Warning", boxes[0].text)); // the same warning again
    // Two failed loads must not have touched the file, so the user can still repair it.
    QCOMPARE(read_bytes(work_file(kind)), content);
}

void TestMasterData::broken_file_is_kept_aside_before_save()
{
    QFETCH(int, kind);
    // The list is sound up to the bare word oops, so there is content worth keeping although
    // nothing of it loads.
    const QByteArray broken = "[{\"name\": \"a whole list the user typed\"}, oops]";
    write_bytes(work_file(kind), broken);
    auto tab = make_tab(kind);
    // Takes the load warning off the list, so the next comparison sees only what the save shows.
    QCOMPARE_BOXES(starting(warning_box("Warning", fill(info(kind).load_error, {""})))); // the load warning

    answer(accept_with(info(kind).full_record));
    // The failed load left the list in memory empty, so this save writes a file with a single
    // record. The old bytes must be moved aside first or they would be lost.
    tab->add_record();
    const QStringList aside = QDir(env->work()).entryList({info(kind).file + ".unreadable-*"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    // The suffix is eight digits, a dash and six digits. The file name is escaped so that its dot
    // matches only a dot.
    QVERIFY(QRegularExpression("^" + QRegularExpression::escape(info(kind).file)
                               + "\\.unreadable-\\d{8}-\\d{6}$").match(aside[0]).hasMatch());
    QCOMPARE(read_bytes(env->work_file(aside[0])), broken);
    // Equal to the fixture, so the new record also got id 1: nothing from the unreadable file
    // counts for the numbering.
    QCOMPARE(read_bytes(work_file(kind)), read_bytes(fixture_path(info(kind).fixture)));
    QCOMPARE_BOXES(warning_box("Warning", "The unreadable content of " + info(kind).file + " was kept in "
                                              + aside[0] + "."));

    // The file now loads; later saves replace it without setting anything aside.
    answer(accept_with(info(kind).full_record));
    tab->add_record();
    QCOMPARE(QDir(env->work()).entryList({info(kind).file + ".unreadable-*"}, QDir::Files).size(), 1);
    QCOMPARE(tab->records().Size(), 2u);
}

void TestMasterData::failed_save_keeps_old_file_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("cause");
    for (int kind : {Pricelist, Clients}) {
        const char* name = kind == Pricelist ? "pricelist" : "clients";
        QTest::addRow("%s, read-only folder", name) << kind << "read-only";
        QTest::addRow("%s, full disk", name) << kind << "full";
    }
}

void TestMasterData::failed_save_keeps_old_file()
{
    QFETCH(int, kind);
    QFETCH(QString, cause);
    const QByteArray old = records_file(3);
    write_bytes(work_file(kind), old);
    auto tab = make_tab(kind);

    // Set up before the permissions are taken away, so the folder is writable again on every way
    // out, including a failed check or the skip, which both return early, and before cleanup
    // resets the environment.
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(env->work(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    // Declared outside the branch so that it lasts through the save and the checks after it. It
    // stays empty for the read-only rows.
    std::optional<FullDisk> full;
    if (cause == "read-only") {
        QVERIFY(QFile::setPermissions(env->work(), QFile::ReadOwner | QFile::ExeOwner));
        // Permission bits do not bind root, so after taking them away the test asks whether the
        // folder really refuses a write. If it does not, the save would succeed and there would be
        // nothing to check.
        if (access(qPrintable(env->work()), W_OK) == 0)
            QSKIP("running with privileges that write into a read-only folder (root); the full-disk row covers this");
    } else {
        full.emplace(16);
        QVERIFY(full->active());
    }

    answer(accept_with(info(kind).full_record));
    tab->add_record();
    // Only the front of the message is compared, as a reason follows it that differs with the
    // cause.
    QCOMPARE_BOXES(starting(critical_box("Error", fill(info(kind).save_error, {""}))));
    // The change stays on screen; the old file is whole and no temporary file is left.
    QCOMPARE(tab->table->rowCount(), 4);
    QCOMPARE(read_bytes(work_file(kind)), old);
    // Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
    // be found.
    QCOMPARE(QDir(env->work()).entryList(QDir::Files | QDir::Hidden), QStringList{info(kind).file});
}

void TestMasterData::refresh()
{
    QFETCH(int, kind);
    auto tab = make_tab(kind);
    // Written after the tab was built on a missing file, so the three rows can only come from the
    // refresh.
    write_bytes(work_file(kind), records_file(3));
    tab->refresh_records();
    QCOMPARE_BOXES(information_box("Success", info(kind).refreshed));
    QCOMPARE(tab->table->rowCount(), 3);

    write_bytes(work_file(kind), "not json");
    tab->refresh_records();
    QCOMPARE_BOXES(starting(warning_box("Warning", fill(info(kind).load_error, {""})))); // only the load warning
    // The three rows of the earlier load must go: after a failed refresh the table does not keep
    // showing the old records.
    QCOMPARE(tab->table->rowCount(), 0);
}

void TestMasterData::retranslate_keeps_page()
{
    QFETCH(int, kind);
    // 250 records make three pages, so page index 2 is the last one and starts with record 201.
    write_bytes(work_file(kind), records_file(250));
    auto tab = make_tab(kind);
    tab->next_page();
    tab->next_page();
    QVERIFY(set_language("de"));
    tab->retranslate_ui();
    QCOMPARE(tab->current_page(), 2);
    QCOMPARE(cell(*tab, 0, 0), QString("201"));
    QCOMPARE(tab->page_label->text(), page_text(3, 3, "Seite: {} von {}"));
    QCOMPARE(tab->prev_btn->text(), QString::fromUtf8("Zurück"));
    QCOMPARE(tab->table->horizontalHeaderItem(0)->text(), QString("ID"));
    QCOMPARE(tab->refresh_btn->text(), QString::fromUtf8("🔄 Aktualisieren"));
    // Every text follows; the page-size label and the title once kept the build's English.
    QCOMPARE(tab->items_per_page_label->text(), QString::fromUtf8("Einträge pro Seite:"));
    // make_tab chose the class by the same kind, so each cast fits its branch. The two labels
    // belong to one tab each and cannot be reached through RecordTableTab.
    if (kind == Clients)
        QCOMPARE(static_cast<ClientsTab&>(*tab).title_label->text(), QString("Kundenverwaltung"));
    else
        QCOMPARE(static_cast<PricelistTab&>(*tab).currency_label->text(),
                 QString::fromUtf8("Währung: USD"));
}

void TestMasterData::dialog_in_the_language_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("labels"); // in row order; those without a key stay English
    QTest::newRow("pricelist") << int(Pricelist) << "Preislistenartikel"
                               << QStringList{
                                      "Artikelnummer:", "Artikelbezeichnung:", "Beschreibung:", "Preis:", "Einheit:",
                                      "Einheitencode (UN/ECE):"};
    QTest::newRow("clients") << int(Clients) << "Kundendaten"
                             << QStringList{"Name:", "Firma:", "E-Mail:", "Telefon:", "Adresse:", "Ort:", "Land:",
                                    "Steuernummer:", "Registernummer:", "Bankverbindung:", "SWIFT:", "Anmerkungen:",
                                    "PLZ:", "Land (E-Rechnungen):", "Käuferreferenz:", "JBKJS (öffentliche Mittel):"};
}

void TestMasterData::dialog_in_the_language()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QStringList, labels);
    auto tab = make_tab(kind);
    // The tab was built in English and is not told about the change. The dialog must still be
    // German, as it takes its texts when add_record opens it.
    QVERIFY(set_language("de"));
    QStringList shown;
    answer([&](RecordDialog& dialog) {
        shown << dialog.windowTitle();
        auto* form = dialog.findChild<QFormLayout*>();
        // If no form layout is found, the loop is skipped and only the title is collected, so the
        // comparison at the end fails instead of the program crashing. The labels are gathered in
        // row order, so a moved row fails too.
        for (int row = 0; form && row < form->rowCount(); ++row)
            if (auto* label = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget()))
                shown << label->text();
        // Rejected, so that nothing is added or saved; the test only reads the texts.
        return int(QDialog::Rejected);
    });
    tab->add_record();
    QCOMPARE(shown, QStringList{title} + labels);
}

void TestMasterData::lenient_price_and_id()
{
    write_bytes(env->work_file("pricelist.json"), R"([
        {"name": "text price", "price": " 12.5", "id": "9"},
        {"name": "word price", "price": "abc", "id": null},
        {"name": "no price"},
        {"name": "number", "price": 3, "id": 2.0},
        {"name": "null price", "price": null, "id": 4}
    ])");
    PricelistTab tab;
    QStringList ids, prices;
    for (int r = 0; r < 5; ++r) {
        ids << cell(tab, r, 0);
        prices << cell(tab, r, 4);
    }
    // An id is shown as the file has it: the text "9" without quotes, 2.0 with its fraction. A
    // null or missing id leaves the cell empty.
    QCOMPARE(ids, (QStringList{"9", "", "", "2.0", "4"}));
    // A price given as text is read as a number, and the leading blank does no harm: " 12.5" shows
    // as $12.50. A word, null or a missing price counts as 0.
    QCOMPARE(prices, (QStringList{"$12.50", "$0.00", "$0.00", "$3.00", "$0.00"}));

    // Only the integer ids count: the next one is 5. Untouched odd values stay as they were.
    answer(accept_with(R"({"name": "new", "price": 1})"));
    tab.add_item();
    const json::Document saved = parse(read_bytes(env->work_file("pricelist.json")));
    // The highest integer id is 4. The text "9" does not raise the next id to 10, and 2.0 is a
    // floating-point number to RapidJSON.
    QCOMPARE(saved[5]["id"].GetInt(), 5);
    QCOMPARE(json::string_member(saved[0], "price"), std::string(" 12.5"));
    QCOMPARE(json::string_member(saved[0], "id"), std::string("9"));
    QVERIFY(saved[1]["id"].IsNull());

    // Editing the text price opens it as the number it reads as and stores a number.
    select_row(tab, 0);
    // Starts at a value that is not in the file, so a dialog that was never opened cannot pass for
    // one that showed 12.5.
    double opened = -1;
    answer([&opened](RecordDialog& dialog) {
        opened = dialog.get_data()["price"].GetDouble();
        return int(QDialog::Accepted);
    });
    tab.edit_item();
    QCOMPARE(opened, 12.5);
    const json::Document edited = parse(read_bytes(env->work_file("pricelist.json")));
    // Only the edited record changes its form: the add above left this price as text, and the edit
    // replaces it with a number.
    QVERIFY(edited[0]["price"].IsDouble());
    QCOMPARE(json::string_member(edited[0], "id"), std::string("9")); // kept as it was
}

void TestMasterData::price_column_follows_currency_and_stored_language_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("first"); // 1234.5 EUR
    QTest::addColumn<QString>("second"); // 2 EUR
    // The no-break space stands as a named character because in a literal it could not be told
    // from a plain space, which would fail the comparison.
    const QChar nbsp(0x00A0);
    QTest::newRow("en") << "en" << "€1,234.50" << "€2.00";
    QTest::newRow("de") << "de" << QString("1.234,50") + nbsp + "€" << QString("2,00") + nbsp + "€";
    // fr is not one of the languages with a built-in table, and its prices come out in the English
    // form.
    QTest::newRow("unlisted") << "fr" << "€1,234.50" << "€2.00";
}

void TestMasterData::price_column_follows_currency_and_stored_language()
{
    QFETCH(QString, language);
    QFETCH(QString, first);
    QFETCH(QString, second);
    write_bytes(env->work_file("pricelist.json"), R"([{"name": "a", "price": 1234.5, "id": 1}])");
    PricelistTab tab;
    QCOMPARE(cell(tab, 0, 4), QString("$1,234.50"));

    // Only the stored setting changes; set_language is not called. This separates the two: the
    // prices follow the stored language while the labels stay in the language of the interface.
    QVERIFY(config().set("language", language.toStdString()).ok);
    // The currency change reads the file again: a record added meanwhile shows up.
    write_bytes(env->work_file("pricelist.json"),
                R"([{"name": "a", "price": 1234.5, "id": 1}, {"name": "b", "price": 2, "id": 2}])");
    tab.set_currency("EUR");
    QCOMPARE(tab.currency(), QString("EUR"));
    QCOMPARE(tab.currency_label->text(), QString("Currency: EUR")); // the interface is still English
    QCOMPARE(tab.table->rowCount(), 2);
    QCOMPARE(cell(tab, 0, 4), first);
    QCOMPARE(cell(tab, 1, 4), second);
}

void TestMasterData::clients_ignore_currency()
{
    write_bytes(env->work_file("clients.json"), records_file(2));
    ClientsTab tab;
    tab.next_page();
    // The file grows behind the tab's back. If the currency change read it again, the table would
    // show a full page of 100 rows instead of 2.
    write_bytes(env->work_file("clients.json"), records_file(150));
    tab.set_currency("EUR");
    QCOMPARE(tab.table->rowCount(), 2); // not read again
    QCOMPARE(tab.get_clients_data().Size(), 2u);
}


// The e-invoice's keys follow a record's others, and only when given: a
// record of an earlier version is written back as it was.
void TestMasterData::einvoice_fields_only_when_given()
{
    ClientDialog client(nullptr);
    client.load_data(parse(R"({"name": "Kupac", "country": "Srbija", "zip_code": "11000", "country_code": "RS",)"
                           R"( "buyer_reference": "JN-JBKJS:12345"})"));
    const json::Document data = client.get_data();
    QStringList keys;
    for (const auto& member : data.GetObject())
        keys << member.name.GetString();
    // Takes the last three keys, so the e-invoice's keys must come after the others and in this
    // order.
    QCOMPARE(keys.mid(keys.size() - 3), (QStringList{"zip_code", "country_code", "buyer_reference"}));
    QCOMPARE(QString::fromStdString(json::string_member(data, "country_code")), QString("RS"));
    // A field left blank is not written as an empty string; its key is missing altogether.
    QVERIFY(!json::member(ClientDialog(nullptr).get_data(), "country_code"));

    PricelistItemDialog product(nullptr);
    QVERIFY(!json::member(product.get_data(), "unit_code"));
    product.load_data(parse(R"({"name": "Rad", "unit": "h", "unit_code": "hur"})"));
    // The unit code is turned into capitals on the way through the dialog: hur goes in and HUR
    // comes out.
    QCOMPARE(QString::fromStdString(json::string_member(product.get_data(), "unit_code")), QString("HUR"));
}

TILLORY_TEST_MAIN(TestMasterData)
#include "tst_master_data.moc"
