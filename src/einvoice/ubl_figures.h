#pragma once
// The figures and identifiers of an e-invoice as UBL writes them, from the
// invoice's own values: money by the one money rule (invoice_totals), prices
// and rates as the exact decimals typed.
#include "invoice/invoice.h"
#include "invoice/invoice_totals.h"
#include "invoice/vat_grounds.h"

#include <QString>
#include <optional>
#include <vector>

// "19", "7.5", "0": a rate as typed, without trailing zeros.
QString percent_text(double rate);
// The unit price after the line's discount, exactly ("8.991"), at least two decimals.
QString net_price_text(const InvoiceLine& line);
// The price before discount ("9.99") and the discount per unit ("0.999").
QString gross_price_text(const InvoiceLine& line);
QString price_discount_text(const InvoiceLine& line);
// The line's unit code: as chosen, else C62.
QString line_unit_code(const InvoiceLine& line);

// Whether a line is an intra-EU supply (K): the e-invoice then names where the
// goods went and when (BR-IC-11, BR-IC-12).
bool has_intra_community_supply(const std::vector<InvoiceLine>& lines);

// An address typed over several lines, as one street line.
QString address_line(const QString& address);

// The name of the line that deducts `advance` from a final invoice, in the
// document's language: "Advance invoice ADV-2027-001 of 2027-01-04".
QString advance_line_name(const Invoice& invoice, const AdvanceDeduction& advance);

// The name a party is known to the law by: a buyer's legal name, else the name shown.
QString legal_name_of(const Party& party);

// A VAT identifier with its country prefix: "DE123456789" from "123456789" in
// Germany, kept when it starts with its country's letters; Greece's prefix is
// EL; empty for a number that is no VAT number (invoice/tax_ids).
QString vat_identifier(const QString& tax_id, const QString& country_code);
// A party's national tax number (BT-32): the one typed beside its VAT ID, or
// its tax ID when that is no VAT number; empty otherwise.
QString tax_registration_of(const Party& party);
// A party's Peppol address: its VAT identifier under the scheme of the
// Electronic Address Scheme list that names its country's VAT numbers (9930
// Germany, 9925 Belgium, 0211 Italy, ...); nothing where the party has no VAT
// identifier of such a country.
struct PeppolEndpoint {
    QString scheme, id;
};
std::optional<PeppolEndpoint> peppol_endpoint(const Party& party);
// Whether Peppol's German rules (DE-R) apply: a seller in Germany.
bool peppol_german_rules(const Party& seller);

// A Serbian PIB: nine digits, an "RS" before them allowed; empty otherwise.
QString serbian_pib(const QString& tax_id);
// The model-97 reference of a document number made of digits (separators
// aside): its two check digits (ISO 7064 MOD 97-10) and the digits; empty when
// the number holds letters or more digits than a reference takes.
QString model97_reference(const QString& number);
