// E-invoices: the figures of the printed page in UBL, what each profile adds,
// and the documents refused with the reason. Every file written is checked
// against the UBL 2.1 schema by the validation kit when it is there.
#include "invoice_lines.h"
#include "test_env.h"
#include "ubl_read.h"

#include "einvoice/einvoice_file.h"

#include <QFile>

namespace {

// Adds the e-invoice fields to a plain line. A quantity of exactly 1.5, which a double holds
// without error, gets the unit code HUR; any other quantity leaves the code empty, and such lines
// are still expected to be written. A new case with quantity 1.5 therefore becomes hours whatever
// its name says.
InvoiceLine item(const QString& name, double quantity, double price, double discount, double tax,
    const QString& category = {}, const QString& reason = {}, const QString& code = {})
{
    InvoiceLine line = invoice_line(name, quantity, price, discount, tax);
    line.unit_code = quantity == 1.5 ? QStringLiteral("HUR") : QString();
    line.vat_category = category;
    line.exemption_reason = reason;
    line.exemption_code = code;
    return line;
}

// The common base of the documents here. Its number and dates show up in expected values
// elsewhere, for instance in the SEF payment reference, so changing them means working those out
// again. The lines are taken by value and moved in.
Invoice document(DocumentKind kind, const QString& currency, std::vector<InvoiceLine> lines)
{
    Invoice invoice = Invoice::blank(QDate(2024, 3, 15));
    invoice.number = QStringLiteral("2024-0007");
    invoice.transaction_date = QDate(2024, 3, 14);
    invoice.due_date = QDate(2024, 4, 14);
    invoice.kind = kind;
    invoice.currency = currency;
    invoice.lines = std::move(lines);
    invoice.notes = QStringLiteral("Thank you.");
    return invoice;
}

// Several fields are in raw form and are expected back normalised: the address has a line break
// that becomes a comma, the account has spaces that disappear, and the tax number has no country
// prefix but is written as DE123456789.
Party german_seller()
{
    Party p;
    p.name = QStringLiteral("Muster GmbH");
    p.address = QStringLiteral("Hauptstraße 5\nHinterhaus");
    p.city = QStringLiteral("Berlin");
    p.zip_code = QStringLiteral("10115");
    p.country_code = QStringLiteral("DE");
    p.phone = QStringLiteral("+49 30 1234567");
    p.email = QStringLiteral("rechnung@muster.example");
    p.tax_id = QStringLiteral("123456789");
    p.registration_number = QStringLiteral("HRB 12345");
    p.bank_account = QStringLiteral("DE89 3704 0044 0532 0130 00");
    p.swift = QStringLiteral("COBADEFFXXX");
    p.contact_name = QStringLiteral("Anna Muster");
    return p;
}

// Complete enough for XRechnung, which refuses a buyer without buyer_reference. The tax number
// already has its prefix here, unlike the seller's. There is no contact person; the test that
// reads one sets it itself.
Party german_buyer()
{
    Party p;
    p.name = QStringLiteral("Kunde AG");
    p.address = QStringLiteral("Marienplatz 1");
    p.city = QStringLiteral("München");
    p.zip_code = QStringLiteral("80331");
    p.country_code = QStringLiteral("DE");
    p.email = QStringLiteral("einkauf@kunde.example");
    p.tax_id = QStringLiteral("DE987654321");
    p.buyer_reference = QStringLiteral("04011000-12345-34");
    return p;
}

// The tax number is bare digits while serbian_buyer's starts with RS, so the two together cover
// both ways of entering it. The registration number starts with a zero, which is lost if it is
// ever handled as a number.
Party serbian_seller()
{
    Party p;
    p.name = QStringLiteral("Firma d.o.o.");
    p.address = QStringLiteral("Knez Mihailova 1");
    p.city = QStringLiteral("Beograd");
    p.zip_code = QStringLiteral("11000");
    p.country_code = QStringLiteral("RS");
    p.email = QStringLiteral("racuni@firma.example");
    p.tax_id = QStringLiteral("101134702");
    p.registration_number = QStringLiteral("07012345");
    p.bank_account = QStringLiteral("160-0000000000001-23");
    return p;
}

// Has no street and no e-mail, and SEF documents to this buyer are still expected to be written.
// The registration number and postal code, by contrast, are required: the refusal table clears
// them and expects a complaint about each.
Party serbian_buyer()
{
    Party p;
    p.name = QStringLiteral("Kupac a.d.");
    p.city = QStringLiteral("Novi Sad");
    p.zip_code = QStringLiteral("21000");
    p.country_code = QStringLiteral("RS");
    p.tax_id = QStringLiteral("RS104567890");
    p.registration_number = QStringLiteral("20123456");
    return p;
}

// An amount's text as a count of cents: "146.97" is 14697.
long long cents(const QString& text)
{
    // Without a point the whole text is the integer part, so "999" gives 99900 even for a currency
    // that has no cents. An empty text gives 0, which lets an absent amount take part in the sums.
    const int point = text.indexOf('.');
    const QString whole = point < 0 ? text : text.left(point);
    const QString part = point < 0 ? QString() : text.mid(point + 1);
    // The fraction takes its sign from the text, since "-0" as a number has lost it: "-42.02" is
    // −4200 − 2 = −4202, and "-0.50" is −50. A short fraction is padded, "5" to "50", but a longer
    // one is not cut, so the text may have at most two decimals.
    return whole.toLongLong() * 100 + (whole.startsWith('-') ? -1 : 1) * part.leftJustified(2, '0').toLongLong();
}

// Spells out the expected amounts of a document with hundreds of equal lines.
QStringList repeated(const QString& text, int times)
{
    QStringList list;
    for (int i = 0; i < times; ++i)
        list << text;
    return list;
}

// One document with the figures expected from it, as text exactly as the file must write them. The
// rows fill it by position, so the order of the members is part of every row and a new member
// belongs at the end.
struct FigureCase {
    Invoice invoice;
    Party seller, buyer;
    QString profile;
    // Both lists are in the order of the file. A subtotal's parts are joined by single spaces, so
    // a missing rate shows as two spaces in a row, as in "O  80.00 0.00".
    QStringList line_amounts, subtotals; // subtotals: category rate base tax
    // An empty string means that the element must be absent or empty, which differs from "0.00".
    QString line_extension, tax, tax_inclusive, prepaid, payable;
};

} // namespace

