/*
 * Declares the price list tab, a widget with a QString tr() besides Q_OBJECT's own.
 */
#pragma once
#include <QWidget>

class PricelistTab : public QWidget {
    Q_OBJECT
public:
    explicit PricelistTab(QWidget* parent = nullptr);

    bool load_pricelist();
    void retranslate_ui();
    void set_currency(const QString& currency);
    QString tr(const QString& text) const;
};
