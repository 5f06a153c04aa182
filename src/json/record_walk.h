#pragma once
// A list of records read for a few of their keys, record by record: from its
// file as the reader reads it (walk_records), without building the list, or
// from a list already read (walk_list). A sink receives, per record,
// begin_record(), field(key, value) for the first member of each wanted key (by
// its place in `keys`), and end_record(text), which returns false to stop;
// walk_list first tells it expect(records, text_bytes).

#include "json/json_events.h"
#include "json/json_read.h"
#include "json/json_value.h"
#include "core/status.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// The place in `keys` of `key`, or -1.
int key_index(std::string_view key, std::initializer_list<std::string_view> keys);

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
