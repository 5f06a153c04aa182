// A saved document sent by e-mail: the message built in the document's
// language, and the desktop's mail program (here a recorder named xdg-email,
// first on PATH) handed the buyer's address, that message and the files.
#include "delivery/document_files.h"
#include "delivery/document_mail.h"
#include "gui/tabs/document_step_dialog.h"
#include "gui/tabs/invoice_tab.h"
#include "invoice/invoice_files.h"
#include "locale/i18n.h"
#include "pdf_pages.h"
#include "tab_fixture.h"
#include "test_env.h"
#include "ubl_read.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>

namespace {

// An invoice of 2 × 50.00 at 20 % (120.00 EUR), 20.00 of it paid.
Invoice invoice_to_send()
{
    // Every row of the message test uses this invoice, so its number, dates and amounts reappear
    // in all the expected texts; a change here has to be carried into each of them.
    Invoice invoice = Invoice::blank(QDate(2027, 3, 5));
    invoice.number = "INV-2027-001";
    invoice.kind = DocumentKind::Invoice;
    invoice.due_date = QDate(2027, 4, 4);
    invoice.currency = "EUR";
    // The client's name and company stand here in one text and in the buyer record as separate
    // fields. The message greets by the name alone.
    invoice.client = "Ana Kovač - Kovač d.o.o.";
    InvoiceLine line;
    line.name = "Servis";
    line.quantity = 2;
    line.price = 50;
    line.tax = 20;
    invoice.lines = {line};
    // The part payment keeps the total and the amount due apart in the message: 120.00 and 100.00.
    invoice.payments = {{QDate(2027, 3, 10), 20, {}}};
    invoice.buyer_record = {{"name", "Ana Kovač"}, {"company", "Kovač d.o.o."}, {"email", "ana@kovac.example"}};
    return invoice;
}

// The name signs the message and closes its subject; the bank account is quoted where the document
// asks for payment.
Party seller()
{
    Party s;
    s.name = "Norvale d.o.o.";
    s.country_code = "RS";
    s.bank_account = "RS35105008123123123173";
    return s;
}

// What the recorder was given, one argument each; empty until it ran.
QStringList recorded(const TestEnv& env)
{
    // The arguments are separated by NUL because the message body holds line breaks of its own, so
    // lines could not tell one argument from the next.
    const QByteArray all = read_bytes(env.home() + "/xdg-email.args");
    QStringList args;
    for (const QByteArray& arg : all.split('\0'))
        args << QString::fromUtf8(arg);
    // Splitting leaves an empty piece after the last NUL, and an empty file also gives one empty
    // piece. Dropping the last piece makes both come out right, the latter as an empty list.
    if (!args.isEmpty())
        args.removeLast(); // after the last NUL
    return args;
}

// A recorder named xdg-email, first on PATH while alive, that notes its
// arguments and ends with `code` (3: no mail program found).
class MailRecorder {
public:
    // The old PATH is read before the body changes it. One recorder should be alive at a time, or
    // be ended in reverse order, as each puts back the PATH it found.
    MailRecorder(const TestEnv& env, int code) : old_path(qgetenv("PATH"))
    {
        // The program gets a folder of its own beside the work folder, so it does not mix with the
        // documents written there.
        const QString bin = env.work() + "/../bin";
        QDir().mkpath(bin);
        // The script writes to a temporary name and renames it when done. The test polls from
        // another process, and so sees either no file or the complete list, not half of one.
        write_bytes(bin + "/xdg-email",
                    "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$HOME/xdg-email.tmp\"\n"
                    "mv \"$HOME/xdg-email.tmp\" \"$HOME/xdg-email.args\"\nexit "
                        + QByteArray::number(code) + "\n");
        // Without the right to execute, the file would be passed over in the search along PATH.
        QFile(bin + "/xdg-email").setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The former PATH stays behind the new folder, since the script itself needs mv from it.
        qputenv("PATH", QFile::encodeName(QDir(bin).absolutePath()) + ':' + old_path);
    }
    ~MailRecorder() { qputenv("PATH", old_path); }

private:
    QByteArray old_path;
};

// The boxes shown within a few seconds, the mail program being another process.
QList<MessageBox::Shown> boxes_after_mail()
{
    QList<MessageBox::Shown> boxes;
    // Waiting this way keeps the event loop running, so the window can learn how the mail program
    // ended and show its box. The wait ends with the first boxes found.
    const bool shown = QTest::qWaitFor([&] {
        boxes += ui().take_boxes();
        return !boxes.isEmpty();
    }, 10000);
    Q_UNUSED(shown); // an empty list tells
    return boxes;
}

} // namespace

