#pragma once
// The rules of invoice lines, without widgets: the lenient number readers,
// the validation of a line handed back by the item dialog, the totals and the
// texts of the item table.
//
// An invoice item record is a JSON object: name, description, quantity,
// price, discount, tax, total. Records restored from the invoice in progress
// may lack keys or hold texts where numbers belong; every reader here takes a
// missing tax as 8 and any other missing number as 0.

#include "invoice/invoice.h"
#include "invoice/read_changes.h"
#include "json/json_io.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// A number read leniently: currency marks removed, "1.234,56" and "12,5" read
// the European way. Nothing or the empty text gives `fallback` quietly; a text
// that still does not read gives `fallback` with a warning line on standard output.
double safe_parse_float(const QString& text, double fallback = 0.0);
// The same reading without a fallback: nothing when the text does not read.
std::optional<double> read_number(const QString& text);
// A JSON value: absent (nullptr) or null gives `fallback`; a number is taken as
// it is; a text as above; anything else gives `fallback` with a warning line.
double safe_parse_float(const json::Value* value, double fallback = 0.0);

// A whole number read leniently: a text keeps only its digits and "-" signs;
// a number is truncated toward zero (2.9 -> 2). Out-of-range values saturate.
long long safe_parse_int(const QString& text, long long fallback = 1);
long long safe_parse_int(double value, long long fallback = 1);
long long safe_parse_int(const json::Value* value, long long fallback = 1);

// Limits of a line, as the item dialog offers them.
namespace item_limits {
constexpr double min_quantity = 0.001;
constexpr double max_quantity = 9999;
constexpr int quantity_decimals = 3;
constexpr double max_price = 999999.99;
constexpr double max_percent = 100.0;
constexpr int max_description = 200; // code points
} // namespace item_limits

// The line the item dialog's numbers make: held to the limits and decimals as
// validation holds them (quantity 3 decimals, price 2, discount and tax 1, on
// the exact double with ties to even), its total the invoice's money rule in
// `currency` (invoice_totals). Name and description empty.
InvoiceLine entry_line(double quantity, double price, double discount, double tax, const QString& currency);

// The record made from a raw item (name, description, quantity, price, discount,
// tax as the dialog holds them): trimmed, clamped, description cut to 200
// code points, quantity rounded to 3 decimals, price to 2, discount and tax to 1,
// on the exact double with ties to even; its total by the money rule in
// `currency` (two decimals when none is given), into `record`. False, `record`
// untouched, when the item is empty or its name is, with a line on standard
// output. The record's strings live in `alloc`. (No std::optional<json::Value>:
// clang refuses it, the value's copy assignment taking a non-const reference.)
bool validate_item_data(const json::Value& raw, json::Allocator& alloc, json::Value& record,
                        const QString& currency = {});

// The line a raw item makes, held to the item limits, by the same rules as
// `validate_item_data`, with its unit, unit_code, vat_category,
// exemption_reason and exemption_code when given; false when it has no name.
bool line_from_raw_item(const json::Value& raw, InvoiceLine& line, const QString& currency = {});

// A quantity as written plainly: up to three decimals, none when whole ("2", "1.5", "0.75").
QString quantity_text(double quantity);

// The record of a line: name, description, quantity (an integer when whole, so
// files of whole quantities stay as they were), price, discount, tax, and
// `total` as the line holds it; then unit, unit_code, vat_category,
// exemption_reason and exemption_code, each only when not empty.
json::Value line_record(const InvoiceLine& line, json::Allocator& alloc);
// The array of records of `lines`, each `total` worked out by the money rule in
// `currency`, whatever the lines held.
json::Value line_records(const std::vector<InvoiceLine>& lines, const QString& currency, json::Allocator& alloc,
                         TaxRounding rounding = TaxRounding::PerRate);

// Whether two lists hold the same lines: name, description and numbers as
// entered (the line totals, worked out again at every change, are not compared).
bool same_lines(const std::vector<InvoiceLine>& a, const std::vector<InvoiceLine>& b);

// A line read back from a file (edited by hand, perhaps): a missing number takes
// its default (quantity, price, discount 0; tax 8) and a missing text is empty;
// every present number goes through the readers above (a quantity as a number,
// so "2,5" is 2.5) and is held to the item dialog's limits, quantity rounded
// to 3 decimals, price to 2, discount and tax to 1; the name and description are
// trimmed, the description cut to 200. Each value read otherwise than as stored,
// and each unknown member left out, adds a line to `changes`. Nothing when the
// stored line is not a record.
std::optional<InvoiceLine> restore_line(const json::Value& stored, int position, ReadChanges& changes);

// The texts of one line in the editor's item table: product, description,
// quantity as the locale writes decimals with the line's unit beside it
// ("1,5 Std."), price and total as amounts, discount
// and tax as "10.0%". `total` is the line's total as the invoice's money counts it.
QStringList item_row_texts(const InvoiceLine& line, double total, const QString& currency, const QString& locale);
// Longest text of each of those columns.
constexpr int item_row_limits[7] = {50, 100, 24, 20, 10, 10, 20};
// `text` cut to `max_length` code points, its last three "..." when cut.
QString cut_text(const QString& text, int max_length);
