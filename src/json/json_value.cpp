/*
 * Reads object members whatever shape the value has: string_member goes through member, so a
 * non-object, a missing key and a non-string value all end in the fallback.
 */
#include "json/json_value.h"

namespace json {

const Value* member(const Value& object, std::string_view key)
{
    if (!object.IsObject())
        return nullptr;
    const auto it = object.FindMember(Value(rapidjson::StringRef(key.data(), key.size())));
    return it == object.MemberEnd() ? nullptr : &it->value;
}

std::string string_member(const Value& object, std::string_view key, std::string_view fallback)
{
    const Value* v = member(object, key);
    return std::string(v && v->IsString() ? view(*v) : fallback);
}

} // namespace json
