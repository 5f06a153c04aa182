// From proforma to paid invoice: documents made from others, what each still
// asks, and its status; worked out in the core without widgets.
#include "invoice_lines.h"
#include "test_env.h"

#include "invoice/document_flow.h"
#include "invoice/document_kind.h"
#include "invoice/document_money.h"
#include "invoice/invoice_editor.h"
#include "invoice/invoice_files.h"
#include "invoice/invoice_items.h"
#include "invoice/invoice_numbers.h"
#include "invoice/number_series.h"
#include "invoice/read_changes.h"

#include <QFile>

namespace {

// Two lines: 2 × 100.00 at 20 % (240.00) and 1 × 50.00 at 10 % (55.00): 295.00 EUR.
Invoice proforma()
{
    // The proforma is dated 1 March and due on the 15th, which gives the 14 days that the invoice
    // made from it is expected to allow again.
    Invoice p = Invoice::blank(QDate(2026, 3, 1));
    p.number = "2026-001";
    p.client = "Acme - Ann";
    p.currency = "EUR";
    p.document_language = "de";
    p.notes = "Danke";
    p.due_date = QDate(2026, 3, 15);
    // Two rates with unequal gross shares, 240.00 and 55.00, so that sharing out an advance has to
    // round and a mix-up of the rates shows in the figures.
    p.lines = {invoice_line("Tea", 2, 100, 0, 20), invoice_line("Cup", 1, 50, 0, 10)};
    return p;
}

// Amounts are counted in the minor units of the document's currency. The document is passed along
// so that its own currency decides how they are written, for example 295.00 for EUR.
QString money(const Invoice& d, long long minor) { return document_money(d).money(minor).fixed(); }

} // namespace

// Qt Test runs each private slot as a test of its own, and a slot ending in _data supplies the
// rows for the slot of the same name. The tests share no members, so each one builds its documents
// afresh from proforma().
class TestDocumentFlow : public QObject {
    Q_OBJECT
private slots:
    // proforma → invoice → credit note: what each takes over and names.
    void proforma_to_invoice_to_credit_note()
    {
        // Three different dates are in play, so a swap shows: the proforma's 1 March, the
        // invoice's 2 April and the transaction's 30 March.
        const QDate today(2026, 4, 2);
        const Invoice p = proforma();
        const Invoice invoice = invoice_from_proforma(p, today, QDate(2026, 3, 30));
        QCOMPARE(int(invoice.kind), int(DocumentKind::Invoice));
        QCOMPARE(invoice.based_on, QString("2026-001"));
        QCOMPARE(invoice.based_on_date, QDate(2026, 3, 1));
        QCOMPARE(invoice.number, QString()); // the series' next one is the caller's
        QCOMPARE(invoice.invoice_date, today);
        QCOMPARE(invoice.transaction_date, QDate(2026, 3, 30));
        // 1 to 15 March is 14 days, so an invoice of 2 April falls due on 16 April. The proforma's
        // own due date would already have passed.
        QCOMPARE(invoice.due_date, today.addDays(14)); // as many days as the proforma allowed
        QCOMPARE(invoice.client, p.client);
        QCOMPARE(invoice.currency, QString("EUR"));
        QCOMPARE(invoice.document_language, QString("de"));
        QVERIFY(same_lines(invoice.lines, p.lines));
        QCOMPARE(money(invoice, document_money(invoice).due), QString("295.00"));

        // The invoice comes without a number, so the copy is given one here, along with the
        // parties and a payment, to stand for a document already issued. The credit note is made
        // from this copy.
        Invoice issued = invoice;
        issued.number = "INV-2026-001";
        issued.seller_record = {{"name", "Seller then"}};
        issued.buyer_record = {{"name", "Ann"}, {"address", "Old Street 1"}};
        // The invoice is fully paid on purpose: the credit note must come out with no payments,
        // which would prove nothing if there were none to leave behind.
        issued.payments = {{QDate(2026, 4, 3), 295, {}}};
        const Invoice note = credit_note_for(issued, QDate(2026, 5, 1));
        QCOMPARE(int(note.kind), int(DocumentKind::CreditNote));
        QCOMPARE(note.based_on, QString("INV-2026-001"));
        // The reference carries the date of the invoice being corrected, 2 April, not the note's
        // own date of 1 May.
        QCOMPARE(note.based_on_date, today);
        QVERIFY(same_lines(note.lines, p.lines));
        QVERIFY(note.payments.empty());
        // It corrects that document: the parties it named.
        QCOMPARE(note.buyer_record, issued.buyer_record);
        // Both parties are compared as whole records, so the old address and the seller's former
        // name have to survive in the credit note.
        QCOMPARE(note.seller_record, issued.seller_record);
    }

