#pragma once
// What makes a credit note read as the correction it is: the reason it
// corrects its invoice, which Spain asks of a factura rectificativa (art. 15
// RD 1619/2012, the cause of the rectification) and the United Kingdom of a
// credit note (HMRC VAT Notice 700, 18.2.4: the reason for the credit); other
// countries take it where given.

#include "invoice/document_rules.h"
#include "invoice/invoice.h"

#include <QString>
#include <optional>

// Whether a seller in `country_code` (ISO 3166 alpha-2) must state the reason.
bool correction_reason_required(const QString& country_code);

// Why the credit note `document` of a seller in `country_code` may not be
// saved: its reason missing where the law asks one. Nothing for any other
// document, or when given.
std::optional<Refusal> correction_refusal(const Invoice& document, const QString& country_code);
