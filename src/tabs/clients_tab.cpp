/*
 * Builds the clients tab, which calls load_clients() on construction; tr() on a QString asks the
 * process-wide translator.
 */
#include "tabs/clients_tab.h"
#include "simple_translator.h"

ClientsTab::ClientsTab(QWidget* parent) : QWidget(parent) { load_clients(); }
bool ClientsTab::load_clients() { return true; }
void ClientsTab::retranslate_ui() {}
void ClientsTab::set_currency(const QString&) {}
QString ClientsTab::tr(const QString& text) const { return translator().tr(text); }
