// The item dialog hands a line its product's unit and, at 0 % VAT, the VAT
// category and exemption chosen, each only when there is one.
#include "gui/tabs/invoice_item_dialog.h"
#include "invoice/product_catalogue.h"
#include "test_env.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>

namespace {
QStringList keys_of(const json::Value& raw)
{
    QStringList keys;
    for (const auto& member : raw.GetObject())
        keys << member.name.GetString();
    return keys;
}
} // namespace

class TestInvoiceItemDialog : public QObject {
    Q_OBJECT
private slots:
    void unit_and_vat_category();
    void zero_rate_says_why_data();
    void zero_rate_says_why();
};

void TestInvoiceItemDialog::unit_and_vat_category()
{
    TestEnv env;
    json::Document list;
    QVERIFY(json::parse(R"([{"name": "Rad", "price": 50, "unit": "Std."}, {"name": "Kabl", "price": 3}])", list));
    ProductCatalogue products;
    QCOMPARE(products.load({}, nullptr, &list), Loaded::Read);
    InvoiceItemDialog dialog(nullptr, &products, "EUR", "de_DE");
    const QStringList numbers{"name", "description", "quantity", "price", "discount", "tax", "total"};
    QCOMPARE(keys_of(dialog.get_data()), (numbers + QStringList{"unit", "unit_code"}));
    QCOMPARE(QString::fromStdString(json::string_member(dialog.get_data(), "unit_code")), QString("HUR"));
    // Above 0 % the category is S by the rate: nothing to choose.
    QVERIFY(!dialog.vat_category_combo->isEnabled());
    dialog.tax_spin->setValue(0);
    QVERIFY(dialog.vat_category_combo->isEnabled());
    QVERIFY(!dialog.exemption_reason_edit->isEnabled());
    dialog.vat_category_combo->setCurrentIndex(dialog.vat_category_combo->findData("E"));
    QVERIFY(dialog.exemption_reason_edit->isEnabled());
    dialog.exemption_reason_edit->setText("Art. 25");
    QCOMPARE(
        keys_of(dialog.get_data()), (numbers + QStringList{"unit", "unit_code", "vat_category", "exemption_reason"}));
    // Zero rated needs no reason: what was typed for exempt is not handed on.
    dialog.vat_category_combo->setCurrentIndex(dialog.vat_category_combo->findData("Z"));
    QCOMPARE(keys_of(dialog.get_data()), (numbers + QStringList{"unit", "unit_code", "vat_category"}));
    // A product without a unit, at 8 %: the record as before.
    dialog.product_combo->setCurrentText("Kabl");
    dialog.tax_spin->setValue(8);
    QCOMPARE(keys_of(dialog.get_data()), numbers);
}

// OK takes a 0 % line only with its ground: a category, and a reason where
// the category needs one; a reverse charge and an intra-EU supply carry
// EN 16931's code, the law's wording coming with the page.
void TestInvoiceItemDialog::zero_rate_says_why_data()
{
    QTest::addColumn<double>("tax");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("warning"); // empty: accepted
    QTest::addColumn<QString>("code");
    QTest::newRow("20 %") << 20.0 << "" << "" << "" << "";
    QTest::newRow("0 %, no category") << 0.0 << "" << "" << "warn.vat_ground" << "";
    QTest::newRow("zero rated") << 0.0 << "Z" << "" << "" << "";
    QTest::newRow("exempt, no reason") << 0.0 << "E" << "" << "warn.exemption_reason" << "";
    QTest::newRow("exempt, reason") << 0.0 << "E" << "§ 4 Nr. 14 UStG" << "" << "";
    QTest::newRow("outside the scope, no reason") << 0.0 << "O" << "" << "warn.exemption_reason" << "";
    QTest::newRow("reverse charge") << 0.0 << "AE" << "" << "" << "VATEX-EU-AE";
    QTest::newRow("intra-EU supply") << 0.0 << "K" << "" << "" << "VATEX-EU-IC";
}

void TestInvoiceItemDialog::zero_rate_says_why()
{
    QFETCH(double, tax);
    QFETCH(QString, category);
    QFETCH(QString, reason);
    QFETCH(QString, warning);
    QFETCH(QString, code);
    TestEnv env;
    json::Document list;
    QVERIFY(json::parse(R"([{"name": "Rad", "price": 50}])", list));
    ProductCatalogue products;
    QCOMPARE(products.load({}, nullptr, &list), Loaded::Read);
    InvoiceItemDialog dialog(nullptr, &products, "EUR", "de_DE");
    dialog.tax_spin->setValue(tax);
    if (!category.isEmpty())
        dialog.vat_category_combo->setCurrentIndex(dialog.vat_category_combo->findData(category));
    dialog.exemption_reason_edit->setText(reason);
    QCOMPARE(dialog.exemption_code_edit->text(), code);
    dialog.accept_line();
    const QList<MessageBox::Shown> boxes = ui().take_boxes();
    QCOMPARE(dialog.result(), warning.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(boxes.size(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty())
        QCOMPARE(boxes[0].text, warning); // without a parent, the key itself
    // A category chosen after another keeps a code typed by hand.
    dialog.exemption_code_edit->setText("PDV-RS-10-2-3");
    dialog.vat_category_combo->setCurrentIndex(dialog.vat_category_combo->findData("K"));
    QCOMPARE(dialog.exemption_code_edit->text(), QString("PDV-RS-10-2-3"));
}

TILLORY_TEST_MAIN(TestInvoiceItemDialog)
#include "tst_invoice_item_dialog.moc"
