// Factur-X / ZUGFeRD: an issued document's page made a PDF/A-3b with its CII
// inside. Each PDF is checked by the validation kit (the Factur-X container,
// then the CII by the official rules), reads back as the same page, and
// carries the very XML `tillory cii` writes for the same record.
#include "invoice_lines.h"
#include "pdf_pages.h"
#include "test_env.h"
#include "ubl_read.h"

#include "delivery/hybrid_pdf.h"
#include "einvoice/cii_writer.h"
#include "einvoice/einvoice_file.h"
#include "page/invoice_page.h"

#include <QFile>
#include <QProcess>

namespace {

// The ampersand in the name has to be escaped in the CII, and the ß and ö show whether letters
// beyond ASCII survive in both the XML and the page.
Party seller()
{
    Party p;
    p.name = QStringLiteral("Muster & Söhne GmbH");
    p.address = QStringLiteral("Hauptstraße 5");
    p.city = QStringLiteral("Berlin");
    p.zip_code = QStringLiteral("10115");
    p.country_code = QStringLiteral("DE");
    p.phone = QStringLiteral("+49 30 1234567");
    p.email = QStringLiteral("rechnung@muster.example");
    p.tax_id = QStringLiteral("DE123456789");
    p.bank_account = QStringLiteral("DE89 3704 0044 0532 0130 00");
    p.contact_name = QStringLiteral("Anna Muster");
    return p;
}

// The name joins the person and the firm, while `legal_name` and `contact_name` hold each alone.
// `document()` does not put this party into the invoice, so the tests hand it over themselves.
Party buyer()
{
    Party p;
    p.name = QStringLiteral("Eva Klein - Kunde AG");
    p.legal_name = QStringLiteral("Kunde AG");
    p.contact_name = QStringLiteral("Eva Klein");
    p.address = QStringLiteral("Marienplatz 1");
    p.city = QStringLiteral("München");
    p.zip_code = QStringLiteral("80331");
    p.country_code = QStringLiteral("DE");
    p.email = QStringLiteral("einkauf@kunde.example");
    p.tax_id = QStringLiteral("DE987654321");
    p.buyer_reference = QStringLiteral("04011000-12345-34");
    return p;
}

Invoice document(DocumentKind kind, int lines)
{
    Invoice invoice = Invoice::blank(QDate(2027, 3, 15));
    // The number carries the line count: three lines give R-2027-3. A credit note of one line
    // would get R-2027-1, the very number it refers to below.
    invoice.number = QStringLiteral("R-2027-%1").arg(lines);
    invoice.kind = kind;
    invoice.currency = QStringLiteral("EUR");
    invoice.document_language = QStringLiteral("de");
    for (int i = 0; i < lines; ++i) {
        // The arguments vary with the index: i = 0 passes 1, 12.35, 10 and 19, while i = 1 passes
        // 2, 13.35, 0 and 7. Two lines are thus enough to mix both values of the last one. The
        // angle brackets and the ampersand in the text must be escaped in the XML.
        InvoiceLine line = invoice_line(QStringLiteral("Wartung <%1> & Pflege").arg(i + 1), 1 + i % 3, 12.35 + i,
                                        i % 4 == 0 ? 10 : 0, i % 2 ? 7 : 19);
        line.unit_code = QStringLiteral("HUR");
        invoice.lines.push_back(line);
    }
    if (kind == DocumentKind::CreditNote) {
        invoice.based_on = QStringLiteral("R-2027-1");
        invoice.based_on_date = QDate(2027, 3, 1);
    }
    return invoice;
}

// The embedded file of a PDF, as qpdf gives it.
QByteArray attachment(const QString& pdf, const QString& name)
{
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--show-attachment=") + name, pdf});
    // The result of the wait is not looked at: if qpdf does not start, the output is empty and the
    // caller's comparison with the expected XML fails. Only standard output is returned, so
    // messages on standard error do not mix with the file's bytes.
    qpdf.waitForFinished(30000);
    return qpdf.readAllStandardOutput();
}

} // namespace

// Qt Test runs `initTestCase()` first and `cleanupTestCase()` last, wherever they are declared.
// The rows of `hybrid_pdfs()` therefore all run before the cleanup validates the files they
// collected in `written`.
class TestFacturx : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { invoice_page::prepare(); }
    void hybrid_pdfs_data();
    void hybrid_pdfs();
    void cleanupTestCase();
    void proforma_is_never_facturx();

