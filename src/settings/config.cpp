/*
 * Holds the program's settings as one JSON document in memory, backed by data/config.json and a
 * ".backup" beside it. Construction loads the file, else the backup, else the built-in defaults.
 * Getters read memory alone, while each setter first takes in what changed on disk, alters its one
 * key and then writes the whole document. `known` links the two sides: it is refreshed after a
 * load and after a successful save, so a later difference means that someone else wrote the file.
 * References handed out by the getters point into the document and must not be kept across a
 * setter.
 */
#include "settings/config.h"

#include "core/regular_file.h"
#include "core/atomic_file.h"
#include "core/process_wide.h"
#include "core/logger.h"
#include "core/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <filesystem>
#include <memory>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

// Used as a whole when no file can be read; it is not merged into a loaded file. A key missing
// there gets the fallback of its getter instead, so currency() and invoice_format() repeat the
// values given here.
const char* const kDefaultConfig = R"({
    "language": "en",
    "currency": "USD",
    "invoice_format": "Universal",
    "company_info": {
        "name": "", "address": "", "city": "", "zip_code": "", "country": "",
        "phone": "", "email": "", "tax_id": "", "bank_account": ""
    },
    "farmer_info": {
        "name": "Sample Farmer",
        "address": "Sample Street 1",
        "city": "Sample Town",
        "jmbg": "0101990000000",
        "bank_account": "000-0000000000000-00"
    }
})";

// "company_info.city" gives two pieces and a key without a dot gives one. Even an empty key gives
// one (empty) piece, so callers may use back() unchecked. The pieces are views into `key`, which
// has to outlive them.
std::vector<std::string_view> split_key(std::string_view key)
{
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (;;) {
        const size_t dot = key.find('.', start);
        pieces.push_back(key.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos)
            return pieces;
        start = dot + 1;
    }
}

// Puts the content of `from` in place of `to` atomically, with the access and
// modification times of `from`: `to` is whole before and after, whatever
// happens in between (a full disk, the process killed). When `to` holds that
// content already, only its times are set.
Status copy_keeping_times(const QString& from, const QString& to)
{
    QFile source;
    if (Status opened = regular_file::open(source, from); !opened)
        return Status::failure(opened.error + ": '" + from.toStdString() + "'");
    const QByteArray bytes = source.readAll();
    // readAll returns what it got before an error, so without this check a partly read file would
    // replace a whole one.
    if (source.error() != QFileDevice::NoError)
        return Status::failure(source.errorString().toStdString() + ": '" + from.toStdString() + "'");
    source.close();
    QFile target;
    // A target that is missing or cannot be read counts as different and is written anew.
    const bool same = regular_file::open(target, to) && target.readAll() == bytes
        && target.error() == QFileDevice::NoError;
    // Closed before the replacement, because on Windows an open handle can keep a file from being
    // replaced.
    target.close();
    if (!same) {
        const Status written = atomic_file::replace(to, std::string_view(bytes.constData(), size_t(bytes.size())));
        if (!written)
            return Status::failure(written.error + ": '" + to.toStdString() + "'");
    }
#ifdef Q_OS_UNIX
    // The times are a best effort: when they cannot be read or set, the copy still counts as made.
    // utimensat expects the access time first, then the modification time.
    struct stat st {};
    if (::stat(QFile::encodeName(from).constData(), &st) == 0) {
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, QFile::encodeName(to).constData(), times, 0);
    }
#else
    std::error_code ec;
    const fs::path src = fs::u8path(from.toStdString());
    const fs::path dst = fs::u8path(to.toStdString());
    fs::last_write_time(dst, fs::last_write_time(src, ec), ec);
#endif
    return Status::success();
}

std::string path_text(const QString& path) { return path.toStdString(); }

// The desktop's language when the program speaks it ("de" for de_AT), else English.
// Read from the environment where the desktop sets it (afresh, for each start of
// the store), else from the system's locale (Windows).
std::string desktop_language()
{
    QString name; // "de_DE.UTF-8", "sr_RS@latin", "zh_CN", "C"
    // The order follows the precedence of the locale variables, LC_ALL first, and an empty
    // variable counts as unset. A value such as "C" does end the search, so the system's locale is
    // not asked and the result is "en".
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (name.isEmpty())
            name = qEnvironmentVariable(variable);
    if (name.isEmpty())
        name = QLocale::system().name();
    // Cuts the encoding, then the modifier, then the territory: "de_DE.UTF-8" becomes "de_DE" and
    // then "de"; "sr_RS@latin" becomes "sr_RS" and then "sr".
    name = name.section('.', 0, 0).section('@', 0, 0);
    const QString code = name.section('_', 0, 0);
    for (const char* known : {"en", "sr", "de", "es", "zh"})
        if (code == QLatin1String(known))
            return known;
    return "en";
}

} // namespace

