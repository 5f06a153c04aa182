// Payment codes: account checks, the IPS and EPC payloads, and the QR symbol read back.
#include "invoice/payment_codes.h"
#include "test_env.h"

#include <QImage>
#include <QPainter>

#include "qr_decode.h"

using namespace payment_codes;

// QTest stores row values in QVariant, which has to know both types. The macro specialises a Qt
// template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(payment_codes::PaymentDetails)
Q_DECLARE_METATYPE(std::vector<bool>)

namespace {

// Expected value of the rows that must give no code. It equals the empty array that payloads()
// puts in place of a missing result.
const QByteArray no_code;

// A seller in Belgrade with a valid account, owed RSD 3596,13 for invoice 2024-017.
PaymentDetails rsd_invoice()
{
    PaymentDetails d;
    d.currency = "RSD";
    d.seller_name = "Tillory d.o.o.";
    d.seller_address = "Knez Mihailova 1";
    d.seller_city = "Beograd";
    // Bank, middle and check digits. With the middle padded to 13 digits this is
    // 160000000001234595, which leaves 1 when divided by 97; ending in 96 it leaves 2 and is
    // refused.
    d.bank_account = "160-12345-95";
    d.cents = 359613;
    d.invoice_number = "2024-017";
    d.purpose = "Faktura 2024-017";
    return d;
}

// The same seller owed EUR 123.45 on a German IBAN.
PaymentDetails eur_invoice()
{
    // Name, address, city and invoice number are taken over, so the two invoices differ only in
    // the fields set below.
    PaymentDetails d = rsd_invoice();
    d.currency = "EUR";
    d.bank_account = "DE89 3704 0044 0532 0130 00";
    d.bic = "COBADEFFXXX";
    d.cents = 12345;
    d.purpose = "Invoice 2024-017";
    return d;
}

// Takes the details by value, so a row changes its own copy, and returns them so that the change
// fits inside the row's stream expression.
template <typename Change>
PaymentDetails with(PaymentDetails d, Change change)
{
    change(d);
    return d;
}

// Gives a real QByteArray, which the column type requires and which lets the + in the payload
// builders join text instead of adding to a pointer.
QByteArray utf8(const char* text) { return QByteArray(text); }

// The symbol drawn black on white from its rectangles, `scale` pixels a module.
QImage drawn(const QrMatrix& matrix, int scale)
{
    QImage image(matrix.side() * scale, matrix.side() * scale, QImage::Format_Grayscale8);
    // A new QImage holds undefined pixels, so the background and the quiet zone have to be painted
    // white.
    image.fill(Qt::white);
    QPainter painter(&image);
    // The rectangles already count from the corner of the quiet zone, so scaling is enough and no
    // offset is added.
    for (const QRect& r : qr_rectangles(matrix))
        painter.fillRect(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale, Qt::black);
    return image;
}

} // namespace

