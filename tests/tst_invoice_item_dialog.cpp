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

TILLORY_TEST_MAIN(TestInvoiceItemDialog)
#include "tst_invoice_item_dialog.moc"
