// A random table of issued records, each saved, read back and written as an
// e-invoice in its format, as `tillory ubl` does. Every file written is valid
// by the official rules (one run of the kit per format); every refusal is one
// the rules make: the file is written all the same here, and the kit finds it
// invalid by the rules the refusal names. The record, the XML and an
// independent sum agree on every figure.
#include "test_env.h"
#include "ubl_read.h"

#include "einvoice/einvoice_check.h"
#include "einvoice/einvoice_file.h"
#include "einvoice/cii_writer.h"
#include "einvoice/ubl_writer.h"
#include "invoice/document_parties.h"
#include "invoice/invoice_files.h"
#include "json/json_io.h"
#include "json/json_read.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <map>
#include <random>

namespace {

// What each refusal stands for in the official rules (EN 16931 1.3.16, and
// XRechnung 3.0 with the Peppol rules it merges in).
const QMap<QString, QStringList>& rules_of_refusals()
{
    // The lists work in two ways further down: one listed rule found by the kit is enough to prove
    // the refusal, and every listed rule counts as explained by it. A rule added here without need
    // therefore loosens both checks.
    static const QMap<QString, QStringList> rules{
        {"einvoice.buyer_country", {"BR-11"}},
        {"einvoice.unit_code", {"BR-CL-23"}},
        {"einvoice.exemption_code_unknown", {"BR-CL-22"}},
        {"einvoice.exemption_reason", {"BR-E-10", "BR-AE-10", "BR-O-10", "BR-IC-10"}},
        {"einvoice.line_category", {"BR-CO-04", "BR-47", "BR-CO-18", "BR-CL-17", "BR-CL-18"}},
        {"einvoice.xrechnung_buyer_reference", {"BR-DE-15"}},
        {"einvoice.xrechnung_seller_contact",
         {"BR-DE-2", "BR-DE-5", "BR-DE-6", "BR-DE-7", "DE-R-002", "DE-R-005", "DE-R-006", "DE-R-007"}},
        {"einvoice.seller_city_zip", {"BR-DE-3", "BR-DE-4", "DE-R-003", "DE-R-004"}},
        {"einvoice.buyer_city_zip", {"BR-DE-8", "BR-DE-9", "DE-R-008", "DE-R-009"}},
        {"einvoice.buyer_email", {"PEPPOL-EN16931-R010"}},
        {"einvoice.seller_bank_account", {"BR-DE-1", "BR-CO-25", "DE-R-001"}},
        {"einvoice.buyer_vat_id", {"BR-AE-02"}},
        {"einvoice.peppol_seller_endpoint", {"PEPPOL-EN16931-R020"}},
        {"einvoice.peppol_buyer_endpoint", {"PEPPOL-EN16931-R010"}},
        {"einvoice.peppol_buyer_reference", {"PEPPOL-EN16931-R003", "DE-R-015"}},
        {"einvoice.peppol_line_amount", {"PEPPOL-EN16931-R120"}},
        {"einvoice.seller_vat_id", {"BR-S-02", "BR-Z-02", "BR-E-02", "BR-AE-02", "BR-CO-26"}},
    };
    return rules;
}

// Refusals of SEF's own, from the Ministry of Finance's published
// specification and example files: no official rule file checks them offline.
// A Serbian reverse charge names the buyer's PIB (čl. 10 st. 2 ZPDV: the buyer is
// a VAT payer), where EN 16931 takes a registration number instead (BR-AE-02).
const QSet<QString>& ministry_refusals()
{
    // These keys are skipped only for records of the sef profile. Two of them,
    // einvoice.buyer_vat_id and einvoice.exemption_code_unknown, also stand in rules_of_refusals()
    // because in the other profiles the kit has to confirm them.
    static const QSet<QString> keys{"einvoice.sef_seller_pib", "einvoice.sef_buyer_pib", "einvoice.buyer_vat_id",
                                    "einvoice.sef_registration_number", "einvoice.sef_buyer_registration_number",
                                    "einvoice.sef_buyer_zip", "einvoice.sef_jbkjs", "einvoice.sef_currency",
                                    "einvoice.sef_rate", "einvoice.sef_exemption_code",
                                    "einvoice.exemption_code_unknown", "einvoice.seller_bank_account"};
    return keys;
}

// One random record with all that the validation after the loop needs: its files, its refusals and
// the expected sums. An empty gaps list means the e-invoice was written regularly; otherwise the
// file holds the document of a refused record.
struct Row {
    Invoice invoice;
    QString profile;
    QString file;
    QString cii_file; // the same in CII, for the EN 16931 and XRechnung profiles
    std::vector<EinvoiceGap> gaps;
    long long subtotal = 0, tax = 0; // by the test's own sum, in minor units
    // What the e-invoice states: a final invoice of one rate takes its advance's
    // net amount and VAT off (SEF deducts the advance's total instead).
    long long stated_subtotal = 0, stated_tax = 0;
    // Decimal places of the currency, set by own_sums(); the amounts read from the XML are scaled
    // by it too.
    int places = 2;
};

// Draws the records from one random engine. Each draw moves the engine on, so adding, removing or
// reordering a single pick() or chance() changes everything drawn after it, and with it the mix of
// written and refused records.
class Maker {
public:
    explicit Maker(unsigned seed) : random(seed) {}

