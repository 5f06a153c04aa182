#include "tabs/invoice_tab.h"
#include "config.h"
#include "simple_translator.h"

InvoiceTab::InvoiceTab(QWidget* parent)
    : QWidget(parent)
    , current_currency(config().get_qstring("currency", "USD"))
    , format(config().get_qstring("invoice_format", "Universal"))
{
    load_data();
}

void InvoiceTab::load_data() {}
void InvoiceTab::retranslate_ui() {}
void InvoiceTab::set_currency(const QString& currency) { current_currency = currency; }
void InvoiceTab::set_invoice_format(const QString& format_type) { format = format_type; }
QString InvoiceTab::tr(const QString& text) const { return translator().tr(text); }
