#pragma once
// How the master-data tabs read the values of records that may not have the
// expected shape (hand-edited files): leniently, for the screen only.

#include "json/json_io.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

// Text of a value: a text as it is, absent or null as empty, anything else as its JSON text.
QString record_text(const json::Value* value);
// The same text in UTF-8, into `out`.
void assign_record_text(std::string& out, const json::Value& value);

// A number: a JSON number, or a text that reads as a finite number; nothing otherwise.
std::optional<double> record_number_if(const json::Value* value);
// The same with 0 for anything else.
double record_number(const json::Value* value);

// The id as counted by the next-id rule: an integer, or 0 when absent or not an integer.
std::int64_t record_id(const json::Value& record);

// One more than the greatest id in `records`, 1 for an empty list. When the
// greatest id is the greatest integer, the smallest positive id not in use.
std::int64_t next_record_id(const json::Value& records);
