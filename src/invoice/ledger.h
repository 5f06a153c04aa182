#pragma once
// What is owed, from the saved documents as a list shows them: an invoice or
// an advance invoice asks its total, less the advance invoices it deducts, its
// payments and its credit notes; a proforma or a quote is never owed (it is
// offered, or invoiced as the invoices, or a quote's proformas, made from it); a credit note owes nothing and is
// never unpaid; a payment reminder owes nothing of its own (what it asks is its
// invoice's) and stands as its invoice does. Owed, per currency, is the sum of what the invoices and
// advance invoices still ask, so that the list's sums add up with its rows.

#include "invoice/document_money.h"
#include "invoice/saved_invoice.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

struct Standing {
    PaymentStatus status = PaymentStatus::Offered;
    bool owes = false;       // an invoice or advance invoice: `due` counts
    long long due = 0;       // what it still asks, in minor units (below 0: paid or credited beyond it)
    long long credited = 0;  // its credit notes' totals
    QStringList invoiced_as; // a proforma's invoices
    QString credits;         // a credit note's invoice
    // An invoice's payment reminders: how many, and the last one (its number and date).
    int reminders = 0;
    QString last_reminder;
    QDate reminded_on;
    QString reminds; // a reminder's invoice
};

// How each of `saved` stands (in its order), each with the documents that name it.
std::vector<Standing> standings(const std::vector<SavedInvoice>& saved, const QDate& today);

// The sum of what `shown` (positions in `saved`) still ask, per currency, in
// minor units; a currency owed nothing on balance is left out.
QMap<QString, long long> owed_per_currency(const std::vector<SavedInvoice>& saved,
                                           const std::vector<Standing>& standing, const std::vector<int>& shown);

// The standing of the document `number` among `saved`; nothing when it is not listed.
std::optional<Standing> standing_of(const QString& number, const std::vector<SavedInvoice>& saved,
                                    const QDate& today);