// QTest::addColumn and QFETCH need these types known to Qt's meta-type system. The macro has to
// stand at global scope, which is why the declarations come after the unnamed namespace has
// closed.
Q_DECLARE_METATYPE(FigureCase)
Q_DECLARE_METATYPE(Invoice)
Q_DECLARE_METATYPE(Party)

class TestEinvoice : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before all other slots, and a failure here stops the whole run, since no
    // copy could be kept for the kit.
    void initTestCase() { QVERIFY(kept.isValid()); }
    // Every file written, checked in one run of the kit.
    void cleanupTestCase();
    void figures_are_the_pages_data();
    void figures_are_the_pages();
    void xrechnung_adds_reference_contact_and_addresses();
    void sef_identifies_parties_by_pib();
    void credit_note_names_the_invoice();
    void vat_ids_carry_their_country_prefix_data();
    void vat_ids_carry_their_country_prefix();
    void refused_with_the_reason_data();
    void refused_with_the_reason();
    void file_name_follows_the_number();
    void final_invoice_deducts_each_advance();

private:
    // Writes, keeps a copy for the kit, and reads back.
    UblRead written(const Invoice& invoice, const Party& seller, const Party& buyer, const QString& profile);
    // Belongs to the latest call of written(), and each call replaces it. Anything needed after
    // that, such as the files for the kit, has to be copied into kept.
    std::unique_ptr<TestEnv> env;
    QTemporaryDir kept; // a copy of every file written, named by its test
    // Paths inside kept, for UBL and CII files alike. Its size also numbers the next file, so a
    // file that is added to kept must be added here too.
    QStringList written_files;
};

// Qt Test calls this after the last test, when the list is complete. All files are validated in at
// most two runs of the kit instead of one run per document.
void TestEinvoice::cleanupTestCase()
{
    // Guards against a validation that passes because hardly anything was written. A run limited
    // to one test function stays below the limit: figures_are_the_pages, the one that writes most,
    // has nine rows with one file each.
    QVERIFY(written_files.size() >= 12);
    const QString kit = einvoice_kit();
    if (kit.isEmpty())
        QSKIP("the e-invoice kit (../shared/einvoice) or xmllint is not there: the files were not validated");
    // XRechnung's files also by its own rules, where the kit has them.
    QStringList by_profile[2];
    // The bool serves as the index: 0 collects the en16931 and sef files, 1 those of XRechnung.
    // Only the end of the file name decides, so each name given in this class must close with the
    // profile and ".xml".
    for (const QString& file : written_files)
        by_profile[file.endsWith(QLatin1String("-xrechnung.xml"))] << file;
    for (const bool xrechnung : {false, true}) {
        // The last argument asks for XRechnung's own rules as well. If the first group is invalid,
        // QVERIFY2 leaves the function with the kit's output as the message, and the second group
        // is not run.
        const KitVerdict verdict = validate_einvoice(kit, by_profile[xrechnung], xrechnung);
        QVERIFY2(verdict.valid, qPrintable(verdict.output));
    }
}

// Writes UBL, the syntax write_einvoice uses when none is given. CII files are written by the
// tests themselves, which then add them to written_files.
UblRead TestEinvoice::written(const Invoice& invoice, const Party& seller, const Party& buyer, const QString& profile)
{
    env = std::make_unique<TestEnv>();
    const QString path = env->work_file(einvoice_file_name(invoice.number));
    QStringList missing;
    // The reasons for a refusal arrive in missing, so an unexpected one is shown in full in the
    // test's failure message.
    const Status status = write_einvoice(invoice, seller, buyer, profile, path, &missing);
    // QVERIFY returns without a value and so does not fit a function that returns one. qFail only
    // records the failure and carries on, which is why the callers still get an UblRead.
    if (!status)
        QTest::qFail(qPrintable("not written: " + missing.join("; ")), __FILE__, __LINE__);
    // The name is made of running number, test function and profile, such as
    // "3-figures_are_the_pages-xrechnung.xml". Rows of one table share the last two parts, and
    // QFile::copy does not overwrite, so the number is what keeps every copy.
    const QString copy = kept.filePath(
        QStringLiteral("%1-%2-%3.xml").arg(written_files.size() + 1).arg(QTest::currentTestFunction(), profile));
    QFile::copy(path, copy);
    written_files << copy;
    return UblRead(read_bytes(path));
}

