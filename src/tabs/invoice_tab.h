#pragma once
#include <QWidget>

// The invoice editor. For now it holds what the main window gives it.
class InvoiceTab : public QWidget {
    Q_OBJECT
public:
    explicit InvoiceTab(QWidget* parent = nullptr);

    void load_data();
    void retranslate_ui();
    void set_currency(const QString& currency);
    void set_invoice_format(const QString& format_type);
    QString tr(const QString& text) const;

    const QString& currency() const { return current_currency; }
    const QString& invoice_format() const { return format; }

private:
    QString current_currency;
    QString format;
};
