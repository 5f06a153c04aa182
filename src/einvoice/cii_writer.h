#pragma once
// An issued document as a UN/CEFACT Cross Industry Invoice (D16B), the syntax
// Factur-X / ZUGFeRD embeds and XRechnung also takes: the same figures as the
// UBL file (invoice_totals, the VAT breakdown of vat_grounds), in CII's order
// of elements. Type 380 invoice, 386 advance invoice, 381 credit note naming
// the invoice it corrects.
#include "einvoice/einvoice_profile.h"
#include "invoice/invoice.h"

#include <QByteArray>

// The document's XML, UTF-8, in the EN 16931 or the XRechnung profile. Meant
// for a document einvoice_gaps found complete.
QByteArray cii_document(const Invoice& invoice, const Party& seller, const Party& buyer, EinvoiceProfile profile);
