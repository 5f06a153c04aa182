// Numbers typed as the interface language writes them: one reader, and every
// box that takes an amount, a quantity or a percentage, in all five languages.
#include "test_env.h"

#include "gui/tabs/document_step_dialog.h"
#include "gui/tabs/invoice_item_dialog.h"
#include "gui/tabs/pricelist_tab.h"
#include "gui/widgets/number_box.h"
#include "invoice/product_catalogue.h"
#include "locale/currency_helpers.h"
#include "locale/typed_numbers.h"
#include "settings/config.h"

#include <QDoubleSpinBox>

namespace {

// Types `text` over what the box holds, as a user would, and lets the box take it.
void type_into(QDoubleSpinBox* box, const QString& text)
{
    // Selecting all first makes the first keystroke replace what the box holds; without it the
    // typed text would be mixed into the old amount.
    box->selectAll();
    QTest::keyClicks(box, text);
    // Commits the text as leaving the box would, so value() and cleanText() can be read right
    // after without moving the focus.
    box->interpretText();
}

} // namespace

// Two table-driven tests: the first feeds strings straight to the reader, the second types into
// the real dialogs' boxes and reads back value, display and collected data. QFETCH finds a column
// by its name, so a name in a _data slot and the variable fetched in its test must stay the same.
class TestTypedNumbers : public QObject {
    Q_OBJECT
private slots:
    void reader_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("read"); // exact decimal; empty: refused
        QTest::newRow("de comma") << "de_DE" << "24,90" << "24.9";
        QTest::newRow("de plain point") << "de_DE" << "24.90" << "24.9";
        QTest::newRow("de grouped") << "de_DE" << "1.250,50" << "1250.5";
        // Three digits after the German point form a thousands group, so this is 1250, while the
        // two digits of 24.90 cannot be a group and leave the point as a decimal mark.
        QTest::newRow("de a group is a group") << "de_DE" << "1.250" << "1250";
        QTest::newRow("de point where no group fits") << "de_DE" << "1.5" << "1.5";
        // Refused rather than guessed at: 34 is no group of three, and two points cannot both be
        // decimal marks.
        QTest::newRow("de groups out of place") << "de_DE" << "12.34.567" << "";
        QTest::newRow("de two decimal marks") << "de_DE" << "1,2,3" << "";
        QTest::newRow("sr thousands") << "sr_RS" << "20.000" << "20000";
        QTest::newRow("sr grouped with decimals") << "sr_RS" << "30.000,00" << "30000";
        QTest::newRow("sr 1.250,50") << "sr_RS" << "1.250,50" << "1250.5";
        QTest::newRow("es grouped") << "es_ES" << "1.250,50" << "1250.5";
        QTest::newRow("es ungrouped") << "es_ES" << "1250,5" << "1250.5";
        QTest::newRow("en grouped") << "en_US" << "1,250.50" << "1250.5";
        // The same text gives 20000 in the sr_RS row above: the locale decides, not the look of
        // the number.
        QTest::newRow("en 20.000 is twenty") << "en_US" << "20.000" << "20";
        QTest::newRow("en comma where no group fits") << "en_US" << "24,90" << "24.9";
        QTest::newRow("zh grouped") << "zh_CN" << "1,250.50" << "1250.5";
        QTest::newRow("spaces around") << "de_DE" << " 7,5 " << "7.5";
        QTest::newRow("negative") << "de_DE" << "-3,5" << "-3.5";
        // A general number parser would take this as 100000; typed amounts have no exponent form.
        QTest::newRow("no exponent") << "en_US" << "1e5" << "";
        QTest::newRow("words") << "en_US" << "three" << "";
        QTest::newRow("nothing") << "en_US" << "" << "";
    }
    void reader()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, read);
        const std::optional<std::string> got = read_typed_decimal(typed, locale);
        // A refusal becomes a null QString, which compares equal to the empty text in the table.
        QCOMPARE(got ? QString::fromStdString(*got) : QString(), read);
        // The numeric reader has to accept and refuse the same rows as the exact one; only
        // acceptance is compared here, not the number.
        QCOMPARE(read_typed_number(typed, locale).has_value(), !read.isEmpty());
    }

    // The boxes of the Pricelist dialog, the item dialog and the document steps:
    // what is typed is what is kept, and it is shown back in the language's form.
    void boxes_in_five_languages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        // These names pick the widget in the test's chain of conditions, where a name that matches
        // none of the others lands on the payment box; a new box needs an entry in both places.
        const QString boxes[] = {"pricelist price", "item price", "item quantity", "item discount", "advance",
                                 "payment"};
        struct Language {
            const char* code;
            const char* grouped;  // 1250.50 typed as the language writes it
            // Differs from the typed form only for Spanish, which leaves four-digit numbers
            // ungrouped: 1.250,50 is accepted but comes back as 1250,50.
            const char* shown;    // and shown back
            const char* decimal;  // 24.90
            const char* quantity; // 1.5 shown with no trailing zeros
        };
        const Language languages[] = {{"de", "1.250,50", "1.250,50", "24,90", "1,5"},
                                      {"sr", "1.250,50", "1.250,50", "24,90", "1,5"},
                                      {"es", "1.250,50", "1250,50", "24,90", "1,5"},
                                      {"en", "1,250.50", "1,250.50", "24.90", "1.5"},
                                      {"zh", "1,250.50", "1,250.50", "24.90", "1.5"}};
        for (const Language& l : languages) {
            for (const QString& box : boxes) {
                const QString row = QString::fromLatin1(l.code) + ' ' + box;
                // The quantity box drops trailing zeros, so 24,90 is expected back as 24,9;
                // chopped(1) cuts that last zero. It gets a short row in place of the grouped one.
                if (box == "item quantity") {
                    QTest::newRow(qPrintable(row + " decimal")) << l.code << box << l.decimal << 24.9 << QString(l.decimal).chopped(1);
                    QTest::newRow(qPrintable(row + " short")) << l.code << box << l.quantity << 1.5 << l.quantity;
                    continue;
                }
                // A percentage gets no 1250.5 row. left(4) turns 24,90 into 24,9, which is both
                // typed and expected back.
                if (box == "item discount") {
                    QTest::newRow(qPrintable(row)) << l.code << box << QString(l.decimal).left(4) << 24.9
                                                   << QString(l.decimal).left(4);
                    continue;
                }
                QTest::newRow(qPrintable(row + " decimal")) << l.code << box << l.decimal << 24.9 << l.decimal;
                QTest::newRow(qPrintable(row + " grouped")) << l.code << box << l.grouped << 1250.5 << l.shown;
            }
        }
        // The plain form where it cannot be misread; a group where it can.
        QTest::newRow("de plain point") << "de" << "pricelist price" << "24.90" << 24.9 << "24,90";
        // Read as a group in Serbian, so the box must show 20.000,00; taken for a decimal point it
        // would pay 20 instead of 20000.
        QTest::newRow("sr 20.000") << "sr" << "payment" << "20.000" << 20000.0 << "20.000,00";
        QTest::newRow("sr 30.000,00") << "sr" << "advance" << "30.000,00" << 30000.0 << "30.000,00";
        // The third decimal is dropped, not rounded: rounding 24,999 would give 25,00.
        QTest::newRow("de more decimals than the box holds") << "de" << "item price" << "24,999" << 24.99 << "24,99";
    }
    void boxes_in_five_languages()
    {
        QFETCH(QString, language);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(double, value);
        QFETCH(QString, shown);
        TestEnv env;
        // Set before any dialog is built. Only the item dialog is handed a locale below; the
        // pricelist and step dialogs get none, so the setting is what tells them the language.
        config().set("language", language.toStdString());
        json::Document list;
        QVERIFY(json::parse(R"([{"name": "Tea", "price": 1}])", list));
        // Declared before the item dialog, which is given its address, so that it is destroyed
        // after the dialog.
        ProductCatalogue products;
        QCOMPARE(products.load({}, nullptr, &list), Loaded::Read);
        const QString locale = locale_for_language(language);
        PricelistItemDialog pricelist(nullptr);
        InvoiceItemDialog item(nullptr, &products, "EUR", locale);
        DocumentStepDialog advance(nullptr, DocumentStep::Advance, {QDate(2026, 3, 1), 0, {}}, "EUR");
        DocumentStepDialog payment(nullptr, DocumentStep::Payment, {QDate(2026, 3, 1), 0, {}}, "EUR");
        // All four dialogs are built for each row and one box is picked by name. The pricelist
        // dialog's box is looked up by type, so a second QDoubleSpinBox added there could change
        // which one is found.
        QDoubleSpinBox* spin = box == "pricelist price" ? pricelist.findChild<QDoubleSpinBox*>()
                               : box == "item price"    ? item.price_spin
                               : box == "item quantity" ? item.quantity_spin
                               : box == "item discount" ? item.discount_spin
                               : box == "advance"       ? advance.amount_spin
                                                        : payment.amount_spin;
        // findChild gives null when the dialog has no such box; stopping here keeps type_into from
        // dereferencing it.
        QVERIFY(spin);
        type_into(spin, typed);
        // QCOMPARE compares doubles with a small tolerance, so a value parsed from text need not
        // match the literal to the last bit.
        QCOMPARE(spin->value(), value);
        // cleanText leaves out any prefix or suffix, so the expected texts hold the number alone.
        QCOMPARE(spin->cleanText(), shown);
        // The box may be right while the dialog hands on something else, so the collected data is
        // checked as well.
        if (box == "pricelist price")
            QCOMPARE(pricelist.get_data()["price"].GetDouble(), value);
        if (box == "item price")
            QCOMPARE(item.get_data()["price"].GetDouble(), value);
        if (box == "payment")
            QCOMPARE(payment.value().amount, value);
    }
};

TILLORY_TEST_MAIN(TestTypedNumbers)
#include "tst_typed_numbers.moc"
