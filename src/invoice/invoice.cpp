/*
 * Compares lines field by field, the derived total included and the numbers exactly, so two equal
 * lines differ while only one has its total worked out; also makes the blank document others start
 * from.
 */
#include "invoice/invoice.h"

bool InvoiceLine::operator==(const InvoiceLine& o) const
{
    return name == o.name && description == o.description && quantity == o.quantity && price == o.price
           && discount == o.discount && tax == o.tax && total == o.total && unit == o.unit && unit_code == o.unit_code
           && vat_category == o.vat_category && exemption_reason == o.exemption_reason
           && exemption_code == o.exemption_code;
}

Invoice Invoice::blank(const QDate& today)
{
    Invoice invoice;
    invoice.invoice_date = today;
    invoice.transaction_date = today;
    invoice.due_date = today.addDays(30);
    return invoice;
}
