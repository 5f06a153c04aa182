/*
 * Builds the settings tab on the process-wide configuration; ::config() is qualified because the
 * member config hides the function.
 */
#include "tabs/settings_tab.h"
#include "config.h"
#include "simple_translator.h"

SettingsTab::SettingsTab(QWidget* parent) : QWidget(parent), config(::config())
{
    load_settings();
}

void SettingsTab::load_settings() {}
void SettingsTab::retranslate_ui() {}
void SettingsTab::set_currency(const QString&) {}
QString SettingsTab::tr(const QString& text) const { return translator().tr(text); }
