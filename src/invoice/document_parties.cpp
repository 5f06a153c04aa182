/*
 * Builds the parties a document prints, from the record saved with it when that is not empty and
 * otherwise from the present details or the given fallback.
 */
#include "invoice/document_parties.h"

#include "invoice/client_directory.h"
#include "invoice/invoice_parties.h"
#include "invoice/party_records.h"

Party printed_seller(const Invoice& invoice, const json::Value& company_info)
{
    if (invoice.seller_record.empty())
        return seller_party(company_info);
    // Lends its allocator to the record object, so it has to live until seller_party has read it.
    json::Document saved;
    return seller_party(party_record_object(invoice.seller_record, saved.GetAllocator()));
}

Party buyer_from_register(const QString& clients_file, const QString& chosen, const QString& swift, std::string* error)
{
    json::Document record;
    // An empty choice does not reach the register, so error stays untouched; a failed read leaves
    // the chosen text alone as the buyer.
    Party buyer = !chosen.isEmpty() && read_client_record(clients_file, chosen, record, error) ? buyer_party(record)
                                                                                               : unknown_buyer(chosen);
    if (!swift.isEmpty())
        buyer.swift = swift;
    return buyer;
}

Party printed_buyer(const Invoice& invoice, const Party& fallback)
{
    if (invoice.buyer_record.empty())
        return fallback;
    json::Document saved;
    Party buyer = buyer_party(party_record_object(invoice.buyer_record, saved.GetAllocator()));
    if (!invoice.swift.isEmpty())
        buyer.swift = invoice.swift;
    return buyer;
}
