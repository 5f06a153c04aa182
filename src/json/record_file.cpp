/*
 * Loads and saves a list of records, remembering between calls whether the file on disk failed its
 * last load and which version of it was last read or written here. load() sets the first, and
 * save() uses it to have the failed file kept aside before clearing it.
 */
#include "json/record_file.h"
#include "core/file_copies.h"

#include <QFile>

#include <utility>

namespace {
const char* type_name(const json::Value& v)
{
    switch (v.GetType()) {
    case rapidjson::kNullType: return "null";
    case rapidjson::kFalseType:
    case rapidjson::kTrueType: return "a true/false value";
    case rapidjson::kObjectType: return "an object";
    case rapidjson::kArrayType: return "a list";
    case rapidjson::kStringType: return "a text";
    case rapidjson::kNumberType: return "a number";
    }
    return "?";
}

// The shape every record file must have: a list of objects.
std::string shape_error(const json::Value& doc)
{
    if (!doc.IsArray())
        return std::string("the file does not hold a list of records (it holds ") + type_name(doc) + ")";
    // The first record of a wrong type ends the check; the message counts from 1, so doc[0] is
    // "record 1".
    for (rapidjson::SizeType i = 0; i < doc.Size(); ++i)
        if (!doc[i].IsObject())
            return "record " + std::to_string(i + 1) + " is not an object (it is " + type_name(doc[i]) + ")";
    return {};
}
} // namespace

RecordFile::RecordFile(QString path) : file(std::move(path)) {}

Loaded RecordFile::load(json::Document& records, std::string* error)
{
    unreadable = false;
    // Every outcome replaces the list, so the old one is freed first (parsing
    // into the old document would keep its memory in the pool).
    {
        json::Document empty;
        empty.SetArray();
        records.Swap(empty); // the old list goes with `empty`
    }
    // Stamped before the reading, so that a write by another program during the read can still
    // show up as a change.
    known.remember(file);
    if (!QFile::exists(file))
        return Loaded::Absent;
    // Read apart from `records`, which therefore stays an empty array when the syntax or the shape
    // is wrong.
    json::Document read;
    const Status status = json::read_file(file, read);
    const std::string reason = status ? shape_error(read) : status.error;
    if (reason.empty()) {
        records.Swap(read);
        return Loaded::Read;
    }
    unreadable = true;
    if (error)
        *error = reason;
    return Loaded::Failed;
}

Status RecordFile::save(const json::Value& records, QString* kept_as, bool keep_other)
{
    atomic_file::Options options;
    // A failed load takes precedence over keep_other, so the old file is kept under one name only.
    // If it has vanished since, there is nothing to keep.
    if (unreadable && QFile::exists(file))
        options.keep_old_as = copy_name_beside(file, "unreadable");
    else if (keep_other && QFile::exists(file))
        options.keep_old_as = copy_name_beside(file, "replaced");
    // Returns with `unreadable` still set, so a repeated save again asks for the old file to be
    // kept.
    if (Status written = json::write_value_file(file, records, 4, options); !written)
        return written;
    if (kept_as && unreadable && !options.keep_old_as.isEmpty())
        *kept_as = options.keep_old_as;
    unreadable = false;
    known.remember(file);
    return Status::success();
}
