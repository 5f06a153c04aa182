#include "invoice/invoice.h"

bool InvoiceLine::operator==(const InvoiceLine& o) const
{
    return name == o.name && description == o.description && quantity == o.quantity && price == o.price
           && discount == o.discount && tax == o.tax && total == o.total;
}

Invoice Invoice::blank(const QDate& today)
{
    Invoice invoice;
    invoice.invoice_date = today;
    invoice.transaction_date = today;
    invoice.due_date = today.addDays(30);
    return invoice;
}
