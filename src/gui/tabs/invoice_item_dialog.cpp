/*
 * Composes one invoice line from a product of the price list and hands it back as raw JSON.
 * Choosing a product fills the description, price and unit code; a change in a number box
 * recomputes the total through current_line. At 0 % tax the VAT rows come alive, and whether they
 * are enabled is the shared state that accept_line and get_data go by. The caller checks
 * build_status before running the dialog, and takes get_data after OK.
 */
#include "gui/tabs/invoice_item_dialog.h"

#include "einvoice/einvoice_file.h"
#include "einvoice/einvoice_profile.h"
#include "einvoice/exemption_codes.h"
#include "gui/widgets/unit_code_picker.h"
#include "invoice/invoice_items.h"
#include "invoice/vat_grounds.h"
#include "invoice/vat_rates.h"
#include "gui/widgets/modal_seams.h"
#include "locale/currency_helpers.h"
#include "settings/config.h"
#include "invoice/master_lists.h"
#include "core/logger.h"
#include "locale/simple_translator.h"
#include "gui/widgets/combo_search.h"
#include "gui/widgets/number_box.h"
#include "gui/widgets/text_list_model.h"
#include "gui/widgets/widget_style.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// Stands in for a missing price list, so the rest of the dialog can use its catalogue pointer
// without null checks. Being static, it outlives any dialog that points to it.
const ProductCatalogue& no_products()
{
    static const ProductCatalogue empty;
    return empty;
}

} // namespace

InvoiceItemDialog::InvoiceItemDialog(QWidget* parent, const ProductCatalogue* products, const QString& currency,
                                     const QString& locale)
    : QDialog(parent)
    , pricelist_data(products ? products : &no_products())
    , money_currency(currency.isEmpty() ? config().currency() : currency)
    , money_locale(locale.isEmpty() ? locale_for_language(config().language()) : locale)
    , parent_widget(parent)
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
    // The names are read from the catalogue on request, not copied into the combo. A row goes
    // through two steps: named() gives the product's position in the catalogue, and the position
    // gives the name. The lambdas hold the bare pointer, so the catalogue must not go away while
    // the combo lives.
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
        // Appended in the order of the model's rows, one entry per row, so that an entry's number
        // is also its row in the combo.
        for (const int position : catalogue->named())
            index.append_utf8({catalogue->name_utf8(position), catalogue->code_utf8(position)});
    });

    description_edit = new QPlainTextEdit(this);
    description_edit->setReadOnly(true);
    description_edit->setMaximumHeight(60);

    using namespace item_limits;
    quantity_spin = new NumberBox(this, money_locale, quantity_decimals, min_quantity, max_quantity, true);
    quantity_spin->setValue(1);
    price_spin = new NumberBox(this, money_locale, 2, 0, max_price, false);
    price_spin->setValue(0);
    discount_spin = new NumberBox(this, money_locale, 1, 0, max_percent, false);
    discount_spin->setValue(0);
    tax_spin = new NumberBox(this, money_locale, 1, 0, max_percent, false);
    tax_spin->setValue(new_line_vat_rate(config())); // the company's standard rate

    total_label = new QLabel(format_amount(0LL, money_currency, money_locale), this);
    widget_style::apply_header_label(total_label, 14);

    form->addRow(tr("Product:"), product_combo);
    form->addRow(tr("Description:"), description_edit);
    form->addRow(tr("Quantity:"), quantity_spin);
    form->addRow(tr("Price:"), price_spin);
    form->addRow(tr("Discount %:"), discount_spin);
    form->addRow(tr("Tax %:"), tax_spin);
    form->addRow(tr("Total:"), total_label);
    unit_code_combo = make_unit_code_combo(this, tr("unit.none"));
    form->addRow(tr("item.unit_code"), unit_code_combo);
    // Has to come after the tax box has its start value, since it ends by enabling the rows
    // according to that value.
    build_vat_rows(form);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &InvoiceItemDialog::accept_line);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Connected after the start values are set, so setting them computed nothing.
    connect(product_combo, &QComboBox::currentTextChanged, this, [this](const QString& name) { on_product_changed(name); });
    for (QDoubleSpinBox* spin : {quantity_spin, price_spin, discount_spin, tax_spin})
        connect(spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this] { calculate_total(); });
    // A second connection on the tax box: besides the total, its value decides whether the VAT
    // rows can be used.
    connect(tax_spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this] { enable_vat_rows(); });

    // The combo's signal was connected after its first product was chosen, so that product's
    // fields are filled by hand here. If its price is no number, the failure is logged and stays
    // in built for the caller to read.
    if (!pricelist_data->empty()) {
        on_product_changed(product_combo->currentText());
        if (!built)
            print_line("Error building the item dialog: " + built.error);
    }
}