// The figures were worked out from the quantities and prices, with the arithmetic above each case.
// After the subtotals come line total, VAT, total with VAT, prepaid and payable. Prepaid is empty
// in each row, even where an advance is deducted, because the deduction appears among the lines.
void TestEinvoice::figures_are_the_pages_data()
{
    QTest::addColumn<FigureCase>("c");
    {
        // 1.5 × 80.00 = 120.00, VAT 22.80; 3 × 9.99 − 10 % = 26.973 → 26.97, VAT 1.8879 → 1.89.
        FigureCase c{
            document(DocumentKind::Invoice, "EUR", {item("Consulting", 1.5, 80, 0, 19), item("Cable", 3, 9.99, 10, 7)}),
            german_seller(), german_buyer(), "en16931", {"120.00", "26.97"}, {"S 19 120.00 22.80", "S 7 26.97 1.89"},
            "146.97", "24.69", "171.66", "", "171.66"};
        // The totals add up the rounded parts: 120.00 + 26.97 = 146.97 net and 22.80 + 1.89 =
        // 24.69 VAT, together 171.66.
        QTest::newRow("EUR 19 % and 7 %, a discount, 1.5 hours") << c;
    }
    {
        // 2 × 1500 − 5 % = 2850.00, VAT 570.00; 1000.00 exempt.
        FigureCase c{document(DocumentKind::Invoice, "RSD",
                         {item("Usluga", 2, 1500, 5, 20),
                             item("Obuka", 1, 1000, 0, 0, "E", "Član 25 stav 2 tačka 13", "PDV-RS-25-2-13")}),
            serbian_seller(), serbian_buyer(), "sef", {"2850.00", "1000.00"},
            {"S 20 2850.00 570.00", "E 0 1000.00 0.00"}, "3850.00", "570.00", "4420.00", "", "4420.00"};
        // The exempt line adds 1000.00 to the net total and nothing to the VAT: 3850.00 + 570.00 =
        // 4420.00. It keeps a subtotal of its own, as its category and rate differ.
        QTest::newRow("RSD 20 % and exempt, SEF") << c;
    }
    {
        // 10 × 12.35 = 123.50, VAT 23.465 → 23.47; an advance of 50.00 deducted, saved
        // before its rates were kept: at the one rate 42.02 (50 / 1.19 = 42.0168) and
        // 7.98, taken off by a line, so that 81.48 and 15.49 remain (146.97 − 50.00 = 96.97).
        Invoice invoice = document(DocumentKind::Invoice, "EUR", {item("Wartung", 10, 12.35, 0, 19)});
        // The empty last member stands for an advance without kept rates. Its split has to be
        // derived from the invoice, which works here because the invoice has a single rate.
        invoice.advances.push_back({"A-2024-0002", QDate(2024, 2, 1), 50, {}});
        FigureCase c{invoice, german_seller(), german_buyer(), "xrechnung", {"123.50", "-42.02"},
            {"S 19 81.48 15.49"}, "81.48", "15.49", "96.97", "", "96.97"};
        // The VAT that remains is 23.47 − 7.98 = 15.49, whereas 81.48 at 19 % would be 15.4812, so
        // 15.48. This cent is why figures_are_the_pages compares documents with advances less
        // strictly.
        QTest::newRow("EUR final invoice after an advance, XRechnung") << c;
    }
    {
        // 42.02, VAT 7.9838 → 7.98: 50.00 received in advance.
        FigureCase c{document(DocumentKind::AdvanceInvoice, "EUR", {item("Anzahlung", 1, 42.02, 0, 19)}),
            german_seller(), german_buyer(), "en16931", {"42.02"}, {"S 19 42.02 7.98"}, "42.02", "7.98", "50.00", "",
            "50.00"};
        // The same net and VAT as the advance deducted in the case before, this time seen from the
        // advance invoice: 42.02 + 7.98 gives back the 50.00 received.
        QTest::newRow("EUR advance invoice") << c;
    }
    {
        // 4 × 25.00 reverse charged; 1.5 × 33.33 − 2.5 % = 48.745125 → 48.75 at 0 % zero rated.
        FigureCase c{
            document(DocumentKind::Invoice, "EUR",
                {item("Montage", 4, 25, 0, 0, "AE", "Reverse charge"), item("Export", 1.5, 33.33, 2.5, 0, "Z")}),
            german_seller(), german_buyer(), "en16931", {"100.00", "48.75"}, {"AE 0 100.00 0.00", "Z 0 48.75 0.00"},
            "148.75", "0.00", "148.75", "", "148.75"};
        // Two lines at 0 % must not be merged, as their categories differ. Only the reverse charge
        // gives a reason, so exactly one exemption reason is expected in the file.
        QTest::newRow("EUR reverse charge and zero rated") << c;
    }
    {
        // Outside the scope of VAT: no rate, no VAT identifiers, 2 × 40.00.
        Party seller = german_seller();
        // Only the seller's number is cleared. The buyer still has one, and figures_are_the_pages
        // checks that it is left out of the file for this category.
        seller.tax_id.clear();
        FigureCase c{document(DocumentKind::Invoice, "EUR", {item("Spende", 2, 40, 0, 0, "O", "Nicht steuerbar")}),
            seller, german_buyer(), "en16931", {"80.00"}, {"O  80.00 0.00"}, "80.00", "0.00", "80.00", "", "80.00"};
        QTest::newRow("EUR outside the scope of VAT") << c;
        // XRechnung asks the breakdown's rate all the same (BR-DE-14): 0.
        c.profile = "xrechnung";
        // The row above already holds its own copy of the case, so it can be altered here for the
        // second profile. The document and all of its other figures stay the same.
        c.subtotals = QStringList{"O 0 80.00 0.00"};
        QTest::newRow("EUR outside the scope of VAT, XRechnung") << c;
    }
    {
        // 334 × 0.10 at 7 %: the rate's VAT 33.40 × 7 % = 2.338 → 2.34, rounded once.
        FigureCase c{document(DocumentKind::Invoice, "EUR", std::vector<InvoiceLine>(334, item("Nail", 1, 0.10, 0, 7))),
            german_seller(), german_buyer(), "en16931", repeated("0.10", 334), {"S 7 33.40 2.34"}, "33.40", "2.34",
            "35.74", "", "35.74"};
        // Rounding each line would give 0.007 → 0.01, and 334 times that is 3.34. The total of
        // 35.74 holds only if VAT is worked out on the rate's whole base. The refusal table uses
        // the same lines with per-line rounding.
        QTest::newRow("many lines at one rate") << c;
    }
    {
        // Yen: 3 × 333 = 999 at 10 % is 99.9 → 100 yen.
        FigureCase c{document(DocumentKind::Invoice, "JPY", {item("Tea", 3, 333, 0, 10)}), german_seller(),
            german_buyer(), "en16931", {"999"}, {"S 10 999 100"}, "999", "100", "1099", "", "1099"};
        // Amounts are expected without a decimal point, so a writer that always prints two
        // decimals fails here: 999 + 100 = 1099.
        QTest::newRow("yen") << c;
    }
}

