#pragma once
// The parsed JSON value and how its members are read.

#include <rapidjson/document.h>

#include <string>
#include <string_view>

namespace json {

using Document = rapidjson::Document;
using Value = rapidjson::Value;
using Allocator = Document::AllocatorType;

// The deepest nesting of arrays and objects a file may have. Our files need
// three levels; the bound keeps every walk over a parsed value (reading,
// writing, copying) shallow, and the written text within a few hundred times
// the size of what was read, whatever a damaged file holds.
constexpr int max_depth = 256;

// Convenience: a string value copied into `alloc`.
inline Value string(std::string_view s, Allocator& alloc)
{
    return Value(s.data(), static_cast<rapidjson::SizeType>(s.size()), alloc);
}

inline std::string_view view(const Value& v)
{
    return v.IsString() ? std::string_view(v.GetString(), v.GetStringLength()) : std::string_view();
}

// The member `key` of an object, or nullptr when `object` is not an object or lacks it.
const Value* member(const Value& object, std::string_view key);

// Text of a string member, or `fallback` when it is absent or not a string.
std::string string_member(const Value& object, std::string_view key, std::string_view fallback = {});

} // namespace json
