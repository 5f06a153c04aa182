#pragma once
// An invoice line from the numbers a test gives it.

#include "invoice/invoice.h"

#include <QString>

inline InvoiceLine invoice_line(const QString& name, double quantity, double price, double discount, double tax)
{
    InvoiceLine line;
    line.name = name;
    line.quantity = quantity;
    line.price = price;
    line.discount = discount;
    line.tax = tax;
    return line;
}