    // Both bounds of the distribution are inclusive, hence n - 1. n must be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    // pick(100) gives 0 to 99, so chance(3) is true for 0, 1 and 2: three times in a hundred.
    bool chance(int percent) { return pick(100) < percent; }
    // The array length is deduced from the argument, and a value listed twice is drawn twice as
    // often. The result refers into the array itself, which is why the tables are static.
    template <typename T, size_t N>
    const T& one_of(const T (&items)[N])
    {
        return items[pick(int(N))];
    }

    Row row(int n)
    {
        // The repeats are weights: en16931 and xrechnung get a third of the records each, sef and
        // peppol a sixth each.
        static const char* const profiles[] = {"en16931", "en16931", "xrechnung", "xrechnung", "sef", "peppol"};
        Row r;
        r.profile = one_of(profiles);
        // Parties and profile are crossed on purpose: one sef record in ten has German parties,
        // and about one in seven of the others has Serbian ones.
        const bool serbian = r.profile == QLatin1String("sef") ? !chance(10) : chance(15);
        Invoice& invoice = r.invoice;
        // The dates run from 1 January 2025 to 1 December 2026, 699 days later.
        invoice = Invoice::blank(QDate(2025, 1, 1).addDays(pick(700)));
        // n + 1 is in the number, so no two records of the run share one, whatever their year.
        invoice.number = QStringLiteral("T-%1/%2").arg(n + 1).arg(invoice.invoice_date.year());
        static const DocumentKind kinds[] = {DocumentKind::Invoice, DocumentKind::Invoice, DocumentKind::AdvanceInvoice,
                                             DocumentKind::CreditNote};
        invoice.kind = one_of(kinds);
        static const char* const currencies[] = {"EUR", "EUR", "EUR", "GBP", "USD", "CHF", "JPY", "RSD"};
        // JPY is the one currency here without minor units, so it tests rounding to whole amounts.
        invoice.currency = serbian ? (chance(90) ? QStringLiteral("RSD") : QStringLiteral("EUR"))
                                   : QString::fromLatin1(one_of(currencies));
        // The ampersand, quotes and angle bracket have to be escaped in XML, and the other
        // characters need an intact UTF-8 path through record and file.
        invoice.notes = chance(50) ? QStringLiteral("Danke & \"bis bald\" <3 — ¡gracias! 谢谢") : QString();
        invoice.legal_clauses = chance(30) ? QStringLiteral("Zahlbar ohne Abzug; 'Eigentumsvorbehalt' & Co.") : QString();
        // Three records in a hundred get 300 to 999 lines, the others 1 to 8. There is never a
        // record without lines; own_sums() relies on that when it reads lines[0].
        const int count = chance(3) ? 300 + pick(700) : 1 + pick(8);
        for (int i = 0; i < count; ++i)
            invoice.lines.push_back(line(serbian, r.profile));
        // Only a credit note points back to an earlier document, dated 0 to 59 days before it.
        // Only a plain invoice can carry an advance, so the two never meet in one record.
        if (invoice.kind == DocumentKind::CreditNote) {
            invoice.based_on = QStringLiteral("R-%1").arg(n);
            invoice.based_on_date = invoice.invoice_date.addDays(-pick(60));
        } else if (invoice.kind == DocumentKind::Invoice && chance(20)) {
            // The advance is 1 unit of the currency, which can exceed the sum of very small lines:
            // the stated totals may then be negative.
            invoice.advances.push_back({QStringLiteral("A-%1").arg(n), invoice.invoice_date.addDays(-10), 1});
        }
        invoice.seller_record = serbian ? serbian_seller() : german_seller();
        invoice.buyer_record = serbian ? serbian_buyer() : german_buyer();
        return r;
    }

private:
    InvoiceLine line(bool serbian, const QString& profile)
    {
        static const char* const names[] = {"Beratung", "Kabel <Cat6> & Stecker", "Usluga \"A\"", "Čaj", "茶叶",
                                            "Café 'crème'", "Wartung"};
        // Quantities have at most three decimals, prices two, discounts and rates one. own_sums()
        // scales by exactly these powers of ten, so a finer value added here would be rounded
        // before it is summed.
        static const double quantities[] = {1, 2, 3, 10, 0.5, 1.25, 2.375, 7.5, 0.001};
        static const double prices[] = {0.01, 0.1, 9.99, 12.35, 35.76, 37.73, 54.57, 99.95, 1234.5, 3329.75};
        static const double discounts[] = {0, 0, 0, 5, 10, 12.5, 33.3, 100};
        static const double rates[] = {0, 5, 7, 10, 19, 20, 21};
        static const double serbian_rates[] = {0, 10, 20, 20};
        static const char* const good_units[] = {"H87", "C62", "HUR", "KGM", "XBX", "LTR", "DAY", "MTR"};
        static const char* const bad_units[] = {"PCS", "KG", "Karton"};
        InvoiceLine l;
        l.name = QString::fromUtf8(one_of(names));
        l.description = chance(30) ? QStringLiteral("Lieferung an \"Lager 3\" & Büro") : QString();
        l.quantity = one_of(quantities);
        l.price = one_of(prices);
        l.discount = one_of(discounts);
        // The sef profile takes the Serbian rates even when the parties are German.
        l.tax = serbian || profile == QLatin1String("sef") ? one_of(serbian_rates) : one_of(rates);
        // This comes before the test for zero below, so a line moved from 0 to 19 gets no
        // exemption. Outside Serbia 19 is one of the ordinary rates.
        if (chance(2))
            l.tax = 19; // a rate Serbia does not have
        // The chance is per line, so a record of several hundred lines almost surely has a unit
        // from bad_units.
        l.unit_code = QString::fromLatin1(chance(3) ? one_of(bad_units) : one_of(good_units));
        // The exact comparison holds because the rate is copied from a table and never calculated.
        if (l.tax == 0)
            exempt(l, profile == QLatin1String("sef"));
        return l;
    }

