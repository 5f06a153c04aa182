#include "invoice/invoice_sources.h"

#include "json/json_events.h"
#include "json/record_values.h"

#include <QFile>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <initializer_list>

namespace {

// A record's value as the editor shows it: a text as it is, anything else as its JSON text.
QString value_text(const json::Value& record, const char* key) { return record_text(json::member(record, key)); }

// The same text in UTF-8, into `out`.
void assign_text(std::string& out, const json::Value& value)
{
    if (value.IsString())
        out.assign(value.GetString(), value.GetStringLength());
    else
        out = record_text(&value).toStdString();
}

// The UTF-8 form of `text` as a key to compare the files' texts with; false when
// it holds a lone surrogate, which no text of a file can equal.
bool utf8_key(const QString& text, QByteArray& key)
{
    key = text.toUtf8();
    return QString::fromUtf8(key) == text;
}

bool is_display_text(std::string_view key, std::string_view name, std::string_view company)
{
    return key.size() == name.size() + 3 + company.size() && key.substr(0, name.size()) == name
           && key.substr(name.size(), 3) == " - " && key.substr(name.size() + 3) == company;
}

// The place in `keys` of `key`, or -1.
int key_index(std::string_view key, std::initializer_list<std::string_view> keys)
{
    int index = 0;
    for (std::string_view wanted : keys) {
        if (key == wanted)
            return index;
        ++index;
    }
    return -1;
}

// Walks a list of records as the reader reads it, handing the sink the values of
// the wanted keys, record by record, without building the list: the sink's
// begin_record(), field(key, value) for the first member of each wanted key (by
// its place in `keys`), and end_record(text) with the record's JSON text (empty
// for a record that is no object, which has no fields), which returns false to
// stop.
template <class Sink>
class RecordWalk {
public:
    RecordWalk(json::FileEventReader& reader, Sink& sink, std::initializer_list<std::string_view> keys)
        : reader(reader), sink(sink), keys(keys)
    {
    }

    bool is_list() const { return root == Root::List; }

