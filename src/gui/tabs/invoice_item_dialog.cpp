#include "gui/tabs/invoice_item_dialog.h"

#include "core/decimal.h"
#include "invoice/invoice_items.h"
#include "invoice/invoice_sources.h"
#include "core/logger.h"
#include "locale/simple_translator.h"
#include "gui/widgets/combo_search.h"
#include "gui/widgets/text_list_model.h"
#include "gui/widgets/widget_style.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const ProductCatalogue& no_products()
{
    static const ProductCatalogue empty;
    return empty;
}

} // namespace

InvoiceItemDialog::InvoiceItemDialog(QWidget* parent, const ProductCatalogue* products)
    : QDialog(parent), pricelist_data(products ? products : &no_products()), parent_widget(parent)
{
    setWindowTitle(tr("Add Invoice Item"));
    setModal(true);
    resize(400, 300);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;

    product_combo = new QComboBox(this);
    product_combo->setEditable(false);
    widget_style::apply_long_list(product_combo);
    // The names of the named products.
    const ProductCatalogue* catalogue = pricelist_data;
    product_combo->setModel(new TextListModel([catalogue] { return static_cast<int>(catalogue->named().size()); },
                                              [catalogue](int row) {
                                                  return catalogue->name(catalogue->named()[static_cast<size_t>(row)]);
                                              },
                                              product_combo));
    if (product_combo->count() > 0)
        product_combo->setCurrentIndex(0);
    // Found by name or code, folded straight from the catalogue's UTF-8.
    product_search = new ComboSearch(product_combo, [catalogue](SearchIndex& index) {
        index.reserve(catalogue->named().size(), catalogue->named().size() * 32);
        for (const int position : catalogue->named())
            index.append_utf8({catalogue->name_utf8(position), catalogue->code_utf8(position)});
    });

    description_edit = new QPlainTextEdit(this);
    description_edit->setReadOnly(true);
    description_edit->setMaximumHeight(60);

    quantity_spin = new QSpinBox(this);
    quantity_spin->setRange(item_limits::min_quantity, item_limits::max_quantity);
    quantity_spin->setValue(1);
    price_spin = new QDoubleSpinBox(this);
    price_spin->setDecimals(2);
    price_spin->setRange(0, item_limits::max_price);
    price_spin->setValue(0);
    discount_spin = new QDoubleSpinBox(this);
    discount_spin->setDecimals(1);
    discount_spin->setRange(0, item_limits::max_percent);
    discount_spin->setValue(0);
    tax_spin = new QDoubleSpinBox(this);
    tax_spin->setDecimals(1);
    tax_spin->setRange(0, item_limits::max_percent);
    tax_spin->setValue(8);

    total_label = new QLabel("0.00", this);
    widget_style::apply_header_label(total_label, 14);

    form->addRow(tr("Product:"), product_combo);
    form->addRow(tr("Description:"), description_edit);
    form->addRow(tr("Quantity:"), quantity_spin);
    form->addRow(tr("Price:"), price_spin);
    form->addRow(tr("Discount %:"), discount_spin);
    form->addRow(tr("Tax %:"), tax_spin);
    form->addRow(tr("Total:"), total_label);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Connected after the start values are set, so setting them computed nothing.
    connect(product_combo, &QComboBox::currentTextChanged, this, [this](const QString& name) { on_product_changed(name); });
    for (QDoubleSpinBox* spin : {price_spin, discount_spin, tax_spin})
        connect(spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this] { calculate_total(); });
    connect(quantity_spin, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { calculate_total(); });

    if (!pricelist_data->empty()) {
        on_product_changed(product_combo->currentText());
        if (!built)
            print_line("Error building the item dialog: " + built.error);
    }
}

QString InvoiceItemDialog::tr(const QString& text) const { return parent_widget ? translator().tr(text) : text; }

void InvoiceItemDialog::on_product_changed(const QString& product_name)
{
    const int position = pricelist_data->first_named(product_name);
    if (position < 0)
        return;
    const std::optional<double> price = pricelist_data->price(position);
    if (!price) {
        // The price list holds numbers; a hand-edited one may not.
        built = Status::failure("the price of " + product_name.toStdString() + " is not a number");
        return;
    }
    description_edit->setPlainText(pricelist_data->description(position));
    price_spin->setValue(*price);
}

double InvoiceItemDialog::current_total() const
{
    return entry_line_total(quantity_spin->value(), price_spin->value(), discount_spin->value(), tax_spin->value());
}

void InvoiceItemDialog::calculate_total()
{
    total_label->setText(QString::fromStdString(decimal::fixed_half_even(current_total(), 2)));
}

json::Document InvoiceItemDialog::get_data() const
{
    json::Document raw(rapidjson::kObjectType);
    auto& alloc = raw.GetAllocator();
    const QString name = product_combo->currentText();
    const int position = pricelist_data->first_named(name);
    const QString description = position >= 0 ? pricelist_data->description(position) : description_edit->toPlainText();
    raw.AddMember("name", json::string(name.toStdString(), alloc), alloc);
    raw.AddMember("description", json::string(description.toStdString(), alloc), alloc);
    raw.AddMember("quantity", json::Value(quantity_spin->value()), alloc);
    raw.AddMember("price", json::Value(price_spin->value()), alloc);
    raw.AddMember("discount", json::Value(discount_spin->value()), alloc);
    raw.AddMember("tax", json::Value(tax_spin->value()), alloc);
    raw.AddMember("total", json::Value(current_total()), alloc);
    return raw;
}