Config::Config()
{
    config_file = ensure_app_dirs() + "/data/config.json";
    // What saves killed midway left behind, of the file and of its backup.
    atomic_file::remove_stale_temporaries(config_file);
    atomic_file::remove_stale_temporaries(config_file + ".backup");
    // The defaults must be complete, language included, before load_config runs, since it may copy
    // them.
    default_config.Parse(kDefaultConfig);
    // A first start speaks the desktop's language; a stored one always wins.
    default_config["language"].SetString(desktop_language(), default_config.GetAllocator());
    config = load_config();
    known.remember(config_file);
}

// Runs first in both basic setters. They write the whole document, so without this a save would
// undo changes that another writer made to other keys since the last load.
void Config::take_changes()
{
    if (!known.changed(config_file))
        return;
    print_line("Config changed on disk; read again before storing");
    json::Document fresh = load_config();
    // Swap exchanges the allocators together with the values, and the old document dies with
    // `fresh` at the end of this function.
    config.Swap(fresh);
    known.remember(config_file);
}

const json::Value& Config::null_value()
{
    static const json::Value null;
    return null;
}

// Always returns an object, which the member look-ups elsewhere rely on. The backup is tried only
// when the file exists but cannot be used; an absent file leads straight to the defaults. Nothing
// is written here, so the defaults reach the disk only with the next save.
json::Document Config::load_config()
{
    json::Document result;
    if (!QFileInfo::exists(config_file)) {
        print_line("Config file not found: " + path_text(config_file));
        print_line("Using default configuration");
        result.CopyFrom(default_config, result.GetAllocator());
        return result;
    }
    const auto read_object = [&](const QString& path, std::string& error) {
        if (const Status read = json::read_file(path, result); !read) {
            error = read.error;
            return false;
        }
        // Valid JSON that is, say, a list is as useless as a broken file, because settings are
        // looked up by name.
        if (!result.IsObject()) {
            error = "the configuration is not a JSON object";
            return false;
        }
        return true;
    };
    std::string error;
    if (read_object(config_file, error)) {
        print_line("Config loaded successfully from " + path_text(config_file));
        return result;
    }
    print_line("Error loading config: " + error);
    print_line("Attempting to restore from backup...");
    const QString backup = config_file + ".backup";
    if (QFileInfo::exists(backup)) {
        if (read_object(backup, error)) {
            print_line("Config restored from backup: " + path_text(backup));
            return result;
        }
        print_line("Backup also corrupted: " + error);
    }
    print_line("Using default configuration");
    result.CopyFrom(default_config, result.GetAllocator());
    return result;
}

Status Config::save_config()
{
    const QString backup = config_file + ".backup";
    if (QFileInfo::exists(config_file)) {
        // The copy comes before the write, so the backup holds the state before this save. If it
        // cannot be made, the save stops while the old file is untouched.
        const Status copied = copy_keeping_times(config_file, backup);
        if (!copied) {
            // The configuration file is still whole; leave it so.
            print_line("Error saving config: " + copied.error);
            return copied;
        }
        print_line("Backup created: " + path_text(backup));
    }
    const Status written = json::write_file(config_file, json::write(config, 4));
    if (written) {
        // Records the program's own write; otherwise the next setter would take it for a foreign
        // change and read the file again.
        known.remember(config_file);
        print_line("Config saved successfully to " + path_text(config_file));
        return written;
    }
    print_line("Error saving config: " + written.error);
    if (QFileInfo::exists(backup)) {
        const Status restored = copy_keeping_times(backup, config_file);
        if (restored)
            print_line("Config restored from backup after save failure");
        else
            print_line("Failed to restore from backup: " + restored.error);
    }
    // The write's error is returned even when the restore worked, so the caller learns that the
    // value was not stored.
    return written;
}

