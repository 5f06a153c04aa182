/*
 * Declares the clients tab, a widget with a QString tr() besides Q_OBJECT's own.
 */
#pragma once
#include <QWidget>

class ClientsTab : public QWidget {
    Q_OBJECT
public:
    explicit ClientsTab(QWidget* parent = nullptr);

    bool load_clients();
    void retranslate_ui();
    void set_currency(const QString& currency);
    QString tr(const QString& text) const;
};
