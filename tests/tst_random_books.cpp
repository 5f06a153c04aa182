// A random run of the books: more than a thousand document steps (proformas
// saved, invoices, advance invoices and credit notes made and saved, payments
// recorded, the tab started again, a process writing records killed with
// SIGKILL), answered as a user might, the questions said yes or no at random.
// After it, what the program says is owed equals a sum worked out here from
// the records themselves, every credit note and advance stays within its
// document, every record reads as saved and every seal verifies.
#include "test_env.h"
#include "tab_fixture.h"

#include "cli/verify_command.h"
#include "gui/tabs/document_step_dialog.h"
#include "gui/tabs/invoice_item_dialog.h"
#include "gui/tabs/invoice_items_table.h"
#include "gui/tabs/invoice_tab.h"
#include "invoice/document_flow.h"
#include "invoice/document_kind.h"
#include "invoice/document_rules.h"
#include "invoice/invoice_files.h"
#include "invoice/invoice_numbers.h"
#include "invoice/ledger.h"
#include "invoice/saved_invoices.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

// The one day everything here happens on: both processes fix their clocks to noon of it, and the
// standings, payments and step dates are reckoned from it.
const QDate today(2027, 6, 15);

// ---- an independent count of the money, from the records' own members ----

__int128 half_away(__int128 n, __int128 d) { return n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d)); }

// Reads a number as a whole count of 10^-places by moving characters rather than multiplying a
// double, so no binary rounding enters the count. A missing or non-numeric value counts as 0.
long long digits_of(const json::Value* v, int places)
{
    if (!v || !v->IsNumber())
        return 0;
    // The shortest text of the number, as typed, in 10^-places.
    const std::string text = json::write(*v, 0);
    const size_t point = text.find('.');
    const std::string whole = text.substr(0, point), fraction = point == std::string::npos ? "" : text.substr(point + 1);
    // The fraction is padded with zeros, then cut to the wanted places: 12.5 at 2 places gives
    // "12" and "50", so 1250. Digits past those places are dropped, not rounded.
    std::string scaled = whole + (fraction + std::string(size_t(places), '0')).substr(0, size_t(places));
    return std::stoll(scaled);
}

// Decimal places of the currency's smallest unit; every amount counted here is a whole number of
// those units, cents for USD and yen for JPY.
int places_of(const QString& currency) { return currency == "JPY" ? 0 : 2; }

// A record's total by the rule the issue states: each line's net rounded, each
// rate's VAT on its net sum rounded once (or each line's, for per_line records).
long long record_total(const json::Value& record)
{
    const QString currency = QString::fromStdString(json::string_member(record, "currency"));
    const int places = places_of(currency);
    const bool per_line = json::string_member(record, "tax_rounding") == "per_line";
    QMap<long long, long long> base_by_rate;
    long long total = 0;
    for (const json::Value& item : (*json::member(record, "items")).GetArray()) {
        // Quantity in thousandths, price in hundredths, discount and tax in tenths of a percent:
        // 20 % is 200.
        const __int128 q = digits_of(json::member(item, "quantity"), 3), p = digits_of(json::member(item, "price"), 2);
        const __int128 d = digits_of(json::member(item, "discount"), 1), t = digits_of(json::member(item, "tax"), 1);
        __int128 scale = 1;
        for (int i = 0; i < places; ++i)
            scale *= 10;
        // The units multiply to 1000 × 100 × 1000 = 10^8, which the division takes out, while
        // scale brings the result to the currency's smallest unit. 1.5 × 2.50 less 5 % is 1500 ×
        // 250 × 950 × 100 / 10^8 = 356.25, so 356 cents. 128 bits leave room for the product
        // before it is divided.
        const long long base = static_cast<long long>(half_away(q * p * (1000 - d) * scale, 100000000));
        if (per_line)
            total += base + static_cast<long long>(half_away(__int128(base) * t, 1000));
        else
            base_by_rate[static_cast<long long>(t)] += base;
    }
    // Rounding once per rate can differ from rounding per line: two lines of 13 cents at 20 % give
    // 26 × 0.2 = 5.2, so 5, where per line each gives 2.6, so 3, and together 6.
    for (auto it = base_by_rate.cbegin(); it != base_by_rate.cend(); ++it)
        total += it.value() + static_cast<long long>(half_away(__int128(it.value()) * it.key(), 1000));
    return total;
}

