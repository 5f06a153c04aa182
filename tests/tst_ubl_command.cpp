// tillory ubl: a saved record written as an e-invoice from the command line,
// with its parties as saved, and the exit codes.
#include "test_env.h"
#include "ubl_read.h"

#include "cli/ubl_command.h"
#include "invoice/invoice_files.h"

#include <QFile>

namespace {

// An issued invoice saved with its parties, as the Invoice tab saves it.
QString saved_record(const TestEnv& env, const QString& buyer_reference)
{
    Invoice invoice = Invoice::blank(QDate(2024, 5, 2));
    invoice.number = QStringLiteral("2024-0011");
    invoice.kind = DocumentKind::Invoice;
    invoice.currency = QStringLiteral("EUR");
    InvoiceLine line;
    line.name = QStringLiteral("Support");
    // A fractional quantity on purpose: 1.5 × 90 is 135 net, and 19 % of that is 25.65 tax, the
    // sums behind the payable amount checked later.
    line.quantity = 1.5;
    line.price = 90;
    line.tax = 19;
    // The unit is the user's own word, the code its standard form; the XML's unitCode attribute is
    // checked against HUR, not against this word.
    line.unit = QStringLiteral("Std.");
    line.unit_code = QStringLiteral("HUR");
    invoice.lines = {line};
    // The seller's country is written in German and the buyer's in English, yet both must come out
    // as DE.
    invoice.seller_record = {{"name", "Muster GmbH"}, {"address", "Hauptstraße 5"}, {"city", "Berlin"},
        {"zip_code", "10115"}, {"country", "Deutschland"}, {"phone", "+49 30 1234567"}, {"email", "r@muster.example"},
        {"tax_id", "DE123456789"}, {"bank_account", "DE89 3704 0044 0532 0130 00"}, {"contact_name", "Anna Muster"}};
    // Name and company are both filled so that the test can tell which goes where in the XML. Only
    // the reference varies between tests.
    invoice.buyer_record
        = {{"name", "Eva Klein"}, {"company", "Kunde AG"}, {"email", "e@kunde.example"}, {"address", "Marienplatz 1"},
            {"city", "München"}, {"country", "Germany"}, {"zip_code", "80331"}, {"buyer_reference", buyer_reference}};
    QString written;
    // A failed save gives an empty path, which a caller can test with isEmpty().
    if (!save_invoice_record(invoice, &written))
        return {};
    return QDir(env.work()).filePath(written);
}

} // namespace

// Each test calls the command's function directly with its arguments and reads the exit code: 0
// when the file was written, 1 when the record is missing or lacks what the profile asks for, 2
// when the arguments themselves are wrong.
class TestUblCommand : public QObject {
    Q_OBJECT
private slots:
    void writes_beside_the_record();
    void refuses_what_the_profile_lacks();
    void rejects_wrong_words_data();
    void rejects_wrong_words();
};

void TestUblCommand::writes_beside_the_record()
{
    // Must exist before the record is saved, since saved_record builds its path from this
    // environment's work folder.
    TestEnv env;
    const QString record = saved_record(env, "04011000-12345-34");
    QVERIFY(!record.isEmpty());
    QCOMPARE(run_ubl_command({record, "--profile", "xrechnung"}), 0);
    // No -o was given, so the name follows the record's: number 2024-0011 gives
    // invoice_2024-0011.xml in the same folder.
    const QString path = env.work_file("invoice_2024-0011.xml");
    QVERIFY(QFile::exists(path));
    // The validator runs only where a kit is found; elsewhere the test goes on with the field
    // checks below.
    if (const QString kit = einvoice_kit(); !kit.isEmpty()) {
        const KitVerdict verdict = validate_einvoice(kit, path, true);
        QVERIFY2(verdict.valid, qPrintable(verdict.output));
    }
    const UblRead xml(read_bytes(path));
    // The parties as saved; their countries named in free text.
    QCOMPARE(xml.value("cac:AccountingSupplierParty/cac:Party/cac:PostalAddress/cac:Country/cbc:IdentificationCode"),
        QString("DE"));
    QCOMPARE(xml.value("cac:AccountingCustomerParty/cac:Party/cac:PostalAddress/cac:Country/cbc:IdentificationCode"),
        QString("DE"));
    QCOMPARE(xml.value("cbc:BuyerReference"), QString("04011000-12345-34"));
    // The buyer's legal name is its company's; the person is its contact.
    QCOMPARE(xml.value("cac:AccountingCustomerParty/cac:Party/cac:PartyName/cbc:Name"), QString("Kunde AG"));
    QCOMPARE(xml.value("cac:AccountingCustomerParty/cac:Party/cac:PartyLegalEntity/cbc:RegistrationName"),
        QString("Kunde AG"));
    QCOMPARE(xml.value("cac:AccountingCustomerParty/cac:Party/cac:Contact/cbc:Name"), QString("Eva Klein"));
    QCOMPARE(xml.attribute("cac:InvoiceLine/cbc:InvoicedQuantity", "unitCode"), QString("HUR"));
    QCOMPARE(xml.value("cac:LegalMonetaryTotal/cbc:PayableAmount"), QString("160.65")); // 135.00 + 25.65

    // -o names the file; the Settings' profile (none set: en16931) by default.
    QCOMPARE(run_ubl_command({record, "-o", env.work_file("out.xml")}), 0);
    // The CustomizationID names the profile a file was written for, so it shows which default was
    // taken.
    QCOMPARE(
        UblRead(read_bytes(env.work_file("out.xml"))).value("cbc:CustomizationID"), QString("urn:cen.eu:en16931:2017"));
    if (const QString kit = einvoice_kit(); !kit.isEmpty()) {
        const KitVerdict verdict = validate_einvoice(kit, env.work_file("out.xml"));
        QVERIFY2(verdict.valid, qPrintable(verdict.output));
    }
}

void TestUblCommand::refuses_what_the_profile_lacks()
{
    TestEnv env;
    // The empty buyer reference is the one difference from the record that passes above; XRechnung
    // makes that field mandatory.
    const QString record = saved_record(env, QString());
    QCOMPARE(run_ubl_command({record, "--profile", "xrechnung", "-o", env.work_file("x.xml")}), 1);
    // A refusal must leave no file behind that could be taken for a finished invoice.
    QVERIFY(!QFile::exists(env.work_file("x.xml")));
}

void TestUblCommand::rejects_wrong_words_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::newRow("nothing") << QStringList{} << 2;
    // This test never creates a.json, yet 2 is expected and not 1: the arguments are judged before
    // the record is looked for.
    QTest::newRow("an unknown option") << QStringList{"a.json", "--fast"} << 2;
    QTest::newRow("a profile without a name") << QStringList{"a.json", "--profile"} << 2;
    QTest::newRow("an unknown profile") << QStringList{"a.json", "--profile", "peppol-x"} << 2;
    // The arguments are well formed here, so the failure is the record's and the code is 1.
    QTest::newRow("no such record") << QStringList{"missing.json"} << 1;
}

void TestUblCommand::rejects_wrong_words()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    TestEnv env;
    QCOMPARE(run_ubl_command(args), code);
}

TILLORY_TEST_MAIN(TestUblCommand)
#include "tst_ubl_command.moc"
