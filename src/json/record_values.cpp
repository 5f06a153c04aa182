/*
 * Reads texts, numbers and ids out of values of any type, falling back to an empty text, nothing
 * or 0 instead of failing. The new id is worked out from ids read in the same lenient way.
 */
#include "json/record_values.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

QString record_text(const json::Value* value)
{
    if (!value || value->IsNull())
        return {};
    if (value->IsString())
        return QString::fromUtf8(value->GetString(), static_cast<int>(value->GetStringLength()));
    // Indent 0 drops the spaces but not the line breaks: a list of 1 and 2 takes four lines.
    return QString::fromStdString(json::write(*value, 0));
}

void assign_record_text(std::string& out, const json::Value& value)
{
    if (value.IsString())
        out.assign(value.GetString(), value.GetStringLength());
    else
        out = record_text(&value).toStdString();
}

std::optional<double> record_number_if(const json::Value* value)
{
    if (value && value->IsNumber())
        return value->GetDouble();
    if (value && value->IsString()) {
        bool ok = false;
        const double number = record_text(value).toDouble(&ok);
        if (ok && std::isfinite(number))
            return number;
    }
    return std::nullopt;
}

double record_number(const json::Value* value) { return record_number_if(value).value_or(0); }

std::int64_t record_id(const json::Value& record)
{
    const json::Value* id = json::member(record, "id");
    return id && id->IsInt64() ? id->GetInt64() : 0;
}

std::int64_t next_record_id(const json::Value& records)
{
    if (!records.IsArray() || records.Empty())
        return 1;
    // Starts from a real id, not 0, so a list holding only -5 and -3 gives -2.
    std::int64_t greatest = record_id(records[0]);
    for (const auto& record : records.GetArray())
        greatest = std::max(greatest, record_id(record));
    if (greatest < std::numeric_limits<std::int64_t>::max())
        return greatest + 1;
    // No id is greater than the greatest one possible (a hand-edited file):
    // the smallest positive id not in use, which a list always leaves free.
    std::vector<std::int64_t> ids;
    for (const auto& record : records.GetArray())
        if (const std::int64_t id = record_id(record); id > 0)
            ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    std::int64_t free_id = 1;
    for (const std::int64_t id : ids) {
        // With 1, 2, 2, 4 and the maximum, free_id rises to 3, the second 2 changes nothing, and 4
        // ends the search.
        if (id > free_id)
            break;
        if (id == free_id)
            ++free_id;
    }
    return free_id;
}