// What the records add up to: the money owed by currency, in smallest units, beside the rules
// found broken. An empty faults list means the folder passed.
struct Counted {
    QMap<QString, long long> owed;
    QStringList faults; // what breaks the books' word
    int records = 0;
};

// Works in two passes: the files are first reduced to plain records, then matched by based_on and
// number, because a credit note or an advance may be listed before or after the document it
// belongs to.
Counted count_records(const QString& folder)
{
    Counted c;
    struct Record {
        QString kind, number, based_on, currency;
        long long total = 0, paid = 0, advances = 0;
    };
    QList<Record> records;
    for (const QString& name : QDir(folder).entryList({"invoice_*.json"}, QDir::Files)) {
        json::Document doc;
        // A file cut short by a killed writer would show up here as a fault, so the run also tests
        // that a record is either whole or absent.
        if (!json::parse(read_bytes(folder + '/' + name).toStdString(), doc) || !doc.IsObject()) {
            c.faults << name + " does not parse";
            continue;
        }
        StoredInvoice stored;
        // Reads the same file through the program's own reader as well; a record it refuses, or
        // reports changes in, is a fault even though its JSON parses.
        if (!read_stored_invoice(folder + '/' + name, stored) || !stored.changes.isEmpty())
            c.faults << name + " does not read as saved";
        Record r;
        // A record without a kind is taken as a proforma, which keeps it out of the sums owed and
        // of the seal check below.
        r.kind = QString::fromStdString(json::string_member(doc, "kind", "proforma"));
        r.number = QString::fromStdString(json::string_member(doc, "invoice_number"));
        r.based_on = QString::fromStdString(json::string_member(doc, "based_on"));
        r.currency = QString::fromStdString(json::string_member(doc, "currency"));
        r.total = record_total(doc);
        const int places = places_of(r.currency);
        if (const json::Value* payments = json::member(doc, "payments"); payments && payments->IsArray())
            for (const json::Value& p : payments->GetArray())
                r.paid += digits_of(json::member(p, "amount"), places);
        if (const json::Value* advances = json::member(doc, "advances"); advances && advances->IsArray())
            for (const json::Value& a : advances->GetArray())
                r.advances += digits_of(json::member(a, "amount"), places);
        if (r.kind != "proforma" && (!doc.HasMember("seal") || r.number.isEmpty()))
            c.faults << name + " is issued without a seal or a number";
        records << r;
        ++c.records;
    }
    for (const Record& r : records) {
        if (r.kind != "invoice" && r.kind != "advance_invoice")
            continue;
        // Credit note totals are added as positive amounts, then taken off what is owed. Crediting
        // exactly the whole total is allowed; one unit more is a fault.
        long long credited = 0;
        for (const Record& note : records)
            if (note.kind == "credit_note" && note.based_on == r.number)
                credited += note.total;
        if (credited > r.total)
            c.faults << r.number + " is credited beyond its total";
        // An invoice of 120.00 with 30.00 in advances, 40.00 paid and 10.00 credited leaves 40.00.
        // An advance invoice is owed in its own right until paid, so the final invoice must take
        // it off or the sum would be counted twice.
        c.owed[r.currency] += r.total - r.advances - r.paid - credited;
    }
    for (const Record& p : records) {
        if (p.kind != "proforma")
            continue;
        long long advanced = 0;
        for (const Record& a : records)
            if (a.kind == "advance_invoice" && a.based_on == p.number)
                advanced += a.total;
        if (advanced > p.total)
            c.faults << p.number + " has advances beyond its total";
    }
    // The result is compared as a whole map, where a settled currency kept at 0 would differ from
    // one left out. erase returns the next entry, so the loop moves on only when it keeps one.
    for (auto it = c.owed.begin(); it != c.owed.end();)
        it = it.value() == 0 ? c.owed.erase(it) : std::next(it);
    return c;
}

// The program's own answer to the same question, over every saved document in the folder; the
// indexes in all pick rows of saved, and standings must come from that same list.
QMap<QString, long long> program_owed(const QString& folder)
{
    const std::vector<SavedInvoice> saved = list_saved_invoices(folder);
    std::vector<int> all;
    for (size_t i = 0; i < saved.size(); ++i)
        all.push_back(int(i));
    return owed_per_currency(saved, standings(saved, today), all);
}

