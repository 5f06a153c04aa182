#pragma once
// The seller and the buyer of an invoice, read from the records that hold them:
// the configuration's company details and a client record of the register.

#include "invoice/invoice.h"
#include "json/json_io.h"

// The company details (name, address, city, zip_code, country, phone, email,
// tax_id, registration_number, bank_account, swift, country_code, contact_name,
// place_of_issue); a missing text is empty, a missing country code is the one
// the free-text country names.
Party seller_party(const json::Value& company_info);

// A client record as the buyer: its display text as the name, pib as the tax
// id, maticni_broj as the registration number; a missing text is empty.
Party buyer_party(const json::Value& client);

// The buyer when the chosen text matches no client: that text as the name.
Party unknown_buyer(const QString& chosen);
