#pragma once
// What a document asks to be paid and how far it has been: its total less the
// advance invoices it deducts and the payments recorded against it, all in the
// currency's minor units by the one money rule (invoice_totals).

#include "invoice/invoice.h"
#include "invoice/invoice_totals.h"

#include <QDate>
#include <QString>

struct DocumentMoney {
    MoneyTotals totals;
    long long advances = 0; // deducted advance invoices
    long long paid = 0;     // payments recorded
    long long due = 0;      // total − advances − paid; at most 0 once settled
    // total − advances: what the page asks for before any payment.
    long long payable() const { return totals.total - advances; }
    Money money(long long minor) const { return totals.money(minor); }
};

DocumentMoney document_money(const Invoice& invoice);
// The same with the lines' money worked out already.
DocumentMoney document_money(const Invoice& invoice, const MoneyTotals& lines);

// How a document stands. An invoice or an advance invoice is unpaid, partly
// paid, paid, overdue, or credited (its credit notes took what it asked); a
// proforma is offered, or invoiced once an invoice is made from it, and never
// owed; a credit note is a credit, never unpaid.
enum class PaymentStatus { Unpaid, PartlyPaid, Paid, Overdue, Offered, Invoiced, Credited, Credit };
// Every status, in the order of PaymentStatus.
inline constexpr PaymentStatus payment_statuses[] = {
    PaymentStatus::Unpaid,  PaymentStatus::PartlyPaid, PaymentStatus::Paid,     PaymentStatus::Overdue,
    PaymentStatus::Offered, PaymentStatus::Invoiced,   PaymentStatus::Credited, PaymentStatus::Credit};

// An invoice's: paid once nothing is due; otherwise overdue after the due
// date, partly paid when a payment was recorded, else unpaid.
PaymentStatus payment_status(const DocumentMoney& money, const QDate& due_date, const QDate& today);
// The same for any document on its own: a proforma is offered, a credit note a credit.
PaymentStatus payment_status(const Invoice& invoice, const QDate& today);

// "unpaid", "partly_paid", "paid", "overdue", "offered", "invoiced", "credited", "credit".
QString status_key(PaymentStatus status);
// The date the last payment settled the document, when it is paid.
QDate paid_on(const Invoice& invoice);