// Checks each document twice: first the texts against the row's figures, then the amounts in the
// file against each other, so that a wrong expectation in the table is noticed as well.
void TestEinvoice::figures_are_the_pages()
{
    QFETCH(FigureCase, c);
    const UblRead xml = written(c.invoice, c.seller, c.buyer, c.profile);
    QVERIFY(xml.ok());
    // UBL names the line element after the kind of document. An advance invoice counts as an
    // invoice here, so its lines are read from cac:InvoiceLine too.
    const QString line = c.invoice.kind == DocumentKind::CreditNote ? "cac:CreditNoteLine" : "cac:InvoiceLine";
    QCOMPARE(xml.values(line + "/cbc:LineExtensionAmount"), c.line_amounts);
    QStringList subtotals;
    // The parts of a subtotal come from four separate lists, paired by position. value(i) gives an
    // empty string past the end of a list, which is how a subtotal without a rate gets its empty
    // second part.
    for (int i = 0; i < xml.values("cac:TaxTotal/cac:TaxSubtotal/cbc:TaxAmount").size(); ++i)
        subtotals << QStringList{xml.values("cac:TaxTotal/cac:TaxSubtotal/cac:TaxCategory/cbc:ID").value(i),
            xml.values("cac:TaxTotal/cac:TaxSubtotal/cac:TaxCategory/cbc:Percent").value(i),
            xml.values("cac:TaxTotal/cac:TaxSubtotal/cbc:TaxableAmount").value(i),
            xml.values("cac:TaxTotal/cac:TaxSubtotal/cbc:TaxAmount").value(i)}
                         .join(' ');
    QCOMPARE(subtotals, c.subtotals);
    const QString total = "cac:LegalMonetaryTotal/cbc:";
    QCOMPARE(xml.value(total + "LineExtensionAmount"), c.line_extension);
    QCOMPARE(xml.value("cac:TaxTotal/cbc:TaxAmount"), c.tax);
    QCOMPARE(xml.value(total + "TaxInclusiveAmount"), c.tax_inclusive);
    QCOMPARE(xml.value(total + "PrepaidAmount"), c.prepaid);
    QCOMPARE(xml.value(total + "PayableAmount"), c.payable);
    // The currency of the amount payable must be the document's own, in euros, dinars and yen
    // alike.
    QCOMPARE(xml.attribute(total + "PayableAmount", "currencyID"), c.invoice.currency);

    // The sums the rules ask for: BR-CO-10, -13, -15, -16.
    long long lines = 0;
    // Adds whole cents instead of doubles, so the comparison is exact. Negative lines count too:
    // after the advance, 12350 − 4202 = 8148.
    for (const QString& amount : xml.values(line + "/cbc:LineExtensionAmount"))
        lines += cents(amount);
    QCOMPARE(lines, cents(xml.value(total + "LineExtensionAmount")));
    // Discounts are already inside the line amounts and advances are lines themselves, so nothing
    // stands between the sum of the lines and the total without VAT.
    QCOMPARE(cents(xml.value(total + "TaxExclusiveAmount")), cents(xml.value(total + "LineExtensionAmount")));
    QCOMPARE(cents(xml.value(total + "TaxInclusiveAmount")),
        cents(xml.value(total + "TaxExclusiveAmount")) + cents(xml.value("cac:TaxTotal/cbc:TaxAmount")));
    // An absent prepaid amount counts as 0 through cents(), and the payable amount must then equal
    // the total with VAT.
    QCOMPARE(cents(xml.value(total + "PayableAmount")),
        cents(xml.value(total + "TaxInclusiveAmount")) - cents(xml.value(total + "PrepaidAmount")));
    // Each breakdown's tax is its base at its rate, rounded half away from zero;
    // each without VAT says why (E, AE) or is zero rated.
    long long tax = 0;
    // cents() reads "999" as 99900, so yen amounts are divided by 100 to get back to whole yen
    // before rounding.
    const long long per_cent = c.invoice.currency == "JPY" ? 100 : 1; // yen have no minor unit
    // The row "S 7 26.97 1.89" gives 70 tenths and 2697 × 70 = 188790; adding 500 and dividing by
    // 1000 gives 189 cents. For yen, 999 × 100 = 99900 becomes 100.
    for (const QString& row : subtotals) {
        const QStringList parts = row.split(' ');
        // Holds the rate in tenths of a per cent, so rates with one decimal stay whole numbers.
        // The empty rate of category O converts to 0. split keeps empty parts, so the base and the
        // tax stay at positions 2 and 3.
        const long long tenths = qRound(parts[1].toDouble() * 10);
        // The division by 1000 comes only after 500 has been added. Integer division cuts towards
        // zero, so this rounds halves up for bases that are not negative, which holds for every
        // subtotal in the table.
        const long long scaled = cents(parts[2]) / per_cent * tenths; // minor units × 1000
        // What remains after advances owes the supply's VAT less theirs, as each
        // was stated: within the unit BR-CO-17 allows of its base's.
        if (c.invoice.advances.empty())
            QCOMPARE(cents(parts[3]) / per_cent, (scaled + 500) / 1000);
        else
            QVERIFY(qAbs(cents(parts[3]) - (scaled + 500) / 1000 * per_cent) < 100);
        tax += cents(parts[3]);
    }
    // The document's VAT is the sum of the rounded subtotals and is not rounded again from the
    // total: 2280 + 189 = 2469.
    QCOMPARE(tax, cents(xml.value("cac:TaxTotal/cbc:TaxAmount")));
    const QStringList categories = xml.values("cac:TaxTotal/cac:TaxSubtotal/cac:TaxCategory/cbc:ID");
    const QStringList reasons = xml.values("cac:TaxTotal/cac:TaxSubtotal/cac:TaxCategory/cbc:TaxExemptionReason");
    // Compares the number of reasons only: one for each subtotal of category E, AE or O, and none
    // for S or Z.
    QCOMPARE(reasons.size(), int(categories.count("E") + categories.count("AE") + categories.count("O")));
    if (categories.contains("O"))
        QVERIFY(xml.values("cac:AccountingCustomerParty/cac:Party/cac:PartyTaxScheme/cbc:CompanyID").isEmpty());
}

