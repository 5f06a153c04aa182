/*
 * Loads product and client lists from JSON files and answers lookups by position, name or display
 * text. Both load methods go through read_records, then copy the fields they need so the parsed
 * document can be dropped. Products share one UTF-8 string addressed by offsets; clients are kept
 * beside a list of display texts under the same index. read_client_record uses neither store and
 * parses the file again for one complete record.
 */
#include "invoice_sources.h"

#include "record_values.h"

#include <QFile>

namespace {

// A record's value as the editor shows it: a text as it is, anything else as its JSON text.
QString value_text(const json::Value& record, const char* key) { return record_text(json::member(record, key)); }

// The UTF-8 of a text value without a copy; other values through their text.
std::string_view utf8_of(const json::Value& record, const char* key, std::string& scratch)
{
    const json::Value* value = json::member(record, key);
    if (!value || value->IsString())
        return value ? json::view(*value) : std::string_view();
    // The returned view points into scratch here, so it holds only until scratch is next changed.
    scratch = value_text(record, key).toStdString();
    return scratch;
}

// The file as a list of records; `error` says why not.
SourceLoaded read_records(const QString& path, json::Document& doc, std::string* error)
{
    // Checked first so that a missing file gives Absent and leaves error untouched.
    if (!QFile::exists(path))
        return SourceLoaded::Absent;
    Status read = json::read_file(path, doc);
    // After Read the callers use Size() and GetArray(), which rapidjson allows on arrays only.
    if (read && !doc.IsArray())
        read = Status::failure("the file does not hold a list of records");
    if (!read) {
        if (error)
            *error = read.error;
        return SourceLoaded::Failed;
    }
    return SourceLoaded::Read;
}

} // namespace

SourceLoaded ProductCatalogue::load(const QString& path, std::string* error)
{
    // Emptied before reading, so an absent or failed file leaves no products from an earlier load.
    clear();
    json::Document doc;
    const SourceLoaded loaded = read_records(path, doc, error);
    if (loaded != SourceLoaded::Read)
        return loaded;
    entries.reserve(doc.Size());
    std::string scratch;
    // Offsets are stored, not pointers, because texts may move as it grows. A first record with
    // "Pen" and "Blue" gets its name at 0, size 3, and its description at 3, size 4.
    auto keep = [this](std::string_view text, unsigned& at, unsigned& size) {
        at = static_cast<unsigned>(texts.size());
        size = static_cast<unsigned>(text.size());
        texts.append(text);
    };
    for (const json::Value& record : doc.GetArray()) {
        Entry entry{};
        keep(utf8_of(record, "name", scratch), entry.name_at, entry.name_size);
        keep(utf8_of(record, "description", scratch), entry.description_at, entry.description_size);
        const json::Value* price = json::member(record, "price");
        // price() gives 0.0 for Absent but nullopt for Invalid, such as a price held as the text
        // "12".
        entry.price_kind = !price ? Price::Absent : price->IsNumber() ? Price::Number : Price::Invalid;
        entry.price = entry.price_kind == Price::Number ? price->GetDouble() : 0.0;
        // Unnamed records still take an entry, so positions follow the file: names "A", "" and "B"
        // put 0 and 2 in named_positions.
        if (entry.name_size > 0)
            named_positions.push_back(static_cast<int>(entries.size()));
        entries.push_back(entry);
    }
    texts.shrink_to_fit();
    return loaded;
}

void ProductCatalogue::clear()
{
    // Swapping with empty temporaries releases the memory, which clear() on the containers would
    // usually keep.
    std::string().swap(texts);
    std::vector<Entry>().swap(entries);
    std::vector<int>().swap(named_positions);
}

QString ProductCatalogue::text(unsigned at, unsigned size) const
{
    return QString::fromUtf8(texts.data() + at, static_cast<int>(size));
}

QString ProductCatalogue::name(int position) const
{
    // at() throws std::out_of_range for a bad position, including a negative one, which becomes a
    // huge size_t.
    const Entry& e = entries.at(static_cast<size_t>(position));
    return text(e.name_at, e.name_size);
}

QString ProductCatalogue::description(int position) const
{
    const Entry& e = entries.at(static_cast<size_t>(position));
    return text(e.description_at, e.description_size);
}