    // Gives a zero-rated line its category, reason and code, then spoils some of them. The flag
    // follows the profile, not the country of the parties. Category Z gets neither reason nor
    // code.
    void exempt(InvoiceLine& l, bool sef)
    {
        static const char* const categories[] = {"Z", "E", "E", "AE", "K"};
        static const char* const serbian_categories[] = {"Z", "E", "E", "AE"}; // no intra-EU supply from Serbia
        l.vat_category = QString::fromLatin1(sef ? one_of(serbian_categories) : one_of(categories));
        // An empty category matches none of the branches below, so reason and code stay empty as
        // well, unless the wrong-list code is drawn afterwards.
        if (chance(3))
            l.vat_category.clear(); // not chosen
        if (l.vat_category == QLatin1String("E")) {
            static const char* const vatex[] = {"VATEX-EU-132-1I", "VATEX-EU-132-1J", "VATEX-EU-143"};
            static const char* const sef_codes[] = {"PDV-RS-25-2-13", "PDV-RS-25-1-3", "PDV-RS-25-2-7"};
            l.exemption_reason = QStringLiteral("Steuerfrei nach § 4 Nr. 21 UStG");
            l.exemption_code = QString::fromLatin1(sef ? one_of(sef_codes) : one_of(vatex));
        } else if (l.vat_category == QLatin1String("AE")) {
            l.exemption_reason = QStringLiteral("Reverse charge");
            l.exemption_code = sef ? QStringLiteral("PDV-RS-10-2-3") : QStringLiteral("VATEX-EU-AE");
        } else if (l.vat_category == QLatin1String("K")) {
            l.exemption_reason = QStringLiteral("Intra-community supply");
            l.exemption_code = QStringLiteral("VATEX-EU-IC");
        }
        // This can hit any category, even Z or an empty one, which then holds a code without a
        // reason.
        if (chance(4))
            l.exemption_code = sef ? QStringLiteral("VATEX-EU-132-1I") : QStringLiteral("PDV-RS-25-2-13"); // another list's
        // Clearing comes last, so it also removes a code of the wrong list set just above.
        if (chance(3)) {
            l.exemption_reason.clear();
            l.exemption_code.clear();
        }
    }