// ---- the process killed while it writes records ----

// Pays and credits the folder's invoices through the core, as fast as it can,
// until it is killed.
int run_writer(const QString& folder, quint32 seed)
{
    // save_document_record below is given no folder, unlike the other calls, so the working
    // directory is set to the folder first.
    QDir::setCurrent(folder);
    FixedClock clock(QDateTime(today, QTime(12, 0)));
    QRandomGenerator random(seed);
    for (;;) {
        // Listed afresh each round, so that the notes and payments written in earlier rounds count
        // when the room for the next credit is worked out.
        std::vector<SavedInvoice> saved = list_saved_invoices(folder);
        std::vector<SavedInvoice> issued;
        for (const SavedInvoice& s : saved)
            if (s.readable && (s.kind == DocumentKind::Invoice || s.kind == DocumentKind::AdvanceInvoice))
                issued.push_back(s);
        // With nothing issued yet there is nothing to pay or credit, and the writer ends by itself
        // before it is killed.
        if (issued.empty())
            return 0;
        const SavedInvoice& chosen = issued[random.bounded(quint32(issued.size()))];
        StoredInvoice stored;
        if (!read_stored_invoice(chosen.path, stored) || !stored.changes.isEmpty())
            continue;
        const Invoice invoice = stored_document(stored, today, "USD", "Universal");
        if (random.bounded(2) == 0) {
            // Between 1.00 and 5.99, in steps of a hundredth.
            add_payment(chosen.path, {today, 1 + random.bounded(500) / 100.0, "writer"});
            continue;
        }
        Invoice note = credit_note_for(invoice, today);
        const std::vector<Invoice> others = documents_made_from(invoice.number, DocumentKind::CreditNote, saved);
        // The note starts from what earlier credit notes leave of the invoice; an invoice with no
        // lines left is passed over.
        note.lines = credit_room(invoice, others);
        if (note.lines.empty())
            continue;
        note.lines.resize(1);
        // Half the quantity to three decimals: 3 becomes 1.5. The floor of 0.001 keeps the line
        // from falling to zero.
        note.lines[0].quantity = std::max(0.001, std::round(note.lines[0].quantity * 500) / 1000);
        note.number = next_saved_invoice_number(folder, default_number_pattern(DocumentKind::CreditNote), today);
        // The rule a save keeps: within what the invoice holds, its lines and amounts.
        if (!credit_refusal(note, invoice, others))
            save_document_record(note, nullptr);
    }
}

// ---- the run through the window's seams ----

class Run {
public:
    // The hooks go in before start(), so that a box or dialog raised while the first tab is set up
    // already reaches this run.
    Run(const TestEnv& env, quint32 seed) : env(env), random(seed)
    {
        MessageBox::set_hook([this](const MessageBox::Shown& box) { return answer(box); });
        DialogRunner::set_hook([this](QDialog& dialog) { return fill(dialog); });
        start();
    }
    // Both hooks capture this, so they must be replaced before the object goes. The tab itself is
    // destroyed after this body, as members are.
    ~Run() { ui().install(); }

    // Read by the test once the steps are done. Refusals are warnings and are only counted;
    // anything in unexpected fails the test.
    int questions = 0, refusals = 0, kills = 0;
    QStringList unexpected;

    void step()
    {
        // The ranges are percentages: a quarter of the steps pay and 3 in 100 kill a writer, about
        // 33 in 1100 steps.
        switch (random.bounded(100)) {
        case 0 ... 19: new_proforma(); break;
        case 20 ... 34: make(DocumentKind::Invoice, DocumentKind::Proforma); break;
        case 35 ... 44: make(DocumentKind::AdvanceInvoice, DocumentKind::Proforma); break;
        case 45 ... 59: make(DocumentKind::CreditNote, DocumentKind::Invoice); break;
        case 60 ... 84: pay(); break;
        case 85 ... 91: tab->save_btn->click(); break; // a save of whatever the form holds
        case 92 ... 96: restart(); break;
        default: kill_a_writer(); break;
        }
    }

private:
    void start()
    {
        tab = std::make_unique<InvoiceTab>();
        tab->show_restore_notice();
    }