std::optional<double> ProductCatalogue::price(int position) const
{
    const Entry& e = entries.at(static_cast<size_t>(position));
    if (e.price_kind == Price::Invalid)
        return std::nullopt;
    return e.price;
}

int ProductCatalogue::first_named(const QString& name) const
{
    const QByteArray wanted = name.toUtf8();
    const std::string_view key(wanted.constData(), static_cast<size_t>(wanted.size()));
    const std::string_view all(texts);
    // The earliest of several equal names wins, and an empty name finds the first unnamed entry.
    for (size_t i = 0; i < entries.size(); ++i)
        if (all.substr(entries[i].name_at, entries[i].name_size) == key)
            return static_cast<int>(i);
    return -1;
}

QString client_display_text(const json::Value& client)
{
    // read_client_record compares against this layout piece by piece, so a new separator must be
    // changed there too.
    return value_text(client, "name") + " - " + value_text(client, "company");
}

json::Value ClientSummary::to_json(json::Allocator& alloc) const
{
    json::Value summary(rapidjson::kObjectType);
    for (const auto& [key, value] : {std::pair<const char*, const QString*>{"name", &name},
                                     {"address", &address},
                                     {"city", &city},
                                     {"vat", &vat},
                                     {"swift", &swift}})
        summary.AddMember(json::Value(key, alloc), json::string(value->toStdString(), alloc), alloc);
    return summary;
}

SourceLoaded ClientDirectory::load(const QString& path, std::string* error)
{
    json::Document doc;
    const SourceLoaded loaded = read_records(path, doc, error);
    if (loaded != SourceLoaded::Read)
        return loaded;
    // Cleared only after a successful read, so unlike the catalogue, an absent or failed file
    // keeps the clients loaded before.
    clear();
    clients.reserve(doc.Size());
    displays.reserve(static_cast<int>(doc.Size()));
    for (const json::Value& record : doc.GetArray()) {
        clients.push_back({value_text(record, "name"), value_text(record, "address"), value_text(record, "city"),
                           value_text(record, "pib"), value_text(record, "swift")});
        displays << client_display_text(record);
    }
    return loaded;
}

void ClientDirectory::clear()
{
    std::vector<Client>().swap(clients);
    displays = QStringList();
}

ClientSummary ClientDirectory::summary_for(const QString& chosen, QStringList* trace) const
{
    if (trace)
        *trace << "Looking for client: " + chosen << QString("Clients available: %1").arg(clients.size());
    for (size_t i = 0; i < clients.size(); ++i) {
        const Client& c = clients[i];
        const QString& display = displays[static_cast<int>(i)];
        // The choice may be a full display text or a bare name; the first record fitting either
        // wins.
        if (display == chosen || c.name == chosen) {
            if (trace)
                *trace << "Client found: " + display;
            return {display, c.address, c.city, c.pib, c.swift};
        }
    }
    if (trace)
        *trace << "No client record matches; using the chosen text alone";
    return {chosen, {}, {}, {}, {}};
}

bool read_client_record(const QString& path, const QString& display, json::Document& record, std::string* error)
{
    json::Document doc;
    // False also covers an absent file and no match; error is written only when the read fails.
    if (read_records(path, doc, error) != SourceLoaded::Read)
        return false;
    const QByteArray wanted = display.toUtf8();
    const std::string_view key(wanted.constData(), static_cast<size_t>(wanted.size()));
    // Compared in UTF-8 piece by piece: the register may hold many thousands of clients.
    auto matches = [&key, &display](const json::Value& client) {
        const json::Value* name = json::member(client, "name");
        const json::Value* company = json::member(client, "company");
        if ((name && !name->IsString()) || (company && !company->IsString()))
            return client_display_text(client) == display;
        const std::string_view n = name ? json::view(*name) : std::string_view();
        const std::string_view c = company ? json::view(*company) : std::string_view();
        // The size test comes first and keeps each substr in range: "Ann" and "Acme" need 3 + 3 +
        // 4 = 10 bytes.
        return key.size() == n.size() + 3 + c.size() && key.substr(0, n.size()) == n
               && key.substr(n.size(), 3) == " - " && key.substr(n.size() + 3) == c;
    };
    for (const json::Value& client : doc.GetArray()) {
        if (client.IsObject() && matches(client)) {
            // Copied with the caller's allocator because doc goes away on return.
            record.CopyFrom(client, record.GetAllocator());
            return true;
        }
    }
    return false;
}