void TestEinvoice::xrechnung_adds_reference_contact_and_addresses()
{
    // The buyer as the client register names it: its company the legal name, the person its contact.
    Party buyer_party = german_buyer();
    // The name joins person and company, as the register shows it. The checks below expect "Kunde
    // AG" alone as party name and registered name, and "Eva Klein" alone as contact, so neither
    // may be taken from this joined text.
    buyer_party.name = QStringLiteral("Eva Klein - Kunde AG");
    buyer_party.legal_name = QStringLiteral("Kunde AG");
    buyer_party.contact_name = QStringLiteral("Eva Klein");
    const UblRead xml = written(document(DocumentKind::Invoice, "EUR", {item("Wartung", 2, 100, 0, 19)}),
        german_seller(), buyer_party, "xrechnung");
    QCOMPARE(xml.value("cbc:CustomizationID"),
        QString("urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0"));
    QCOMPARE(xml.value("cbc:ProfileID"), QString("urn:fdc:peppol.eu:2017:poacc:billing:01:1.0"));
    QCOMPARE(xml.value("cbc:BuyerReference"), QString("04011000-12345-34"));
    const QString seller = "cac:AccountingSupplierParty/cac:Party/";
    const QString buyer = "cac:AccountingCustomerParty/cac:Party/";
    QCOMPARE(xml.value(seller + "cac:Contact/cbc:Name"), QString("Anna Muster"));
    QCOMPARE(xml.value(seller + "cac:Contact/cbc:Telephone"), QString("+49 30 1234567"));
    QCOMPARE(xml.value(seller + "cac:Contact/cbc:ElectronicMail"), QString("rechnung@muster.example"));
    // The electronic address is the party's e-mail, marked with scheme EM. SEF uses the tax number
    // in the same element.
    QCOMPARE(xml.value(seller + "cbc:EndpointID"), QString("rechnung@muster.example"));
    QCOMPARE(xml.attribute(seller + "cbc:EndpointID", "schemeID"), QString("EM"));
    QCOMPARE(xml.value(buyer + "cbc:EndpointID"), QString("einkauf@kunde.example"));
    QCOMPARE(xml.attribute(buyer + "cbc:EndpointID", "schemeID"), QString("EM"));
    // The two address lines are joined by a comma and a space, so no line break reaches the file.
    QCOMPARE(xml.value(seller + "cac:PostalAddress/cbc:StreetName"), QString("Hauptstraße 5, Hinterhaus"));
    QCOMPARE(xml.value(seller + "cac:PostalAddress/cbc:PostalZone"), QString("10115"));
    QCOMPARE(xml.value(buyer + "cac:PostalAddress/cbc:CityName"), QString("München"));
    QCOMPARE(xml.value(buyer + "cac:PartyName/cbc:Name"), QString("Kunde AG"));
    QCOMPARE(xml.value(buyer + "cac:PartyLegalEntity/cbc:RegistrationName"), QString("Kunde AG"));
    QCOMPARE(xml.value(buyer + "cac:Contact/cbc:Name"), QString("Eva Klein"));
    // The code depends on the profile: it is 58 here and 30 in the SEF test.
    QCOMPARE(xml.value("cac:PaymentMeans/cbc:PaymentMeansCode"), QString("58"));
    // The account is written without the spaces it was entered with.
    QCOMPARE(xml.value("cac:PaymentMeans/cac:PayeeFinancialAccount/cbc:ID"), QString("DE89370400440532013000"));
    QCOMPARE(xml.value("cac:InvoiceLine/cac:Item/cac:ClassifiedTaxCategory/cbc:Percent"), QString("19"));
}

void TestEinvoice::sef_identifies_parties_by_pib()
{
    // A public-sector buyer, named by its JBKJS too.
    Party ministry = serbian_buyer();
    // Without this field there is no number to write as the JBKJS identification. The value must
    // have five digits; the refusal table tries one with four.
    ministry.public_funds_id = QStringLiteral("10520");
    // The exempt line comes first, with its code in lower case, so the subtotal read at the end is
    // the exempt one and shows whether the code was put into the list's spelling.
    const UblRead xml
        = written(document(DocumentKind::Invoice, "RSD",
                      {item("Izvoz", 1, 500, 0, 0, "E", "Oslobođeno", "pdv-rs-25-2-13"), item("Roba", 3, 100, 0, 20)}),
            serbian_seller(), ministry, "sef");
    QCOMPARE(xml.value("cbc:CustomizationID"), QString("urn:cen.eu:en16931:2017#compliant#urn:mfin.gov.rs:srbdt:2022"));
    const QString seller = "cac:AccountingSupplierParty/cac:Party/";
    const QString buyer = "cac:AccountingCustomerParty/cac:Party/";
    QCOMPARE(xml.value(seller + "cbc:EndpointID"), QString("101134702"));
    QCOMPARE(xml.attribute(seller + "cbc:EndpointID", "schemeID"), QString("9948"));
    // The buyer's number was entered as RS104567890. The electronic address takes the digits alone
    // and the VAT identifier takes the prefix, while the seller's bare number goes through the
    // opposite change.
    QCOMPARE(xml.value(buyer + "cbc:EndpointID"), QString("104567890"));
    QCOMPARE(xml.attribute(buyer + "cbc:EndpointID", "schemeID"), QString("9948"));
    QCOMPARE(xml.value(seller + "cac:PartyTaxScheme/cbc:CompanyID"), QString("RS101134702"));
    QCOMPARE(xml.value(buyer + "cac:PartyTaxScheme/cbc:CompanyID"), QString("RS104567890"));
    // Read as text, so the leading zero of the eight digits must survive.
    QCOMPARE(xml.value(seller + "cac:PartyLegalEntity/cbc:CompanyID"), QString("07012345"));
    QCOMPARE(xml.value(buyer + "cac:PartyLegalEntity/cbc:CompanyID"), QString("20123456"));
    QCOMPARE(xml.value(buyer + "cac:PartyIdentification/cbc:ID"), QString("JBKJS:10520"));
    // An ordinary invoice has 35 here; the credit note test expects 3 for the same element.
    QCOMPARE(xml.value("cac:InvoicePeriod/cbc:DescriptionCode"), QString("35"));
    QCOMPARE(xml.value("cac:PaymentMeans/cbc:PaymentMeansCode"), QString("30"));
    // 98 − (2024000700 mod 97) = 40.
    QCOMPARE(xml.value("cac:PaymentMeans/cbc:PaymentID"), QString("(mod97) 4020240007"));
    QCOMPARE(xml.value("cac:TaxTotal/cac:TaxSubtotal/cac:TaxCategory/cbc:TaxExemptionReasonCode"),
        QString("PDV-RS-25-2-13")); // as the Ministry's list writes it
}