void InvoiceItemDialog::build_vat_rows(QFormLayout* form)
{
    vat_category_combo = new QComboBox(this);
    const std::pair<const char*, const char*> categories[] = {{"vat.category_choose", ""}, {"vat.category_z", "Z"},
                                                              {"vat.category_e", "E"},        {"vat.category_ae", "AE"},
                                                              {"vat.category_k", "K"},        {"vat.category_o", "O"}};
    // The translated label is only shown; the item's data carries the code that the rest of the
    // dialog reads. The first entry's empty code means that nothing has been chosen.
    for (const auto& [label, code] : categories)
        vat_category_combo->addItem(tr(label), QString::fromLatin1(code));
    exemption_reason_edit = new QLineEdit(this);
    // The format's codes with their meaning to pick from; the box holds the code alone.
    exemption_code_combo = new QComboBox(this);
    // Editable, so that a code missing from the list can be typed; NoInsert keeps Enter from
    // adding the typed text as a new row.
    exemption_code_combo->setEditable(true);
    exemption_code_combo->setInsertPolicy(QComboBox::NoInsert);
    widget_style::apply_long_list(exemption_code_combo);
    exemption_code_edit = exemption_code_combo->lineEdit();
    // A picked row would leave its whole text, code and meaning, in the box; this puts the bare
    // code from the row's data there instead. activated comes only from the user's choice, so
    // refilling the list does not trigger it.
    connect(exemption_code_combo, QOverload<int>::of(&QComboBox::activated), this,
            [this](int row) { exemption_code_edit->setText(exemption_code_combo->itemData(row).toString()); });
    form->addRow(tr("item.vat_category"), vat_category_combo);
    form->addRow(tr("item.exemption_reason"), exemption_reason_edit);
    form->addRow(tr("item.exemption_code"), exemption_code_combo);
    connect(vat_category_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        fill_exemption_codes();
        // A reverse charge and an intra-EU supply take EN 16931's code for them;
        // the page prints the law's wording in the document's language.
        static const QStringList own_codes{"VATEX-EU-AE", "VATEX-EU-IC"};
        const QString category = vat_category_combo->currentData().toString();
        const QString code = category == "AE" ? own_codes[0] : category == "K" ? own_codes[1] : QString();
        // Replaces the code only if the box is empty or holds one of the two codes set here. Going
        // from AE to K turns VATEX-EU-AE into VATEX-EU-IC, and going on to E empties the box,
        // while any other code the user typed survives the change of category.
        if (exemption_code_edit->text().trimmed().isEmpty() || own_codes.contains(exemption_code_edit->text().trimmed()))
            exemption_code_edit->setText(code);
        enable_vat_rows();
    });
    // Run once by hand, as the handler above answers only to a later change of category.
    fill_exemption_codes();
    enable_vat_rows();
}

void InvoiceItemDialog::fill_exemption_codes()
{
    // The list of the format Settings chose: VATEX for EN 16931 and XRechnung, the Ministry's for SEF.
    const EinvoiceProfile profile = profile_named(chosen_einvoice_profile()).value_or(EinvoiceProfile::En16931);
    // Clearing and refilling an editable combo also changes the text in its line edit, so what was
    // typed is kept aside and put back at the end.
    const QString typed = exemption_code_edit->text();
    exemption_code_combo->clear();
    exemption_code_combo->addItem(tr("exemption.none"), QString());
    for (const QString& code : exemption_codes(profile, vat_category_combo->currentData().toString()))
        exemption_code_combo->addItem(code + QStringLiteral(" – ") + exemption_code_meaning(code), code);
    exemption_code_edit->setText(typed);
}

void InvoiceItemDialog::enable_vat_rows()
{
    // An exact comparison is enough, as the box's lowest value is 0 itself. Disabling a row does
    // not clear it: with the tax set to 20 and back to 0, the earlier category is there again.
    const bool zero = tax_spin->value() == 0;
    vat_category_combo->setEnabled(zero);
    const QString category = vat_category_combo->currentData().toString();
    const bool exempt = zero && needs_exemption_reason(category);
    exemption_reason_edit->setEnabled(exempt);
    exemption_code_combo->setEnabled(exempt);
}