    void restart()
    {
        if (random.bounded(2))
            tab->write_pending(); // a closed window; else a crash of the window
        // The old tab is gone before start() makes the next; assigning over it would build the new
        // one while the old still lived.
        tab.reset();
        start();
    }

    QMessageBox::StandardButton answer(const MessageBox::Shown& box)
    {
        if (box.kind == MessageBox::Kind::Question) {
            ++questions;
            // Clearing and replacing the form are always meant; the books' questions at random.
            if (box.title == "Confirm Clear" || box.title == "Confirm Open")
                return QMessageBox::Yes;
            return random.bounded(2) ? QMessageBox::Yes : QMessageBox::No;
        }
        if (box.kind == MessageBox::Kind::Critical)
            unexpected << box.text;
        if (box.kind == MessageBox::Kind::Warning)
            ++refusals;
        return QMessageBox::Ok;
    }

    int fill(QDialog& dialog)
    {
        if (auto* item = dynamic_cast<InvoiceItemDialog*>(&dialog)) {
            item->product_combo->setCurrentIndex(int(random.bounded(2)) * 1); // Tea or Quarter
            item->quantity_spin->setValue(1 + random.bounded(5) + (random.bounded(3) == 0 ? 0.5 : 0));
            item->discount_spin->setValue(random.bounded(3) * 5);
            const double rates[] = {5, 8, 10, 19, 20};
            item->tax_spin->setValue(rates[random.bounded(5)]);
            return QDialog::Accepted;
        }
        if (auto* step = dynamic_cast<DocumentStepDialog*>(&dialog)) {
            // Mostly 0 to 2 days back; one time in ten the step is 400 days, giving 0, 400 or 800,
            // so that dates in earlier years are tried too.
            step->date_edit->setDate(today.addDays(-int(random.bounded(3)) * (random.bounded(10) == 0 ? 400 : 1)));
            // The amount field is null in steps that ask for no amount.
            if (step->amount_spin) {
                // What is proposed, a part of it, or more.
                const double proposed = step->amount_spin->value();
                const double amounts[] = {proposed, std::round(proposed * 50) / 100, proposed + 5, 0};
                // Zero, the fourth amount, can be drawn only one time in twenty; otherwise it is
                // the proposal, its half or 5 more.
                step->amount_spin->setValue(amounts[random.bounded(random.bounded(20) == 0 ? 4 : 3)]);
            }
            return random.bounded(20) == 0 ? QDialog::Rejected : QDialog::Accepted;
        }
        // A dialog of another type is cancelled and noted, so the run goes on but the test fails
        // at its end.
        unexpected << "dialog " + dialog.windowTitle();
        return QDialog::Rejected;
    }

    // Reads the folder anew each time, since a killed writer may have added records that the tab
    // knows nothing of.
    std::vector<SavedInvoice> saved_of(DocumentKind kind) const
    {
        std::vector<SavedInvoice> found;
        for (const SavedInvoice& s : list_saved_invoices(env.work()))
            if (s.readable && s.kind == kind)
                found.push_back(s);
        return found;
    }

    void new_proforma()
    {
        // A form with lines, or one that is read-only, is emptied first; the question this may
        // raise is answered yes in answer().
        if (!tab->lines().empty() || tab->read_only())
            tab->clear_btn->click();
        for (int i = 0, n = 1 + int(random.bounded(3)); i < n; ++i)
            tab->add_item();
        tab->fill_next_number();
        tab->save_btn->click();
    }

    void make(DocumentKind kind, DocumentKind from)
    {
        std::vector<SavedInvoice> sources = saved_of(from);
        // Advance invoices can be credited too, so they join the invoices as sources.
        if (from == DocumentKind::Invoice) {
            const std::vector<SavedInvoice> advances = saved_of(DocumentKind::AdvanceInvoice);
            sources.insert(sources.end(), advances.begin(), advances.end());
        }
        if (sources.empty())
            return;
        tab->make_document(kind, sources[random.bounded(quint32(sources.size()))].path);
        if (kind == DocumentKind::CreditNote && !tab->lines().empty() && !tab->read_only() && random.bounded(2)) {
            // A part of the first line credited.
            const double held = tab->lines()[0].quantity;
            // Column 2 holds the quantity. Half of it is written as text with three decimals,
            // never below 0.001.
            tab->items_model->setData(tab->items_model->index(0, 2), QString::number(std::max(0.001, held / 2), 'f', 3));
            // Lets events queued by the edit run before the save below.
            QCoreApplication::processEvents();
        }
        // One time in ten the document stays unsaved in the form, for a later save, clear or
        // restart to meet.
        if (random.bounded(10) != 0)
            tab->save_btn->click();
    }

