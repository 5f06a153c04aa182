#pragma once
// The invoice editor's copy of the price list, read from its file at each load.
// It keeps only what the editor uses (the price list tab holds the full
// records), so a large price list is not held twice in full.

#include "json/json_value.h"
#include "core/status.h"
#include "core/text_store.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Products by position in pricelist.json: name, description, price, code and unit.
class ProductCatalogue {
public:
    // Replaces the catalogue with the file's products; Absent and Failed leave it
    // empty, Failed with the reason in `error`. Given `records`, the list just
    // read from that file by another holder, the file is not read again.
    Loaded load(const QString& path, std::string* error, const json::Value* records = nullptr);
    void clear();

    // Every record of the file, named or not.
    int record_count() const { return static_cast<int>(entries.size()); }
    bool empty() const { return entries.empty(); }
    // Positions of the records with a non-empty name, in file order.
    const std::vector<int>& named() const { return named_positions; }

    QString name(int position) const;
    QString description(int position) const;
    // The product code, to find a product by; empty when absent.
    QString code(int position) const;
    // The name and the code as kept, UTF-8, valid until the next load or clear.
    std::string_view name_utf8(int position) const;
    std::string_view code_utf8(int position) const;
    // The unit as typed, and its UN/ECE Rec. 20 code: as stored, else the one
    // the unit's word names (C62 for a word it does not know; empty without a unit).
    QString unit(int position) const;
    QString unit_code(int position) const;
    // The price; 0 when absent, nothing when it is not a number.
    std::optional<double> price(int position) const;
    // The first record with exactly this name, or -1.
    int first_named(const QString& name) const;

private:
    enum class Price : unsigned char { Number, Absent, Invalid };
    struct Entry {
        double price;
        unsigned at; // the name, the description, the code, the unit and its code, in `texts`
        unsigned name_size, description_size, code_size, unit_size, unit_code_size;
        Price price_kind;
    };
    QString text(unsigned at, unsigned size) const;

    TextStore texts; // every name, description and code
    std::vector<Entry> entries;
    std::vector<int> named_positions;
};
