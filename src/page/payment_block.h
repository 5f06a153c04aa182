#pragma once
// How to pay an issued document or a proforma: the seller's account and SWIFT,
// what is paid and still due, by when, the reference to quote, and a payment
// code beside them where the currency and the account allow one. None for a
// document that asks for nothing (a credit note, one paid) or without an account.

#include "page/page_sheet.h"

namespace proforma {

void payment_block(const Sheet& s);

} // namespace proforma
