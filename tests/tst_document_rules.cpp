// The books' rules in the core: what a save and each step may do, as table rows.
#include "invoice_lines.h"
#include "test_env.h"

#include "invoice/document_flow.h"
#include "invoice/document_kind.h"
#include "invoice/document_rules.h"
#include "invoice/invoice_editor.h"
#include "invoice/invoice_totals.h"

namespace {

// Tea 2 × 10.00 and Cup 1 × 50.00, both at 20 %: 84.00 EUR.
Invoice invoice_of(const QString& number)
{
    // The year counts in the numbering rows of save_refusals: with this date INV-2027-001 is
    // accepted, while INV-2026-004 is refused as out of series.
    Invoice invoice = Invoice::blank(QDate(2027, 3, 1));
    invoice.kind = DocumentKind::Invoice;
    invoice.number = number;
    // An invoice that names no proforma is refused on saving, so the base document names one;
    // tests that need another source overwrite or clear it.
    invoice.based_on = "P-1";
    invoice.currency = "EUR";
    invoice.lines = {invoice_line("Tea", 2, 10, 0, 20), invoice_line("Cup", 1, 50, 0, 20)};
    return invoice;
}

// Builds the credit note through credit_note_for, then replaces only its number and lines, so that
// each case decides how much is credited while the rest stays as the core made it.
Invoice note_of(const Invoice& invoice, const QString& number, std::vector<InvoiceLine> lines)
{
    Invoice note = credit_note_for(invoice, QDate(2027, 3, 5));
    note.number = number;
    note.lines = std::move(lines);
    return note;
}

// Turns "no refusal" into a null QString, which QCOMPARE takes as equal to the "" that the table
// rows write for an accepted document.
QString refusal_key(const std::optional<Refusal>& refusal) { return refusal ? QString(refusal->key) : QString(); }

} // namespace