class TestPaymentCodes : public QObject {
    Q_OBJECT
private slots:
    // Accepted accounts come out as 18 digits: three for the bank, thirteen for the middle and two
    // check digits. The refused rows each break one part of that form or its check.
    void serbian_accounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digits"); // empty: not an account
        QTest::newRow("hyphenated") << "160-12345-95" << "160000000001234595";
        QTest::newRow("18 digits") << "160000000001234595" << "160000000001234595";
        QTest::newRow("full middle") << "265-1234567890123-40" << "265123456789012340";
        // Without the second hyphen the last two digits are still the check digits: 987654379 is
        // filled with six zeros to the 15 digits that follow the bank.
        QTest::newRow("one hyphen") << "205-987654379" << "205000000987654379";
        QTest::newRow("blanks around") << " 160-12345-95\n" << "160000000001234595";
        QTest::newRow("failing check") << "160-12345-96" << "";
        QTest::newRow("18 digits failing") << "160000000001234596" << "";
        // Fourteen digits do not fit the middle part, and they are refused rather than shortened.
        QTest::newRow("middle of 14") << "160-12345678901234-95" << "";
        QTest::newRow("short bank") << "16-12345-95" << "";
        QTest::newRow("inner blanks") << "160 12345 95" << "";
        QTest::newRow("double hyphen") << "160--12345-95" << "";
        // The account is what follows the country code and the two check digits of the IBAN.
        QTest::newRow("IBAN") << "RS35260005601001611379" << "260005601001611379";
        QTest::newRow("IBAN with spaces") << "rs35 1600 0000 0001 2345 95" << "160000000001234595";
        // The account inside is valid, so this row fails only through the IBAN's own check digits.
        QTest::newRow("IBAN failing its check") << "RS36160000000001234595" << "";
        // The reverse case: 08 is right for these digits as an IBAN, but the account ending in 96
        // fails its own check. Both checks are therefore needed.
        QTest::newRow("IBAN whose account fails") << "RS08160000000001234596" << "";
        QTest::newRow("empty") << "" << "";
    }
    void serbian_accounts()
    {
        QFETCH(QString, text);
        QFETCH(QString, digits);
        // A missing result becomes an empty string, which is how the rows mark text that is not an
        // account.
        QCOMPARE(serbian_account(text).value_or(QString()), digits);
    }

    // Blanks are removed and letters raised to capitals, while hyphens are refused. Refused rows
    // have an empty second column.
    void ibans_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("compact"); // empty: not an IBAN
        QTest::newRow("spaces") << "DE89 3704 0044 0532 0130 00" << "DE89370400440532013000";
        QTest::newRow("compact") << "DE89370400440532013000" << "DE89370400440532013000";
        QTest::newRow("small letters") << "rs35 2600 0560 1001 6113 79" << "RS35260005601001611379";
        QTest::newRow("failing check") << "DE88 3704 0044 0532 0130 00" << "";
        QTest::newRow("hyphens") << "DE89-3704-0044-0532-0130-00" << "";
        // 22 characters, as long as a German IBAN, so the length alone cannot be the reason for
        // refusing it.
        QTest::newRow("no country") << "8937040044053201300012" << "";
        QTest::newRow("too short") << "DE89 3704" << "";
        QTest::newRow("Serbian account") << "160-12345-95" << "";
    }
    void ibans()
    {
        QFETCH(QString, text);
        QFETCH(QString, compact);
        QCOMPARE(iban(text).value_or(QString()), compact);
    }

    // Only 8 or 11 characters make a BIC here. Outer blanks are dropped and small letters raised
    // before the form is judged.
    void bics_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("compact");
        QTest::newRow("eleven") << "COBADEFFXXX" << "COBADEFFXXX";
        QTest::newRow("eight, small letters") << " cobadeff " << "COBADEFF";
        QTest::newRow("seven") << "COBADEF" << "";
        QTest::newRow("nine") << "COBADEFFX" << "";
        // The second character is the digit zero, not the letter O.
        QTest::newRow("digit in bank code") << "C0BADEFF" << "";
    }
    void bics()
    {
        QFETCH(QString, text);
        QFETCH(QString, compact);
        QCOMPARE(bic(text).value_or(QString()), compact);
    }

    // Amounts are whole cents. The separator is a parameter because the IPS payload writes a comma
    // and the EPC payload a point.
    void amount_texts_data()
    {
        QTest::addColumn<qlonglong>("cents");
        QTest::addColumn<char>("separator");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("zero") << 0LL << '.' << utf8("0.00");
        // Below one unit both the leading zero and the padded second decimal must appear, so 1
        // gives 0,01 and not ,1.
        QTest::newRow("one cent") << 1LL << ',' << utf8("0,01");
        QTest::newRow("whole") << 100LL << '.' << utf8("1.00");
        QTest::newRow("no grouping") << 123456789LL << ',' << utf8("1234567,89");
        // This odd number lies above 2^53, where a double holds only even integers. A detour
        // through floating point would round it up to 100000000000000,00.
        QTest::newRow("IPS maximum") << 9999999999999999LL << ',' << utf8("99999999999999,99");
    }
    void amount_texts()
    {
        QFETCH(qlonglong, cents);
        QFETCH(char, separator);
        QFETCH(QByteArray, text);
        QCOMPARE(amount_text(cents, separator), text);
    }

    // Text is reduced to the NBS set: characters in it stay, accented letters outside it fall back
    // to their base letter, and what has no base in the set is dropped.
    void nbs_texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::newRow("NBS letters") << QString::fromUtf8("ČčĆćŠšŽžĐđ ЂђЈјЉљЊњЋћЏџ Qw")
                                     << QString::fromUtf8("ČčĆćŠšŽžĐđ ЂђЈјЉљЊњЋћЏџ Qw");
        // The set holds the punctuation shown here, but neither the pipe nor the backslash. The
        // pipe separates the fields of the IPS payload, so one inside a text would start a new
        // field.
        QTest::newRow("NBS punctuation") << "!\"#$%&'()*+,-./:;<=>?@[]^_`{}~"
                                         << "!\"#$%&'()*+,-./:;<=>?@[]^_`{}~";
        QTest::newRow("pipe and backslash") << "a|b\\c" << "abc";
        // The first letter is a C followed by a combining caron, the second a ready-made č. Both
        // must come out as the single letter, so composing comes before stripping accents.
        QTest::newRow("typed as base and accent") << QString::fromUtf8("C\u030Ca\u010Dak") << QString::fromUtf8("Čačak");
        QTest::newRow("other accents") << QString::fromUtf8("Ångström Žoržé") << QString::fromUtf8("Angstrom Žorže");
        // Щ has no counterpart in the set and disappears, while ё loses its dots and stays as е.
        QTest::newRow("Russian letters") << QString::fromUtf8("Щёлково") << QString::fromUtf8("елково");
        // Tabs, line breaks and no-break spaces count as blanks; a run of them shrinks to one
        // space and outer ones go.
        QTest::newRow("blanks") << QString::fromUtf8(" a\t\tb\r\nc\u00A0d ") << "a b c d";
        QTest::newRow("nothing kept") << QString::fromUtf8("北京 😀") << "";
    }
    void nbs_texts()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QCOMPARE(nbs_text(text), kept);
    }

    // Every row starts from one of the two invoices and changes what it tests, so a failure points
    // at that field. The expected payloads are spelled out by the two builders below, apart from
    // the code under test.
    void payloads_data()
    {
        QTest::addColumn<PaymentDetails>("details");
        QTest::addColumn<QByteArray>("payload"); // empty: no code
        // An empty address or city leaves out its line, and an empty purpose or reference leaves
        // out its whole tag. The account is fixed at the 18-digit form, whichever way the row
        // writes it.
        const auto ips = [](const char* name, const char* address, const char* city, const char* amount,
                            const char* purpose, const char* reference) {
            QByteArray p = utf8("K:PR|V:01|C:1|R:160000000001234595|N:") + name;
            if (*address)
                p += utf8("\r\n") + address;
            if (*city)
                p += utf8("\r\n") + city;
            p += utf8("|I:RSD") + amount + "|SF:221";
            if (*purpose)
                p += utf8("|S:") + purpose;
            if (*reference)
                p += utf8("|RO:") + reference;
            return p;
        };
        // The reference is the invoice number with 00 in front, so 2024-017 is sent as 002024-017.
        const QByteArray ips_base =
            ips("Tillory d.o.o.", "Knez Mihailova 1", "Beograd", "3596,13", "Faktura 2024-017", "002024-017");
        // Fields are known by their line, so a missing BIC still leaves its empty line. The three
        // breaks after the amount end that line and leave two fields empty before the remittance
        // text.
        const auto epc = [](const char* bic, const char* name, const char* amount, const char* remittance) {
            return utf8("BCD\n002\n1\nSCT\n") + bic + "\n" + name + "\nDE89370400440532013000\nEUR" + amount +
                   "\n\n\n" + remittance;
        };
        const QByteArray epc_base = epc("COBADEFFXXX", "Tillory d.o.o.", "123.45", "Invoice 2024-017");

        QTest::newRow("RSD hyphenated account") << rsd_invoice() << ips_base;
        QTest::newRow("RSD 18-digit account")
            << with(rsd_invoice(), [](auto& d) { d.bank_account = "160000000001234595"; }) << ips_base;
        QTest::newRow("RSD failing check")
            << with(rsd_invoice(), [](auto& d) { d.bank_account = "160-12345-96"; }) << no_code;
        QTest::newRow("RSD 18 digits failing")
            << with(rsd_invoice(), [](auto& d) { d.bank_account = "160000000001234596"; }) << no_code;
        // The IBAN is reduced to the account it contains, so the payload is the same to the byte.
        QTest::newRow("RSD to the account's IBAN")
            << with(rsd_invoice(), [](auto& d) { d.bank_account = "RS35 1600 0000 0001 2345 95"; }) << ips_base;
        QTest::newRow("RSD 0.01") << with(rsd_invoice(), [](auto& d) { d.cents = 1; })
                                  << ips("Tillory d.o.o.", "Knez Mihailova 1", "Beograd", "0,01", "Faktura 2024-017",
                                         "002024-017");
        QTest::newRow("RSD 1234567.89")
            << with(rsd_invoice(), [](auto& d) { d.cents = 123456789; })
            << ips("Tillory d.o.o.", "Knez Mihailova 1", "Beograd", "1234567,89", "Faktura 2024-017", "002024-017");
        QTest::newRow("RSD maximum")
            << with(rsd_invoice(), [](auto& d) { d.cents = 9999999999999999LL; })
            << ips("Tillory d.o.o.", "Knez Mihailova 1", "Beograd", "99999999999999,99", "Faktura 2024-017",
                   "002024-017");
        // One cent more would need a fifteenth digit before the comma. The code is withheld, not
        // written with a shortened amount.
        QTest::newRow("RSD one past the maximum")
            << with(rsd_invoice(), [](auto& d) { d.cents = 10000000000000000LL; }) << no_code;
        // There is nothing to pay at zero or below, so neither amount gives a code.
        QTest::newRow("RSD zero") << with(rsd_invoice(), [](auto& d) { d.cents = 0; }) << no_code;
        QTest::newRow("RSD negative") << with(rsd_invoice(), [](auto& d) { d.cents = -100; }) << no_code;
        QTest::newRow("Serbian Latin letters")
            << with(rsd_invoice(),
                    [](auto& d) {
                        d.seller_name = QString::fromUtf8("Čačak Ćirić Šušnjar Žeželj Đurđević");
                        d.seller_address = QString::fromUtf8("Đure Đakovića 5");
                        d.seller_city = QString::fromUtf8("Čačak");
                    })
            << ips("Čačak Ćirić Šušnjar Žeželj Đurđević", "Đure Đakovića 5", "Čačak", "3596,13", "Faktura 2024-017",
                   "002024-017");
        QTest::newRow("Serbian Cyrillic letters")
            << with(rsd_invoice(),
                    [](auto& d) {
                        d.seller_name = QString::fromUtf8("Ђорђе Љубић Њего Џаја ћ");
                        d.purpose = QString::fromUtf8("Фактура 2024-017");
                    })
            << ips("Ђорђе Љубић Њего Џаја ћ", "Knez Mihailova 1", "Beograd", "3596,13", "Фактура 2024-017",
                   "002024-017");
        // In the name ü and ö become u and o; the pipe, ™, ß, backslash, ideographs, Щ and emoji
        // vanish, and the blanks around them merge. ß is dropped, not written as ss, so Straße
        // gives Strae.
        QTest::newRow("outside the NBS set")
            << with(rsd_invoice(),
                    [](auto& d) {
                        d.seller_name = QString::fromUtf8("Müller | Söhne™ ß \\ 北京 Щука 😀 (R&D) #1");
                        d.seller_address = QString::fromUtf8("Straße\t7");
                        d.purpose = QString::fromUtf8("发票 2024-017 |");
                    })
            << ips("Muller Sohne ука (R&D) #1", "Strae 7", "Beograd", "3596,13", "2024-017", "002024-017");
        // Name, address and city have 48, 16 and 7 characters, 71 even without line breaks.
        // Leaving out the address brings them under 70, so the city can stay.
        QTest::newRow("name past 70 with address: city kept")
            << with(rsd_invoice(),
                    [](auto& d) { d.seller_name = "Preduzece za proizvodnju i promet Tillory d.o.o."; })
            << ips("Preduzece za proizvodnju i promet Tillory d.o.o.", "", "Beograd", "3596,13", "Faktura 2024-017",
                   "002024-017");
        // The name has 77 characters. Its first 70 end exactly after Beograd, and no room is left
        // for address or city.
        QTest::newRow("name alone past 70: cut")
            << with(rsd_invoice(),
                    [](auto& d) {
                        d.seller_name = "Preduzece za proizvodnju, promet i usluge Tillory drustvo s.o. Beograd-Vracar";
                    })
            << ips("Preduzece za proizvodnju, promet i usluge Tillory drustvo s.o. Beograd", "", "", "3596,13",
                   "Faktura 2024-017", "002024-017");
        // The city of two blanks is empty after cleaning, and it must not leave an empty line
        // behind the name.
        QTest::newRow("no address or city")
            << with(rsd_invoice(),
                    [](auto& d) {
                        d.seller_address.clear();
                        d.seller_city = "  ";
                    })
            << ips("Tillory d.o.o.", "", "", "3596,13", "Faktura 2024-017", "002024-017");
        // A payee name is required, so a name of which nothing remains gives no code at all.
        QTest::newRow("name empty after cleaning")
            << with(rsd_invoice(), [](auto& d) { d.seller_name = QString::fromUtf8("北京 |"); }) << no_code;
        // Letters and a slash do not fit the reference. The tag is left out, and the payer still
        // sees the number in the purpose.
        QTest::newRow("number cannot be a reference")
            << with(rsd_invoice(),
                    [](auto& d) {
                        d.invoice_number = "F-2024/17";
                        d.purpose = "Faktura F-2024/17";
                    })
            << ips("Tillory d.o.o.", "Knez Mihailova 1", "Beograd", "3596,13", "Faktura F-2024/17", "");
        // Twenty digits and the leading 00 make exactly 22, the longest reference accepted.
        QTest::newRow("reference of 22")
            << with(rsd_invoice(),
                    [](auto& d) {
                        d.invoice_number = "12345678901234567890";
                        d.purpose = "Faktura 12345678901234567890";
                    })
            << ips("Tillory d.o.o.", "Knez Mihailova 1", "Beograd", "3596,13", "Faktura 12345678901234567890",
                   "0012345678901234567890");
        // With 21 digits the reference would have 23 characters. It is dropped whole, since a
        // shortened one would name another invoice.
        QTest::newRow("reference past 22")
            << with(rsd_invoice(),
                    [](auto& d) {
                        d.invoice_number = "123456789012345678901";
                        d.purpose = "Faktura 123456789012345678901";
                    })
            << ips("Tillory d.o.o.", "Knez Mihailova 1", "Beograd", "3596,13", "Faktura 123456789012345678901", "");
        // A hyphen between digits is accepted, as in 2024-017, but not one at the end.
        QTest::newRow("outer hyphen")
            << with(rsd_invoice(),
                    [](auto& d) {
                        d.invoice_number = "2024-";
                        d.purpose = "Faktura 2024-";
                    })
            << ips("Tillory d.o.o.", "Knez Mihailova 1", "Beograd", "3596,13", "Faktura 2024-", "");
        // The purpose has 43 characters. It is replaced by the invoice number and not cut at 35.
        QTest::newRow("purpose past 35: the number")
            << with(rsd_invoice(), [](auto& d) { d.purpose = "Placanje po fakturi broj 2024-017 za usluge"; })
            << ips("Tillory d.o.o.", "Knez Mihailova 1", "Beograd", "3596,13", "2024-017", "002024-017");

        QTest::newRow("EUR IBAN with spaces and BIC") << eur_invoice() << epc_base;
        QTest::newRow("EUR IBAN without spaces")
            << with(eur_invoice(), [](auto& d) { d.bank_account = "DE89370400440532013000"; }) << epc_base;
        QTest::newRow("EUR without BIC") << with(eur_invoice(), [](auto& d) { d.bic.clear(); })
                                         << epc("", "Tillory d.o.o.", "123.45", "Invoice 2024-017");
        // A malformed BIC is treated like a missing one: its line stays empty and the code is
        // still made. A failing IBAN, below, stops the code.
        QTest::newRow("EUR with a BIC that is none")
            << with(eur_invoice(), [](auto& d) { d.bic = "COBA DE"; })
            << epc("", "Tillory d.o.o.", "123.45", "Invoice 2024-017");
        QTest::newRow("EUR failing IBAN")
            << with(eur_invoice(), [](auto& d) { d.bank_account = "DE88 3704 0044 0532 0130 00"; }) << no_code;
        // A euro transfer needs an IBAN, and the domestic form of the account is not converted
        // into one.
        QTest::newRow("EUR to a Serbian account")
            << with(eur_invoice(), [](auto& d) { d.bank_account = "160-12345-95"; }) << no_code;
        QTest::newRow("EUR 0.01") << with(eur_invoice(), [](auto& d) { d.cents = 1; })
                                  << epc("COBADEFFXXX", "Tillory d.o.o.", "0.01", "Invoice 2024-017");
        QTest::newRow("EUR 1234567.89") << with(eur_invoice(), [](auto& d) { d.cents = 123456789; })
                                        << epc("COBADEFFXXX", "Tillory d.o.o.", "1234567.89", "Invoice 2024-017");
        // The largest amount is 999999999.99, and one more cent in the next row gives no code.
        QTest::newRow("EUR maximum") << with(eur_invoice(), [](auto& d) { d.cents = 99999999999LL; })
                                     << epc("COBADEFFXXX", "Tillory d.o.o.", "999999999.99", "Invoice 2024-017");
        QTest::newRow("EUR one past the maximum")
            << with(eur_invoice(), [](auto& d) { d.cents = 100000000000LL; }) << no_code;
        QTest::newRow("EUR zero") << with(eur_invoice(), [](auto& d) { d.cents = 0; }) << no_code;
        // A line break inside a text would move every later field to the wrong line, so it becomes
        // a blank. Unlike IPS, letters such as ö and the ideographs are kept.
        QTest::newRow("EUR UTF-8 texts on one line")
            << with(eur_invoice(),
                    [](auto& d) {
                        d.seller_name = QString::fromUtf8("Đurđević & Söhne\nGmbH");
                        d.purpose = QString::fromUtf8("Rechnung 2024-017\r\n北京");
                    })
            << epc("COBADEFFXXX", "Đurđević & Söhne GmbH", "123.45", "Rechnung 2024-017 北京");
        QTest::newRow("EUR name past 70: cut")
            << with(eur_invoice(),
                    [](auto& d) {
                        d.seller_name = "Preduzece za proizvodnju, promet i usluge Tillory drustvo s.o. Beograd-Vracar";
                    })
            << epc("COBADEFFXXX", "Preduzece za proizvodnju, promet i usluge Tillory drustvo s.o. Beograd", "123.45",
                   "Invoice 2024-017");
        // One character over the limit of 140 is enough to put the invoice number in place of the
        // text.
        QTest::newRow("EUR remittance past 140: the number")
            << with(eur_invoice(), [](auto& d) { d.purpose = QString(141, 'x'); })
            << epc("COBADEFFXXX", "Tillory d.o.o.", "123.45", "2024-017");
        // Both texts keep to their limits in characters, but at three bytes a letter the payload
        // would have 392 bytes. With the number in place of the purpose it has 280.
        QTest::newRow("EUR past 331 bytes: the number")
            << with(eur_invoice(),
                    [](auto& d) {
                        d.seller_name = QString(70, QChar(0x5317));  // 210 bytes
                        d.purpose = QString(40, QChar(0x7968));      // 120 bytes
                    })
            << epc("COBADEFFXXX", QString(70, QChar(0x5317)).toUtf8().constData(), "123.45", "2024-017");
        // The account would do for a euro code, so the currency alone decides here.
        QTest::newRow("USD") << with(eur_invoice(), [](auto& d) { d.currency = "USD"; }) << no_code;
        QTest::newRow("USD with a Serbian account")
            << with(rsd_invoice(), [](auto& d) { d.currency = "USD"; }) << no_code;
    }
    // Which accounts carry which code, and why the others carry none.
    void accounts_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("epc"); // for an EUR invoice
        QTest::addColumn<bool>("ips"); // for an RSD invoice
        QTest::addColumn<int>("problem");
        using P = AccountProblem;
        QTest::newRow("German IBAN") << "DE89 3704 0044 0532 0130 00" << true << false << int(P::None);
        QTest::newRow("Austrian IBAN") << "AT611904300234573201" << true << false << int(P::None);
        // IBAN lengths differ by country: 15 characters are complete for Norway, where Germany
        // needs 22.
        QTest::newRow("Norwegian IBAN, 15") << "NO9193860111797" << true << false << int(P::None);
        QTest::newRow("Swiss IBAN") << "CH93 0076 2011 6238 5295 7" << true << false << int(P::None);
        // A valid IBAN can still carry no code, and then the reason is the country and not a
        // typing error.
        QTest::newRow("Turkish IBAN, outside SEPA") << "TR33 0006 1005 1978 6457 8413 26" << false << false
                                                    << int(P::OutsideSepa);
        // The check digits 54 are right for these 23 characters, so only the comparison with the
        // country's length finds the mistake.
        QTest::newRow("German IBAN of 23") << "DE543704004405320130001" << false << false << int(P::WrongLength);
        QTest::newRow("German IBAN, check digits wrong") << "DE88 3704 0044 0532 0130 00" << false << false
                                                         << int(P::CheckDigits);
        // The one kind of account here that serves both schemes: as an IBAN for euro and through
        // the account inside it for dinars.
        QTest::newRow("Serbian IBAN") << "RS35160000000001234595" << true << true << int(P::None);
        QTest::newRow("Serbian IBAN, check wrong") << "RS36160000000001234595" << false << false
                                                   << int(P::CheckDigits);
        QTest::newRow("Serbian account") << "160-12345-95" << false << true << int(P::None);
        QTest::newRow("Serbian account, check wrong") << "160-12345-96" << false << false << int(P::CheckDigits);
        QTest::newRow("not an IBAN") << "account 12" << false << false << int(P::NotIban);
        // An account not filled in gives no code, but it is not reported as a problem either.
        QTest::newRow("none") << "" << false << false << int(P::None);
    }
    void accounts()
    {
        QFETCH(QString, account);
        QFETCH(bool, epc);
        QFETCH(bool, ips);
        QFETCH(int, problem);
        // Sets the row's account in a copy of the invoice and tells only whether a code results;
        // payloads() checks what is in it.
        const auto code = [&](PaymentDetails d) {
            d.bank_account = account;
            return payment_code(d).has_value();
        };
        QCOMPARE(code(eur_invoice()), epc);
        QCOMPARE(code(rsd_invoice()), ips);
        QCOMPARE(int(account_problem(account)), problem);
    }

    void payloads()
    {
        QFETCH(PaymentDetails, details);
        QFETCH(QByteArray, payload);
        const auto code = payment_code(details);
        // A missing code is compared as an empty payload, which matches no_code.
        QCOMPARE(code ? code->payload : QByteArray(), payload);
        // The rows in other currencies expect no code, so whatever reaches this line is either RSD
        // or EUR.
        if (code)
            QCOMPARE(code->scheme, details.currency == "RSD" ? Scheme::Ips : Scheme::Epc);
    }

    // Capacities of 8-bit data at level M: version 1 (21 modules) holds 14 bytes,
    // version 2 (25) 26, version 40 (177) 2331; at level L version 1 would hold
    // 17 bytes, and at M in numeric mode 34 digits.
    void symbol_sizes_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("width"); // 0: too long for any version
        QTest::newRow("14 bytes") << QByteArray(14, 'a') << 21;
        QTest::newRow("15 bytes") << QByteArray(15, 'a') << 25;
        // Numeric mode would fit these digits into 21 modules. A width of 25 shows that they are
        // stored as 8-bit data.
        QTest::newRow("20 digits, 8-bit") << QByteArray(20, '7') << 25;
        QTest::newRow("26 bytes") << QByteArray(26, 'a') << 25;
        QTest::newRow("27 bytes") << QByteArray(27, 'a') << 29;
        // A symbol is 17 modules plus 4 for each version wide, so version 40 has 177, and one byte
        // more fits no version.
        QTest::newRow("2331 bytes, version 40") << QByteArray(2331, 'a') << 177;
        QTest::newRow("2332 bytes") << QByteArray(2332, 'a') << 0;
    }
    void symbol_sizes()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, width);
        const auto matrix = qr_matrix(payload);
        QCOMPARE(matrix ? matrix->width : 0, width);
        if (matrix) {
            // The side adds a quiet zone of four modules at both edges, so 21 becomes 29. The
            // stored modules below do not include it.
            QCOMPARE(matrix->side(), width + 8);
            QCOMPARE(int(matrix->dark.size()), width * width);
        }
    }

    // Modules are listed row by row. The rectangles count from the corner of the quiet zone, so
    // module 0,0 lies at 4,4.
    void rectangles_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<std::vector<bool>>("dark");
        QTest::addColumn<QList<QRect>>("rects");
        QTest::newRow("empty") << 2 << std::vector<bool>{0, 0, 0, 0} << QList<QRect>{};
        QTest::newRow("full") << 2 << std::vector<bool>{1, 1, 1, 1} << QList<QRect>{QRect(4, 4, 2, 2)};
        // The rows are 110, 110 and 011. The first two have the same run and join into a block;
        // the third starts one column later and needs its own rectangle.
        QTest::newRow("block and run") << 3 << std::vector<bool>{1, 1, 0, 1, 1, 0, 0, 1, 1}
                                       << QList<QRect>{QRect(4, 4, 2, 2), QRect(5, 6, 2, 1)};
        // The run of the first row is two wide and the next is three. A rectangle grows downwards
        // only when the run below has the same start and width, so a second one begins.
        QTest::newRow("run grows wider") << 3 << std::vector<bool>{1, 1, 0, 1, 1, 1, 1, 1, 1}
                                         << QList<QRect>{QRect(4, 4, 2, 1), QRect(4, 5, 3, 2)};
        QTest::newRow("gap between runs") << 3 << std::vector<bool>{1, 0, 1, 1, 0, 1, 0, 1, 0}
                                          << QList<QRect>{QRect(4, 4, 1, 2), QRect(6, 4, 1, 2), QRect(5, 6, 1, 1)};
        QTest::newRow("single module") << 1 << std::vector<bool>{1} << QList<QRect>{QRect(4, 4, 1, 1)};
        // The light row in the middle ends the first rectangle, although the same column is dark
        // again below.
        QTest::newRow("broken column") << 3 << std::vector<bool>{0, 1, 0, 0, 0, 0, 0, 1, 0}
                                       << QList<QRect>{QRect(5, 4, 1, 1), QRect(5, 6, 1, 1)};
    }
    void rectangles()
    {
        QFETCH(int, width);
        QFETCH(std::vector<bool>, dark);
        QFETCH(QList<QRect>, rects);
        const std::vector<QRect> made = qr_rectangles(QrMatrix{width, dark});
        // The lists are compared in order, so the rectangles must come from top to bottom and,
        // where they start in the same row, from left to right.
        QCOMPARE(QList<QRect>(made.begin(), made.end()), rects);
    }

    // The rectangles of a real symbol cover its dark modules exactly, once each.
    void rectangles_cover_the_symbol()
    {
        const auto code = payment_code(rsd_invoice());
        QVERIFY(code);
        const auto matrix = qr_matrix(code->payload);
        QVERIFY(matrix);
        QCOMPARE(matrix->width, 49); // 131 bytes need version 8 at level M
        const std::vector<QRect> rects = qr_rectangles(*matrix);
        int dark_modules = 0;
        for (bool d : matrix->dark)
            dark_modules += d;
        // Equal areas and the pixel check below prove the claim together: overlapping rectangles
        // would paint the same picture but have a larger sum.
        int area = 0;
        for (const QRect& r : rects)
            area += r.width() * r.height();
        QCOMPARE(area, dark_modules);
        // At one pixel a module, image coordinates are module coordinates including the quiet
        // zone.
        const QImage image = drawn(*matrix, 1);
        for (int y = 0; y < matrix->side(); ++y)
            for (int x = 0; x < matrix->side(); ++x) {
                const int mx = x - quiet_zone;
                const int my = y - quiet_zone;
                // Tested before at(), so that pixels of the quiet zone do not index outside the
                // matrix. Those pixels must be white.
                const bool inside = mx >= 0 && my >= 0 && mx < matrix->width && my < matrix->width;
                QCOMPARE(qGray(image.pixel(x, y)) == 0, inside && matrix->at(mx, my));
            }
        // The symbol has 49 by 49, or 2401, modules. The bound keeps the merging effective, since
        // one rectangle for each dark module would also pass the checks above.
        QVERIFY2(rects.size() < 700, qPrintable(QString::number(rects.size())));
    }

    // The payloads are written out in full here, without the builders of payloads_data(), and
    // contain letters that take two bytes in UTF-8.
    void round_trip_data()
    {
        QTest::addColumn<PaymentDetails>("details");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("IPS") << with(rsd_invoice(),
                                     [](auto& d) {
                                         d.seller_name = QString::fromUtf8("Đurđević i Šćekić d.o.o.");
                                         d.seller_city = QString::fromUtf8("Čačak");
                                     })
                             << QByteArray("K:PR|V:01|C:1|R:160000000001234595|N:Đurđević i Šćekić d.o.o.\r\n"
                                           "Knez Mihailova 1\r\nČačak|I:RSD3596,13|SF:221|S:Faktura 2024-017|"
                                           "RO:002024-017");
        QTest::newRow("EPC") << with(eur_invoice(),
                                     [](auto& d) { d.seller_name = QString::fromUtf8("Đurđević & Söhne GmbH"); })
                             << QByteArray("BCD\n002\n1\nSCT\nCOBADEFFXXX\nĐurđević & Söhne GmbH\n"
                                           "DE89370400440532013000\nEUR123.45\n\n\nInvoice 2024-017");
    }
    void round_trip()
    {
        QFETCH(PaymentDetails, details);
        QFETCH(QByteArray, payload);
        const auto code = payment_code(details);
        // QVERIFY leaves the test when there is no code, so the optional is not read while empty.
        QVERIFY(code);
        QCOMPARE(code->payload, payload);
        const auto matrix = qr_matrix(code->payload);
        QVERIFY(matrix);
        // Four pixels a module give the decoder edges to find. Comparing with a list of one
        // demands a single symbol whose bytes equal the payload.
        QCOMPARE(decoded_qr_codes(drawn(*matrix, 4)), QList<QByteArray>{payload});
    }
};

TILLORY_TEST_MAIN(TestPaymentCodes)
#include "tst_payment_codes.moc"