// Runs one credit note through both EU profiles in UBL and CII, then changes its currency and rate
// and sends it through SEF. All three parts use the same object, so the SEF part has to come last.
void TestEinvoice::credit_note_names_the_invoice()
{
    Invoice credit = document(DocumentKind::CreditNote, "EUR", {item("Cable", 2, 9.99, 0, 19)});
    credit.number = QStringLiteral("GS-2024-0001");
    // The corrected invoice is named by its number and date as stored in the note itself; the
    // writer is not given that invoice.
    credit.based_on = QStringLiteral("2024-0007");
    credit.based_on_date = QDate(2024, 3, 15);
    credit.correction_reason = QStringLiteral("Two cables returned");
    for (const char* profile : {"en16931", "xrechnung"}) {
        const UblRead xml = written(credit, german_seller(), german_buyer(), profile);
        QCOMPARE(xml.root(), QString("CreditNote"));
        // Its reason, a note whose subject is the reason (UNTDID 4451 ACD), in UBL and in CII.
        QCOMPARE(xml.values("cbc:Note").value(0), QString("#ACD#Two cables returned"));
        // written() produces UBL only, so the CII file is written directly into kept. The name
        // ends with the profile, as cleanupTestCase needs to choose the rules, and the number is
        // taken before the file is added to the list.
        const QString path = kept.filePath(QStringLiteral("%1-credit-cii-%2.xml").arg(written_files.size() + 1).arg(profile));
        // Passing nullptr leaves out the reasons, so a failure at this point shows only that the
        // file was not written.
        QVERIFY(write_einvoice(credit, german_seller(), german_buyer(), profile, path, nullptr, EinvoiceSyntax::Cii));
        written_files << path;
        // In CII the note's text and its subject code are separate elements, whereas UBL has a
        // single text with the code between # signs. The document also has the note "Thank you.",
        // so the reason must come first in both.
        const UblRead cii(read_bytes(path));
        QCOMPARE(cii.values("ExchangedDocument/IncludedNote/Content").value(0), QString("Two cables returned"));
        QCOMPARE(cii.values("ExchangedDocument/IncludedNote/SubjectCode").value(0), QString("ACD"));
        QCOMPARE(xml.value("cbc:CreditNoteTypeCode"), QString("381"));
        QCOMPARE(xml.value("cac:BillingReference/cac:InvoiceDocumentReference/cbc:ID"), QString("2024-0007"));
        QCOMPARE(xml.value("cac:BillingReference/cac:InvoiceDocumentReference/cbc:IssueDate"), QString("2024-03-15"));
        // The credited quantity and the payable amount are positive; it is the kind of document
        // that makes them a credit.
        QCOMPARE(xml.value("cac:CreditNoteLine/cbc:CreditedQuantity"), QString("2"));
        QCOMPARE(xml.value("cac:LegalMonetaryTotal/cbc:PayableAmount"), QString("23.78")); // 19.98 + 3.7962 → 3.80
    }
    // SEF: the VAT point by the issue date (code 3), the invoice with its date.
    credit.currency = QStringLiteral("RSD");
    // SEF refuses 19 % and any currency but dinars, so both are changed before the note can be
    // written there.
    credit.lines[0].tax = 20;
    const UblRead sef = written(credit, serbian_seller(), serbian_buyer(), "sef");
    QCOMPARE(sef.root(), QString("CreditNote"));
    QCOMPARE(sef.value("cac:InvoicePeriod/cbc:DescriptionCode"), QString("3"));
    QCOMPARE(sef.value("cac:BillingReference/cac:InvoiceDocumentReference/cbc:IssueDate"), QString("2024-03-15"));
}

// Each row is one way a tax number may be typed, with the country it belongs to. At most one of
// the two expected columns is filled, and an empty one means that no entry of that scheme may be
// written.
void TestEinvoice::vat_ids_carry_their_country_prefix_data()
{
    QTest::addColumn<QString>("tax_id");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("vat_id");
    QTest::addColumn<QString>("tax_number"); // BT-32, the PartyTaxScheme of scheme FC
    // A Steuernummer is a tax number (BT-32), never a VAT ID made up from it.
    QTest::newRow("a Steuernummer") << "214/5678/1234"
                                    << "DE"
                                    << ""
                                    << "214/5678/1234";
    // Nine plain digits are taken as a VAT ID and get the prefix, while the number with slashes
    // above is kept exactly as typed under the other scheme.
    QTest::newRow("digits in Germany") << "123456789"
                                       << "DE"
                                       << "DE123456789"
                                       << "";
    QTest::newRow("spaced, prefixed") << "DE 123 456 789"
                                      << "DE"
                                      << "DE123456789"
                                      << "";
    // The VAT prefix is not always the country code: GR becomes EL.
    QTest::newRow("Greece is EL") << "094014201"
                                  << "GR"
                                  << "EL094014201"
                                  << "";
    // The number already starts with its country code, which must not be added a second time.
    QTest::newRow("Austria's U") << "ATU12345678"
                                 << "AT"
                                 << "ATU12345678"
                                 << "";
}

void TestEinvoice::vat_ids_carry_their_country_prefix()
{
    QFETCH(QString, tax_id);
    QFETCH(QString, country);
    QFETCH(QString, vat_id);
    QFETCH(QString, tax_number);
    // Only the number and the country change. The address stays German, which does not keep the
    // Greek and Austrian rows from being written.
    Party seller = german_seller();
    seller.tax_id = tax_id;
    seller.country_code = country;
    const UblRead xml = written(
        document(DocumentKind::Invoice, "EUR", {item("Cable", 1, 10, 0, 19)}), seller, german_buyer(), "xrechnung");
    const QString schemes = "cac:AccountingSupplierParty/cac:Party/cac:PartyTaxScheme/";
    QStringList expected;
    if (!vat_id.isEmpty())
        expected << vat_id + " VAT";
    if (!tax_number.isEmpty())
        expected << tax_number + " FC";
    QStringList found;
    // Identifiers and their schemes are two lists paired by position; each pair is joined into one
    // text, such as "DE123456789 VAT".
    for (int i = 0; i < xml.values(schemes + "cbc:CompanyID").size(); ++i)
        found << xml.values(schemes + "cbc:CompanyID")[i] + ' ' + xml.values(schemes + "cac:TaxScheme/cbc:ID")[i];
    // Comparing the whole list also catches an entry too many, for example a VAT ID made up beside
    // the tax number.
    QCOMPARE(found, expected);
}

