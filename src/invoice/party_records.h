#pragma once
// A party as saved with a document: the company block's or the client record's
// keys and texts, kept as they were, and turned back into an object to print.

#include "invoice/invoice.h"
#include "json/json_io.h"

// The object of `record`, its keys in order.
json::Value party_record_object(const PartyRecord& record, json::Allocator& alloc);
// The texts of an object's members (a number as written); other members and a
// non-object give nothing.
PartyRecord party_record_of(const json::Value& object);
