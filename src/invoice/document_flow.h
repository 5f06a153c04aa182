#pragma once
// How one document is made from another, without retyping: a proforma becomes
// the invoice, or an advance invoice for money received before delivery; an
// invoice gets a credit note. The new document has no number yet (the caller
// takes its series' next one) and no parties as saved: it is issued today,
// with the parties as they are then, except a credit note, which corrects a
// document and keeps the parties it named.

#include "invoice/invoice.h"

#include <QDate>
#include <QString>
#include <vector>

// The invoice for `proforma`: its lines, buyer, currency, language and texts,
// dated `today`, delivered on `delivery`, due as many days after today as the
// proforma allowed, deducting `advance_invoices` (the advance invoices made
// from it; their totals are what was received).
Invoice invoice_from_proforma(const Invoice& proforma, const QDate& today, const QDate& delivery,
                              const std::vector<Invoice>& advance_invoices = {});

// An advance invoice of `received` (VAT included) against `proforma`: lines
// per tax rate of the proforma, named `line_name` and described by
// `line_description` ("Advance for proforma …"), sharing what was received
// as the proforma's totals share it, each price the net amount whose VAT brings
// it to its share, exactly (a second line of a few cents where no one price
// does), written with its exact decimals; paid on `today`, the day the money
// came, what was received to the cent. No lines when what was received cannot
// be written exactly at the proforma's rates (none real: above 50 % a cent's tax rounds up).
Invoice advance_invoice_from_proforma(const Invoice& proforma, double received, const QDate& today,
                                      const QString& line_name, const QString& line_description = {});

// The proforma for `quote`, accepted: its lines, buyer, currency, language
// and texts, dated `today`, due as many days after today as the quote was
// valid, naming the quote.
Invoice proforma_from_quote(const Invoice& quote, const QDate& today);

// The credit note of `invoice`: its lines (the user may reduce or remove them),
// parties and texts, dated `today`, naming the invoice and its date.
Invoice credit_note_for(const Invoice& invoice, const QDate& today);

// What a document's payments add up to before any is recorded: the
// proforma's payments, as an advance invoice's amount.
double received_amount(const Invoice& document);
