/*
 * Builds two separate JSON objects for the printed invoice, one from the form, lines and buyer,
 * the other from the company settings. Each function fills a fresh document through that
 * document's own allocator and returns it by value.
 */
#include "invoice_print.h"

namespace {
json::Value text_value(const QString& text, json::Allocator& alloc) { return json::string(text.toStdString(), alloc); }
} // namespace

json::Document invoice_record_for_print(const InvoiceForm& form, const json::Value& items, const ClientSummary& buyer)
{
    json::Document record(rapidjson::kObjectType);
    auto& alloc = record.GetAllocator();
    const char* date_form = "dd.MM.yyyy";
    record.AddMember("invoice_number", text_value(form.invoice_number, alloc), alloc);
    record.AddMember("invoice_date", text_value(form.invoice_date.toString(date_form), alloc), alloc);
    record.AddMember("transaction_date", text_value(form.transaction_date.toString(date_form), alloc), alloc);
    record.AddMember("valid_until", text_value(form.due_date.toString(date_form), alloc), alloc);
    // AddMember takes over the value it is given, so the caller's const list goes in as a copy
    // made with this record's allocator.
    record.AddMember("items", json::Value(items, alloc), alloc);
    record.AddMember("buyer", buyer.to_json(alloc), alloc);
    // Built a second time because a value handed to AddMember is moved from and cannot serve as
    // two members.
    record.AddMember("consignee", buyer.to_json(alloc), alloc);
    record.AddMember("notes", text_value(form.notes, alloc), alloc);
    record.AddMember("legal_clauses", text_value(form.legal_clauses, alloc), alloc);
    return record;
}

json::Document company_record_for_print(const json::Value& company_info)
{
    json::Document record(rapidjson::kObjectType);
    auto& alloc = record.GetAllocator();
    for (const char* key : {"name", "address", "city", "zip_code", "country", "phone", "email", "tax_id",
                            "registration_number", "bank_account"})
        record.AddMember(json::Value(key, alloc), json::string(json::string_member(company_info, key), alloc), alloc);
    return record;
}