    void advance_invoice_data()
    {
        // The sum received is gross, while the prices expected are net. Each row follows the same
        // proforma of 295.00 through to what the final invoice still asks.
        QTest::addColumn<double>("received");
        QTest::addColumn<QStringList>("prices"); // one line per tax rate, ascending
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("final_due");
        QTest::addColumn<QStringList>("parts"); // what the final invoice deducts: category rate net VAT
        // 120.00 shared as 55 : 240: 22.37 at 10 % (20.34 + 2.03), 97.63 at 20 % (81.36 + 16.27).
        QTest::newRow("part") << 120.0 << QStringList{"20.34", "81.36"} << "120.00" << "175.00"
                              << QStringList{"S 10 20.34 2.03", "S 20 81.36 16.27"};
        // With the full 295.00 received, the shares are the proforma's own 55.00 and 240.00, so
        // net and VAT come back exactly as 50.00 + 5.00 and 200.00 + 40.00, and nothing is left
        // due.
        QTest::newRow("all of it") << 295.0 << QStringList{"50.00", "200.00"} << "295.00" << "0.00"
                                   << QStringList{"S 10 50.00 5.00", "S 20 200.00 40.00"};
        // 0.01 falls to the last rate, 20 %: a cent of net amount, no VAT.
        QTest::newRow("a cent") << 0.01 << QStringList{"0.01"} << "0.01" << "294.99" << QStringList{"S 20 0.01 0.00"};
    }

