/*
 * Holds the client register as one run of UTF-8 text plus a small entry per client with its start
 * and sizes. Loading feeds records from a file or a ready list into a sink, which fills a fresh
 * directory that replaces the old one only on success. Searching the directory and reading one
 * full record from the file share the same comparison, so both agree on what a display text
 * matches.
 */
#include "invoice/client_directory.h"

#include "json/record_values.h"
#include "json/record_walk.h"

namespace {

// A record's value as the editor shows it: a text as it is, anything else as its JSON text.
QString value_text(const json::Value& record, const char* key) { return record_text(json::member(record, key)); }

// The UTF-8 form of `text` as a key to compare the files' texts with; false when
// it holds a lone surrogate, which no text of a file can equal.
bool utf8_key(const QString& text, QByteArray& key)
{
    key = text.toUtf8();
    return QString::fromUtf8(key) == text;
}

// Compares piece by piece without joining the texts: "Ann - Acme" has 3 + 3 + 4 = 10 bytes. The
// size test comes first and keeps the substr calls in range. As the sizes come from the record, a
// name that itself holds " - " still matches.
bool is_display_text(std::string_view key, std::string_view name, std::string_view company)
{
    return key.size() == name.size() + 3 + company.size() && key.substr(0, name.size()) == name
           && key.substr(name.size(), 3) == " - " && key.substr(name.size() + 3) == company;
}

} // namespace

// The form must stay the same as in display_text and is_display_text, or a chosen entry is no
// longer found.
QString client_display_text(const json::Value& client)
{
    return value_text(client, "name") + " - " + value_text(client, "company");
}

Loaded ClientDirectory::load(const QString& path, std::string* error, const json::Value* records)
{
    struct Sink {
        ClientDirectory fresh;
        std::string values[Fields];

        void expect(size_t records, size_t text_bytes)
        {
            fresh.clients.reserve(records);
            fresh.texts.reserve(text_bytes);
        }
        void begin_record()
        {
            // A record lacking a field would otherwise keep the value of the record before it.
            for (std::string& value : values)
                value.clear();
        }
        void field(int key, const json::Value& value) { assign_record_text(values[key], value); }
        bool end_record(std::string_view)
        {
            // The start is taken before the texts are appended. With "Ann" and "Acme" first, that
            // client has start 0 and sizes 3 and 4, and the next one starts at 7.
            Client client{static_cast<unsigned>(fresh.texts.size()), {}};
            for (int f = 0; f < Fields; ++f) {
                client.size[f] = static_cast<unsigned>(values[f].size());
                fresh.texts.append(values[f]);
            }
            fresh.clients.push_back(client);
            return true;
        }
    } sink;
    const auto keys = {std::string_view("name"), std::string_view("company")}; // the order of Field
    const Loaded loaded = records ? walk_list(*records, sink, keys) : walk_records(path, sink, keys, error);
    if (loaded != Loaded::Read)
        return loaded;
    sink.fresh.texts.fit();
    sink.fresh.clients.shrink_to_fit();
    *this = std::move(sink.fresh);
    return loaded;
}

void ClientDirectory::clear()
{
    TextStore().swap(texts);
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<Client>().swap(clients);
}

// Adds up the sizes of the fields before the wanted one: with start 7 and a name of 5 bytes, the
// company begins at 12. The view points into the store, so it must not outlive a load or clear.
std::string_view ClientDirectory::field(const Client& client, Field which) const
{
    size_t at = client.at;
    for (int f = 0; f < which; ++f)
        at += client.size[f];
    return texts.view().substr(at, client.size[which]);
}

QString ClientDirectory::text(const Client& client, Field which) const
{
    const std::string_view t = field(client, which);
    return QString::fromUtf8(t.data(), static_cast<int>(t.size()));
}

QString ClientDirectory::display_text(int position) const
{
    // A position out of range, negative ones included, makes at() throw.
    const Client& c = clients.at(static_cast<size_t>(position));
    return text(c, Name) + " - " + text(c, Company);
}

int ClientDirectory::find(const QString& display) const
{
    QByteArray key;
    if (!utf8_key(display, key))
        return -1;
    const std::string_view wanted(key.constData(), static_cast<size_t>(key.size()));
    for (size_t i = 0; i < clients.size(); ++i)
        if (is_display_text(wanted, field(clients[i], Name), field(clients[i], Company)))
            return static_cast<int>(i);
    return -1;
}

bool read_client_record(const QString& path, const QString& display, json::Document& record, std::string* error)
{
    QByteArray wanted;
    if (!utf8_key(display, wanted))
        wanted.clear(); // matches nothing: a display text always holds " - "
    // The first match wins, so the rest of the register is not read.
    struct Sink {
        std::string_view key;
        json::Document& record;
        std::string name, company;
        bool found = false;

        void begin_record()
        {
            name.clear();
            company.clear();
        }
        void field(int which, const json::Value& value) { assign_record_text(which == 0 ? name : company, value); }
        bool end_record(std::string_view text)
        {
            // The tests run left to right, so only a matching record is parsed into the caller's
            // document. If that parse fails, found stays false and the walk goes on to the next
            // record.
            found = !text.empty() && is_display_text(key, name, company) && json::parse(text, record);
            return !found;
        }
    } sink{std::string_view(wanted.constData(), static_cast<size_t>(wanted.size())), record, {}, {}};
    walk_records(path, sink, {"name", "company"}, error);
    return sink.found;
}
