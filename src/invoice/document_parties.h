#pragma once
// The parties a document prints: as they were when it was saved, so that a
// later change of an address never changes a document already sent; a
// document not yet saved (or saved before the parties were kept) prints them
// as they are now.

#include "invoice/invoice.h"
#include "json/json_io.h"

#include <QString>
#include <string>

// The company block saved with `invoice`, or `company_info` (the settings' block
// now) when none was saved.
Party printed_seller(const Invoice& invoice, const json::Value& company_info);

// The buyer as the register has it now: the client of `clients_file` whose
// display text is `chosen` (or that text alone when none is), with the SWIFT
// code typed on the document when there is one. `error` tells when the
// register could not be read.
Party buyer_from_register(const QString& clients_file, const QString& chosen, const QString& swift,
                          std::string* error = nullptr);

// The client record saved with `invoice`, or `fallback` (the client looked up
// now) when none was saved. The SWIFT code typed on the document wins over the
// record's, as it does on a document in progress.
Party printed_buyer(const Invoice& invoice, const Party& fallback);