// Each slot with a _data partner runs once per row of that partner's table; the other slots run
// once. The documents are built in memory and handed straight to the core functions.
class TestDocumentRules : public QObject {
    Q_OBJECT
private slots:
    void save_refusals_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("based_on");
        QTest::addColumn<int>("existing"); // the kind the file under its name holds; -1 none
        QTest::addColumn<QString>("refused");
        const int proforma = int(DocumentKind::Proforma), invoice = int(DocumentKind::Invoice),
                  note = int(DocumentKind::CreditNote), advance = int(DocumentKind::AdvanceInvoice);
        QTest::newRow("a proforma") << proforma << "2027-001" << "" << -1 << "";
        QTest::newRow("a proforma without a number") << proforma << "" << "" << -1 << "";
        QTest::newRow("a proforma over an invoice") << proforma << "INV-2027-001" << "" << invoice
                                                    << "warn.kind_never_changes";
        QTest::newRow("an invoice made from its proforma") << invoice << "INV-2027-001" << "P-1" << -1 << "";
        QTest::newRow("an invoice over a proforma") << invoice << "INV-2027-001" << "P-1" << proforma
                                                    << "warn.kind_never_changes";
        QTest::newRow("an invoice without a number") << invoice << "" << "P-1" << -1 << "warn.issued_needs_number";
        // The number is a single space here, not an empty string: a blank number is refused just
        // like a missing one.
        QTest::newRow("an advance without a number") << advance << " " << "P-1" << -1 << "warn.issued_needs_number";
        QTest::newRow("an invoice in the proforma series") << invoice << "2027-001" << "P-1" << -1
                                                           << "warn.number_not_in_series";
        QTest::newRow("an invoice numbered CN-") << invoice << "CN-2027-001" << "P-1" << -1
                                                 << "warn.number_not_in_series";
        QTest::newRow("an invoice of last year's series") << invoice << "INV-2026-004" << "P-1" << -1
                                                          << "warn.number_not_in_series";
        QTest::newRow("an invoice not made from a proforma") << invoice << "INV-2027-001" << "" << -1
                                                             << "warn.make_from_proforma";
        QTest::newRow("a credit note naming no invoice") << note << "CN-2027-001" << "" << -1
                                                         << "warn.make_from_invoice";
        QTest::newRow("a credit note of its invoice") << note << "CN-2027-001" << "INV-2027-001" << -1 << "";
    }
    void save_refusals()
    {
        QFETCH(int, kind);
        QFETCH(QString, number);
        QFETCH(QString, based_on);
        QFETCH(int, existing);
        QFETCH(QString, refused);
        Invoice document = invoice_of(number);
        document.kind = DocumentKind(kind);
        document.based_on = based_on;
        StoredInvoice record;
        // With no existing file the column is -1, which max raises to 0 to keep the cast within
        // the enum. That kind is never looked at, because save_refusal then gets a null pointer
        // instead of the record.
        record.kind = DocumentKind(std::max(0, existing));
        // The number pattern is that of the document being saved, not that of the record already
        // under its name.
        const DocumentKind series = DocumentKind(kind);
        QCOMPARE(refusal_key(save_refusal(document, default_number_pattern(series), existing >= 0 ? &record : nullptr)),
                 refused);
    }

    void credit_within_the_invoice_data()
    {
        QTest::addColumn<QList<double>>("earlier"); // Tea quantities credited before, one note each
        QTest::addColumn<double>("tea");            // this note's Tea
        QTest::addColumn<double>("cup");            // and Cup (0: no line)
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("left");          // what a new note would hold: Tea, Cup quantities
        // The last column depends on the invoice and the earlier notes alone. The note under test
        // is not subtracted, so this row still shows Tea 2, Cup 1 after crediting both in full.
        QTest::newRow("all of it") << QList<double>{} << 2.0 << 1.0 << "" << "Tea 2, Cup 1";
        QTest::newRow("part") << QList<double>{} << 0.5 << 0.0 << "" << "Tea 2, Cup 1";
        QTest::newRow("more than the line") << QList<double>{} << 2.5 << 0.0 << "warn.credit_line_not_left"
                                            << "Tea 2, Cup 1";
        QTest::newRow("the rest after one") << QList<double>{1.5} << 0.5 << 1.0 << "" << "Tea 0.5, Cup 1";
        // A line credited in full drops out of the room altogether; it is not listed with quantity
        // 0.
        QTest::newRow("twice in full") << QList<double>{2} << 2.0 << 0.0 << "warn.credit_line_not_left" << "Cup 1";
        // Earlier notes add up: 2 − 1 − 0.5 leaves 0.5, and 0.501 is one thousandth too many.
        QTest::newRow("three notes, one too many") << QList<double>{1, 0.5} << 0.501 << 0.0
                                                   << "warn.credit_line_not_left" << "Tea 0.5, Cup 1";
    }
    void credit_within_the_invoice()
    {
        QFETCH(QList<double>, earlier);
        QFETCH(double, tea);
        QFETCH(double, cup);
        QFETCH(QString, refused);
        QFETCH(QString, left);
        const Invoice invoice = invoice_of("INV-2027-001");
        std::vector<Invoice> others;
        // The size is read before the push, so the earlier notes are CN-1, CN-2 and so on, and
        // never share a number with the note under test, CN-9.
        for (double quantity : earlier)
            others.push_back(note_of(invoice, "CN-" + QString::number(others.size() + 1),
                                     {invoice_line("Tea", quantity, 10, 0, 20)}));
        std::vector<InvoiceLine> lines{invoice_line("Tea", tea, 10, 0, 20)};
        if (cup > 0)
            lines.push_back(invoice_line("Cup", cup, 50, 0, 20));
        QCOMPARE(refusal_key(credit_refusal(note_of(invoice, "CN-9", lines), invoice, others)), refused);
        QStringList room;
        // QString::number drops trailing zeros, so 2.0 reads "2" and 0.5 reads "0.5", as the table
        // writes them.
        for (const InvoiceLine& line : credit_room(invoice, others))
            room << line.name + ' ' + QString::number(line.quantity);
        QCOMPARE(room.join(", "), left);
    }

    // A line the invoice does not hold, and an amount past it, are refused too.
    void credit_of_what_is_not_on_the_invoice()
    {
        const Invoice invoice = invoice_of("INV-2027-001");
        // The name, tax and quantity would fit; only the price, 11 instead of 10, keeps this line
        // from matching the invoice's Tea.
        QCOMPARE(refusal_key(credit_refusal(note_of(invoice, "CN-1", {invoice_line("Tea", 1, 11, 0, 20)}), invoice, {})),
                 QString("warn.credit_line_not_left"));
        Invoice twice = invoice;
        twice.lines.push_back(invoice_line("Tea", 2, 10, 0, 20)); // two lines of one product: 4 in all
        // One note line of 4 draws on both invoice lines of 2, so equal lines have to be pooled
        // before quantities are compared.
        QCOMPARE(refusal_key(credit_refusal(note_of(twice, "CN-1", {invoice_line("Tea", 4, 10, 0, 20)}), twice, {})),
                 QString());
        // Half a Cup is already credited, so 0.5 is left and the full Cup asked for here is too
        // much. The Tea alone would fit, but one line past its room refuses the whole note.
        const std::optional<Refusal> over = credit_refusal(
            note_of(invoice, "CN-2", {invoice_line("Tea", 2, 10, 0, 20), invoice_line("Cup", 1, 50, 0, 20)}), invoice,
            {note_of(invoice, "CN-1", {invoice_line("Cup", 0.5, 50, 0, 20)})});
        QCOMPARE(refusal_key(over), QString("warn.credit_line_not_left"));
    }

    // An advance is money received within its proforma; each is deducted once.
    void advances_within_their_proforma()
    {
        Invoice proforma = invoice_of("P-1");
        proforma.kind = DocumentKind::Proforma;
        proforma.based_on.clear();
        // Room is counted in cents and includes VAT: 70.00 net plus 14.00 VAT is 84.00, or 8400.
        QCOMPARE(advance_room(proforma, {}), 8400LL);
        // The amounts are gross. 84.00 − 30.00 leaves 54.00, and the second advance of 54.00 takes
        // exactly that, bringing the room to 0 and not below.
        Invoice first = advance_invoice_from_proforma(proforma, 30, QDate(2027, 3, 2), "Advance");
        first.number = "ADV-1";
        Invoice second = advance_invoice_from_proforma(proforma, 54, QDate(2027, 3, 3), "Advance");
        second.number = "ADV-2";
        QCOMPARE(advance_room(proforma, {first}), 5400LL);
        QCOMPARE(advance_room(proforma, {first, second}), 0LL);
        // Only the first advance is handed over for deduction, so the second must remain open for
        // a later invoice.
        Invoice invoice = invoice_from_proforma(proforma, QDate(2027, 4, 1), QDate(2027, 4, 1), {first});
        const std::vector<Invoice> left = advances_not_deducted({first, second}, {invoice});
        QCOMPARE(left.size(), size_t(1));
        QCOMPARE(left[0].number, QString("ADV-2"));
    }

    // A document in progress is the issued record only when it holds what the record holds.
    void the_record_or_a_draft()
    {
        const Invoice invoice = invoice_of("INV-2027-001");
        // The record is filled field by field from the invoice. What is not copied, such as the
        // notes, stays at the record's defaults and must still compare equal to a blank invoice's,
        // or the first check below fails.
        StoredInvoice record;
        record.kind = DocumentKind::Invoice;
        record.invoice_number = invoice.number;
        record.invoice_date = invoice.invoice_date;
        record.transaction_date = invoice.transaction_date;
        record.due_date = invoice.due_date;
        record.lines = invoice.lines;
        record.currency = invoice.currency;
        record.based_on = invoice.based_on;
        QVERIFY(is_record_of(invoice, record));
        Invoice draft = invoice;
        draft.lines[0].quantity = 5;
        QVERIFY(!is_record_of(draft, record));
        // The draft is reset to the invoice before each change, so that every refusal to match
        // comes from one difference alone: quantity, then kind, then notes.
        draft = invoice;
        draft.kind = DocumentKind::Proforma;
        QVERIFY(!is_record_of(draft, record));
        draft = invoice;
        draft.notes = "other";
        QVERIFY(!is_record_of(draft, record));
    }
};

TILLORY_TEST_MAIN(TestDocumentRules)
#include "tst_document_rules.moc"
