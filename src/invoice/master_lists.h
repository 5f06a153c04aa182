#pragma once
// The invoice editor's two lists, and the same lists as another holder (the
// master-data tabs) read them.

#include "invoice/client_directory.h"
#include "invoice/product_catalogue.h"
#include "json/json_value.h"

// The price list and the register as another holder (the master-data tabs)
// read them a moment ago, each when it read a list from its file.
struct MasterLists {
    const json::Value* pricelist = nullptr;
    const json::Value* clients = nullptr;
};
