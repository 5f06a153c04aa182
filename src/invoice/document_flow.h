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

// What an advance at `rate` pays for (§ 14 (4) Nr. 5 UStG, UStAE 14.8 (4);
// čl. 42 ZPDV): `text` ("Advance payment for proforma {}: {}") filled with the
// proforma's number and its lines at that rate, each with its quantity and
// unit in `language`'s numbers ("Beratung 10 Std., Buch 2"), as many as a
// line's description holds, the rest told by "…".
QString advance_description(const QString& text, const Invoice& proforma, double rate, const QString& language);

// An advance invoice of `received` (VAT included) against `proforma`: lines
// per tax rate of the proforma, named `line_name` and described by
// `line_description` (filled for each rate by advance_description in
// `language`, a text without "{}" kept as it is), sharing what was received
// as the proforma's totals share it, each price the net amount whose VAT brings
// it to its share, exactly (a second line of a few cents where no one price
// does), written with its exact decimals; paid on `today`, the day the money
// came, what was received to the cent. No lines when what was received cannot
// be written exactly at the proforma's rates (none real: above 50 % a cent's tax rounds up).
Invoice advance_invoice_from_proforma(const Invoice& proforma, double received, const QDate& today,
                                      const QString& line_name, const QString& line_description = {},
                                      const QString& language = {});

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

// The day an advance invoice's money was received, which it states in place
// of a date of supply (§ 14 (4) Nr. 6 UStG; čl. 42 ZPDV): its first payment's,
// else its transaction date.
QDate received_on(const Invoice& advance);