    // proforma → advance invoice → final invoice deducting it.
    void advance_invoice()
    {
        QFETCH(double, received);
        QFETCH(QStringList, prices);
        QFETCH(QString, total);
        QFETCH(QString, final_due);
        QFETCH(QStringList, parts);
        const Invoice p = proforma();
        // The last two texts are the line's short name and its long description. The date is both
        // the advance invoice's own and the day its payment counts from, as the checks below show.
        Invoice advance = advance_invoice_from_proforma(p, received, QDate(2026, 3, 5), "Anzahlung 2026-001",
                                                        "Anzahlung zur Proforma-Rechnung 2026-001");
        QCOMPARE(int(advance.kind), int(DocumentKind::AdvanceInvoice));
        QCOMPARE(advance.based_on, QString("2026-001"));
        QStringList got;
        for (const InvoiceLine& l : advance.lines) {
            QCOMPARE(l.name, QString("Anzahlung 2026-001"));
            // The long text in the description column, the name short.
            QCOMPARE(l.description, QString("Anzahlung zur Proforma-Rechnung 2026-001"));
            // With a quantity of one, the price is the whole net amount at that rate, so the
            // prices collected here can be compared directly with the expected net shares.
            QCOMPARE(l.quantity, 1.0);
            got << QString::number(l.price, 'f', 2);
        }
        // Comparing the whole list also checks the number of lines and their order. For one cent
        // there is a single line, because the 10 % share rounds to nothing.
        QCOMPARE(got, prices);
        // Net and VAT must add up to exactly the sum received, despite the rounding at each rate:
        // 20.34 + 2.03 + 81.36 + 16.27 = 120.00.
        QCOMPARE(money(advance, document_money(advance).totals.total), total);
        // An advance invoice is made for money already received, so it is paid from the start,
        // without a payment being added here.
        QCOMPARE(status_key(payment_status(advance, QDate(2026, 5, 1))), QString("paid"));
        QCOMPARE(paid_on(advance), QDate(2026, 3, 5));

        // The number has to be set before the final invoice is made, since that invoice names the
        // advance by its number and date.
        advance.number = "ADV-2026-001";
        const Invoice final_invoice = invoice_from_proforma(p, QDate(2026, 4, 1), QDate(2026, 4, 1), {advance});
        QCOMPARE(final_invoice.advances.size(), size_t(1));
        QCOMPARE(final_invoice.advances[0].number, QString("ADV-2026-001"));
        QCOMPARE(final_invoice.advances[0].date, QDate(2026, 3, 5));
        const DocumentMoney due = document_money(final_invoice);
        // The advance lowers what is due and leaves the total alone: the final invoice still
        // totals 295.00, and with 120.00 deducted it asks for 175.00.
        QCOMPARE(due.money(due.totals.total).fixed(), QString("295.00"));
        QCOMPARE(due.money(due.due).fixed(), final_due);
        // Each rate's net amount and VAT kept with the advance, through the saved record.
        const auto parts_of = [](const Invoice& invoice) {
            QStringList kept;
            // The rate is written in its shortest form and the amounts with two decimals, giving
            // texts such as "S 10 20.34 2.03" that match the rows' last column.
            for (const AdvancePart& part : invoice.advances.at(0).parts)
                kept << QStringLiteral("%1 %2 %3 %4").arg(part.category).arg(part.rate).arg(part.base, 0, 'f', 2).arg(
                    part.tax, 0, 'f', 2);
            return kept;
        };
        // Checked once in memory and again after the round trip below, so a failure tells whether
        // the making or the saving lost the breakdown.
        QCOMPARE(parts_of(final_invoice), parts);
        // The environment has to exist before the record is saved, as the file is then looked for
        // in its work folder.
        TestEnv env;
        Invoice issued = final_invoice;
        issued.number = "INV-2026-001";
        // No file name is asked back, hence the null pointer; the path is worked out from the
        // number instead, which also checks that both agree on the name.
        QVERIFY(save_invoice_record(issued, nullptr));
        StoredInvoice stored;
        QVERIFY(read_stored_invoice(env.work_file(saved_invoice_file_name(issued.number)), stored));
        // The reader lists whatever it had to change. A record the program has just written must
        // read back with nothing to tell, and if it does not, the texts are printed.
        QVERIFY2(stored.changes.isEmpty(), qPrintable(change_texts(stored.changes).join("; ")));
        QCOMPARE(parts_of(stored_document(stored, QDate(2026, 4, 1), "EUR", "Universal")), parts);
    }

