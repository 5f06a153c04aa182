/*
 * Reads a price list into one shared UTF-8 text block and an array of small entries, then answers
 * lookups by record position. `load` hands a local sink to the walker; the sink collects one
 * record's fields in scratch strings and stores them when the record ends. An entry keeps one
 * offset and five byte lengths, and its texts lie in the order name, description, code, unit, unit
 * code. A getter therefore finds its text by adding the lengths before it, so the append order and
 * these sums must change together. A position outside the list makes `entries.at` throw.
 */
#include "invoice/product_catalogue.h"

#include "json/record_values.h"
#include "json/record_walk.h"
#include "locale/unit_codes.h"

// Only the file walk is given `error`; with `records` it stays untouched. Any result but Read
// clears again, since records may already have been stored when the walk stopped.
Loaded ProductCatalogue::load(const QString& path, std::string* error, const json::Value* records)
{
    clear();
    struct Sink {
        ProductCatalogue& products;
        std::string name, description, code, unit, unit_code;
        double price = 0;
        Price price_kind = Price::Absent;

        void expect(size_t records, size_t text_bytes)
        {
            products.entries.reserve(records);
            products.named_positions.reserve(records);
            products.texts.reserve(text_bytes);
        }
        // A field the record lacks must not keep the previous record's value, so all scratch
        // values are reset here.
        void begin_record()
        {
            name.clear();
            description.clear();
            code.clear();
            unit.clear();
            unit_code.clear();
            price = 0;
            price_kind = Price::Absent;
        }
        // The numbers are places in `keys` below: price is 2 and falls through to the last two
        // branches. Reordering `keys` means renumbering here.
        void field(int key, const json::Value& value)
        {
            if (key == 0)
                assign_record_text(name, value);
            else if (key == 1)
                assign_record_text(description, value);
            else if (key == 3)
                assign_record_text(code, value);
            else if (key == 4)
                assign_record_text(unit, value);
            else if (key == 5)
                assign_record_text(unit_code, value);
            else if (value.IsNumber()) {
                price = value.GetDouble();
                price_kind = Price::Number;
            } else {
                // A price stored as the string "12" is not converted; it ends here, and `price`
                // then returns nothing instead of 0.
                price_kind = Price::Invalid;
            }
        }
        bool end_record(std::string_view)
        {
            // Taken before the appends, so it marks where the name begins. With 100 bytes stored,
            // a 6-byte name and a 10-byte description, the offset is 100 and the code starts at
            // 116.
            const auto at = static_cast<unsigned>(products.texts.size());
            products.texts.append(name);
            products.texts.append(description);
            products.texts.append(code);
            products.texts.append(unit);
            products.texts.append(unit_code);
            // Must run before the entry is added: the current entry count is this record's
            // position. Unnamed records still get an entry, which keeps positions equal to file
            // order.
            if (!name.empty())
                products.named_positions.push_back(static_cast<int>(products.entries.size()));
            products.entries.push_back({price, at, static_cast<unsigned>(name.size()),
                                        static_cast<unsigned>(description.size()),
                                        static_cast<unsigned>(code.size()), static_cast<unsigned>(unit.size()),
                                        static_cast<unsigned>(unit_code.size()), price_kind});
            return true;
        }
    } sink{*this, {}, {}, {}, {}, {}};
    const auto keys = {std::string_view("name"), std::string_view("description"), std::string_view("price"),
                       std::string_view("code"),  std::string_view("unit"),        std::string_view("unit_code")};
    const Loaded loaded = records ? walk_list(*records, sink, keys) : walk_records(path, sink, keys, error);
    if (loaded != Loaded::Read) {
        clear();
        return loaded;
    }
    texts.fit();
    entries.shrink_to_fit();
    named_positions.shrink_to_fit();
    return loaded;
}

void ProductCatalogue::clear()
{
    TextStore().swap(texts);
    // Swapping with an empty vector gives the memory back; `clear()` on the vector would keep its
    // capacity.
    std::vector<Entry>().swap(entries);
    std::vector<int>().swap(named_positions);
}

// Both numbers count UTF-8 bytes, not characters: "Š" takes 2.
QString ProductCatalogue::text(unsigned at, unsigned size) const
{
    return QString::fromUtf8(texts.view().data() + at, static_cast<int>(size));
}

QString ProductCatalogue::name(int position) const
{
    const Entry& e = entries.at(static_cast<size_t>(position));
    return text(e.at, e.name_size);
}

QString ProductCatalogue::description(int position) const
{
    const Entry& e = entries.at(static_cast<size_t>(position));
    return text(e.at + e.name_size, e.description_size);
}

QString ProductCatalogue::code(int position) const
{
    const std::string_view code = code_utf8(position);
    return QString::fromUtf8(code.data(), static_cast<int>(code.size()));
}

std::string_view ProductCatalogue::name_utf8(int position) const
{
    const Entry& e = entries.at(static_cast<size_t>(position));
    return texts.view().substr(e.at, e.name_size);
}

std::string_view ProductCatalogue::code_utf8(int position) const
{
    const Entry& e = entries.at(static_cast<size_t>(position));
    return texts.view().substr(e.at + e.name_size + e.description_size, e.code_size);
}

QString ProductCatalogue::unit(int position) const
{
    const Entry& e = entries.at(static_cast<size_t>(position));
    return text(e.at + e.name_size + e.description_size + e.code_size, e.unit_size);
}

// A stored code wins, trimmed and in capitals (" kgm " gives "KGM"); one of blanks only counts as
// absent.
QString ProductCatalogue::unit_code(int position) const
{
    const Entry& e = entries.at(static_cast<size_t>(position));
    const QString chosen = text(e.at + e.name_size + e.description_size + e.code_size + e.unit_size, e.unit_code_size);
    if (!chosen.trimmed().isEmpty())
        return chosen.trimmed().toUpper();
    const QString word = unit(position);
    return word.trimmed().isEmpty() ? QString() : unit_code_for(word);
}

std::optional<double> ProductCatalogue::price(int position) const
{
    const Entry& e = entries.at(static_cast<size_t>(position));
    if (e.price_kind == Price::Invalid)
        return std::nullopt;
    return e.price;
}

// Compares UTF-8 bytes, so case and blanks matter. It scans all entries, not just the named ones,
// so an empty name finds the first unnamed record.
int ProductCatalogue::first_named(const QString& name) const
{
    const QByteArray wanted = name.toUtf8();
    const std::string_view key(wanted.constData(), static_cast<size_t>(wanted.size()));
    const std::string_view all = texts.view();
    for (size_t i = 0; i < entries.size(); ++i)
        if (all.substr(entries[i].at, entries[i].name_size) == key)
            return static_cast<int>(i);
    return -1;
}
