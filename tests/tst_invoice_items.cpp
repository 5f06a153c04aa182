// The rules of invoice lines: the lenient readers, validation and the totals.
#include "test_env.h"

#include "core/decimal.h"
#include "invoice/invoice_files.h"
#include "invoice/invoice_items.h"
#include "invoice/invoice_totals.h"

#include <cmath>
#include <map>
#include <random>

#include <QRegularExpression>

namespace {
// One line, no space after ":", as the expected records below are written.
QByteArray compact(const json::Value& value)
{
    // QByteArray::replace edits in place, so both calls work on the one temporary. Newlines inside
    // a text are escaped in JSON and stay as they are; the second pattern needs a quote before the
    // colon, so it drops the space after a key and leaves the spaces within values.
    return QByteArray::fromStdString(json::write(value, 0)).replace("\n", "").replace("\": ", "\":");
}

// The document comes back by value and owns the memory of every member, so a caller that keeps a
// member or loops over an array must hold the result in a variable first.
json::Document parse(const char* text)
{
    json::Document doc;
    // QVERIFY cannot stand here because it returns nothing on failure and this function returns a
    // document. qFatal ends the program, so a slip in a table's JSON cannot pass for a failure of
    // the code under test.
    if (!json::parse(text, doc))
        qFatal("bad test JSON: %s", text);
    return doc;
}
} // namespace

