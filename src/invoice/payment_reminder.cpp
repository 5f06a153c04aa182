/*
 * Turns an overdue invoice and its standing into a reminder document, and reads the fee and the
 * total that go with it. The reminder starts blank, copies parties and terms from the invoice,
 * then takes its figures from the invoice's money and the standing. reminder_asks later works from
 * the finished reminder alone, without the invoice.
 */
#include "invoice/payment_reminder.h"

#include "invoice/document_money.h"
#include "invoice/invoice_totals.h"
#include "settings/config.h"

double stored_reminder_fee()
{
    // A missing, non-numeric, zero or negative setting gives 0, which payment_reminder_for takes
    // as no fee line.
    const json::Value& fee = config().get(reminder_fee_key);
    return fee.IsNumber() && fee.GetDouble() > 0 ? fee.GetDouble() : 0;
}

bool may_be_reminded(const Standing& standing) { return standing.owes && standing.status == PaymentStatus::Overdue; }

Invoice payment_reminder_for(const Invoice& invoice, const Standing& standing, const QDate& today,
                             const QDate& deadline, double fee, const QString& fee_name)
{
    Invoice reminder = Invoice::blank(today);
    reminder.kind = DocumentKind::Reminder;
    reminder.based_on = invoice.number;
    reminder.based_on_date = invoice.invoice_date;
    reminder.due_date = deadline;
    reminder.client = invoice.client;
    reminder.swift = invoice.swift;
    reminder.buyer = invoice.buyer;
    // The debtor is the invoice's buyer, as the invoice named it.
    reminder.seller_record = invoice.seller_record;
    reminder.buyer_record = invoice.buyer_record;
    reminder.currency = invoice.currency;
    reminder.format = invoice.format;
    reminder.document_language = invoice.document_language;

    const DocumentMoney money = document_money(invoice);
    ReminderFacts& facts = reminder.reminder;
    // With two reminders already written, this one is level 3.
    facts.level = standing.reminders + 1;
    facts.invoice_due_date = invoice.due_date;
    facts.invoice_total = money.money(money.payable()).value();
    facts.due = money.money(standing.due).value();
    // Derived from the other two figures so that they agree: 120.00 payable with 50.00 still due
    // gives 70.00 paid.
    facts.paid = money.money(money.payable() - standing.due).value();
    if (fee > 0) {
        InvoiceLine line;
        line.name = fee_name;
        line.quantity = 1;
        line.price = fee;
        line.tax = 0;
        line.vat_category = QStringLiteral("O");
        reminder.lines = {line};
        // The line above sets only quantity and price, so its totals must be worked out after it
        // is in the list.
        refresh_line_totals(reminder.lines, reminder.currency);
    }
    return reminder;
}

long long reminder_asks(const Invoice& reminder)
{
    const DocumentMoney money = document_money(reminder);
    return money.due;
}
