/*
 * Converts a party's ordered key and text pairs to a JSON object and back, keeping the order both
 * ways; numbers come back as text.
 */
#include "invoice/party_records.h"

#include "json/record_values.h"

json::Value party_record_object(const PartyRecord& record, json::Allocator& alloc)
{
    json::Value object(rapidjson::kObjectType);
    // AddMember does not look for an existing key, so a key repeated in the record is written
    // twice.
    for (const auto& [key, text] : record)
        object.AddMember(json::string(key.toStdString(), alloc), json::string(text.toStdString(), alloc), alloc);
    return object;
}

PartyRecord party_record_of(const json::Value& object)
{
    PartyRecord record;
    if (!object.IsObject())
        return record;
    for (const auto& member : object.GetObject()) {
        if (!member.value.IsString() && !member.value.IsNumber())
            continue;
        const QString key = QString::fromUtf8(member.name.GetString(), int(member.name.GetStringLength()));
        record.emplace_back(key, record_text(&member.value));
    }
    return record;
}
