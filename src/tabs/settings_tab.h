/*
 * Declares the settings tab, whose signals announce a new language, currency or invoice format.
 */
#pragma once
#include <QWidget>

class Config;

class SettingsTab : public QWidget {
    Q_OBJECT
public:
    explicit SettingsTab(QWidget* parent = nullptr);

    void load_settings();
    void retranslate_ui();
    void set_currency(const QString& code);
    QString tr(const QString& text) const;

signals:
    void language_changed(const QString& language);
    void currency_changed(const QString& currency);
    void invoice_format_changed(const QString& format_type);

private:
    /* Bound at construction; it cannot be pointed at another store later. */
    Config& config;
};