    void pay()
    {
        std::vector<SavedInvoice> issued = saved_of(DocumentKind::Invoice);
        const std::vector<SavedInvoice> advances = saved_of(DocumentKind::AdvanceInvoice);
        issued.insert(issued.end(), advances.begin(), advances.end());
        if (!issued.empty())
            tab->record_payment(issued[random.bounded(quint32(issued.size()))].path);
    }

    void kill_a_writer()
    {
        QProcess writer;
        // Starts this same executable again; the --writer argument sends main() to run_writer()
        // with this folder and a seed drawn from the run.
        writer.start(QCoreApplication::applicationFilePath(),
                     {"--writer", env.work(), QString::number(random.generate())});
        if (!writer.waitForStarted(5000))
            return;
        // 5 to 64 ms, so the kill may fall at start-up, between two records or in the middle of
        // one.
        QThread::msleep(5 + random.bounded(60));
        writer.kill(); // SIGKILL, wherever it is
        // Waits for the process to end, so that it no longer writes beside the steps that follow.
        writer.waitForFinished(5000);
        ++kills;
    }

    const TestEnv& env;
    QRandomGenerator random;
    // Declared last, so the tab is destroyed first, while env and random still exist.
    std::unique_ptr<InvoiceTab> tab;
};

} // namespace

// Drives the window's tab through random steps and holds the program's sums against the
// independent count, on the way and at the end.
class TestRandomBooks : public QObject {
    Q_OBJECT
private slots:
    void books_keep_their_word()
    {
        TestEnv env;
        write_sources(env);
        FixedClock clock(QDateTime(today, QTime(12, 0)));
        // BOOKS_SEED chooses another run. The seed fixes the draws, but how far a killed writer
        // gets depends on timing, so two runs of one seed may still differ.
        const quint32 seed = qEnvironmentVariableIsSet("BOOKS_SEED") ? quint32(qEnvironmentVariableIntValue("BOOKS_SEED"))
                                                                     : 20270615u;
        int questions = 0, refusals = 0, kills = 0;
        {
            // The inner block ends the run, its tab and its hooks before the final count, which is
            // why the counters are copied out.
            Run run(env, seed);
            for (int i = 0; i < 1100; ++i) {
                run.step();
                // After steps 100, 200 and so on to 1100, so a fault is caught within a hundred
                // steps of its cause.
                if (i % 100 == 99) { // the books add up on the way too
                    const Counted counted = count_records(env.work());
                    QVERIFY2(counted.faults.isEmpty(), qPrintable(counted.faults.join('\n')));
                    QCOMPARE(program_owed(env.work()), counted.owed);
                }
            }
            QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join('\n')));
            questions = run.questions;
            refusals = run.refusals;
            kills = run.kills;
        }
        const Counted counted = count_records(env.work());
        qInfo("seed %u: %d records, %d questions, %d refusals, %d writers killed", seed, counted.records, questions,
              refusals, kills);
        // These floors, and the check that something is still owed, keep the test from passing on
        // a run that did next to nothing, where two empty sums would agree.
        QVERIFY(counted.records > 100);
        QVERIFY(kills > 10);
        QVERIFY2(counted.faults.isEmpty(), qPrintable(counted.faults.join('\n')));
        QVERIFY(!counted.owed.isEmpty());
        QCOMPARE(program_owed(env.work()), counted.owed);
        std::fflush(stdout);
        QCOMPARE(run_verify_command({env.work()}), 0);
    }
};

// Written out because the executable has two roles. The writer branch comes before any test or
// window set-up, so that process runs without a QApplication and only handles records.
int main(int argc, char** argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "--writer")
        return run_writer(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toUInt());
    prepare_test_process();
    QApplication app(argc, argv);
    TestRandomBooks tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_random_books.moc"