void InvoiceItemDialog::accept_line()
{
    // The line starts from the number boxes alone and gets the VAT fields only from enabled rows,
    // so a category left over from an earlier 0 % does not count at 20 %.
    InvoiceLine line = current_line();
    if (vat_category_combo->isEnabled())
        line.vat_category = vat_category_combo->currentData().toString();
    if (exemption_reason_edit->isEnabled()) {
        line.exemption_reason = exemption_reason_edit->text();
        line.exemption_code = exemption_code_edit->text();
    }
    // A line without VAT says why, or the page and the e-invoice could not.
    if (const QString missing = missing_vat_ground(line); !missing.isEmpty()) {
        // Returning without accept() keeps the dialog open with everything typed still in it.
        MessageBox::warning(this, tr("Warning"), tr(missing));
        return;
    }
    accept();
}

// Hides QObject's tr inside this class, so the labels go through the application's translator.
QString InvoiceItemDialog::tr(const QString& text) const { return parent_widget ? translator().tr(text) : text; }

void InvoiceItemDialog::on_product_changed(const QString& product_name)
{
    // Where several products share a name, the first one is meant. A name that is not in the
    // catalogue leaves the fields as they are.
    const int position = pricelist_data->first_named(product_name);
    if (position < 0)
        return;
    const std::optional<double> price = pricelist_data->price(position);
    // Checked before any field is touched, so a bad price leaves the description, price and unit
    // of the previous product in place.
    if (!price) {
        // The price list holds numbers; a hand-edited one may not.
        built = Status::failure("the price of " + product_name.toStdString() + " is not a number");
        return;
    }
    description_edit->setPlainText(pricelist_data->description(position));
    price_spin->setValue(*price);
    choose_unit_code(unit_code_combo, pricelist_data->unit_code(position));
}

InvoiceLine InvoiceItemDialog::current_line() const
{
    // The one place where the boxes become a line. The label, the check on OK and the total in
    // get_data all go through it, so they cannot disagree.
    return entry_line(quantity_spin->value(), price_spin->value(), discount_spin->value(), tax_spin->value(), money_currency);
}

void InvoiceItemDialog::calculate_total()
{
    // The total of the line OK adds, shown as the item table shows it.
    total_label->setText(format_amount(current_line().total, money_currency, money_locale));
}

json::Document InvoiceItemDialog::get_data() const
{
    // The values are made with the document's own allocator and must not outlive it; the caller
    // gets the document as a whole.
    json::Document raw(rapidjson::kObjectType);
    auto& alloc = raw.GetAllocator();
    const QString name = product_combo->currentText();
    const int position = pricelist_data->first_named(name);
    // The description comes from the catalogue while the product is found there; the box is only
    // the fallback.
    const QString description = position >= 0 ? pricelist_data->description(position) : description_edit->toPlainText();
    raw.AddMember("name", json::string(name.toStdString(), alloc), alloc);
    raw.AddMember("description", json::string(description.toStdString(), alloc), alloc);
    raw.AddMember("quantity", json::Value(quantity_spin->value()), alloc);
    raw.AddMember("price", json::Value(price_spin->value()), alloc);
    raw.AddMember("discount", json::Value(discount_spin->value()), alloc);
    raw.AddMember("tax", json::Value(tax_spin->value()), alloc);
    raw.AddMember("total", json::Value(current_line().total), alloc);
    const auto add = [&](const char* key, const QString& text) {
        // Optional members are left out when blank, so a reader has to allow for a missing key.
        // StringRef keeps a pointer to the key without copying it, which holds here because the
        // keys are string literals.
        if (!text.trimmed().isEmpty())
            raw.AddMember(rapidjson::StringRef(key), json::string(text.trimmed().toStdString(), alloc), alloc);
    };
    if (position >= 0)
        add("unit", pricelist_data->unit(position));
    add("unit_code", chosen_unit_code(unit_code_combo));
    // Follows the same enabled states as accept_line, so what is handed over matches what was
    // checked. At 20 % the three VAT keys are absent, even if the combo still shows a category.
    if (vat_category_combo->isEnabled()) {
        add("vat_category", vat_category_combo->currentData().toString());
        if (exemption_reason_edit->isEnabled()) {
            add("exemption_reason", exemption_reason_edit->text());
            add("exemption_code", exemption_code_edit->text());
        }
    }
    return raw;
}