// Descends one object per piece and stops at the first missing one. A stored null is returned as
// it is, not replaced. The result may be `fallback` itself, so a temporary passed there must not
// be used after the full expression.
const json::Value& Config::get(std::string_view key, const json::Value& fallback) const
{
    const json::Value* current = &config;
    for (std::string_view piece : split_key(key)) {
        current = json::member(*current, piece);
        if (!current)
            return fallback;
    }
    return *current;
}

std::string Config::get_string(std::string_view key, std::string_view fallback) const
{
    const json::Value& v = get(key);
    // A value of another type, such as the number 5, gives the fallback and is not converted. The
    // result is a copy, so it outlives later changes.
    return std::string(v.IsString() ? json::view(v) : fallback);
}

QString Config::get_qstring(std::string_view key, std::string_view fallback) const
{
    return QString::fromStdString(get_string(key, fallback));
}

// Creates the missing objects along a dotted path and replaces the last piece's value entirely.
// `value` has to live outside this document, because take_changes may free the old content before
// the copy is made.
Status Config::set(std::string_view key, const json::Value& value)
{
    take_changes();
    const auto pieces = split_key(key);
    auto& alloc = config.GetAllocator();

    // Check the whole path first, so that a failure changes nothing.
    const json::Value* probe = &config;
    // The last piece is left out because its value may be of any type. A null probe ends the loop:
    // from there on nothing exists, so nothing can be in the way.
    for (size_t i = 0; i + 1 < pieces.size() && probe; ++i) {
        probe = json::member(*probe, pieces[i]);
        if (probe && !probe->IsObject())
            return Status::failure("'" + std::string(pieces[i]) + "' does not hold an object");
    }

    json::Value* current = &config;
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        auto it = current->FindMember(json::string(pieces[i], alloc));
        if (it == current->MemberEnd()) {
            current->AddMember(json::string(pieces[i], alloc), json::Value(rapidjson::kObjectType), alloc);
            // AddMember may move the member array, so the pointer is taken afresh afterwards; the
            // new member is the last one.
            current = &(current->MemberEnd() - 1)->value;
        } else {
            current = &it->value;
        }
    }
    // A deep copy into this document's allocator, since the caller's document may end sooner. The
    // assignment below moves it, as RapidJSON values do.
    json::Value copy(value, alloc);
    auto it = current->FindMember(json::string(pieces.back(), alloc));
    if (it == current->MemberEnd())
        current->AddMember(json::string(pieces.back(), alloc), copy, alloc);
    else
        it->value = copy;
    return save_config();
}

Status Config::set(std::string_view key, std::string_view text)
{
    // Owns the text only until the other overload has made its own copy.
    json::Document holder;
    return set(key, json::string(text, holder.GetAllocator()));
}

// Unlike get, takes the key as one top-level name: a dot in it does not split. Anything but an
// object reads as the shared empty one, so callers can look up members without a check.
const json::Value& Config::block(std::string_view key) const
{
    static const json::Value empty(rapidjson::kObjectType);
    const json::Value* v = json::member(config, key);
    return v && v->IsObject() ? *v : empty;
}

// Replaces the whole block, so members absent from `value` are gone afterwards. The key is one
// top-level name, as in block.
Status Config::set_block(std::string_view key, const json::Value& value)
{
    take_changes();
    auto& alloc = config.GetAllocator();
    json::Value copy(value, alloc);
    auto it = config.FindMember(json::string(key, alloc));
    if (it == config.MemberEnd())
        config.AddMember(json::string(key, alloc), copy, alloc);
    else
        it->value = copy;
    return save_config();
}

QString Config::language() const
{
    // The constructor put the desktop's language into the defaults, so a stored file without a
    // language text still follows the desktop.
    return get_qstring("language", json::view(default_config["language"]));
}
QString Config::currency() const { return get_qstring("currency", "USD"); }
QString Config::invoice_format() const { return get_qstring("invoice_format", "Universal"); }

const json::Value& Config::get_company_info() const { return block("company_info"); }
Status Config::set_company_info(const json::Value& v) { return set_block("company_info", v); }
const json::Value& Config::get_farmer_info() const { return block("farmer_info"); }
Status Config::set_farmer_info(const json::Value& v) { return set_block("farmer_info", v); }

Config& config() { return ProcessWide<Config>::get(); }
void reset_config() { ProcessWide<Config>::reset(); }