    // A record written before the advances' rates were kept reads as it was; a
    // breakdown that does not make up its advance is told and left out.
    void advance_breakdown_read_data()
    {
        // The entry is the raw JSON of one advance, since the broken records needed here could not
        // come from saving a document. "told" says whether the reader must report a change.
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<int>("parts");
        QTest::addColumn<bool>("told");
        QTest::newRow("saved before") << QByteArray(R"({"number": "A-1", "date": "2026-03-05", "amount": 120.0})") << 0
                                      << false;
        // The breakdown is accepted because 100.00 + 20.00 makes up the advance of 120.00.
        QTest::newRow("kept") << QByteArray(R"({"number": "A-1", "date": "2026-03-05", "amount": 120.0,)"
                                            R"( "vat_breakdown": [{"category": "S", "rate": 20.0, "base": 100.0, "tax": 20.0}]})")
                              << 1 << false;
        // 100.00 + 20.01 is 120.01 against an advance of 120.00. A single cent is enough for the
        // breakdown to be dropped and reported.
        QTest::newRow("a cent off") << QByteArray(R"({"number": "A-1", "date": "2026-03-05", "amount": 120.0,)"
                                                  R"( "vat_breakdown": [{"category": "S", "rate": 20.0, "base": 100.0, "tax": 20.01}]})")
                                    << 0 << true;
        // The amounts add up here, but without a category and a rate the part cannot be placed, so
        // a matching sum alone does not save it.
        QTest::newRow("no rate") << QByteArray(R"({"number": "A-1", "date": "2026-03-05", "amount": 120.0,)"
                                               R"( "vat_breakdown": [{"base": 100.0, "tax": 20.0}]})")
                                 << 0 << true;
    }
    void advance_breakdown_read()
    {
        QFETCH(QByteArray, entry);
        QFETCH(int, parts);
        QFETCH(bool, told);
        TestEnv env;
        const QString path = env.work_file("invoice_INV-1.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The entry goes into the advances array of an otherwise small, valid record, so any
        // change reported comes from the advance.
        file.write(R"({"invoice_number": "INV-1", "invoice_date": "2026-04-01", "items": [], "currency": "EUR",)"
                   R"( "kind": "invoice", "advances": [)" + entry + "]}");
        // Closing writes out what is still buffered; the reader opens the same path next and would
        // otherwise see an incomplete file.
        file.close();
        StoredInvoice stored;
        QVERIFY(read_stored_invoice(path, stored));
        QCOMPARE(stored.advances.size(), size_t(1));
        // The advance itself stays with its full amount in each row. Only the breakdown may be
        // left out, so the sum deducted from the invoice does not change.
        QCOMPARE(stored.advances[0].amount, 120.0);
        QCOMPARE(int(stored.advances[0].parts.size()), parts);
        QCOMPARE(!stored.changes.isEmpty(), told);
    }

    void payments_to_status_data()
    {
        // The rows give the sums alone; the test dates them from 2 March onwards, one day apart.
        QTest::addColumn<QList<double>>("payments");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("due");
        const QDate before(2026, 3, 10), after(2026, 3, 16); // due on 2026-03-15
        QTest::newRow("unpaid") << QList<double>{} << before << "unpaid" << "295.00";
        // The due date still belongs to the time allowed; the document becomes overdue on the day
        // after.
        QTest::newRow("due today is not overdue") << QList<double>{} << QDate(2026, 3, 15) << "unpaid" << "295.00";
        QTest::newRow("overdue") << QList<double>{} << after << "overdue" << "295.00";
        QTest::newRow("partly paid") << QList<double>{100.5} << before << "partly_paid" << "194.50";
        // Past the due date, "overdue" takes precedence over "partly_paid", while the amount due
        // still counts the payment: 295.00 - 100.50 = 194.50.
        QTest::newRow("partly paid, past due") << QList<double>{100.5} << after << "overdue" << "194.50";
        QTest::newRow("paid in two") << QList<double>{200, 95} << after << "paid" << "0.00";
        // An overpayment counts as paid, and the amount due goes below zero instead of stopping
        // there, so the cent too much stays visible.
        QTest::newRow("paid a cent over") << QList<double>{295.01} << after << "paid" << "-0.01";
        // The limit from the other side: one cent outstanding keeps the document from being paid.
        QTest::newRow("a cent short") << QList<double>{294.99} << before << "partly_paid" << "0.01";
    }

    void payments_to_status()
    {
        QFETCH(QList<double>, payments);
        QFETCH(QDate, today);
        QFETCH(QString, status);
        QFETCH(QString, due);
        Invoice p = proforma();
        for (int i = 0; i < payments.size(); ++i)
            p.payments.push_back({QDate(2026, 3, 2 + i), payments[i], {}});
        // A proforma is offered whatever was paid against it; an invoice is paid.
        QCOMPARE(status_key(payment_status(p, today)), QString("offered"));
        // The same document with the same payments is asked again as an invoice, so the kind alone
        // accounts for the different status.
        p.kind = DocumentKind::Invoice;
        QCOMPARE(status_key(payment_status(p, today)), status);
        QCOMPARE(money(p, document_money(p).due), due);
        // The day it was paid is that of the last payment: 200 on 2 March and 95 on the 3rd give 3
        // March. Unless the status is "paid", the date is an invalid QDate.
        QCOMPARE(paid_on(p), status == "paid" ? QDate(2026, 3, 2 + int(payments.size()) - 1) : QDate());
    }

    // Each kind numbers in its own series; the defaults never meet.
    void series_of_their_own()
    {
        const QDate date(2026, 3, 1);
        QStringList firsts;
        // The expected list follows the order of document_kinds, so a kind added or moved there
        // needs its first number placed likewise below.
        for (DocumentKind kind : document_kinds)
            firsts << next_invoice_number(default_number_pattern(kind), date, {});
        QCOMPARE(firsts, (QStringList{"2026-001", "INV-2026-001", "ADV-2026-001", "CN-2026-001", "REM-2026-001", "QUO-2026-001"}));
        // A proforma's numbers do not move the invoices' on, nor the other way round.
        const QStringList saved{"2026-001", "2026-002", "INV-2026-001"};
        // Both kinds count from the same mixed list, and each pattern picks out the numbers that
        // fit it: one invoice leads to 002, two proformas lead to 003.
        QCOMPARE(next_invoice_number(default_number_pattern(DocumentKind::Invoice), date, saved), QString("INV-2026-002"));
        QCOMPARE(next_invoice_number(default_number_pattern(DocumentKind::Proforma), date, saved), QString("2026-003"));
    }

    // A new series follows the document language's usage (a German RE-, its
    // corrections RK-; Spanish rectificativas in a series of their own, R-; a
    // Serbian 001/2027); a pattern stored, or a series already numbered, goes on.
    void series_by_language_data()
    {
        // The kind travels through the table as a plain int and is cast back in the test. The
        // saved entries use the same values, so renumbering the enum would change what "1:" means
        // in these rows.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("saved"); // kind:number, newest first, dated 2026-02-01
        QTest::addColumn<QString>("first");    // the number the next one takes on 2026-03-01
        const int invoice = int(DocumentKind::Invoice), credit = int(DocumentKind::CreditNote);
        const int advance = int(DocumentKind::AdvanceInvoice);
        QTest::newRow("German, new") << invoice << "" << "de" << QStringList{} << "RE-2026-001";
        QTest::newRow("German correction, new") << credit << "" << "de" << QStringList{} << "RK-2026-001";
        QTest::newRow("Spanish rectificativa, new") << credit << "" << "es" << QStringList{} << "R-2026-001";
        QTest::newRow("Spanish invoice, new") << invoice << "" << "es" << QStringList{} << "F-2026-001";
        QTest::newRow("Serbian, new") << invoice << "" << "sr" << QStringList{} << "001/2026";
        QTest::newRow("Serbian advance, new") << advance << "" << "sr" << QStringList{} << "AV-001/2026";
        QTest::newRow("English, new") << invoice << "" << "en" << QStringList{} << "INV-2026-001";
        QTest::newRow("Chinese, new") << invoice << "" << "zh" << QStringList{} << "INV-2026-001";
        // A stored pattern wins over both the language and the series in use. RE-2026-004 does not
        // fit it, so counting starts at 0001, with 26 for the year.
        QTest::newRow("stored") << invoice << "R{YY}/{NNNN}" << "de" << QStringList{"1:RE-2026-004"} << "R26/0001";
        // German alone would start an RE- series, but the invoices already have one, and a change
        // of prefix within it would leave two series running.
        QTest::newRow("numbered before, in German") << invoice << "" << "de" << QStringList{"1:INV-2026-014"}
                                                    << "INV-2026-015";
        // The series in use need not be the document language's own: a known German prefix goes on
        // under a Spanish document.
        QTest::newRow("a German series, in Spanish") << invoice << "" << "es" << QStringList{"1:RE-2026-003"}
                                                     << "RE-2026-004";
        // The newest number fits no known pattern, so the search goes on to the older one, and
        // INV-2026-002 is continued with 003.
        QTest::newRow("numbered by hand, then the former") << invoice << "" << "de"
                                                           << QStringList{"1:Sonder-7", "1:INV-2026-002"} << "INV-2026-003";
        // With no recognisable number to continue, a number given by hand counts as no series and
        // the language's default starts.
        QTest::newRow("by hand alone") << invoice << "" << "de" << QStringList{"1:Sonder-7"} << "RE-2026-001";
        // The saved document is an invoice, so its INV- number says nothing about credit notes,
        // which begin their own series.
        QTest::newRow("another kind's series") << credit << "" << "de" << QStringList{"1:INV-2026-002"}
                                               << "RK-2026-001";
        // A stored pattern of mere spaces counts as none. The choice then falls to the series in
        // use, before the Serbian default of 001/2026.
        QTest::newRow("blank stored") << invoice << "  " << "sr" << QStringList{"1:INV-2026-002"} << "INV-2026-003";
    }
    void series_by_language()
    {
        QFETCH(int, kind);
        QFETCH(QString, stored);
        QFETCH(QString, language);
        QFETCH(QStringList, saved);
        QFETCH(QString, first);
        std::vector<SavedInvoice> listed;
        QStringList numbers;
        for (const QString& entry : saved) {
            SavedInvoice document;
            document.kind = DocumentKind(entry.section(':', 0, 0).toInt());
            // Everything after the first colon is the number, so a number that itself holds a
            // colon would stay whole.
            document.number = entry.section(':', 1);
            document.invoice_date = QDate(2026, 2, 1);
            listed.push_back(document);
            numbers << document.number;
        }
        // Two steps, as the program needs them: the pattern is chosen from the documents with
        // their kinds, then the next number is counted from the numbers alone.
        const QString pattern = series_pattern(DocumentKind(kind), stored, language, listed);
        QCOMPARE(next_invoice_number(pattern, QDate(2026, 3, 1), numbers), first);
    }

    // An issued document saved under its number is never replaced, by itself
    // or by another; a proforma asks as it always did.
    void save_steps()
    {
        TestEnv env;
        InvoiceEditor editor("EUR", "Universal", QDate(2026, 3, 1));
        editor.fields() = proforma();
        StoredInvoice existing;
        // The record already under this number is described in memory, so these steps can be
        // checked without writing a file. It starts as the same document for the same client.
        existing.invoice_number = "2026-001";
        existing.client = "Acme - Ann";
        existing.invoice_date = QDate(2026, 3, 1);
        existing.lines = proforma().lines;
        QCOMPARE(int(editor.save_step(true, existing)), int(InvoiceEditor::SaveStep::Write));
        // The same number for another client could be a different document, so the user is asked
        // before it is replaced.
        existing.client = "Other";
        QCOMPARE(int(editor.save_step(true, existing)), int(InvoiceEditor::SaveStep::Ask));
        // Once the record is an issued invoice, saving is refused for the other client and, after
        // the change back below, for the same one too.
        existing.kind = DocumentKind::Invoice;
        QCOMPARE(int(editor.save_step(true, existing)), int(InvoiceEditor::SaveStep::Refuse));
        existing.client = "Acme - Ann";
        QCOMPARE(int(editor.save_step(true, existing)), int(InvoiceEditor::SaveStep::Refuse));

        // Saved, an issued document is read only; a proforma is not.
        Invoice invoice = invoice_from_proforma(proforma(), QDate(2026, 4, 1), QDate(2026, 4, 1));
        invoice.number = "INV-2026-001";
        // Taking over a made invoice does not lock it: it can still be edited until a record of it
        // has been saved.
        editor.take_made(invoice);
        QVERIFY(!editor.read_only());
        QVERIFY(save_invoice_record(editor.document(), nullptr));
        // The lock is worked out by this call from what has been saved, so it comes after the save
        // and again after the kind changes.
        editor.check_issued();
        QVERIFY(editor.read_only());
        // The number and the saved file stay as they are, and the kind alone is turned back, which
        // must release the lock.
        editor.fields().kind = DocumentKind::Proforma;
        editor.check_issued();
        QVERIFY(!editor.read_only());
    }

    // Lines added one by one are counted as the whole invoice is, new rates in their place.
    void money_kept_as_lines_are_added()
    {
        // The totals have to be asked for once before the first line is added; otherwise they
        // might simply be worked out at the end, and adding line by line would go untested.
        InvoiceEditor editor("RSD", "Universal", QDate(2026, 3, 1));
        (void)editor.money(); // kept from here on
        // The rates arrive as 20, 10, 0, 10, 20, so lower rates must be put before ones already
        // there and repeated rates joined. The odd quantities and discounts make the amounts
        // round.
        const std::vector<InvoiceLine> lines{invoice_line("A", 3, 33.33, 12.5, 20), invoice_line("B", 1.5, 10.01, 0, 10),
                                             invoice_line("C", 2, 0.05, 50, 0), invoice_line("D", 7, 1.07, 0, 10),
                                             invoice_line("E", 1, 99.99, 3, 20)};
        for (const InvoiceLine& l : lines)
            editor.add_line(l);
        // The reference result, counted from the complete list in one go.
        const MoneyTotals whole = money_totals(lines, "RSD");
        const MoneyTotals& kept = editor.money();
        QCOMPARE(kept.total, whole.total);
        QCOMPARE(kept.tax, whole.tax);
        // Five lines but three rates. The size is checked first, as the loop below reads the kept
        // rates by index.
        QCOMPARE(kept.rates.size(), size_t(3));
        for (size_t i = 0; i < whole.rates.size(); ++i) {
            QCOMPARE(kept.rates[i].rate, whole.rates[i].rate);
            QCOMPARE(kept.rates[i].base, whole.rates[i].base);
            QCOMPARE(kept.rates[i].tax, whole.rates[i].tax);
        }
        for (size_t i = 0; i < lines.size(); ++i)
            QCOMPARE(editor.document().lines[i].total, whole.money(whole.lines[i].total).value());
        // 3 × 33.33 less 12.5 % = 87.49 + 17.50; 15.02 (15.015) + 1.50; 0.05; 7.49 + 0.75; 96.99 + 19.40.
        QCOMPARE(whole.money(whole.total).fixed(), QString("246.19"));
        // Taking out the first line must lower the total by that line's gross amount, 104.99, from
        // 246.19 to 141.20, without disturbing the others.
        editor.remove_line(0);
        QCOMPARE(editor.money().total, whole.total - whole.lines[0].total);
    }

    // A payment is added to the record and nothing else of it changes.
    void payment_added_to_the_record()
    {
        TestEnv env;
        Invoice invoice = invoice_from_proforma(proforma(), QDate(2026, 4, 1), QDate(2026, 4, 1));
        invoice.number = "INV-2026-001";
        invoice.buyer_record = {{"name", "Ann"}};
        // Receives the name of the file written, under which the record is then read, changed and
        // read again.
        QString written;
        QVERIFY(save_invoice_record(invoice, &written));
        const QByteArray before = read_bytes(env.work_file(written));
        // The payment is added to the file itself, without the invoice being loaded and saved
        // again as a document.
        QVERIFY(add_payment(env.work_file(written), {QDate(2026, 4, 5), 95.5, "Teil"}));
        QByteArray after = read_bytes(env.work_file(written));
        // The text must match to the byte, indentation included, as it is searched for in the raw
        // file.
        const QByteArray added = R"(    "payments": [
        {
            "date": "2026-04-05",
            "amount": 95.5,
            "note": "Teil"
        }
    ],)";
        QVERIFY(after.contains(added));
        // With the payment swapped back for the empty list, the whole file must equal the one
        // before. This also catches a changed order of keys or a number written differently.
        after.replace(added, R"(    "payments": [],)");
        QCOMPARE(after, before);
    }
};

// The test class is declared in a .cpp file, so the output of moc for it has to be included below,
// after the class.
TILLORY_TEST_MAIN(TestDocumentFlow)
#include "tst_document_flow.moc"
