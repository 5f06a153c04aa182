#pragma once
// The seller and the buyer as UBL parties: electronic address, name, postal
// address, VAT identifier, legal entity and contact.
#include "einvoice/einvoice_profile.h"
#include "einvoice/ubl_xml.h"
#include "invoice/invoice.h"

// cac:AccountingSupplierParty / cac:AccountingCustomerParty. Without
// `vat_ids` (an invoice outside the scope of VAT) no VAT identifier is
// written; the tax number then identifies the party.
void write_seller(UblXml& ubl, const Party& seller, EinvoiceProfile profile, bool vat_ids);
void write_buyer(UblXml& ubl, const Party& buyer, EinvoiceProfile profile, bool vat_ids);
// A party's address as the UBL `element` (cac:PostalAddress, cac:Address):
// street, city, postcode and country.
void write_address(UblXml& ubl, const char* element, const Party& party);
