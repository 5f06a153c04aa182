/*
 * Builds the price list tab, which calls load_pricelist() on construction; tr() on a QString asks
 * the process-wide translator.
 */
#include "tabs/pricelist_tab.h"
#include "simple_translator.h"

PricelistTab::PricelistTab(QWidget* parent) : QWidget(parent) { load_pricelist(); }
bool PricelistTab::load_pricelist() { return true; }
void PricelistTab::retranslate_ui() {}
void PricelistTab::set_currency(const QString&) {}
QString PricelistTab::tr(const QString& text) const { return translator().tr(text); }