// The first two tests check the message and the arguments as values; the others send from the
// invoice tab and look at what reached the recorder or the user.
class TestDocumentMail : public QObject {
    Q_OBJECT
private slots:
    // Each row holds the complete text, so wording, line order, and the form of dates and amounts
    // are all fixed for that language.
    void message_in_the_document_language_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        // Amounts have a decimal point and the month is named. Of the 120.00 total, 100.00 is due
        // after the payment of 20.00.
        QTest::newRow("en") << "en" << "Invoice INV-2027-001 – Norvale d.o.o."
                            << "Dear Ana Kovač,\n\nPlease find attached:\n\nInvoice INV-2027-001 of Mar 5, 2027\n"
                               "Total: 120.00 EUR\nAmount due: 100.00 EUR\nDue Date: Apr 4, 2027\n"
                               "Bank Account: RS35105008123123123173\n"
                               "Please quote the invoice number as your payment reference.\n\n"
                               "Kind regards,\nNorvale d.o.o.";
        // Here amounts take a decimal comma, and the date ends in a point of its own, as in
        // 05.03.2027.
        QTest::newRow("sr") << "sr" << "Faktura INV-2027-001 – Norvale d.o.o."
                            << QString::fromUtf8("Poštovani/a Ana Kovač,\n\nU prilogu Vam šaljemo:\n\n"
                                                 "Faktura INV-2027-001 od 05.03.2027.\nUkupno: 120,00 EUR\n"
                                                 "Iznos za uplatu: 100,00 EUR\nDatum dospeća: 04.04.2027.\n"
                                                 "Tekući račun: RS35105008123123123173\n"
                                                 "Pri plaćanju nalogom za uplatu, kao poziv na broj navedite broj fakture\n\n"
                                                 "Srdačan pozdrav,\nNorvale d.o.o.");
        QTest::newRow("de") << "de" << "Rechnung INV-2027-001 – Norvale d.o.o."
                            << QString::fromUtf8("Guten Tag Ana Kovač,\n\nanbei erhalten Sie:\n\n"
                                                 "Rechnung INV-2027-001 vom 05.03.2027\nGesamt: 120,00 EUR\n"
                                                 "Zahlbetrag: 100,00 EUR\nFälligkeitsdatum: 04.04.2027\n"
                                                 "Bankverbindung: RS35105008123123123173\n"
                                                 "Bei Zahlung per Überweisung bitte die Rechnungsnummer als "
                                                 "Verwendungszweck angeben\n\nMit freundlichen Grüßen\nNorvale d.o.o.");
        QTest::newRow("es") << "es" << "Factura INV-2027-001 – Norvale d.o.o."
                            << QString::fromUtf8("Estimado/a Ana Kovač,\n\nLe enviamos adjunto:\n\n"
                                                 "Factura INV-2027-001 del 05/03/2027\nTotal: 120,00 EUR\n"
                                                 "Importe a pagar: 100,00 EUR\nFecha de vencimiento: 04/04/2027\n"
                                                 "Cuenta bancaria: RS35105008123123123173\n"
                                                 "Si paga mediante orden de pago, indique el número de factura como "
                                                 "referencia\n\nUn cordial saludo,\nNorvale d.o.o.");
        // The subject puts the seller in full-width brackets instead of after a dash, so its
        // layout, and not just its words, belongs to the language.
        QTest::newRow("zh") << "zh" << QString::fromUtf8("商业发票 INV-2027-001（Norvale d.o.o.）")
                            << QString::fromUtf8("Ana Kovač，您好！\n\n随函附上：\n\n商业发票 INV-2027-001（2027年3月5日）\n"
                                                 "合计：120.00 EUR\n应付金额：100.00 EUR\n到期日：2027年4月4日\n"
                                                 "银行账号：RS35105008123123123173\n如通过付款单付款，请以发票号码作为付款附言\n\n"
                                                 "此致敬礼！\nNorvale d.o.o.");
    }
    void message_in_the_document_language()
    {
        QFETCH(QString, language);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        TestEnv env;
        // Only the address is given here: two of them in one field, split at the semicolon into
        // two recipients. The name in the greeting therefore comes from the document.
        Party buyer;
        buyer.email = "ana@kovac.example; racuni@kovac.example";
        // The attachment is just a path to pass on; the test makes no such file.
        const MailMessage message = document_mail(invoice_to_send(), seller(), buyer,
                                                  i18n().texts_of(language.toStdString()), language, {"/a/b.pdf"});
        QCOMPARE(message.subject, subject);
        QCOMPARE(message.body, body);
        QCOMPARE(message.to, (QStringList{"ana@kovac.example", "racuni@kovac.example"}));
        // The order matters to the command: options with their values first, --attach before each
        // file, and the recipients last as bare arguments.
        QCOMPARE(xdg_email_arguments(message), (QStringList{"--utf8", "--subject", subject, "--body", body, "--attach",
                                                            "/a/b.pdf", "ana@kovac.example", "racuni@kovac.example"}));
    }

    // A credit note asks for nothing; a buyer without an address leaves it to
    // the user; a text the user changed in the locale file is the one used.
    void credit_note_and_the_users_own_text()
    {
        TestEnv env;
        i18n(); // the locale files, as every start writes them
        // The file exists only once i18n() has run, so that call has to stay above the reading of
        // it.
        const QString file = env.appdata() + "/data/locales/en/app.json";
        QJsonObject texts = QJsonDocument::fromJson(read_bytes(file)).object();
        // The two places are filled in order: first the document with its number, then the seller.
        texts["mail.subject"] = "Our {} (sent by {})";
        write_bytes(file, QJsonDocument(texts).toJson());

        Invoice note = invoice_to_send();
        note.kind = DocumentKind::CreditNote;
        note.number = "CN-2027-004";
        note.payments.clear();
        // The name is taken out of the record and the client text alike, so nothing is left to
        // greet by and the message opens with a plain "Hello,".
        note.buyer_record.clear();
        note.client = "";
        const MailMessage message = document_mail(note, seller(), Party{}, i18n().texts_of("en"), "en", {});
        QCOMPARE(message.subject, QString("Our Credit note CN-2027-004 (sent by Norvale d.o.o.)"));
        // The total stays, while the amount due, due date, bank account and payment reference are
        // gone, although the invoice copied has a due date and the seller an account.
        QCOMPARE(message.body, QString("Hello,\n\nPlease find attached:\n\nCredit note CN-2027-004 of Mar 5, 2027\n"
                                       "Total: 120.00 EUR\n\nKind regards,\nNorvale d.o.o."));
        QVERIFY(message.to.isEmpty());
        // What remains is --utf8, --subject and --body with their two texts: no attachment and no
        // recipient.
        QCOMPARE(xdg_email_arguments(message).size(), 5);
    }

    // Send by e-mail on a saved invoice: its PDF and e-invoice written beside
    // the record, and the mail program given the buyer, the message and both.
    void the_mail_program_is_handed_the_message_and_files()
    {
        TestEnv env;
        // The window's language is English while the document will be German, so a text taken from
        // the wrong one shows. The e-invoice option is what adds the XML beside the PDF.
        env.write_config(R"({"language": "en", "currency": "EUR", "einvoice_beside_pdf": true, "company_info": {
            "name": "Muster GmbH", "address": "Hauptstraße 5", "city": "Berlin", "zip_code": "10115",
            "country": "Deutschland", "phone": "+49 30 1234567", "email": "r@muster.example",
            "tax_id": "DE123456789", "bank_account": "DE89 3704 0044 0532 0130 00"}})");
        // The price list and the clients are put in place before the tab is created below, so that
        // it finds them.
        write_bytes(env.work_file("pricelist.json"), pricelist);
        write_bytes(env.work_file("clients.json"),
                    R"([{"name": "Eva Klein", "company": "Kunde AG", "address": "Marienplatz 1", "city": "München",
                         "zip_code": "80331", "email": "e@kunde.example", "country": "Germany", "id": 1}])");
        // The fixed day appears in the results: 2026 in the invoice number and 30.03.2026 in the
        // message.
        FixedClock clock(QDateTime(QDate(2026, 3, 30), QTime(12, 0)));
        MailRecorder recorder(env, 0);
        InvoiceTab tab;
        // The answer to the item dialog is queued before the click that opens it. The same order
        // holds for the dialog that makes the invoice below.
        queue_item(0, 2, 0, 19); // 2 × 10.00 at 19 %: 23.80
        tab.add_item_btn->click();
        tab.invoice_number->setText("P-7");
        tab.document_language->setCurrentIndex(tab.document_language->findData("de"));
        QVERIFY(!tab.send_btn->isEnabled()); // nothing saved yet
        tab.save_btn->click();
        // Accepting the dialog unchanged takes the values it proposes, so the number checked later
        // is the program's own choice.
        ui().queue_dialog(answer_dialog<DocumentStepDialog>([](DocumentStepDialog&) { return QDialog::Accepted; }));
        tab.make_invoice_btn->click();
        tab.save_btn->click(); // a German invoice of a new series: RE-
        // Both saves are reported, each under its own number: the proforma stays as a record and
        // the invoice is added beside it.
        QCOMPARE_BOXES(information_box("Success", "Invoice saved as invoice_P-7.json"),
                       information_box("Success", "Invoice saved as invoice_RE-2026-001.json"));
        QVERIFY(tab.send_btn->isEnabled());

        tab.send_btn->click();
        // The click does not wait for the mail program, which runs as a process of its own, so its
        // arguments are polled for up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!recorded(env).isEmpty(), 10000);
        const QString pdf = env.work_file("invoice_RE-2026-001.pdf");
        const QString xml = env.work_file("invoice_RE-2026-001.xml");
        const QStringList args = recorded(env);
        QCOMPARE(args.mid(0, 3), (QStringList{"--utf8", "--subject", "Rechnung RE-2026-001 – Muster GmbH"}));
        QCOMPARE(args.value(3), QString("--body"));
        // Only the beginning is compared, since the complete wording is covered above. 2 × 10.00
        // with 19 % makes 23.80.
        QVERIFY2(args.value(4).startsWith(QString::fromUtf8("Guten Tag Eva Klein,\n\nanbei erhalten Sie:\n\n"
                                                            "Rechnung RE-2026-001 vom 30.03.2026\nGesamt: 23,80 EUR\n")),
                 qPrintable(args.value(4)));
        // The PDF comes before the e-invoice, and the recipient is the address from the client
        // list.
        QCOMPARE(args.mid(5), (QStringList{"--attach", pdf, "--attach", xml, "e@kunde.example"}));
        QCOMPARE(read_pdf(pdf).pages.value(0).lines.value(0), QString("RECHNUNG"));
        // The e-invoice is validated only where a kit is available; elsewhere this step is skipped
        // and the rest of the test still counts.
        if (const QString kit = einvoice_kit(); !kit.isEmpty()) {
            const KitVerdict verdict = validate_einvoice(kit, xml);
            QVERIFY2(verdict.valid, qPrintable(verdict.output));
        }
        // A box saying that no program answered would come after the process ends, so it is given
        // a moment to appear before its absence is checked.
        QTest::qWait(200);
        QCOMPARE_BOXES(); // the mail program took it
    }

    // Where no mail program answers (xdg-email finds none, or is missing),
    // the window says where the files are.
    void no_mail_program_says_where_the_files_are_data()
    {
        // Two ways to fail: the program runs and ends with code 3, or no program of that name is
        // found on PATH at all.
        QTest::addColumn<bool>("xdg_email_there");
        QTest::newRow("none set up") << true;
        QTest::newRow("xdg-email missing") << false;
    }
    void no_mail_program_says_where_the_files_are()
    {
        QFETCH(bool, xdg_email_there);
        TestEnv env;
        Invoice invoice = invoice_to_send();
        QVERIFY(save_invoice_record(invoice, nullptr));
        // Kept here because the second row changes PATH without a recorder to put it back.
        const QByteArray path = qgetenv("PATH");
        // The recorder is made in one row only, yet has to outlive the branch until the mail
        // program has run.
        std::unique_ptr<MailRecorder> recorder;
        if (xdg_email_there)
            recorder = std::make_unique<MailRecorder>(env, 3);
        else
            qputenv("PATH", QFile::encodeName(env.work()));
        InvoiceTab tab;
        // The saved record's path is enough to send it; the document does not have to be open in
        // the tab.
        tab.send_by_mail(env.work_file("invoice_INV-2027-001.json"));
        // The boxes are awaited before PATH is put back, so that the change still holds while the
        // mail program is looked for and run.
        const QList<MessageBox::Shown> boxes = boxes_after_mail();
        qputenv("PATH", path);
        // The count is checked first, as an empty list here means that no box came in time and
        // there would be nothing to index.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString("No e-mail program"));
        QCOMPARE(boxes[0].text, "No e-mail program answered. The document's files are in " + env.work()
                                    + ", to attach by hand:\n\n" + env.work_file("invoice_INV-2027-001.pdf"));
        // The PDF is written although sending failed; the box would otherwise point to a file that
        // is not there.
        QVERIFY(QFileInfo::exists(env.work_file("invoice_INV-2027-001.pdf")));
        // This confirms that each row failed in its own way: with the recorder the program was
        // started and given its arguments, without it nothing ran.
        QCOMPARE(recorded(env).isEmpty(), !xdg_email_there);
    }
};

// As the class is declared in this .cpp file, its moc output is included after it, below.
TILLORY_TEST_MAIN(TestDocumentMail)
#include "tst_document_mail.moc"
