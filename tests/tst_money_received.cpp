// Money received and owed: an advance is what was received, to the cent and in
// exact decimals; a payment goes into the record's own text and changes nothing
// else; what is owed adds up over invoices, advances, payments and credit notes.
#include "invoice_lines.h"
#include "tab_fixture.h"
#include "test_env.h"

#include "gui/tabs/document_step_dialog.h"
#include "gui/tabs/invoice_tab.h"
#include "invoice/document_flow.h"
#include "invoice/document_kind.h"
#include "invoice/document_money.h"
#include "invoice/invoice_files.h"
#include "invoice/invoice_totals.h"
#include "invoice/ledger.h"
#include "invoice/saved_invoices.h"

#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <numeric>

namespace {

// A saved invoice record written by hand: no invoice date, a key of its own,
// its total typed as 10.80, no payments.
const QByteArray hand_written = R"({
    "invoice_number": "INV-2027-001",
    "client": "Ann - Acme",
    "items": [
        {"name": "Tea", "quantity": 1, "price": 10.00, "discount": 0, "tax": 8}
    ],
    "total": 10.80,
    "currency": "EUR",
    "kind": "invoice",
    "order_reference": "PO-77"
})";

// Taking the boxes also empties the store: record_payment_asks calls this twice, and the second
// list holds just the box shown since the first call.
QStringList boxes()
{
    QStringList shown;
    for (const MessageBox::Shown& box : ui().take_boxes())
        shown << box.text;
    return shown;
}

// Queues the answer to the next DocumentStepDialog, so it has to be called before the step that
// opens the dialog. The lambda copies amount and date, because it runs after this function has
// returned.
void pay(double amount, const QDate& date)
{
    ui().queue_dialog(answer_dialog<DocumentStepDialog>([=](DocumentStepDialog& d) {
        d.amount_spin->setValue(amount);
        d.date_edit->setDate(date);
        return QDialog::Accepted;
    }));
}

// The decimals a number is written with in a file.
int written_decimals(double value)
{
    // Counts the decimals in the JSON writer's own text, so a binary tail counts as well: 46.3 has
    // one decimal, 46.300000000000004 has fifteen. Without the trim below, a whole yen price
    // written as "20.0" would count as having one.
    std::string text = json::write(json::Value(value), 0);
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
        text.resize(text.size() - 2); // a whole number, written with its ".0"
    // For "46.3" the size is 4 and the point is at 2, so 4 - 2 - 1 = 1 decimal.
    const size_t point = text.find('.');
    return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

} // namespace

// Qt Test runs each private slot as a test; a slot with the suffix _data fills the table for the
// slot of the same name. Column names and types there must match the QFETCH lines.
class TestMoneyReceived : public QObject {
    Q_OBJECT
private slots:
    // Random proformas in four currencies and eight rates: every advance comes
    // to what was received, priced in the currency's decimals at most.
    void advance_is_what_was_received()
    {
        // A fixed seed: a round that fails, fails again with the same figures, and its number is
        // in the proforma's "P-" name.
        QRandomGenerator random(20270301);
        // The currencies differ in their decimals: the yen has no minor unit in ISO 4217, the
        // Kuwaiti dinar has three places. The checks therefore go by money_places and not by a
        // fixed two.
        const QString currencies[] = {"EUR", "RSD", "JPY", "KWD"};
        const double rates[] = {0, 5, 7, 8, 10, 19, 20, 21};
        for (int round = 0; round < 400; ++round) {
            Invoice proforma = Invoice::blank(QDate(2027, 3, 1));
            proforma.number = "P-" + QString::number(round);
            proforma.currency = currencies[random.bounded(4)];
            const int places = money_places(proforma.currency);
            // n is drawn once, in the loop's initializer, giving one to four lines. Each has a
            // quantity of 1 to 20, a price of 0.00 to 999.99, a discount of 0, 5 or 10 and one of
            // the eight rates.
            for (int l = 0, n = 1 + random.bounded(4); l < n; ++l)
                proforma.lines.push_back(invoice_line("L", 1 + random.bounded(20), random.bounded(100000) / 100.0,
                                                      random.bounded(3) * 5, rates[random.bounded(8)]));
            // The total is in whole minor units. It can be zero, since a price may be drawn as 0;
            // nothing could be received against such a proforma, and bounded() below needs a bound
            // above zero.
            const long long total = money_totals(proforma.lines, proforma.currency).total;
            if (total <= 0)
                continue;
            // From one minor unit up to the whole total, both included. The cap keeps the cast
            // within quint32; the largest total these lines can reach, below 100 million minor
            // units, stays under it.
            const long long received = 1 + random.bounded(static_cast<quint32>(std::min<long long>(total, 1 << 30)));
            const double amount = Money{received, places}.value();
            const Invoice advance = advance_invoice_from_proforma(proforma, amount, QDate(2027, 3, 2), "Advance");
            QVERIFY2(!advance.lines.empty(), qPrintable(proforma.currency + " " + QString::number(amount)));
            // Both sides are integers in minor units, so an advance that is one cent off fails
            // here with no tolerance.
            QCOMPARE(money_totals(advance).total, received); // by the advance's own rounding
            QCOMPARE(advance.payments.size(), size_t(1));
            QCOMPARE(advance.payments[0].amount, amount);
            // A price has two decimals at most even where the currency has three, while a line's
            // total may use all of the currency's places. On failure the price is printed with 17
            // digits, enough to show a binary tail.
            for (const InvoiceLine& line : advance.lines) {
                QVERIFY2(written_decimals(line.price) <= std::min(places, 2), qPrintable(QString::number(line.price, 'g', 17)));
                QVERIFY(written_decimals(line.total) <= places);
            }
        }
    }

