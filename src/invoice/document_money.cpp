/*
 * Turns a document's lines, advances and payments into one DocumentMoney in whole minor units, and
 * reads its standing from that. The status and the settlement date both rest on `due`, so they
 * agree on when nothing is left to pay. Status keys are fixed texts, independent of the
 * interface's language.
 */
#include "invoice/document_money.h"

#include <algorithm>

DocumentMoney document_money(const Invoice& invoice)
{
    return document_money(invoice, money_totals(invoice));
}

DocumentMoney document_money(const Invoice& invoice, const MoneyTotals& lines)
{
    DocumentMoney money;
    money.totals = lines;
    // All amounts are converted at the totals' own decimal places, so they subtract exactly: with
    // two places, 12.30 counts as 1230.
    const int places = money.totals.places;
    for (const AdvanceDeduction& advance : invoice.advances)
        money.advances += to_minor(advance.amount, places);
    for (const Payment& payment : invoice.payments)
        money.paid += to_minor(payment.amount, places);
    // A total of 10000 less 3000 in advances and 2000 paid leaves 5000; an overpayment takes it
    // below zero.
    money.due = money.totals.total - money.advances - money.paid;
    // A reminder asks again what was still due of its invoice, and its fee.
    if (invoice.kind == DocumentKind::Reminder)
        money.due += to_minor(invoice.reminder.due, places);
    return money;
}

PaymentStatus payment_status(const DocumentMoney& money, const QDate& due_date, const QDate& today)
{
    // Tested before the date, so a settled document never turns overdue.
    if (money.due <= 0)
        return PaymentStatus::Paid;
    // The due date itself is still in time, and without a valid one nothing is overdue. A part
    // payment does not prevent Overdue.
    if (due_date.isValid() && due_date < today)
        return PaymentStatus::Overdue;
    return money.paid > 0 ? PaymentStatus::PartlyPaid : PaymentStatus::Unpaid;
}

PaymentStatus payment_status(const Invoice& invoice, const QDate& today)
{
    switch (invoice.kind) {
    case DocumentKind::Proforma:
    case DocumentKind::Quote: return PaymentStatus::Offered;
    case DocumentKind::CreditNote: return PaymentStatus::Credit;
    case DocumentKind::Invoice:
    case DocumentKind::AdvanceInvoice:
    case DocumentKind::Reminder: break; // by its new deadline
    }
    return payment_status(document_money(invoice), invoice.due_date, today);
}

QString status_key(PaymentStatus status)
{
    switch (status) {
    case PaymentStatus::PartlyPaid: return QStringLiteral("partly_paid");
    case PaymentStatus::Paid: return QStringLiteral("paid");
    case PaymentStatus::Overdue: return QStringLiteral("overdue");
    case PaymentStatus::Offered: return QStringLiteral("offered");
    case PaymentStatus::Invoiced: return QStringLiteral("invoiced");
    case PaymentStatus::Credited: return QStringLiteral("credited");
    case PaymentStatus::Credit: return QStringLiteral("credit");
    case PaymentStatus::Unpaid: break;
    }
    return QStringLiteral("unpaid");
}

QDate paid_on(const Invoice& invoice)
{
    const DocumentMoney money = document_money(invoice);
    if (money.due > 0)
        return {};
    // The payment that brought what is due to nothing, in date order.
    std::vector<Payment> payments = invoice.payments;
    // Sorts a copy; payments of the same day keep their recorded order.
    std::stable_sort(payments.begin(), payments.end(),
                     [](const Payment& a, const Payment& b) { return a.date < b.date; });
    long long remaining = money.payable();
    for (const Payment& payment : payments) {
        remaining -= to_minor(payment.amount, money.totals.places);
        if (remaining <= 0)
            return payment.date;
    }
    // Without payments there is no date to give, as when advances covered the whole total.
    return payments.empty() ? QDate() : payments.back().date;
}