    bool Null() { return scalar(json::Value()); }
    bool Bool(bool b) { return scalar(json::Value(b)); }
    bool Int64(int64_t i) { return scalar(json::Value(i)); }
    bool Uint64(uint64_t u) { return scalar(json::Value(u)); }
    bool Double(double d) { return scalar(json::Value(d)); }
    bool String(const char* s, rapidjson::SizeType n, bool) { return scalar(json::Value(rapidjson::StringRef(s, n))); }
    bool Key(const char* s, rapidjson::SizeType n, bool)
    {
        if (root != Root::List || depth != 2 || !record_is_object)
            return true;
        const int index = key_index({s, n}, keys);
        wanted = index >= 0 && !(seen & (1u << index)) ? index : -1;
        return true;
    }
    bool StartObject() { return open(true); }
    bool StartArray() { return open(false); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool EndArray(rapidjson::SizeType) { return close(); }

private:
    enum class Root { None, List, Other };

    bool scalar(const json::Value& value)
    {
        if (root == Root::None)
            root = Root::Other;
        if (root != Root::List)
            return true;
        if (depth == 1) {
            sink.begin_record();
            return sink.end_record({});
        }
        if (depth == 2 && wanted >= 0)
            deliver(value);
        return true;
    }

    bool open(bool object)
    {
        if (root == Root::None)
            root = object ? Root::Other : Root::List;
        else if (root == Root::List && depth == 1) {
            record_is_object = object;
            record_start = reader.offset() - 1;
            reader.keep_from(record_start); // for end_record's text
            seen = 0;
            wanted = -1;
            sink.begin_record();
        } else if (root == Root::List && depth == 2 && wanted >= 0) {
            value_start = reader.offset() - 1;
        }
        ++depth;
        return true;
    }

    bool close()
    {
        --depth;
        if (root != Root::List)
            return true;
        if (depth == 2 && wanted >= 0) {
            // A list or an object where a text belongs (a hand-edited file): read
            // on its own, to be shown as its JSON text.
            const std::string_view value = reader.slice(value_start, reader.offset());
            json::parse(value, scratch); // read and checked already
            deliver(scratch);
        } else if (depth == 1) {
            if (!record_is_object)
                return sink.end_record({});
            return sink.end_record(reader.slice(record_start, reader.offset()));
        }
        return true;
    }

    void deliver(const json::Value& value)
    {
        seen |= 1u << wanted;
        sink.field(wanted, value);
        wanted = -1;
    }

    json::FileEventReader& reader;
    Sink& sink;
    std::initializer_list<std::string_view> keys;
    Root root = Root::None;
    int depth = 0;
    bool record_is_object = false;
    size_t record_start = 0, value_start = 0;
    unsigned seen = 0; // the wanted keys met in this record
    int wanted = -1;   // the wanted key whose value comes next
    json::Document scratch;
};

// Reads the list of records of `path` into `sink`, the file piece by piece.
// Absent when there is no file; Failed with the reason in `error` when it
// cannot be read, is damaged or holds no list. A sink that stops the walk
// leaves the rest of the file unread: Read.
template <class Sink>
Loaded walk_records(const QString& path, Sink& sink, std::initializer_list<std::string_view> keys,
                          std::string* error)
{
    if (!QFile::exists(path))
        return Loaded::Absent;
    json::FileEventReader reader(path);
    RecordWalk<Sink> walk(reader, sink, keys);
    Status read = reader.read(walk);
    if (reader.stopped())
        return Loaded::Read;
    if (read && !walk.is_list())
        read = Status::failure("the file does not hold a list of records");
    if (!read) {
        if (error)
            *error = read.error;
        return Loaded::Failed;
    }
    return Loaded::Read;
}

// Hands the sink the records of a list already read, as walk_records would
// from its file; end_record gets no text. The sink is first told the number of
// records and the length of the texts it will be handed (expect), to make its
// room once.
template <class Sink>
Loaded walk_list(const json::Value& list, Sink& sink, std::initializer_list<std::string_view> keys)
{
    // Each record's first member of each wanted key, as the reader hands them.
    const auto each_field = [&keys](const json::Value& record, auto&& take) {
        unsigned seen = 0;
        for (const auto& member : record.GetObject()) {
            const int index = key_index({member.name.GetString(), member.name.GetStringLength()}, keys);
            if (index >= 0 && !(seen & (1u << index))) {
                seen |= 1u << index;
                take(index, member.value);
            }
        }
    };
    size_t text_bytes = 0;
    for (const json::Value& record : list.GetArray())
        if (record.IsObject())
            each_field(record, [&text_bytes](int, const json::Value& value) {
                if (value.IsString())
                    text_bytes += value.GetStringLength();
            });
    sink.expect(list.Size(), text_bytes);
    for (const json::Value& record : list.GetArray()) {
        sink.begin_record();
        if (record.IsObject())
            each_field(record, [&sink](int index, const json::Value& value) { sink.field(index, value); });
        if (!sink.end_record({}))
            break;
    }
    return Loaded::Read;
}

// Room about to be filled whole is made present in one call rather than by a
// page fault per 4 KiB as the copy reaches it (a fault costs several
// microseconds on a virtual machine). Only advice: older kernels refuse it.
void prefault(char* block, size_t size)
{
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    if (size < (uintptr_t(1) << 20))
        return;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(block) + size) & ~(page - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}
} // namespace

TextStore::~TextStore() { std::free(block); }

void TextStore::append(std::string_view text)
{
    if (text.size() > room - used) {
        const size_t wanted = std::max({used + text.size(), room * 2, size_t(64) << 10});
        char* grown = static_cast<char*>(std::realloc(block, wanted));
        if (!grown)
            throw std::bad_alloc();
        block = grown;
        room = wanted;
    }
    if (!text.empty())
        std::memcpy(block + used, text.data(), text.size());
    used += text.size();
}

void TextStore::reserve(size_t bytes)
{
    if (bytes <= room)
        return;
    char* grown = static_cast<char*>(std::realloc(block, bytes));
    if (!grown)
        throw std::bad_alloc();
    block = grown;
    room = bytes;
    prefault(block, room);
}

void TextStore::fit()
{
    if (used == room)
        return;
    if (used == 0) {
        TextStore().swap(*this);
        return;
    }
    if (char* fitted = static_cast<char*>(std::realloc(block, used))) {
        block = fitted;
        room = used;
    }
}

void TextStore::swap(TextStore& other) noexcept
{
    std::swap(block, other.block);
    std::swap(used, other.used);
    std::swap(room, other.room);
}

Loaded ProductCatalogue::load(const QString& path, std::string* error, const json::Value* records)
{
    clear();
    struct Sink {
        ProductCatalogue& products;
        std::string name, description, code;
        double price = 0;
        Price price_kind = Price::Absent;

        void expect(size_t records, size_t text_bytes)
        {
            products.entries.reserve(records);
            products.named_positions.reserve(records);
            products.texts.reserve(text_bytes);
        }
        void begin_record()
        {
            name.clear();
            description.clear();
            code.clear();
            price = 0;
            price_kind = Price::Absent;
        }
        void field(int key, const json::Value& value)
        {
            if (key == 0)
                assign_text(name, value);
            else if (key == 1)
                assign_text(description, value);
            else if (key == 3)
                assign_text(code, value);
            else if (value.IsNumber()) {
                price = value.GetDouble();
                price_kind = Price::Number;
            } else {
                price_kind = Price::Invalid;
            }
        }
        bool end_record(std::string_view)
        {
            const auto at = static_cast<unsigned>(products.texts.size());
            products.texts.append(name);
            products.texts.append(description);
            products.texts.append(code);
            if (!name.empty())
                products.named_positions.push_back(static_cast<int>(products.entries.size()));
            products.entries.push_back({price, at, static_cast<unsigned>(name.size()),
                                        static_cast<unsigned>(description.size()),
                                        static_cast<unsigned>(code.size()), price_kind});
            return true;
        }
    } sink{*this, {}, {}, {}};
    const auto keys = {std::string_view("name"), std::string_view("description"), std::string_view("price"),
                       std::string_view("code")};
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
    std::vector<Entry>().swap(entries);
    std::vector<int>().swap(named_positions);
}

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
    const std::string_view all = texts.view();
    for (size_t i = 0; i < entries.size(); ++i)
        if (all.substr(entries[i].at, entries[i].name_size) == key)
            return static_cast<int>(i);
    return -1;
}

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
            for (std::string& value : values)
                value.clear();
        }
        void field(int key, const json::Value& value) { assign_text(values[key], value); }
        bool end_record(std::string_view)
        {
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
    std::vector<Client>().swap(clients);
}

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
        void field(int which, const json::Value& value) { assign_text(which == 0 ? name : company, value); }
        bool end_record(std::string_view text)
        {
            found = !text.empty() && is_display_text(key, name, company) && json::parse(text, record);
            return !found;
        }
    } sink{std::string_view(wanted.constData(), static_cast<size_t>(wanted.size())), record, {}, {}};
    walk_records(path, sink, {"name", "company"}, error);
    return sink.found;
}