    // Each row is one proforma line of quantity 1 without discount. The expected prices are joined
    // by a space, so two figures in the last column mean two lines in the advance.
    void advance_examples_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("price");    // one line of the proforma
        QTest::addColumn<double>("received");
        QTest::addColumn<QString>("prices");  // the advance's
        // 20,000 / 1.20 = 16,666.666…, rounded to 16,666.67; its tax of 3,333.334 rounds to
        // 3,333.33, and the two add up to 20,000.00 again.
        QTest::newRow("20,000 RSD at 20 %") << "RSD" << 20.0 << 30000.0 << 20000.0 << "16666.67";
        // 50 / 1.08 = 46.296…, rounded to 46.30; the tax of 3.704 rounds to 3.70, which gives
        // 50.00.
        QTest::newRow("50.00 at 8 %") << "EUR" << 8.0 << 100.0 << 50.0 << "46.3";
        // With the tax rounded to the cent, a price of 0.02 comes to 0.02 and one of 0.03 to 0.04.
        // No single price gives 0.03, hence the two prices.
        QTest::newRow("no single price: a second line") << "EUR" << 20.0 << 100.0 << 0.03 << "0.02 0.01";
    }
    void advance_examples()
    {
        QFETCH(QString, currency);
        QFETCH(double, rate);
        QFETCH(double, price);
        QFETCH(double, received);
        QFETCH(QString, prices);
        Invoice proforma = Invoice::blank(QDate(2027, 3, 1));
        proforma.number = "P-1";
        proforma.currency = currency;
        proforma.lines = {invoice_line("Work", 1, price, 0, rate)};
        Invoice advance = advance_invoice_from_proforma(proforma, received, QDate(2027, 3, 2), "Advance");
        QStringList got;
        for (const InvoiceLine& line : advance.lines)
            got << QString::fromStdString(json::write(json::Value(line.price), 0)).remove(QRegularExpression("\\.0$"));
        QCOMPARE(got.join(' '), prices);
        TestEnv env;
        // The record's file name is made from this number, so it has to agree with the path read
        // back below.
        advance.number = "ADV-2027-001";
        QVERIFY(save_invoice_record(advance, nullptr));
        // What was written reads back as written: no binary tails, no change.
        StoredInvoice stored;
        QVERIFY(read_stored_invoice(env.work_file("invoice_ADV-2027-001.json"), stored));
        // An empty list of changes means the reader took every figure as it was written. The
        // search for a run of zeros then looks at the raw bytes, where a price such as
        // 46.300000000000004 would show.
        QVERIFY(stored.changes.isEmpty());
        QVERIFY(!read_bytes(env.work_file("invoice_ADV-2027-001.json")).contains("00000000"));
    }

    // An advance is money received within its proforma: above it refused, the
    // next one proposed what is left.
    void advance_within_its_proforma()
    {
        TestEnv env;
        write_sources(env);
        // The clock is fixed so that the run doesn't depend on the day; the advance's number
        // expected below has the year 2027 in it.
        FixedClock clock(QDateTime(QDate(2027, 3, 1), QTime(12, 0)));
        InvoiceTab tab;
        // The item's dialog is answered from a queue, so the answer goes in before the click that
        // opens it.
        queue_item(0, 1, 0, 8); // 10.80
        tab.add_item_btn->click();
        tab.invoice_number->setText("P-1");
        tab.save_btn->click();
        // Queues an amount for the next step dialog. The proposed amount is read before setValue
        // overwrites it; the pointer is copied into the lambda, so what it points to must live
        // until the dialog has run.
        const auto advance = [](double amount, double* proposed = nullptr) {
            ui().queue_dialog(answer_dialog<DocumentStepDialog>([=](DocumentStepDialog& d) {
                if (proposed)
                    *proposed = d.amount_spin->value();
                d.amount_spin->setValue(amount);
                return QDialog::Accepted;
            }));
        };
        // 500 is above the 10.80 of the proforma and 0 is no money at all. Both are refused, and
        // the tab still holds the proforma afterwards.
        advance(500);
        tab.make_advance_btn->click();
        advance(0);
        tab.make_advance_btn->click();
        QCOMPARE(tab.invoice().kind, DocumentKind::Proforma);
        advance(4);
        tab.make_advance_btn->click();
        tab.save_btn->click(); // ADV-2027-001 of 4.00
        // With 4.00 of the 10.80 received, 6.80 is left, and the dialog has to offer that before
        // the test sets it.
        double proposed = 0;
        advance(6.8, &proposed);
        // The tab now shows the advance, so the proforma is named by its file and not taken from
        // the tab.
        tab.make_document(DocumentKind::AdvanceInvoice, env.work_file("invoice_P-1.json"));
        QCOMPARE(proposed, 6.8);
        QCOMPARE(tab.total_label->text(), QString("$6.80"));
        // The boxes in the order they came: a save, the two refusals, a save. The two advances
        // that were accepted showed none.
        QCOMPARE(boxes(), (QStringList{"Invoice saved as invoice_P-1.json",
                                       "An advance invoice documents money received against proforma P-1: at most "
                                       "$10.80 is left to receive.",
                                       "The amount received must be above zero.",
                                       "Invoice saved as invoice_ADV-2027-001.json"}));
    }

    // A price an earlier version wrote with a binary tail is the same figure: no change.
    void binary_tails_read_as_their_figure()
    {
        TestEnv env;
        // The stored total fits the figure without its tail: 46.30 and 8 % tax of 3.70 make 50.00.
        // So the tail is the one thing here that could be told as a change.
        write_bytes(env.work_file("invoice_ADV-1.json"),
                    R"({"invoice_number": "ADV-1", "items": [{"name": "A", "quantity": 1,
                        "price": 46.300000000000004, "tax": 8, "total": 50.0}], "kind": "advance_invoice"})");
        StoredInvoice stored;
        QVERIFY(read_stored_invoice(env.work_file("invoice_ADV-1.json"), stored));
        QVERIFY(stored.changes.isEmpty());
        QCOMPARE(stored.lines[0].price, 46.3);
    }

    // The payment goes into the file's own text: every other byte stays.
    void payment_changes_only_the_payments_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // The result is compared byte for byte, so the entry has the indentation the file must
        // get: fields at twelve spaces, the closing brace at eight. The first line's eight spaces
        // are added where the entry is put in.
        const QByteArray entry = R"({
            "date": "2027-03-05",
            "amount": 5.5,
            "note": "cash"
        })";
        QByteArray with_payments = hand_written;
        // A closing brace at the start of a line occurs once in the record, at its very end, so
        // this replaces nothing else.
        with_payments.replace("\n}", ",\n    \"payments\": [\n        " + entry + "\n    ]\n}");
        QTest::newRow("no payments yet") << hand_written << with_payments;
        QByteArray empty_list = hand_written;
        // Here the list stands between two other fields, so the entry has to go in where the list
        // is and the "notes" after it have to stay.
        empty_list.replace("\"PO-77\"", "\"PO-77\",\n    \"payments\": [],\n    \"notes\": \"n\"");
        QByteArray filled = empty_list;
        filled.replace("\"payments\": []", "\"payments\": [\n        " + entry + "\n    ]");
        QTest::newRow("an empty list") << empty_list << filled;
        // The second payment equals the first in date, amount and note. It is added as an entry of
        // its own and not taken for a duplicate.
        QByteArray one = with_payments;
        QByteArray two = with_payments;
        two.replace(entry + "\n    ]", entry + ",\n        " + entry + "\n    ]");
        QTest::newRow("a second payment") << one << two;
    }
    void payment_changes_only_the_payments()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        TestEnv env;
        const QString path = env.work_file("invoice_INV-2027-001.json");
        write_bytes(path, before);
        QVERIFY(add_payment(path, {QDate(2027, 3, 5), 5.5, "cash"}));
        QCOMPARE(read_bytes(path), after);
        QVERIFY(!add_payment(path, {QDate(2027, 3, 5), 0, {}})); // zero is no payment
        // The refused payment must leave the file with the bytes it had after the first one.
        QCOMPARE(read_bytes(path), after);
    }

    // A negative payment in a file is a change, not a payment.
    void negative_payment_is_a_change()
    {
        TestEnv env;
        QByteArray record = hand_written;
        // The negative entry is put into the file by hand, so this tests the reader and not
        // add_payment.
        record.replace("\n}", ",\n    \"payments\": [{\"date\": \"2027-03-05\", \"amount\": -50}]\n}");
        write_bytes(env.work_file("invoice_INV-2027-001.json"), record);
        StoredInvoice stored;
        QVERIFY(read_stored_invoice(env.work_file("invoice_INV-2027-001.json"), stored));
        QVERIFY(stored.payments.empty());
        QCOMPARE(change_texts(stored.changes), QStringList{"payments entry 1: amount -50 is below zero; left out"});
        // The list has to leave the entry out too: counted, it would make the amount paid -50 and
        // raise what is still due.
        const std::vector<SavedInvoice> listed = list_saved_invoices(env.work());
        QCOMPARE(listed.size(), size_t(1));
        QCOMPARE(listed[0].paid, 0.0);
    }

    // Record Payment: zero refused; more than is due, or a date before the
    // document, asked (No keeps the record as it is).
    void record_payment_asks()
    {
        TestEnv env;
        write_sources(env);
        FixedClock clock(QDateTime(QDate(2027, 3, 10), QTime(12, 0)));
        write_bytes(env.work_file("invoice_INV-2027-001.json"), hand_written);
        // The hand-written record has no invoice date. It gets one here, so that a payment can be
        // dated before the document.
        QByteArray dated = hand_written;
        dated.replace("\"client\"", "\"invoice_date\": \"2027-03-01\",\n    \"client\"");
        write_bytes(env.work_file("invoice_INV-2027-001.json"), dated);
        InvoiceTab tab;
        const QString path = env.work_file("invoice_INV-2027-001.json");
        // Zero is refused outright, so no answer is queued for it; the two payments after it each
        // need a No for their question.
        pay(0, QDate(2027, 3, 10));
        tab.record_payment(path);
        pay(500, QDate(2027, 3, 10));
        ui().queue_answer(QMessageBox::No);
        tab.record_payment(path);
        // 10.8 is exactly what is due, so the date is the one thing left to ask about.
        pay(10.8, QDate(2024, 1, 1));
        ui().queue_answer(QMessageBox::No);
        tab.record_payment(path);
        QCOMPARE(read_bytes(path), dated);
        QCOMPARE(boxes(), (QStringList{"A payment is an amount received, above zero.",
                                       "€500.00 is more than the €10.80 still due on INV-2027-001. Record it all the same?",
                                       "The payment's date, 01/01/2024, is before the date of INV-2027-001 "
                                       "(03/01/2027). Record it all the same?"}));
        // Within the 10.80 due and dated after the document: nothing is asked, and the one box
        // says that the payment was recorded.
        pay(4, QDate(2027, 3, 10));
        tab.record_payment(path);
        QCOMPARE(boxes(), QStringList{"The payment was recorded in invoice_INV-2027-001.json."});
        StoredInvoice stored;
        QVERIFY(read_stored_invoice(path, stored));
        QCOMPARE(stored.payments.size(), size_t(1));
        QVERIFY(read_bytes(path).contains("\"order_reference\": \"PO-77\""));
    }

    // What is owed: invoices and advance invoices less their payments and
    // credit notes; a proforma offered or invoiced, never owed; a credit note a credit.
    void owed_adds_up_data()
    {
        // A "-" in the third place stands for no document it is based on. An empty owed text means
        // that the sums have no entry at all, not an entry of zero.
        QTest::addColumn<QStringList>("records"); // kind number based_on total paid [advances deducted]
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QString>("owed");        // per currency, minor units: EUR
        const QDate today(2027, 3, 10);
        QTest::newRow("a proforma and its invoice") << QStringList{"proforma P-1 - 48.60 0", "invoice I-1 P-1 48.60 0"}
                                                    << QStringList{"invoiced", "unpaid"} << "4860";
        QTest::newRow("a credit note") << QStringList{"invoice I-1 P-1 10.80 0", "credit_note C-1 I-1 10.80 0"}
                                       << QStringList{"credited", "credit"} << "";
        // 20 less the credit of 5 leaves 15, and 20 less the 15 paid leaves 5: 20.00 in all, or
        // 2000 minor units. A part credited counts as partly paid, even with no payment.
        QTest::newRow("credited in part, the rest paid")
            << QStringList{"invoice I-1 P-1 20 0", "credit_note C-1 I-1 5 0", "invoice I-2 P-2 20 15"}
            << QStringList{"partly_paid", "credit", "partly_paid"} << "2000";
        // The payment had already settled the invoice, so the whole credit of 10.80 is owed to the
        // client and the sum is negative.
        QTest::newRow("paid, then credited: owed back")
            << QStringList{"invoice I-1 P-1 10.80 10.80", "credit_note C-1 I-1 10.80 0"}
            << QStringList{"credited", "credit"} << "-1080";
        // The final invoice owes 100 - 30 = 70. The advance is paid in full and adds nothing, and
        // the proforma isn't counted beside its invoice.
        QTest::newRow("an advance and the final invoice")
            << QStringList{"proforma P-1 - 100 0", "advance_invoice A-1 P-1 30 30", "invoice I-1 P-1 100 0 30"}
            << QStringList{"invoiced", "paid", "unpaid"} << "7000";
        QTest::newRow("a proforma past its due date is offered") << QStringList{"proforma P-1 - 5 0"}
                                                                 << QStringList{"offered"} << "";
    }
    void owed_adds_up()
    {
        QFETCH(QStringList, records);
        QFETCH(QStringList, statuses);
        QFETCH(QString, owed);
        std::vector<SavedInvoice> saved;
        for (const QString& text : records) {
            const QStringList f = text.split(' ');
            SavedInvoice s;
            // The result is dereferenced unchecked, so a row's first word must be a kind key that
            // kind_from_key knows.
            s.kind = *kind_from_key(f[0]);
            s.number = f[1];
            s.based_on = f[2] == "-" ? QString() : f[2];
            s.currency = "EUR";
            s.total = f[3].toDouble();
            s.paid = f[4].toDouble();
            // Total less payments and advances deducted, for example 100 - 0 - 30 = 70. Credit
            // notes aren't taken off here; that is left to the functions under test.
            s.due = f[3].toDouble() - f[4].toDouble() - (f.size() > 5 ? f[5].toDouble() : 0);
            // A hundred days on is 11 April 2027, after the 10 March passed below, so no invoice
            // here is overdue.
            s.due_date = QDate(2027, 1, 1).addDays(f[0] == "proforma" ? 0 : 100); // a proforma's has passed
            saved.push_back(s);
        }
        const std::vector<Standing> standing = standings(saved, QDate(2027, 3, 10));
        QStringList got;
        for (const Standing& s : standing)
            got << status_key(s.status);
        QCOMPARE(got, statuses);
        // owed_per_currency sums the rows whose indexes it is given; 0, 1, 2 and so on stands for
        // the whole list.
        std::vector<int> all(saved.size());
        std::iota(all.begin(), all.end(), 0);
        const QMap<QString, long long> sums = owed_per_currency(saved, standing, all);
        QCOMPARE(sums.isEmpty() ? QString() : QString::number(sums.value("EUR")), owed);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included here,
// after the class.
TILLORY_TEST_MAIN(TestMoneyReceived)
#include "tst_money_received.moc"
