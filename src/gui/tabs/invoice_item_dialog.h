#pragma once
// The modal form in which one invoice line is composed from a product of the
// price list: product, quantity, price, discount and tax, with its live total.

#include "json/json_io.h"
#include "core/status.h"

#include <QDialog>
#include <QString>

class ComboSearch;
class ProductCatalogue;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QSpinBox;

class InvoiceItemDialog : public QDialog {
    Q_OBJECT
public:
    // `pricelist_data` (nothing: no products) must outlive the dialog.
    InvoiceItemDialog(QWidget* parent, const ProductCatalogue* pricelist_data);

    // With a parent, the interface translation; without, the text unchanged.
    QString tr(const QString& text) const;

    void on_product_changed(const QString& product_name);
    void calculate_total();
    // The raw item: name, description, quantity, price, discount, tax, total (unrounded).
    json::Document get_data() const;

    // Why the form could not be set up (a first product whose price is no number).
    const Status& build_status() const { return built; }

    QComboBox* product_combo = nullptr;
    // Typing into the product combo narrows it to the products whose name or code holds the text.
    ComboSearch* product_search = nullptr;
    QPlainTextEdit* description_edit = nullptr;
    QSpinBox* quantity_spin = nullptr;
    QDoubleSpinBox* price_spin = nullptr;
    QDoubleSpinBox* discount_spin = nullptr;
    QDoubleSpinBox* tax_spin = nullptr;
    QLabel* total_label = nullptr;

private:
    double current_total() const;

    const ProductCatalogue* pricelist_data;
    QWidget* parent_widget;
    Status built;
};
