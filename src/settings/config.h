#pragma once
#include "json/json_io.h"
#include "core/file_stamp.h"
#include "core/status.h"

#include <QString>
#include <string>
#include <string_view>

// The user's settings in data/config.json, with a one-generation backup.
class Config {
public:
    Config();

    json::Document load_config();
    // Writes the configuration; a failure is reported here and on standard output.
    [[nodiscard]] Status save_config();

    // Value at a dotted path ("company_info.name"), or `fallback` when the path leads nowhere.
    const json::Value& get(std::string_view key, const json::Value& fallback = null_value()) const;
    // The text at a dotted path, or `fallback` when it is absent or not a text.
    std::string get_string(std::string_view key, std::string_view fallback = {}) const;
    QString get_qstring(std::string_view key, std::string_view fallback = {}) const;

    // Stores at a dotted path and saves. A path through a non-object fails and changes nothing.
    [[nodiscard]] Status set(std::string_view key, const json::Value& value);
    [[nodiscard]] Status set(std::string_view key, std::string_view text);

    // The three settings the tabs read, each with its default written once:
    // language the desktop's when it is one of the five ("en" otherwise),
    // currency "USD", invoice format "Universal".
    QString language() const;
    QString currency() const;
    QString invoice_format() const;

    const json::Value& get_company_info() const;
    [[nodiscard]] Status set_company_info(const json::Value& company_info);
    const json::Value& get_farmer_info() const;
    [[nodiscard]] Status set_farmer_info(const json::Value& farmer_info);

    const QString& file() const { return config_file; }
    const json::Document& data() const { return config; }

    static const json::Value& null_value();

private:
    const json::Value& block(std::string_view key) const;
    Status set_block(std::string_view key, const json::Value& value);

    // What another program (another copy on the same HOME) wrote since this one
    // read or wrote the file is read again, so that storing one key keeps theirs.
    void take_changes();

    QString config_file;
    json::Document default_config;
    json::Document config;
    KnownStamp known;
};

// The process-wide configuration store, created on first use.
Config& config();
// Forgets the process-wide store; the next config() reads the files again.
void reset_config();
