/*
 * Shows the price list as a table with the currency above it, and supplies the dialog in which an
 * item is edited. Most of the work lies in RecordTableTab, which gets the file name, texts and
 * columns from here and calls back through the overridden methods. The currency code is the state
 * they share: it is written in the lead label and used to format each price, so set_currency
 * renews both.
 */
#include "gui/tabs/pricelist_tab.h"

#include "settings/config.h"
#include "locale/currency_helpers.h"
#include "locale/simple_translator.h"
#include "json/record_values.h"
#include "gui/widgets/widget_style.h"

#include <QLabel>

namespace {
// The place of "Price" in the column list that the constructor passes on: ID is 0 and Price is 4.
// A column put in before it must move this number too.
constexpr int price_column = 4;

RecordTableTab::Texts pricelist_texts()
{
    RecordTableTab::Texts t;
    t.add = "Add Item";
    t.edit = "Edit Item";
    t.remove = "Delete Item";
    t.load_error = "Error loading pricelist: {}";
    t.save_error = "Error saving pricelist: {}";
    t.refresh_error = "Error refreshing pricelist: {}";
    t.select_edit = "Please select an item to edit.";
    t.select_delete = "Please select an item to delete.";
    t.delete_question = "Are you sure you want to delete this item?";
    t.refreshed = "Pricelist data refreshed successfully!";
    return t;
}
} // namespace

PricelistItemDialog::PricelistItemDialog(QWidget* parent, const json::Value* record)
    : RecordDialog(parent, "Pricelist Item", 400, 300,
                   {{"Product Code:", "code", Field::Line},
                    {"Product Name:", "name", Field::Line},
                    {"Description:", "description", Field::Text},
                    {"Price:", "price", Field::Price},
                    {"Unit:", "unit", Field::Line},
                    // For e-invoices; without one, the unit's word gives it.
                    {"pricelist.unit_code", "unit_code", Field::UnitCode, true}},
                   record)
{
}

PricelistTab::PricelistTab(QWidget* parent, Build when)
    : RecordTableTab("pricelist.json", pricelist_texts(),
                     {{"ID", "id"},
                      {"Product Code", "code"},
                      {"Product Name", "name"},
                      {"Description", "description"},
                      {"Price", "price"},
                      {"Unit", "unit"}},
                     parent, when),
      currency_code(config().currency())
{
    // By now the base class is constructed and currency_code is set, so virtual calls reach the
    // overrides of this class.
    prepare();
    load_pricelist();
}

// Starts from currency_text, because show_currency may have made the text before there was a label
// to show it.
QLabel* PricelistTab::make_lead()
{
    currency_label = new QLabel(currency_text, this);
    widget_style::apply_header_label(currency_label, 14);
    return currency_label;
}

std::unique_ptr<RecordDialog> PricelistTab::make_dialog(const json::Value* record)
{
    return std::make_unique<PricelistItemDialog>(this, record);
}

// Keeps the locale for cell_text, which would otherwise look it up for every price.
void PricelistTab::begin_drawing() { locale = locale_for_language(config().language()); }

QString PricelistTab::cell_text(const json::Value& record, int column) const
{
    if (column == price_column)
        return format_amount(record_number(json::member(record, "price")), currency_code, locale);
    return RecordTableTab::cell_text(record, column);
}

// The code is set before loading, since cell_text formats prices with it. Amounts are not
// converted: 12.50 stays 12.50 under the new currency.
void PricelistTab::set_currency(const QString& currency)
{
    currency_code = currency;
    show_currency();
    load_pricelist();
}

void PricelistTab::set_texts()
{
    RecordTableTab::set_texts();
    show_currency();
}

// Its key has no English literal: "Currency: {}" alone would stay English.
void PricelistTab::show_currency()
{
    currency_text = fill(tr("header.currency_label"), {currency_code});
    // Without a label the text just waits in currency_text for make_lead.
    if (currency_label)
        currency_label->setText(currency_text);
}
