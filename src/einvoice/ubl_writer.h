#pragma once
// An issued document as a UBL 2.1 e-invoice: an Invoice (380 invoice, 386
// advance invoice) or a CreditNote (381) naming the invoice it corrects. The
// figures are the printed page's: line amounts after discount (the discount
// folded into the net price), one VAT breakdown per category and rate, totals.
// A final invoice takes each advance invoice off by a line of its net amount
// at each rate (quantity −1), so that its breakdown holds the VAT that remains
// and never an advance's a second time; SEF, and a record that does not know
// its advances' rates, deduct them by their totals as the prepaid amount.
#include "einvoice/einvoice_profile.h"
#include "invoice/invoice.h"

#include <QByteArray>

// The document's XML, UTF-8. Meant for a document einvoice_gaps found complete.
QByteArray ubl_document(const Invoice& invoice, const Party& seller, const Party& buyer, EinvoiceProfile profile);