    PartyRecord german_seller()
    {
        PartyRecord p{{"name", "Muster & Söhne GmbH"}, {"address", "Hauptstraße 5"}, {"city", "Berlin"},
                      {"zip_code", "10115"}, {"country", "Deutschland"}, {"country_code", "DE"},
                      {"phone", "+49 30 1234567"}, {"email", "rechnung@muster.example"}, {"tax_id", "DE123456789"},
                      {"registration_number", "HRB 12345"}, {"contact_name", "Anna Muster"}};
        if (!chance(4))
            p.push_back({"bank_account", "DE89 3704 0044 0532 0130 00"});
        // The contact is element 10 of the list above, counted from 0. The bank account is
        // appended behind it and does not shift it, but a field inserted before contact_name would
        // make this erase another one.
        if (chance(4))
            p.erase(p.begin() + 10); // no contact
        return p;
    }

    // Each field left out at random is one that some profile may refuse to do without: zip code,
    // country code, e-mail and buyer reference. They are drawn independently, so one record can
    // have several gaps.
    PartyRecord german_buyer()
    {
        PartyRecord p{{"name", "Eva Klein"}, {"company", "Kunde <AG>"}, {"address", "Marienplatz 1"},
                      {"city", "München"}, {"pib", "DE987654321"}};
        if (!chance(4))
            p.push_back({"zip_code", "80331"});
        if (!chance(4))
            p.push_back({"country_code", "DE"});
        if (!chance(5))
            p.push_back({"email", "einkauf@kunde.example"});
        if (!chance(10))
            p.push_back({"buyer_reference", "04011000-12345-34"});
        return p;
    }

    // Tax number, registration number and bank account are each missing in about one record of 25,
    // independently of each other.
    PartyRecord serbian_seller()
    {
        PartyRecord p{{"name", "Firma d.o.o."}, {"address", "Knez Mihailova 1"}, {"city", "Beograd"},
                      {"zip_code", "11000"}, {"country_code", "RS"}, {"email", "racuni@firma.example"},
                      {"phone", "+381 11 123456"}, {"contact_name", "Marko Marković"}};
        if (!chance(4))
            p.push_back({"tax_id", "101134702"});
        if (!chance(4))
            p.push_back({"registration_number", "07012345"});
        if (!chance(4))
            p.push_back({"bank_account", "160-0000000000001-23"});
        return p;
    }

