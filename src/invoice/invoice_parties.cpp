/*
 * Builds Party values from JSON records by copying named members as text. Company details and
 * client records use different keys and compose the name differently, so each has its own
 * function, while both derive the country code through one helper. No state is shared, and fields
 * a function doesn't assign keep Party's defaults.
 */
#include "invoice/invoice_parties.h"

#include "invoice/client_directory.h"
#include "json/record_values.h"
#include "locale/address_order.h"

namespace {
QString text_of(const json::Value& record, const char* key) { return record_text(json::member(record, key)); }

// The country's ISO code as chosen, or as the free-text country names it.
QString code_of(const json::Value& record)
{
    // Trimming comes before the empty check, so a code of blanks counts as not chosen: " de "
    // gives "DE", while "  " falls back to the country text.
    const QString chosen = text_of(record, "country_code").trimmed().toUpper();
    return chosen.isEmpty() ? country_code(text_of(record, "country")) : chosen;
}
} // namespace

Party seller_party(const json::Value& company)
{
    Party seller;
    seller.name = text_of(company, "name");
    seller.address = text_of(company, "address");
    seller.city = text_of(company, "city");
    seller.zip_code = text_of(company, "zip_code");
    seller.country = text_of(company, "country");
    seller.phone = text_of(company, "phone");
    seller.email = text_of(company, "email");
    seller.tax_id = text_of(company, "tax_id");
    seller.registration_number = text_of(company, "registration_number");
    seller.bank_account = text_of(company, "bank_account");
    seller.swift = text_of(company, "swift");
    seller.country_code = code_of(company);
    seller.contact_name = text_of(company, "contact_name");
    seller.place_of_issue = text_of(company, "place_of_issue");
    seller.tax_number = text_of(company, "tax_number");
    return seller;
}

Party buyer_party(const json::Value& client)
{
    Party buyer;
    // Joined as "name - company" from the untrimmed texts, so a client "Ana" without a company
    // reads "Ana - "; legal_name below carries no such separator.
    buyer.name = client_display_text(client);
    buyer.address = text_of(client, "address");
    buyer.city = text_of(client, "city");
    buyer.country = text_of(client, "country");
    buyer.phone = text_of(client, "phone");
    buyer.email = text_of(client, "email");
    buyer.tax_id = text_of(client, "pib");
    buyer.registration_number = text_of(client, "maticni_broj");
    buyer.bank_account = text_of(client, "bank_account");
    buyer.swift = text_of(client, "swift");
    buyer.zip_code = text_of(client, "zip_code");
    buyer.country_code = code_of(client);
    buyer.buyer_reference = text_of(client, "buyer_reference");
    // The legal name is the company's; the person is its contact, or the buyer when there is no company.
    const QString person = text_of(client, "name").trimmed();
    // Trimmed so that a company of blanks counts as none; if the person is blank too, legal_name
    // ends up empty.
    const QString company = text_of(client, "company").trimmed();
    buyer.legal_name = company.isEmpty() ? person : company;
    buyer.contact_name = company.isEmpty() ? QString() : person;
    buyer.public_funds_id = text_of(client, "jbkjs");
    return buyer;
}

Party unknown_buyer(const QString& chosen)
{
    Party buyer;
    buyer.name = chosen;
    // With no record to tell person from company, the whole text serves as the legal name and
    // contact_name is left unassigned.
    buyer.legal_name = chosen;
    return buyer;
}