private:
    TestEnv env;
    // Paths of the hybrid PDFs written so far. Its size also numbers the next file, so rows of the
    // same level do not overwrite each other: 0-en16931.pdf, then 1-xrechnung.pdf.
    QStringList written;
};

void TestFacturx::hybrid_pdfs_data()
{
    // The kind travels as an int and is cast back in `hybrid_pdfs()`, so the enum needs no
    // registration as a Qt meta type.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("format");
    QTest::newRow("invoice, EN 16931") << int(DocumentKind::Invoice) << 3 << "en16931" << "Universal";
    QTest::newRow("invoice, XRechnung") << int(DocumentKind::Invoice) << 2 << "xrechnung" << "Universal";
    QTest::newRow("advance invoice") << int(DocumentKind::AdvanceInvoice) << 1 << "en16931" << "ProformaClassic";
    QTest::newRow("credit note, XRechnung") << int(DocumentKind::CreditNote) << 4 << "xrechnung" << "Universal";
    QTest::newRow("a hundred lines, two pages and more") << int(DocumentKind::Invoice) << 100 << "en16931"
                                                         << "Universal";
}

void TestFacturx::hybrid_pdfs()
{
    QFETCH(int, kind);
    QFETCH(int, lines);
    QFETCH(QString, level);
    QFETCH(QString, format);
    Invoice invoice = document(DocumentKind(kind), lines);
    invoice.format = format;
    // Returns each key unchanged, so the test needs no language file. Both PDFs must be built with
    // the same function, or their words would differ.
    const auto tr = [](const QString& key) { return key; };
    const QString path = env.work_file(QStringLiteral("%1-%2.pdf").arg(written.size()).arg(level));
    QStringList missing;
    QVERIFY2(write_hybrid_pdf(invoice, seller(), buyer(), path, tr, "de", level, &missing), qPrintable(missing.join('\n')));
    // Noted before the comparisons below, so a PDF that fails one of them is still validated at
    // the end.
    written << path;

    // The same page as a plain PDF, word for word.
    Invoice plain = invoice;
    // `invoice_page::build()` takes no buyer of its own, so the record must carry it. The hybrid
    // writer was given the buyer as an argument instead.
    plain.buyer = buyer();
    const QString page = env.work_file("plain.pdf");
    QVERIFY(invoice_page::build(plain, seller(), page, tr, "de"));
    const Pdf hybrid_read = read_pdf(path), plain_read = read_pdf(page);
    QVERIFY(hybrid_read.loaded);
    // Must come before the loop: it returns on a mismatch, so the index taken from the plain PDF
    // also fits the hybrid one.
    QCOMPARE(hybrid_read.pages.size(), plain_read.pages.size());
    for (int i = 0; i < plain_read.pages.size(); ++i)
        QCOMPARE(hybrid_read.pages[i].lines, plain_read.pages[i].lines);

    // Inside, what tillory cii writes for the document.
    const EinvoiceProfile profile = *profile_named(level);
    // The attachment's name depends on the level, and asking qpdf for the wrong one would not
    // yield the XML. The comparison below is byte for byte.
    const QString name = level == "xrechnung" ? "xrechnung.xml" : "factur-x.xml";
    QCOMPARE(attachment(path, name), cii_document(plain, seller(), buyer(), profile));
}

void TestFacturx::cleanupTestCase()
{
    // One file for each of the five data rows. It stands before the look for the kit, so a missing
    // file fails the test even where validation is skipped.
    QVERIFY(written.size() >= 5);
    const QString kit = einvoice_kit();
    if (kit.isEmpty())
        QSKIP("the e-invoice kit (../shared/einvoice) or xmllint is not there: the files were not validated");
    // One run for them all; an XRECHNUNG level gets XRechnung's rules by itself.
    const KitVerdict verdict = validate_einvoice(kit, written);
    QVERIFY2(verdict.valid, qPrintable(verdict.output));
}

void TestFacturx::proforma_is_never_facturx()
{
    Invoice proforma = document(DocumentKind::Proforma, 1);
    const QString path = env.work_file("proforma.pdf");
    QStringList missing;
    QVERIFY(!write_hybrid_pdf(proforma, seller(), buyer(), path, {}, "en", "en16931", &missing));
    QCOMPARE(missing, QStringList{"A proforma is no tax document and is not written as an e-invoice."});
    // The refusal must also leave nothing on disk. No other test here uses this file name, so a
    // file found now would come from the refused call.
    QVERIFY(!QFile::exists(path));
}

TILLORY_TEST_MAIN(TestFacturx)
#include "tst_facturx.moc"