    // Unlike the German buyer, this one never has a buyer_reference, whatever the profile.
    PartyRecord serbian_buyer()
    {
        PartyRecord p{{"name", "Jovana Jović"}, {"company", "Kupac a.d."}, {"city", "Novi Sad"},
                      {"address", "Bulevar 7"}, {"country_code", "RS"}, {"email", "nabavka@kupac.example"}};
        if (!chance(4))
            p.push_back({"pib", "RS104567890"});
        if (!chance(4))
            p.push_back({"maticni_broj", "20123456"});
        if (!chance(4))
            p.push_back({"zip_code", "21000"});
        // One buyer in five has this field, and a fifth of those get the value with four digits
        // instead of five.
        if (chance(20))
            p.push_back({"jbkjs", chance(80) ? "10520" : "1052"});
        return p;
    }

    std::mt19937 random;
};

// The money by the rule itself, summed here: each line's base rounded, each rate's VAT rounded once.
void own_sums(Row& r)
{
    // Works in whole minor units and integer fractions, apart from the code under test, so that a
    // shared rounding slip cannot hide. It reads the record as made, before saving.
    const Invoice& invoice = r.invoice;
    r.places = invoice.currency == QLatin1String("JPY") ? 0 : 2;
    const long long unit = r.places == 0 ? 1 : 100;
    // llround takes the double back to the decimal that was meant: 9.99 becomes 999 even if the
    // product lies a hair beside it.
    auto scaled = [](double value, int places) { return std::llround(value * std::pow(10.0, places)); };
    // Rounds n / d half up in integers: 5 / 10 gives (10 + 10) / 20 = 1. It holds for n of zero or
    // more, which is all that Maker's values produce.
    auto rounded = [](__int128 n, __int128 d) { return static_cast<long long>((2 * n + d) / (2 * d)); };
    std::map<long long, long long> bases; // tenths of a percent: base
    for (const InvoiceLine& l : invoice.lines) {
        // Thousandths times hundredths times thousandths makes the divisor 100000000. For 2.375 at
        // 9.99 less 12.5 %: 2375 * 999 * 875 * 100 / 100000000 = 2076.05, so 2076, or 20.76. A
        // discount of 100 leaves 0.
        const __int128 q = scaled(l.quantity, 3), p = scaled(l.price, 2), kept = 1000 - scaled(l.discount, 1);
        const long long base = rounded(q * p * kept * unit, __int128(100000000));
        // Keyed by rate alone: the zero-rated categories share one entry, which adds no VAT.
        bases[scaled(l.tax, 1)] += base;
        r.subtotal += base;
    }
    // Rounding per rate differs from rounding per line. Two lines of 0.03 at 19 % give 6 * 190 /
    // 1000 = 1.14, so 1 cent; line by line it would be 0.57 twice, so 2 cents.
    for (const auto& [tenths, base] : bases)
        r.tax += rounded(__int128(base) * tenths, 1000);
    r.stated_subtotal = r.subtotal;
    r.stated_tax = r.tax;
    // One category and rate: an advance of a record that did not keep its rates
    // is that rate's net amount (rounded half up) and the VAT in it.
    QSet<QString> groups;
    // Here the category counts as well: zero-rated lines of Z and of E make two groups, and the
    // advance is then not taken off.
    for (const InvoiceLine& l : invoice.lines)
        groups << (l.tax > 0 ? QStringLiteral("S") : l.vat_category.trimmed().toUpper()) + QString::number(scaled(l.tax, 1));
    if (invoice.advances.size() == 1 && groups.size() == 1 && r.profile != QLatin1String("sef")) {
        const long long gross = scaled(invoice.advances[0].amount, r.places);
        // An advance of 1.00 at 19 % is 100 * 1000 / 1190 = 84.03, so 84 net and the remaining 16
        // VAT. Taking the VAT as the difference keeps the two adding up to the gross. With a
        // single group, the first line's rate is the rate of all.
        const long long net = rounded(__int128(gross) * 1000, 1000 + scaled(invoice.lines[0].tax, 1));
        r.stated_subtotal -= net;
        r.stated_tax -= gross - net;
    }
}

long long minor_of(const QString& text, int places)
{
    // "-0.77" is −77: the sign read apart from the digits.
    const bool negative = text.startsWith('-');
    const QString digits = negative ? text.mid(1) : text;
    const int point = digits.indexOf('.');
    const QString whole = point < 0 ? digits : digits.left(point);
    QString part = point < 0 ? QString() : digits.mid(point + 1);
    long long value = whole.toLongLong();
    // Missing decimals count as zero and surplus ones are cut off, not rounded: with two places
    // "12.5" gives 1250. An empty text gives 0.
    for (int i = 0; i < places; ++i)
        value = value * 10 + (i < part.size() ? part[i].digitValue() : 0);
    return negative ? -value : value;
}

// The rules the kit names for each file, fatal or (with `warnings`) not.
QMap<QString, QSet<QString>> failed_rules(const QString& output, bool warnings)
{
    QMap<QString, QSet<QString>> found;
    // Expects the file's path, a colon, the severity and the rule, with a space after it. The path
    // becomes the key exactly as the kit prints it, so look it up by the path the kit was given.
    const QRegularExpression fatal(warnings ? QStringLiteral("^(.*\\.xml): (?:fatal|warning) (\\S+) ")
                                            : QStringLiteral("^(.*\\.xml): fatal (\\S+) "));
    for (const QString& line : output.split('\n')) {
        const QRegularExpressionMatch m = fatal.match(line);
        if (m.hasMatch())
            found[m.captured(1)].insert(m.captured(2));
    }
    return found;
}

} // namespace

