#pragma once
// Payment reminders: a document of their own kind for an invoice past its
// due date, asking again what is still due by a new deadline, at a level
// (1 the first reminder, 2 the second, ...), with a fee when the seller
// charges one. The invoice stays what it was: payments are recorded against
// it, and a reminder owes nothing of its own in the books.

#include "invoice/invoice.h"
#include "invoice/ledger.h"

#include <QDate>
#include <QString>

// The Settings' key of the fee a reminder charges, in its invoice's currency.
inline constexpr char reminder_fee_key[] = "reminder_fee";
// That fee as stored; 0 (none) when not a number above 0.
double stored_reminder_fee();

// How many days a reminder's new deadline is proposed after its day.
inline constexpr int reminder_days = 10;

// Whether the invoice of `standing` may be reminded of today: an invoice or
// advance invoice past its due date with something still due.
bool may_be_reminded(const Standing& standing);

// The reminder of `invoice`, standing as `standing` says today: its figures
// (what it asked, what was received, what is still due), the next level
// after the reminders written before, due by `deadline`; the parties,
// currency, language and format of the invoice. A `fee` above 0 is its one
// line, `fee_name`, outside the scope of VAT (a fee for the reminder is no
// supply). No number yet: the caller takes its series' next one.
Invoice payment_reminder_for(const Invoice& invoice, const Standing& standing, const QDate& today,
                             const QDate& deadline, double fee, const QString& fee_name);

// What a reminder asks in all: what was still due and its fee, in minor units.
long long reminder_asks(const Invoice& reminder);