// Every row starts from a document that would be accepted and spoils it in one or a few places.
// The last column is the complete list of reasons in order, so a new check in the writer can make
// existing rows fail. The seller is german_seller throughout, for SEF too.
void TestEinvoice::refused_with_the_reason_data()
{
    QTest::addColumn<Invoice>("invoice");
    QTest::addColumn<Party>("buyer");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QStringList>("missing");
    const Invoice invoice = document(DocumentKind::Invoice, "EUR", {item("Cable", 1, 10, 0, 19)});
    Invoice proforma = invoice;
    proforma.kind = DocumentKind::Proforma;
    QTest::newRow("a proforma") << proforma << german_buyer() << "en16931"
                                << QStringList{"A proforma is no tax document and is not written as an e-invoice."};
    Party nowhere = german_buyer();
    nowhere.country_code.clear();
    QTest::newRow("no buyer country") << invoice << nowhere << "en16931"
                                      << QStringList{"The buyer's country is missing."};
    Party unreferenced = german_buyer();
    unreferenced.buyer_reference.clear();
    QTest::newRow("XRechnung without a buyer reference")
        << invoice << unreferenced << "xrechnung"
        << QStringList{"XRechnung needs a buyer reference (for example the Leitweg-ID)."};
    // The first line, at 19 %, is in order, so the complaints name items 2 and 3, counted from 1.
    // Both arrive from one attempt: the writer does not stop at the first problem.
    Invoice zero = invoice;
    zero.lines.push_back(item("Export", 1, 5, 0, 0));
    zero.lines.push_back(item("Training", 1, 5, 0, 0, "E"));
    QTest::newRow("0 % without a category, exempt without a reason")
        << zero << german_buyer() << "en16931"
        << QStringList{
               "Item 2 at 0 % VAT needs its VAT category (zero rated, exempt, reverse charge or outside the scope).",
               "Item 3 needs the reason why no VAT is charged."};
    // The plain invoice breaks two SEF rules at once, and the complaint about its line comes
    // before the one about the currency.
    QTest::newRow("SEF in euros, at 19 %")
        << invoice << serbian_buyer() << "sef"
        << QStringList{"SEF takes VAT at 10 % or 20 % only (item 1).", "SEF takes invoices in dinars (RSD) only here."};
    // Issued by the earlier per-line rule: 334 × 0.10 at 7 % printed 334 × 0.01 =
    // 3.34, where the base 33.40 × 7 % is 2.34: a whole euro off (BR-CO-17).
    Invoice many = document(DocumentKind::Invoice, "EUR", std::vector<InvoiceLine>(334, item("Nail", 1, 0.10, 0, 7)));
    // Apart from the rounding, this is the document that figures_are_the_pages expects to be
    // written. Only the 3.34 against 2.34 makes the difference.
    many.tax_rounding = TaxRounding::PerLine;
    QTest::newRow("line taxes a euro off the base's")
        << many << german_buyer() << "en16931"
        << QStringList{"The VAT of one rate, summed line by line, is more than one currency unit off its base at that "
                       "rate; please split the invoice."};
    // This is a copy of the plain invoice in BHD, whose amounts have three decimals. The Serbian
    // dinar cases below use documents of their own in RSD.
    Invoice dinars = invoice;
    dinars.currency = QStringLiteral("BHD");
    QTest::newRow("three decimals") << dinars << german_buyer() << "en16931"
                                    << QStringList{"E-invoices take amounts with at most two decimals; this currency "
                                                   "has more."};
    Invoice final_invoice = document(DocumentKind::Invoice, "RSD", {item("Roba", 1, 100, 0, 20)});
    // QDate() is an invalid date and stands for one that was never entered. Currency and rate suit
    // SEF, so the date is the only thing to complain about.
    final_invoice.advances.push_back({"A-7", QDate(), 60});
    QTest::newRow("SEF, an advance without its date")
        << final_invoice << serbian_buyer() << "sef"
        << QStringList{"SEF needs the date of every advance invoice this invoice deducts."};
    // Three things are wrong with this buyer, and the reasons are expected in the order
    // registration number, postal code, JBKJS.
    Party unregistered = serbian_buyer();
    unregistered.registration_number.clear();
    unregistered.zip_code.clear();
    unregistered.public_funds_id = QStringLiteral("1234");
    Invoice dinar_invoice = document(DocumentKind::Invoice, "RSD", {item("Roba", 1, 100, 0, 20)});
    QTest::newRow("SEF, a Serbian buyer without its registration number and postcode, a JBKJS of four digits")
        << dinar_invoice << unregistered << "sef"
        << QStringList{"SEF needs the buyer's registration number (matični broj, eight digits).",
                       "SEF needs the buyer's postal code.", "The buyer's JBKJS (public funds) must be five digits."};
    // Both added lines have a category and a reason, so only their codes can be refused. The
    // Serbian code is accepted in the SEF test, which shows that the list of allowed codes depends
    // on the profile.
    Invoice serbian_code = invoice;
    serbian_code.lines.push_back(item("Training", 1, 5, 0, 0, "E", "Oslobođeno", "PDV-RS-25-2-13"));
    serbian_code.lines.push_back(item("Export", 1, 5, 0, 0, "AE", "Reverse charge", "VATEX-EU-132-1I"));
    QTest::newRow("exemption codes off the format's list")
        << serbian_code << german_buyer() << "xrechnung"
        << QStringList{"The exemption code of item 2 is not on this e-invoice format's list.",
                       "The exemption code of item 3 is not on this e-invoice format's list."};
    Invoice boxed = invoice;
    // Replaces the empty unit code, which is accepted, with a word that is not.
    boxed.lines[0].unit_code = QStringLiteral("Karton");
    QTest::newRow("a unit code typed as a word")
        << boxed << german_buyer() << "en16931"
        << QStringList{"The unit code of item 1 is no UN/ECE code (such as C62, HUR, KGM)."};
    // An unknown profile name is refused outright, with no fallback to en16931, and nothing else
    // is reported beside it.
    QTest::newRow("an unknown format") << invoice << german_buyer() << "facturx"
                                       << QStringList{"Unknown e-invoice format: facturx"};
}

// Calls write_einvoice directly, because written() treats a refusal as a test failure and would
// add the file to those validated at the end.
void TestEinvoice::refused_with_the_reason()
{
    QFETCH(Invoice, invoice);
    QFETCH(Party, buyer);
    QFETCH(QString, profile);
    QFETCH(QStringList, missing);
    TestEnv here;
    const QString path = here.work_file("refused.xml");
    QStringList said;
    QVERIFY(!write_einvoice(invoice, german_seller(), buyer, profile, path, &said));
    // Compares text and order, since these sentences are what tells the user what to complete.
    QCOMPARE(said, missing);
    // A refusal must leave nothing behind, not even an empty or half-written file.
    QVERIFY(!QFile::exists(path));
}

void TestEinvoice::file_name_follows_the_number()
{
    QCOMPARE(einvoice_file_name("2024-0007"), QString("invoice_2024-0007.xml"));
    // The slash would split the name into a folder and a file, so it becomes an underscore; the
    // space may stay.
    QCOMPARE(einvoice_file_name("R 2024/7"), QString("invoice_R 2024_7.xml"));
}