// Qt Test runs each private slot as a test, and where a slot with the same name plus _data exists,
// once for each row that slot adds, with QFETCH taking the columns by name. A new case is
// therefore a new row, and a renamed column must be renamed in both slots. The tables feed the
// lenient readers, the check of entered items, the totals, the restoring of stored lines and the
// item table's text; one further test compares random invoices with a computation of its own.
class TestInvoiceItems : public QObject {
    Q_OBJECT

private slots:
    // Both readers get the same texts, since they part ways on many of them: the float reader
    // weighs commas and dots, the integer reader drops them along with letters and signs of
    // currency.
    void parsers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("as_float"); // NaN: the default (-1 here)
        QTest::addColumn<bool>("float_warns");
        QTest::addColumn<qlonglong>("as_int"); // -99: the default
        QTest::addColumn<bool>("int_warns");
        const double d = -1;
        const qlonglong i = -99;
        QTest::newRow("€ 10") << "€ 10" << 10.0 << false << 10LL << false;
        // With both marks present the comma is the decimal mark and the dots go, which gives
        // 1234.56 here and 1.23456 in the next row. The integer reader joins all digits, so the
        // same text is 123456 to it.
        QTest::newRow("1.234,56") << "1.234,56" << 1234.56 << false << 123456LL << false;
        QTest::newRow("1,234.56") << "1,234.56" << 1.23456 << false << 123456LL << false;
        QTest::newRow("12,5") << "12,5" << 12.5 << false << 125LL << false;
        QTest::newRow("12,50") << "12,50" << 12.5 << false << 1250LL << false;
        // A single comma followed by three digits groups thousands, while one or two digits after
        // it are decimals, as in 12,5 and 12,50 above. Several commas are all grouping, so 1,2,3
        // is 123.
        QTest::newRow("1,234") << "1,234" << 1234.0 << false << 1234LL << false;
        QTest::newRow("1,2,3") << "1,2,3" << 123.0 << false << 123LL << false;
        QTest::newRow("2.5") << "2.5" << 2.5 << false << 25LL << false;
        // The float reader strips currency signs and codes but no other words, so it warns and
        // takes the default; the integer reader still finds its 12.
        QTest::newRow("12 pcs") << "12 pcs" << d << true << 12LL << false;
        QTest::newRow("-3") << "-3" << -3.0 << false << -3LL << false;
        // The minus survives the integer reader's filter, so 1-2 and a lone minus leave something
        // that is no number, and it warns. From abc nothing is left, which counts as empty: the
        // default without a warning.
        QTest::newRow("1-2") << "1-2" << d << true << i << true;
        QTest::newRow("abc") << "abc" << d << true << i << false;
        QTest::newRow("empty") << "" << d << false << i << false;
        QTest::newRow("USD 7 EUR") << "USD 7 EUR" << 7.0 << false << 7LL << false;
        QTest::newRow("lone minus") << "-" << d << true << i << true;
        // The usual C and C++ number conversions accept inf, so this row guards against an
        // infinite price slipping through as a number.
        QTest::newRow("inf is no number") << "inf" << d << true << i << false;
    }
    void parsers()
    {
        QFETCH(QString, text);
        QFETCH(double, as_float);
        QFETCH(bool, float_warns);
        QFETCH(qlonglong, as_int);
        QFETCH(bool, int_warns);
        // The capture lives only while the reader runs, so the lines counted are that reader's
        // own. A failing QCOMPARE inside the passed lambda returns from the lambda alone; the test
        // is marked as failed, yet the checks below still run.
        auto lines_of = [](auto read) {
            StdoutCapture out;
            read();
            return out.lines();
        };
        const QStringList float_lines = lines_of([&] { QCOMPARE(safe_parse_float(text, -1.0), as_float); });
        QCOMPARE(float_lines.size(), float_warns ? 1 : 0);
        // The warning has to name the default that was used, written as a float with its decimal.
        if (float_warns)
            QVERIFY(float_lines[0].contains("-1.0"));
        const QStringList int_lines = lines_of([&] { QCOMPARE(safe_parse_int(text, -99), as_int); });
        QCOMPARE(int_lines.size(), int_warns ? 1 : 0);
    }

    void parsers_take_numbers()
    {
        // Fractions are cut towards zero, not floored: -2.9 gives -2, where flooring would give
        // -3.
        QCOMPARE(safe_parse_int(2.9), 2LL);
        QCOMPARE(safe_parse_int(-2.9), -2LL);
        const json::Document doc = parse(R"({"q": 2.9, "p": "1.234,56", "n": null, "t": true})");
        QCOMPARE(safe_parse_int(json::member(doc, "q"), 1), 2LL);
        QCOMPARE(safe_parse_float(json::member(doc, "p"), 0.0), 1234.56);
        // A null and a key that is not there both end in the caller's default; 8.0 differs from
        // any value in the document, so a wrong read would show.
        QCOMPARE(safe_parse_float(json::member(doc, "n"), 8.0), 8.0);
        QCOMPARE(safe_parse_float(json::member(doc, "missing"), 8.0), 8.0);
        // The capture starts only now, so the one line counted comes from reading true. The
        // default is 1, the same number a lenient conversion of true would give, and it is the
        // warning that shows true was not accepted as a number.
        StdoutCapture out;
        QCOMPARE(safe_parse_int(json::member(doc, "t"), 1), 1LL);
        QCOMPARE(out.lines().size(), 1);
    }

    // Clamps, description lengths and the records' rounding, as one table.
    void validation_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QByteArray>("record"); // as written; empty: rejected
        const QByteArray d200(200, 'd');
        const QByteArray d197(197, 'd');
        // 3 × 10.00 is 30.00, less 10 % is 27.00, plus 8 % (2.16) is 29.16. Name and description
        // lose their outer spaces, and the quantity is written as 3 while the other figures keep a
        // decimal.
        QTest::newRow("dialog example")
            << QByteArray(R"({"name": " Tea ", "description": " Green ", "quantity": 3, "price": 10.0,)"
                             R"("discount": 10.0, "tax": 8.0, "total": 29.16})")
            << QByteArray(R"({"name":"Tea","description":"Green","quantity":3,"price":10.0,"discount":10.0,"tax":8.0,"total":29.16})");
        QTest::newRow("quantity 0") << QByteArray(R"({"name": "A", "quantity": 0, "price": 1})")
                                    << QByteArray(R"({"name":"A","description":"","quantity":1,"price":1.0,"discount":0.0,"tax":0.0,"total":1.0})");
        QTest::newRow("quantity -5") << QByteArray(R"({"name": "A", "quantity": -5, "price": 1})")
                                     << QByteArray(R"({"name":"A","description":"","quantity":1,"price":1.0,"discount":0.0,"tax":0.0,"total":1.0})");
        // Too large a quantity is cut to the limit of 9999, but zero and negative ones become 1,
        // as the two rows above show. A missing price is 0 and does not reject the item.
        QTest::newRow("quantity 10000, missing price")
            << QByteArray(R"({"name": "A", "quantity": 10000})")
            << QByteArray(R"({"name":"A","description":"","quantity":9999,"price":0.0,"discount":0.0,"tax":0.0,"total":0.0})");
        QTest::newRow("price 1000000") << QByteArray(R"({"name": "A", "quantity": 1, "price": 1000000})")
                                       << QByteArray(R"({"name":"A","description":"","quantity":1,"price":999999.99,"discount":0.0,"tax":0.0,"total":999999.99})");
        QTest::newRow("price -3") << QByteArray(R"({"name": "A", "quantity": 1, "price": -3})")
                                  << QByteArray(R"({"name":"A","description":"","quantity":1,"price":0.0,"discount":0.0,"tax":0.0,"total":0.0})");
        QTest::newRow("discount 150, tax 120")
            << QByteArray(R"({"name": "A", "quantity": 2, "price": 5, "discount": 150, "tax": 120})")
            << QByteArray(R"({"name":"A","description":"","quantity":2,"price":5.0,"discount":100.0,"tax":100.0,"total":0.0})");
        // A missing tax is 0 in this path, whereas the tables for totals and restored lines below
        // expect 8 % for a missing one; the two defaults must not be merged.
        QTest::newRow("missing quantity is 1, texts read leniently")
            << QByteArray(R"({"name": "A", "price": "€ 12,5", "discount": "abc"})")
            << QByteArray(R"({"name":"A","description":"","quantity":1,"price":12.5,"discount":0.0,"tax":0.0,"total":12.5})");
        QTest::newRow("0.25 at 50 %") << QByteArray(R"({"name": "A", "quantity": 1, "price": 0.25, "discount": 50, "tax": 0})")
                                      << QByteArray(R"({"name":"A","description":"","quantity":1,"price":0.25,"discount":50.0,"tax":0.0,"total":0.13})");
        // Half of 2.01 is 1.005, which as a double lies just under the tie and would round to
        // 1.00. The expected 1.01 holds only if the amount is worked out in decimals and a half
        // goes up.
        QTest::newRow("2.01 at 50 %") << QByteArray(R"({"name": "A", "quantity": 1, "price": 2.01, "discount": 50, "tax": 0})")
                                      << QByteArray(R"({"name":"A","description":"","quantity":1,"price":2.01,"discount":50.0,"tax":0.0,"total":1.01})");
        QTest::newRow("90.60 less 12.5 %")
            << QByteArray(R"({"name": "A", "quantity": 1, "price": 90.6, "discount": 12.5, "tax": 0})")
            << QByteArray(R"({"name":"A","description":"","quantity":1,"price":90.6,"discount":12.5,"tax":0.0,"total":79.28})");
        QTest::newRow("quantity 1.5") << QByteArray(R"({"name": "A", "quantity": 1.5, "price": 10, "tax": 0})")
                                      << QByteArray(R"({"name":"A","description":"","quantity":1.5,"price":10.0,"discount":0.0,"tax":0.0,"total":15.0})");
        // A positive quantity below one thousandth is lifted to 0.001 rather than to 1. The total,
        // 0.001 × 1.00, then rounds to 0.0.
        QTest::newRow("quantity 0.0004")
            << QByteArray(R"({"name": "A", "quantity": 0.0004, "price": 1})")
            << QByteArray(R"({"name":"A","description":"","quantity":0.001,"price":1.0,"discount":0.0,"tax":0.0,"total":0.0})");
        QTest::newRow("0.375") << QByteArray(R"({"name": "A", "quantity": 1, "price": 0.375})")
                               << QByteArray(R"({"name":"A","description":"","quantity":1,"price":0.38,"discount":0.0,"tax":0.0,"total":0.38})");
        // The entered numbers follow another rule than the amounts: they are rounded from their
        // binary value, ties to even. 2.675 is stored slightly below the tie and gives 2.67; 0.25
        // is an exact tie and gives 0.2. The total uses the rounded numbers: 2.67 less 0.2 % is
        // 2.66466, so 2.66.
        QTest::newRow("2.675") << QByteArray(R"({"name": "A", "quantity": 1, "price": 2.675, "discount": 0.25})")
                               << QByteArray(R"({"name":"A","description":"","quantity":1,"price":2.67,"discount":0.2,"tax":0.0,"total":2.66})");
        QTest::newRow("description 200") << ("{\"name\": \"A\", \"quantity\": 1, \"description\": \"" + d200 + "\"}")
                                         << ("{\"name\":\"A\",\"description\":\"" + d200 + "\",\"quantity\":1,\"price\":0.0,\"discount\":0.0,\"tax\":0.0,\"total\":0.0}");
        // One character over the limit costs four: 197 are kept and three dots bring the text back
        // to 200. The row above shows that exactly 200 stay whole.
        QTest::newRow("description 201") << ("{\"name\": \"A\", \"quantity\": 1, \"description\": \"" + d200 + "d\"}")
                                         << ("{\"name\":\"A\",\"description\":\"" + d197 + "...\",\"quantity\":1,\"price\":0.0,\"discount\":0.0,\"tax\":0.0,\"total\":0.0}");
        // The name is trimmed before it is tested, so spaces alone count as no name and the item
        // is rejected.
        QTest::newRow("empty name") << QByteArray(R"({"name": "   ", "quantity": 1})") << QByteArray();
        QTest::newRow("no name") << QByteArray(R"({"quantity": 1})") << QByteArray();
        QTest::newRow("empty item") << QByteArray("{}") << QByteArray();
    }
    void validation()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QByteArray, record);
        const json::Document doc = parse(raw.constData());
        // The result's memory comes from this document's allocator, so owner has to outlive got.
        json::Document owner;
        json::Value got;
        QCOMPARE(validate_item_data(doc, owner.GetAllocator(), got), !record.isEmpty());
        // A rejected item must also leave the output value null: that compares as empty bytes, the
        // same as the row's empty record.
        QCOMPARE(got.IsNull() ? QByteArray() : compact(got), record);
    }

    // Code points are counted, not UTF-16 units: 199 "€" and one "𝄞" are 200.
    void description_counts_code_points()
    {
        // In UTF-16 this text has 201 units because the clef is a surrogate pair; a check on
        // QString::size() would cut it to 197 units and three dots.
        const QString text = QString(199, QChar(0x20AC)) + QString::fromUcs4(U"𝄞");
        json::Document raw(rapidjson::kObjectType);
        raw.AddMember("name", "A", raw.GetAllocator());
        raw.AddMember("description", json::string(text.toStdString(), raw.GetAllocator()), raw.GetAllocator());
        json::Value got;
        QVERIFY(validate_item_data(raw, raw.GetAllocator(), got));
        QCOMPARE(QString::fromStdString(json::string_member(got, "description")), text);
    }

    void empty_name_says_so()
    {
        StdoutCapture out;
        json::Document owner;
        json::Value got;
        QVERIFY(!validate_item_data(parse(R"({"name": ""})"), owner.GetAllocator(), got));
        // Comparing the whole list pins the wording and also that nothing else is printed.
        QCOMPARE(out.lines(), QStringList{"Warning: Item name is empty"});
    }

    // What the item dialog shows is the line it adds: the money rule on the held numbers.
    void entry_total_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("tax");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("total");
        QTest::newRow("3 × 10 less 10 % at 8 %") << 3.0 << 10.0 << 10.0 << 8.0 << "EUR" << 29.16;
        QTest::newRow("0.25 at 50 %") << 1.0 << 0.25 << 50.0 << 0.0 << "EUR" << 0.13;
        QTest::newRow("2.01 at 50 %") << 1.0 << 2.01 << 50.0 << 0.0 << "EUR" << 1.01;
        QTest::newRow("90.60 less 12.5 %") << 1.0 << 90.60 << 12.5 << 0.0 << "EUR" << 79.28;
        QTest::newRow("RSD 3329.75 at 8 %") << 1.0 << 3329.75 << 0.0 << 8.0 << "RSD" << 3596.13;
        QTest::newRow("1.5 × 10") << 1.5 << 10.0 << 0.0 << 0.0 << "EUR" << 15.0;
        // The yen has no minor unit, so each step lands on a whole number: 1000.5 becomes 1001,
        // its 10 % of 100.1 becomes 100, and the total is 1101.
        QTest::newRow("JPY 3 × 333.5 at 10 %") << 3.0 << 333.5 << 0.0 << 10.0 << "JPY" << 1101.0;
    }
    void entry_total()
    {
        QFETCH(double, quantity);
        QFETCH(double, price);
        QFETCH(double, discount);
        QFETCH(double, tax);
        QFETCH(QString, currency);
        QFETCH(double, total);
        QCOMPARE(entry_line(quantity, price, discount, tax, currency).total, total);
    }

    // Each line rounded, its tax from the rounded base, every sum a sum of the
    // printed figures; the lines' totals are those figures.
    void totals_data()
    {
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QStringList>("money"); // subtotal, tax, total, then each line's total
        // The first line is 20.00 plus 1.60, the second 100.00 less 10 % plus 18.00. The sums
        // follow from these rounded figures: 110.00 net, 19.60 VAT, 129.60 in all.
        QTest::newRow("two lines") << QByteArray(R"([{"quantity": 2, "price": 10, "discount": 0, "tax": 8},)"
                                                 R"({"quantity": 1, "price": 100, "discount": 10, "tax": 20}])")
                                   << "EUR" << QStringList{"110.00", "19.60", "129.60", "21.60", "108.00"};
        QTest::newRow("no tax key is 8 %") << QByteArray(R"([{"quantity": 1, "price": 100}])") << "EUR"
                                           << QStringList{"100.00", "8.00", "108.00", "108.00"};
        // A tax that cannot be read falls back to 8 % just as a missing one does: 2 × 12.50 is
        // 25.00, and 8 % of it 2.00.
        QTest::newRow("texts read leniently")
            << QByteArray(R"([{"quantity": "2 pcs", "price": "€ 12,50", "discount": "0", "tax": "abc"}])") << "EUR"
            << QStringList{"25.00", "2.00", "27.00", "27.00"};
        QTest::newRow("0.25 at 50 %") << QByteArray(R"([{"quantity": 1, "price": 0.25, "discount": 50, "tax": 0}])")
                                      << "EUR" << QStringList{"0.13", "0.00", "0.13", "0.13"};
        QTest::newRow("79.275 is 79.28") << QByteArray(R"([{"quantity": 1, "price": 90.60, "discount": 12.5, "tax": 0}])")
                                         << "EUR" << QStringList{"79.28", "0.00", "79.28", "79.28"};
        QTest::newRow("RSD with paras") << QByteArray(R"([{"quantity": 1, "price": 3329.75, "tax": 8}])") << "RSD"
                                        << QStringList{"3329.75", "266.38", "3596.13", "3596.13"};
        QTest::newRow("quantity 1.5") << QByteArray(R"([{"quantity": 1.5, "price": 10, "tax": 0}])") << "EUR"
                                      << QStringList{"15.00", "0.00", "15.00", "15.00"};
        // 10 %: (143.04 + 49.11) × 10 % = 19.215 → 19.22, where the lines' own
        // 14.30 + 4.91 make 19.21: the cent goes to the line whose 14.304 lost
        // most, 157.35 + 362.21 + 54.02 = 573.58.
        QTest::newRow("each rate's VAT rounded once")
            << QByteArray(R"([{"quantity": 4, "price": 35.76, "tax": 10}, {"quantity": 8, "price": 37.73, "tax": 20},)"
                          R"({"quantity": 1, "price": 54.57, "discount": 10, "tax": 10}])")
            << "EUR" << QStringList{"493.99", "79.59", "573.58", "157.35", "362.21", "54.02"};
        // 0.05 + 0.05 at 10 %: 0.01, not the lines' 0.01 + 0.01; the later line gives its cent.
        QTest::newRow("shares that pass the rate's VAT")
            << QByteArray(R"([{"quantity": 1, "price": 0.05, "tax": 10}, {"quantity": 1, "price": 0.05, "tax": 10}])")
            << "EUR" << QStringList{"0.10", "0.01", "0.11", "0.06", "0.05"};
        // 3 × 333.5 is 1000.5, rounded to 1001 before the tax is taken, and the figures print
        // without decimals.
        QTest::newRow("yen has no minor unit") << QByteArray(R"([{"quantity": 3, "price": 333.5, "tax": 10}])") << "JPY"
                                               << QStringList{"1001", "100", "1101", "1101"};
        // The bare 5 yields no line, and the sums and the list of line totals go on as if it were
        // not in the array.
        QTest::newRow("a line that is no record")
            << QByteArray(R"([5, {"quantity": 1, "price": 10, "tax": 0}])") << "EUR"
            << QStringList{"10.00", "0.00", "10.00", "10.00"};
    }
    void totals()
    {
        QFETCH(QByteArray, items);
        QFETCH(QString, currency);
        QFETCH(QStringList, money);
        std::vector<InvoiceLine> lines;
        ReadChanges changes;
        int position = 0;
        const json::Document read = parse(items.constData()); // kept: the loop reads into it
        for (const json::Value& item : read.GetArray())
            if (auto line = restore_line(item, position++, changes))
                lines.push_back(*line);
        // The sums are whole numbers of the currency's minor unit; sums.money() turns one back
        // into an amount, and fixed() prints it with that currency's decimals.
        const MoneyTotals sums = money_totals(lines, currency);
        QStringList printed{sums.money(sums.subtotal).fixed(), sums.money(sums.tax).fixed(),
                            sums.money(sums.total).fixed()};
        for (const LineMoney& line : sums.lines)
            printed << sums.money(line.total).fixed();
        QCOMPARE(printed, money);
        // The totals stored in the lines must be the same figures as those just printed. The first
        // three entries of money are the invoice's sums, hence the offset of 3.
        refresh_line_totals(lines, currency);
        for (int i = 0; i < static_cast<int>(lines.size()); ++i)
            QCOMPARE(lines[size_t(i)].total, money[3 + i].toDouble());
    }

    // Thousands of random invoices: the figures of the page and of the saved
    // record are those of an exact decimal computation on scaled integers: each
    // rate's VAT its net sum at the rate, rounded once, shared out over its
    // lines by largest remainder; the lines' totals add up to the total.
    void random_invoices_agree()
    {
        // The fixed seed makes a failure repeat with the same standard library. The engine's
        // numbers are set by the standard, but those of uniform_int_distribution are not, so
        // another library may draw other invoices.
        std::mt19937 random(20261215);
        // Quantities are drawn in thousandths and prices in hundredths. pick serves as index into
        // discounts, rates and currencies alike, so its range of 0 to 4 must change along with the
        // length of any of these arrays.
        std::uniform_int_distribution<int> quantity(1, 12000), cents(1, 500000), pick(0, 4), count(1, 6);
        const int discounts[] = {0, 50, 100, 125, 333}; // tenths of a percent
        const int rates[] = {0, 70, 100, 190, 200};
        const struct {
            const char* code;
            long long unit; // minor units per currency unit
        } currencies[] = {{"RSD", 100}, {"EUR", 100}, {"JPY", 1}, {"USD", 100}, {"KWD", 1000}};
        // n / d rounded half away from zero, for n >= 0.
        auto rounded = [](__int128 n, __int128 d) { return static_cast<long long>((2 * n + d) / (2 * d)); };
        for (int n = 0; n < 3000; ++n) {
            const auto& currency = currencies[pick(random)];
            Invoice invoice;
            invoice.currency = currency.code;
            long long subtotal = 0, tax = 0;
            // line_totals holds the net amounts first and gets each line's share of VAT added
            // further down. vats stays unrounded, in thousandths of a minor unit, so that both the
            // whole part and the remainder can be read from it.
            std::vector<long long> line_totals, vats;
            std::map<int, std::vector<int>> by_rate; // tenths of a percent: its lines
            const int lines = count(random);
            for (int i = 0; i < lines; ++i) {
                // Whole quantities most of the time, as invoices have them.
                const long long q = pick(random) < 3 ? 1000LL * (quantity(random) % 12 + 1) : quantity(random);
                const long long p = cents(random);
                const int d = discounts[pick(random)], t = rates[pick(random)];
                // q/1000 × p/100 × (1000 − d)/1000 in the currency's minor units.
                const long long base = rounded(__int128(q) * p * (1000 - d) * currency.unit, __int128(100000000));
                subtotal += base;
                line_totals.push_back(base);
                // A rate in tenths of a percent makes the VAT base × t / 1000. Leaving out the
                // division keeps it exact: 14304 cents at 10 % is 1430400, which is 1430 whole
                // cents and a remainder of 400.
                vats.push_back(base * t);
                by_rate[t].push_back(i);
                // The code under test gets plain doubles, mostly not exact, and has to arrive at
                // the integers' result all the same. The last value, the line's total, is left at
                // 0, so the totals checked in the saved record must have been worked out anew.
                invoice.lines.push_back({"x", "", q / 1000.0, p / 100.0, d / 10.0, t / 10.0, 0});
            }
            for (const auto& [t, members] : by_rate) {
                long long base = 0, floors = 0;
                for (int i : members) {
                    base += line_totals[size_t(i)];
                    floors += vats[size_t(i)] / 1000;
                }
                // The rate's net sum is rounded once, not line by line. With 14304 and 4911 cents
                // at 10 % it is 19215, and the VAT of 1921.5 becomes 1922, while the lines' whole
                // parts, 1430 and 491, give 1921.
                const long long vat = rounded(__int128(base) * t, 1000);
                tax += vat;
                std::vector<int> order = members;
                // Largest remainder first, and the stable sort keeps lines with equal remainders
                // in their order, so the earlier one is served first: of two lines of 0.05 at 10
                // %, both with remainder 500, the first gets the cent.
                std::stable_sort(order.begin(), order.end(),
                                 [&](int a, int b) { return vats[size_t(a)] % 1000 > vats[size_t(b)] % 1000; });
                // The first vat - floors lines get one minor unit more. That count is never
                // negative and never above the number of lines, since every remainder is below
                // 1000, so the cast to size_t cannot wrap.
                for (size_t j = 0; j < order.size(); ++j)
                    line_totals[size_t(order[j])] += vats[size_t(order[j])] / 1000 + (j < size_t(vat - floors) ? 1 : 0);
            }
            const MoneyTotals sums = money_totals(invoice.lines, invoice.currency);
            QCOMPARE(sums.subtotal, subtotal);
            QCOMPARE(sums.tax, tax);
            QCOMPARE(sums.total, subtotal + tax);
            // The breakdown by rate has to add up to the invoice's own sums, or the printed table
            // of rates would contradict the total below it.
            long long rate_bases = 0, rate_taxes = 0;
            for (const RateMoney& rate : sums.rates) {
                rate_bases += rate.base;
                rate_taxes += rate.tax;
            }
            QCOMPARE(rate_bases, subtotal);
            QCOMPARE(rate_taxes, tax);

            // The record: its figures read back are the same numbers.
            const json::Document record = parse(saved_invoice_text(invoice).c_str());
            const double unit = double(currency.unit);
            // QCOMPARE lets doubles differ by a tiny relative amount, about one part in 10^12; for
            // amounts of this size that is far less than one minor unit, so a figure off by one
            // still fails.
            QCOMPARE(json::member(record, "subtotal")->GetDouble(), subtotal / unit);
            QCOMPARE(json::member(record, "tax")->GetDouble(), tax / unit);
            QCOMPARE(json::member(record, "total")->GetDouble(), (subtotal + tax) / unit);
            const auto& items = json::member(record, "items")->GetArray();
            long long lines_sum = 0;
            for (int i = 0; i < lines; ++i) {
                QCOMPARE(json::member(items[rapidjson::SizeType(i)], "total")->GetDouble(), line_totals[size_t(i)] / unit);
                lines_sum += line_totals[size_t(i)];
            }
            QCOMPARE(lines_sum, subtotal + tax);
        }
    }

    // Restored lines meet the item dialog's limits; what was read otherwise is named.
    void restored_lines_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("kept"); // quantity price discount tax, or "refused"
        QTest::addColumn<int>("changes");
        QTest::newRow("as entered") << QByteArray(R"({"name": "A", "description": "", "quantity": 2, "price": 10.5,)"
                                                  R"("discount": 0.0, "tax": 8.0, "total": 22.68})")
                                    << "2 10.50 0.0 8.0" << 0;
        // Price, discount and tax may be missing without a note, and a missing tax is read as 8 %.
        // A missing quantity is noted, as the next row shows.
        QTest::newRow("missing values take defaults") << QByteArray(R"({"name": "A", "quantity": 1})")
                                                      << "1 0.00 0.0 8.0" << 0;
        // A line without a quantity would count for nothing: one, with a note.
        QTest::newRow("quantity missing") << QByteArray(R"({"name": "A", "price": 5})") << "1 5.00 0.0 8.0" << 1;
        QTest::newRow("quantity 0") << QByteArray(R"({"name": "A", "quantity": 0, "price": 5})") << "1 5.00 0.0 8.0"
                                    << 1;
        // Of two equal keys the first value counts, and the repetition costs one note.
        QTest::newRow("key given twice") << QByteArray(R"({"name": "A", "quantity": 2, "quantity": 3})")
                                         << "2 0.00 0.0 8.0" << 1;
        // A number stored as text is read but noted, even when its value is clear; the same 2.5
        // stored as a number in the next row passes without a note.
        QTest::newRow("quantity 2,5") << QByteArray(R"({"name": "A", "quantity": "2,5", "price": 10})")
                                      << "2.5 10.00 0.0 8.0" << 1;
        QTest::newRow("quantity 2.5") << QByteArray(R"({"name": "A", "quantity": 2.5, "price": 10})")
                                      << "2.5 10.00 0.0 8.0" << 0;
        // Quantities keep three decimals, and a value that loses digits this way is noted.
        QTest::newRow("quantity 0.12345") << QByteArray(R"({"name": "A", "quantity": 0.12345, "price": 10})")
                                          << "0.123 10.00 0.0 8.0" << 1;
        QTest::newRow("price 12,50") << QByteArray(R"({"name": "A", "quantity": 1, "price": "12,50"})")
                                     << "1 12.50 0.0 8.0" << 1;
        QTest::newRow("price 1e308") << QByteArray(R"({"name": "A", "quantity": 1, "price": 1e308})")
                                     << "1 999999.99 0.0 8.0" << 1;
        QTest::newRow("negative") << QByteArray(R"({"name": "A", "quantity": -3, "price": -10})")
                                  << "1 0.00 0.0 8.0" << 2;
        QTest::newRow("discount 250, tax -50")
            << QByteArray(R"({"name": "A", "quantity": 1, "price": 1, "discount": 250, "tax": -50})")
            << "1 1.00 100.0 0.0" << 2;
        QTest::newRow("price with three decimals") << QByteArray(R"({"name": "A", "quantity": 1, "price": 2.675})")
                                                   << "1 2.67 0.0 8.0" << 1;
        // Three members of the wrong type give three notes, yet the line is kept with its
        // defaults. Only something that is no record at all, as in the last row, is refused.
        QTest::newRow("wrong types") << QByteArray(R"({"name": 7, "quantity": true, "price": [1]})")
                                     << "1 0.00 0.0 8.0" << 3;
        QTest::newRow("unknown member") << QByteArray(R"({"name": "A", "quantity": 1, "note": "x"})")
                                        << "1 0.00 0.0 8.0" << 1;
        QTest::newRow("not a record") << QByteArray("[1]") << "refused" << 1;
    }
    void restored_lines()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, kept);
        QFETCH(int, changes);
        ReadChanges changes_read;
        // The parsed document is gone once this statement ends, so a restored line has to own its
        // texts.
        const std::optional<InvoiceLine> line = restore_line(parse(stored.constData()), 0, changes_read);
        const QStringList notes = change_texts(changes_read);
        const QString got = line ? QStringList{QString::number(line->quantity),
                                               QString::fromStdString(decimal::fixed_half_even(line->price, 2)),
                                               QString::fromStdString(decimal::fixed_half_even(line->discount, 1)),
                                               QString::fromStdString(decimal::fixed_half_even(line->tax, 1))}
                                       .join(' ')
                                 : QStringLiteral("refused");
        QCOMPARE(got, kept);
        // The notes are passed as the message, so a wrong count shows what was reported.
        QVERIFY2(notes.size() == changes, qPrintable(notes.join('\n')));
        for (const QString& note : notes)
            QVERIFY(note.startsWith("line 1"));
    }
    // A line's e-invoice keys follow its numbers, each only when given, and are
    // read back from the record and from the item dialog's raw item.
    void line_codes_kept_only_when_given()
    {
        InvoiceLine line;
        line.name = QStringLiteral("Obuka");
        line.quantity = 1;
        line.price = 100;
        line.tax = 0;
        line.total = 100;
        json::Document doc;
        // Without codes the record has just the seven basic keys; an empty unit or category must
        // not appear as an empty text.
        QCOMPARE(compact(line_record(line, doc.GetAllocator())),
                 QByteArray(R"({"name":"Obuka","description":"","quantity":1,"price":100.0,"discount":0.0,"tax":0.0,)"
                         R"("total":100.0})"));
        line.unit = QStringLiteral("h");
        line.unit_code = QStringLiteral("HUR");
        line.vat_category = QStringLiteral("E");
        line.exemption_reason = QStringLiteral("Član 25");
        // The record's memory belongs to doc, which must stay alive until both readers below are
        // done with it.
        const json::Value record = line_record(line, doc.GetAllocator());
        QCOMPARE(compact(record),
                 QByteArray(R"({"name":"Obuka","description":"","quantity":1,"price":100.0,"discount":0.0,"tax":0.0,)"
                         R"("total":100.0,"unit":"h","unit_code":"HUR","vat_category":"E","exemption_reason":"Član 25"})"));
        ReadChanges notes;
        // The whole line is compared, so a field that is written but not read back, or the other
        // way round, fails here.
        QVERIFY(restore_line(record, 0, notes) == std::optional<InvoiceLine>(line));
        // An unknown member would leave a note, so an empty list shows that the reader knows all
        // four e-invoice keys.
        QVERIFY(notes.isEmpty());
        InvoiceLine entered;
        // The item dialog's path has a reader of its own that takes the currency; it must give the
        // same line, total included: 1 × 100 at 0 % is 100.
        QVERIFY(line_from_raw_item(record, entered, "EUR"));
        QVERIFY(entered == line);
    }

    // The item table shows the unit beside the quantity, in the locale's decimals.
    void unit_beside_the_quantity_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shown");
        QTest::newRow("kg") << 12.0 << "kg" << "en_US" << "12 kg";
        QTest::newRow("Std.") << 1.5 << "Std." << "de_DE" << "1,5 Std.";
        // Without a unit the number stands alone, with no space after it.
        QTest::newRow("no unit") << 2.0 << "" << "de_DE" << "2";
    }
    void unit_beside_the_quantity()
    {
        QFETCH(double, quantity);
        QFETCH(QString, unit);
        QFETCH(QString, locale);
        QFETCH(QString, shown);
        InvoiceLine line;
        line.name = QStringLiteral("A");
        line.quantity = quantity;
        line.unit = unit;
        // The quantity is at index 2 of the row's texts, so a column put in before it would break
        // this check.
        QCOMPARE(item_row_texts(line, 0, "EUR", locale).at(2), shown);
    }
};

TILLORY_TEST_MAIN(TestInvoiceItems)
#include "tst_invoice_items.moc"