// Qt Test runs each private slot as a test. As the Q_OBJECT class is declared in a .cpp file, its
// .moc has to be included at the end.
class TestEinvoiceTable : public QObject {
    Q_OBJECT
private slots:
    void random_records_written_or_refused_by_the_rules();
};

void TestEinvoiceTable::random_records_written_or_refused_by_the_rules()
{
    TestEnv env;
    // The fixed seed gives the same table on each run with the same standard library, so a row
    // named in a failure can be made again.
    Maker maker(20270101);
    std::vector<Row> rows;
    int written = 0, refused = 0;
    for (int n = 0; n < 240; ++n) {
        Row r = maker.row(n);
        // Saved and read back as `tillory ubl` reads it, the parties as saved.
        QString record;
        QVERIFY(save_invoice_record(r.invoice, &record));
        StoredInvoice stored;
        QVERIFY(read_stored_invoice(env.work_file(record), stored));
        QVERIFY(stored.changes.isEmpty());
        const Invoice invoice = stored_document(stored, QDate(2030, 1, 1), "EUR", "Universal");
        // The empty JSON object and the default Party add nothing of their own, so the parties
        // have to come from the record.
        const Party seller = printed_seller(invoice, json::Value(rapidjson::kObjectType));
        const Party buyer = printed_buyer(invoice, Party());
        // The result is dereferenced at once, so the names in Maker's profile table must be ones
        // that profile_named() knows.
        const EinvoiceProfile profile = *profile_named(r.profile);
        r.gaps = einvoice_gaps(invoice, seller, buyer, profile);
        r.file = env.work_file(QStringLiteral("row%1-%2.xml").arg(n).arg(r.profile));
        QStringList missing;
        const Status status = write_einvoice(invoice, seller, buyer, r.profile, r.file, &missing);
        // Writing has to succeed exactly when the list of gaps is empty: neither a silent refusal
        // nor a file written despite a gap passes.
        QCOMPARE(bool(status), r.gaps.empty());
        if (!status) {
            // Written all the same, to be shown invalid.
            const QByteArray xml = ubl_document(invoice, seller, buyer, profile);
            // The file is closed when this block ends, which has to happen before it is read back
            // below.
            QFile out(r.file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(xml);
            ++refused;
        } else {
            ++written;
        }
        // Must run before r.invoice is replaced by the record read back, so that the expected sums
        // rest on the values as made.
        own_sums(r);
        // The same record in CII, by the same checks.
        if (r.profile == QLatin1String("en16931") || r.profile == QLatin1String("xrechnung")) {
            r.cii_file = env.work_file(QStringLiteral("row%1-%2.cii.xml").arg(n).arg(r.profile));
            const Status cii = write_einvoice(invoice, seller, buyer, r.profile, r.cii_file, nullptr, EinvoiceSyntax::Cii);
            // The syntax must make no difference to what is refused.
            QCOMPARE(bool(cii), r.gaps.empty());
            if (!cii) {
                QFile out(r.cii_file);
                QVERIFY(out.open(QIODevice::WriteOnly));
                out.write(cii_document(invoice, seller, buyer, profile));
            }
            const QByteArray cii_text = read_bytes(r.cii_file);
            // Takes the first element of that name, with or without attributes. If there is none,
            // the text is empty and the amount 0, which the comparison exposes unless 0 is
            // expected.
            const auto amount = [&](const char* element) {
                const QRegularExpression tag(QStringLiteral("<ram:%1[^>]*>([^<]*)<").arg(QLatin1String(element)));
                return minor_of(tag.match(QString::fromUtf8(cii_text)).captured(1), r.places);
            };
            QCOMPARE(amount("TaxBasisTotalAmount"), r.stated_subtotal);
            QCOMPARE(amount("TaxTotalAmount"), r.stated_tax);
            QCOMPARE(amount("GrandTotalAmount"), r.stated_subtotal + r.stated_tax);
        }
        // The record and the XML hold the same figures, and they are the rule's.
        json::Document saved;
        const QByteArray saved_bytes = read_bytes(env.work_file(record));
        QVERIFY(json::parse(std::string_view(saved_bytes.constData(), size_t(saved_bytes.size())), saved));
        const UblRead xml(read_bytes(r.file));
        QVERIFY(xml.ok());
        const double unit = r.places == 0 ? 1 : 100;
        // The record keeps the totals before the advance is taken off, while the XML states them
        // after it; hence subtotal here and stated_subtotal below.
        QCOMPARE(saved["subtotal"].GetDouble(), r.subtotal / unit);
        QCOMPARE(saved["tax"].GetDouble(), r.tax / unit);
        QCOMPARE(minor_of(xml.value("cac:LegalMonetaryTotal/cbc:TaxExclusiveAmount"), r.places), r.stated_subtotal);
        QCOMPARE(minor_of(xml.value("cac:TaxTotal/cbc:TaxAmount"), r.places), r.stated_tax);
        QCOMPARE(minor_of(xml.value("cac:LegalMonetaryTotal/cbc:TaxInclusiveAmount"), r.places),
                 r.stated_subtotal + r.stated_tax);
        long long line_totals = 0;
        // The item totals include VAT, so they have to absorb the rounding per rate: two lines of
        // 0.03 at 19 % must add up to 0.07, although 3.57 cents rounded twice would make 0.08.
        for (const auto& item : saved["items"].GetArray())
            line_totals += std::llround(item["total"].GetDouble() * unit);
        QCOMPARE(line_totals, r.subtotal + r.tax); // the Total column adds up to the total
        r.invoice = invoice;
        rows.push_back(std::move(r));
    }
    QMap<QString, int> by_profile;
    for (const Row& r : rows)
        by_profile[r.profile + (r.gaps.empty() ? " written" : " refused")] += 1;
    for (auto it = by_profile.begin(); it != by_profile.end(); ++it)
        qInfo("%s: %d", qPrintable(it.key()), it.value());
    // Keeps the test from passing emptily: a change in the draws or the checks that leaves nearly
    // all records on one side fails here.
    QVERIFY2(written >= 100 && refused >= 30, qPrintable(QStringLiteral("%1 written, %2 refused").arg(written).arg(refused)));

    // By now all figures have been compared, so without the kit only the validation by the
    // official rules is skipped.
    const QString kit = einvoice_kit();
    if (kit.isEmpty())
        QSKIP("the e-invoice kit (../shared/einvoice) or xmllint is not there: the files were not validated");
    // The first word is the profile, and an ending "cii" picks the second file of the same
    // records. Only the two profiles that got a cii_file in the loop above have such a run.
    for (const char* run : {"en16931", "xrechnung", "sef", "peppol", "en16931 cii", "xrechnung cii"}) {
        const QString profile = QString::fromLatin1(run).section(' ', 0, 0);
        const bool cii = QString::fromLatin1(run).endsWith(QLatin1String("cii"));
        const auto file_of = [&](const Row& r) { return cii ? r.cii_file : r.file; };
        QStringList files;
        for (const Row& r : rows)
            if (r.profile == profile)
                files << file_of(r);
        // SEF files by the EN 16931 rules: no official rule file of the Ministry is public.
        const KitVerdict verdict = validate_einvoice_with(kit, files, profile == QLatin1String("xrechnung") ? QStringList{"--xrechnung"}
                                                                     : profile == QLatin1String("peppol") ? QStringList{"--peppol"}
                                                                                                          : QStringList{});
        // A file without a finding counts as valid below, so output with one of these markers must
        // stop the test before the findings are read.
        QVERIFY2(!verdict.output.contains(QLatin1String("ERROR")) && !verdict.output.contains(QLatin1String("ENGINE")),
                 qPrintable(verdict.output.left(4000)));
        // A refusal is seen when the kit tells its rule at all (XRechnung makes BR-CL-23 a warning);
        // whatever it finds fatal, a refusal names.
        const QMap<QString, QSet<QString>> fatal = failed_rules(verdict.output, false);
        const QMap<QString, QSet<QString>> told_rules = failed_rules(verdict.output, true);
        QStringList problems;
        // Collects instead of failing at once, so one run of the kit reports all its disagreements
        // together.
        const auto check = [&](bool holds, const QString& problem) {
            if (!holds)
                problems << problem;
        };
        for (const Row& r : rows) {
            if (r.profile != profile)
                continue;
            const QString file = file_of(r);
            const QSet<QString> found = fatal.value(file);
            const QString told = QStringList(found.values()).join(' ');
            if (r.gaps.empty()) {
                // For a regular file only fatal findings count; warnings are let through.
                check(found.isEmpty(), file + " written, yet invalid: " + told + " (" + r.invoice.currency + ")");
                continue;
            }
            // Each refusal the rules see is seen, and the kit finds nothing the refusals do not name.
            QSet<QString> named;
            for (const EinvoiceGap& gap : r.gaps) {
                // A skipped refusal adds nothing to named, so if the kit does find a fatal rule
                // for it, another refusal has to account for that.
                const bool ministry = r.profile == QLatin1String("sef") && ministry_refusals().contains(gap.key);
                if (ministry)
                    continue;
                // A refusal key new to the program has to be entered in one of the two tables, or
                // it is reported here.
                check(rules_of_refusals().contains(gap.key), file + ": no rule for " + gap.key);
                const QStringList rules = rules_of_refusals().value(gap.key);
                bool seen = false;
                for (const QString& rule : rules) {
                    named.insert(rule);
                    // One of the rules is enough, since which one applies depends on the line:
                    // einvoice.exemption_reason shows as BR-E-10 for category E, but as BR-AE-10
                    // for AE.
                    seen |= told_rules.value(file).contains(rule);
                }
                check(seen, file + ": refused for " + gap.key + ", the kit found " + told);
            }
            // The opposite direction: a fatal rule that no refusal names means the program's own
            // checks missed something in this record.
            for (const QString& rule : found)
                check(named.contains(rule), file + ": " + rule + " found, no refusal names it");
        }
        // What the kit said of the first file at fault.
        if (!problems.isEmpty()) {
            // Each problem starts with the path, followed by a space or a colon and a space, so
            // the cut there yields the path as long as it has no space itself. It is read before
            // the loop, because prepending changes the first entry.
            const QString file = problems.first().section(QRegularExpression(QStringLiteral(":? ")), 0, 0);
            for (const QString& line : verdict.output.split('\n'))
                if (line.startsWith(file))
                    problems.prepend(line.left(300));
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }
}

TILLORY_TEST_MAIN(TestEinvoiceTable)
#include "tst_einvoice_table.moc"
