#pragma once
// The modal form in which one invoice line is composed from a product of the
// price list: product, quantity, price, discount and tax, with its live total.

#include "invoice/invoice.h"
#include "json/json_io.h"
#include "core/status.h"

#include <QDialog>
#include <QString>

class ComboSearch;
class ProductCatalogue;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class InvoiceItemDialog : public QDialog {
    Q_OBJECT
public:
    // `pricelist_data` (nothing: no products) must outlive the dialog. The total
    // is shown in `currency` for `locale` (empty: the configured ones), the
    // number fields with that locale's decimal mark.
    InvoiceItemDialog(QWidget* parent, const ProductCatalogue* pricelist_data, const QString& currency = {},
                      const QString& locale = {});

    // With a parent, the interface translation; without, the text unchanged.
    QString tr(const QString& text) const;

    void on_product_changed(const QString& product_name);
    void calculate_total();
    // The raw item: name, description, quantity, price, discount, tax, and the
    // total the line will have; then the product's unit and unit code, and at
    // 0 % the VAT category and exemption chosen, each when given.
    json::Document get_data() const;

    // OK: the line is taken unless it is at 0 % without its ground (a category,
    // and the reason where the category needs one), which a warning asks for.
    void accept_line();

    // Why the form could not be set up (a first product whose price is no number).
    const Status& build_status() const { return built; }

    QComboBox* product_combo = nullptr;
    // Typing into the product combo narrows it to the products whose name or code holds the text.
    ComboSearch* product_search = nullptr;
    QPlainTextEdit* description_edit = nullptr;
    QDoubleSpinBox* quantity_spin = nullptr; // up to three decimals
    QDoubleSpinBox* price_spin = nullptr;
    QDoubleSpinBox* discount_spin = nullptr;
    QDoubleSpinBox* tax_spin = nullptr;
    QLabel* total_label = nullptr;
    // The line's UN/ECE unit code, the product's to begin with.
    QComboBox* unit_code_combo = nullptr;
    // At 0 % VAT: why none is charged, for e-invoices (Z, E, AE, O; empty: not chosen).
    QComboBox* vat_category_combo = nullptr;
    QLineEdit* exemption_reason_edit = nullptr;
    // The codes the chosen e-invoice format knows for the category (VATEX, or
    // SEF's list) to pick from; the code itself in its line edit.
    QComboBox* exemption_code_combo = nullptr;
    QLineEdit* exemption_code_edit = nullptr;

private:
    void build_vat_rows(class QFormLayout* form);
    // The category only at 0 %; the reason and code only where the category needs one.
    void enable_vat_rows();
    void fill_exemption_codes();
    // The line the boxes make, its total by the invoice's money rule.
    InvoiceLine current_line() const;

    const ProductCatalogue* pricelist_data;
    QString money_currency;
    QString money_locale;
    QWidget* parent_widget;
    Status built;
};