// A final invoice lists the whole supply, then each advance invoice's net
// amount at each rate as a line of quantity −1 naming it; the VAT breakdown,
// the totals and what is payable are what remains, the page's figures: no
// advance's VAT is stated a second time. In UBL and in CII, both profiles.
void TestEinvoice::final_invoice_deducts_each_advance()
{
    Invoice invoice = document(DocumentKind::Invoice, "EUR", {item("Beratung", 10, 100, 0, 19), item("Buch", 2, 25, 0, 7)});
    // Each advance has its gross amount and the split by rate, which agree: 200 + 38 + 10 + 0.70 =
    // 248.70, and 100 + 19 = 119. With the split kept, nothing has to be derived from the
    // invoice's rates.
    invoice.advances = {{"ADV-2024-001", QDate(2024, 3, 1), 248.70, {{"S", 19, 200, 38}, {"S", 7, 10, 0.70}}},
                        {"ADV-2024-002", QDate(2024, 3, 2), 119, {{"S", 19, 100, 19}}}};
    // Supply 1000.00 + 190.00 and 50.00 + 3.50; less 300.00 + 57.00 at 19 % and
    // 10.00 + 0.70 at 7 %: 700.00 + 133.00 and 40.00 + 2.80 remain, 875.80 payable.
    const QStringList amounts{"1000.00", "50.00", "-200.00", "-10.00", "-100.00"};
    for (const char* profile : {"en16931", "xrechnung"}) {
        const UblRead xml = written(invoice, german_seller(), german_buyer(), profile);
        QCOMPARE(xml.values("cac:InvoiceLine/cbc:LineExtensionAmount"), amounts);
        QCOMPARE(xml.values("cac:InvoiceLine/cbc:InvoicedQuantity"), (QStringList{"10", "2", "-1", "-1", "-1"}));
        // The minus sign is in the quantity and the price stays positive, as EN 16931 allows no
        // negative item price: −1 × 200.00 = −200.00.
        QCOMPARE(xml.values("cac:InvoiceLine/cac:Price/cbc:PriceAmount"),
                 (QStringList{"100.00", "25.00", "200.00", "10.00", "100.00"}));
        // value() gives an empty string if a line is missing, so the check fails without reading
        // past the end of the list.
        const QStringList names = xml.values("cac:InvoiceLine/cac:Item/cbc:Name");
        QVERIFY(names.value(2).contains("ADV-2024-001") && names.value(3).contains("ADV-2024-001")
                && names.value(4).contains("ADV-2024-002"));
        QCOMPARE(xml.values("cac:InvoiceLine/cac:Item/cac:ClassifiedTaxCategory/cbc:Percent"),
                 (QStringList{"19", "7", "19", "7", "19"}));
        // Each advance is referred to once, although the first one takes up two lines.
        QCOMPARE(xml.values("cac:BillingReference/cac:InvoiceDocumentReference/cbc:ID"),
                 (QStringList{"ADV-2024-001", "ADV-2024-002"}));
        QCOMPARE(xml.values("cac:TaxTotal/cac:TaxSubtotal/cbc:TaxableAmount"), (QStringList{"700.00", "40.00"}));
        QCOMPARE(xml.values("cac:TaxTotal/cac:TaxSubtotal/cbc:TaxAmount"), (QStringList{"133.00", "2.80"}));
        QCOMPARE(xml.value("cac:TaxTotal/cbc:TaxAmount"), QString("135.80"));
        // The supply of 1050.00 less 310.00 of advances, net; with the VAT of 135.80 this makes
        // 875.80.
        QCOMPARE(xml.value("cac:LegalMonetaryTotal/cbc:LineExtensionAmount"), QString("740.00"));
        QCOMPARE(xml.value("cac:LegalMonetaryTotal/cbc:TaxInclusiveAmount"), QString("875.80"));
        // No prepaid amount may appear: the lines have already taken the advances off, and stating
        // them here would deduct them twice.
        QCOMPARE(xml.value("cac:LegalMonetaryTotal/cbc:PrepaidAmount"), QString());
        QCOMPARE(xml.value("cac:LegalMonetaryTotal/cbc:PayableAmount"), QString("875.80"));

        // As for the credit note, the CII file goes straight into kept under a name ending with
        // the profile, and is then listed for the kit.
        const QString path = kept.filePath(QStringLiteral("%1-final-cii-%2.xml").arg(written_files.size() + 1).arg(profile));
        QStringList missing;
        QVERIFY2(write_einvoice(invoice, german_seller(), german_buyer(), profile, path, &missing, EinvoiceSyntax::Cii),
                 qPrintable(missing.join("; ")));
        written_files << path;
        const UblRead cii(read_bytes(path));
        const QString trade = "SupplyChainTradeTransaction/";
        const QString line = trade + "IncludedSupplyChainTradeLineItem/";
        QCOMPARE(cii.values(line + "SpecifiedLineTradeSettlement/SpecifiedTradeSettlementLineMonetarySummation/"
                                   "LineTotalAmount"),
                 amounts);
        QCOMPARE(cii.values(line + "SpecifiedLineTradeDelivery/BilledQuantity"),
                 (QStringList{"10", "2", "-1", "-1", "-1"}));
        const QString settlement = trade + "ApplicableHeaderTradeSettlement/";
        // CII has to repeat the UBL figures one for one, so a change in how advances are deducted
        // must reach both syntaxes.
        QCOMPARE(cii.values(settlement + "ApplicableTradeTax/BasisAmount"), (QStringList{"700.00", "40.00"}));
        QCOMPARE(cii.values(settlement + "ApplicableTradeTax/CalculatedAmount"), (QStringList{"133.00", "2.80"}));
        const QString sums = settlement + "SpecifiedTradeSettlementHeaderMonetarySummation/";
        QCOMPARE(cii.value(sums + "TaxBasisTotalAmount"), QString("740.00"));
        QCOMPARE(cii.value(sums + "TaxTotalAmount"), QString("135.80"));
        QCOMPARE(cii.value(sums + "GrandTotalAmount"), QString("875.80"));
        QCOMPARE(cii.value(sums + "TotalPrepaidAmount"), QString());
        QCOMPARE(cii.value(sums + "DuePayableAmount"), QString("875.80"));
    }
}

TILLORY_TEST_MAIN(TestEinvoice)
#include "tst_einvoice.moc"
