#include "locale/i18n.h"

#include "core/atomic_file.h"

#include "core/regular_file.h"
#include "core/process_wide.h"

#include "locale/default_locales.h"
#include "json/json_io.h"
#include "core/logger.h"
#include "core/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <optional>

#include <sys/stat.h>

namespace {

// What an existing locale file holds, as far as the merge is concerned.
struct Existing {
    bool present = false;  // the file exists
    bool readable = false; // its bytes could be read
    bool usable = false;   // it parsed as a JSON object
    QByteArray bytes;      // its raw content, kept aside when it is unusable
    json::Document doc;
};

Existing read_existing(const QString& path)
{
    Existing e;
    e.present = QFileInfo::exists(path);
    QFile file;
    if (e.present && regular_file::open(file, path)) {
        e.bytes = file.readAll();
        e.readable = file.error() == QFileDevice::NoError;
        e.usable = e.readable && json::parse(std::string_view(e.bytes.constData(), size_t(e.bytes.size())), e.doc)
            && e.doc.IsObject();
    }
    if (!e.usable)
        e.doc.SetObject();
    return e;
}

// The default table in its order, with every existing member laid over it:
// existing values win in place, keys only the file has follow in its order. A
// value still equal to a text the table held before is no user's choice and
// gives way to the table's text.
json::Document merge(std::string_view lang, const json::Value& defaults, const json::Value& existing)
{
    json::Document merged(rapidjson::kObjectType);
    auto& alloc = merged.GetAllocator();
    merged.CopyFrom(defaults, alloc);
    for (const auto& m : existing.GetObject()) {
        const auto it = merged.FindMember(m.name);
        if (it != merged.MemberEnd()) {
            if (!default_locales::is_replaced_default(lang, m.name, m.value))
                it->value.CopyFrom(m.value, alloc);
        }
        else
            merged.AddMember(json::Value(m.name, alloc), json::Value(m.value, alloc), alloc);
    }
    return merged;
}

// A default key missing, or a default text of an earlier version still in place.
bool out_of_date(std::string_view lang, const json::Value& defaults, const json::Value& existing)
{
    for (const auto& m : defaults.GetObject())
        if (!existing.HasMember(m.name))
            return true;
    for (const auto& m : existing.GetObject())
        if (default_locales::is_replaced_default(lang, m.name, m.value))
            return true;
    return false;
}

// The locale files as a check leaves them: the built-in tables' digest and, for
// each file, its size, inode and times. A start that finds the same has nothing
// to bring up to date and reads none of the ten tables; a file edited, replaced
// or removed since, or a program with other tables, is checked in full.
QByteArray files_state(const QString& base)
{
    QByteArray state = QByteArrayLiteral(TILLORY_LOCALE_DIGEST "\n");
    for (std::string_view l : default_locales::languages) {
        const QByteArray path = QFile::encodeName(base + '/' + QString::fromUtf8(l.data(), int(l.size())) + "/app.json");
        struct stat info {};
        if (::stat(path.constData(), &info) != 0)
            return {};
        state += QByteArray(l.data(), int(l.size())) + ' ' + QByteArray::number(qint64(info.st_size)) + ' '
            + QByteArray::number(quint64(info.st_ino)) + ' ' + QByteArray::number(qint64(info.st_mtim.tv_sec)) + '.'
            + QByteArray::number(qint64(info.st_mtim.tv_nsec)) + ' ' + QByteArray::number(qint64(info.st_ctim.tv_sec))
            + '.' + QByteArray::number(qint64(info.st_ctim.tv_nsec)) + '\n';
    }
    return state;
}

QString state_file(const QString& base) { return base + QStringLiteral("/.checked"); }

QByteArray read_state(const QString& base)
{
    QFile file;
    return regular_file::open(file, state_file(base)) ? file.read(4096) : QByteArray();
}

} // namespace

I18n::I18n(std::string default_lang_) : default_lang(default_lang_), lang(default_lang_)
{
    ensure_app_dirs();
    _ensure_default_files();
    load_lang(default_lang);
}

QString I18n::_base_dir() { return appdata_dir() + "/data/locales"; }

QString I18n::_file(const std::string& l)
{
    // A code names a folder only when it is plain letters ("fr"): anything
    // else ("../x", "a/b", "") would name a path outside the locale folder.
    const bool plain = l.size() >= 2 && l.size() <= 8
        && std::all_of(l.begin(), l.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
    if (!plain)
        return {};
    return _base_dir() + '/' + QString::fromStdString(l) + "/app.json";
}

void I18n::_ensure_default_files()
{
    const QString base = _base_dir();
    const QByteArray known = read_state(base);
    if (!known.isEmpty() && known == files_state(base))
        return;
    for (std::string_view l : default_locales::languages)
        QDir().mkpath(base + '/' + QString::fromUtf8(l.data(), int(l.size())));

    bool all_current = true;
    for (std::string_view l : default_locales::languages) {
        const QString path = _file(std::string(l));
        const json::Document defaults = default_locales::table(l);
        Existing existing = read_existing(path);

        const bool empty = existing.doc.MemberCount() == 0;
        if (existing.present && !empty && !out_of_date(l, defaults, existing.doc))
            continue;

        if (existing.present && !existing.usable) {
            // A broken file may still hold the user's own texts: keep it aside
            // before replacing it, and leave it alone when that is impossible.
            const std::string_view old(existing.bytes.constData(), size_t(existing.bytes.size()));
            if (!existing.readable || (!old.empty() && !atomic_file::replace(path + ".bak", old))) {
                all_current = false;
                continue;
            }
        }
        // Atomic like every other file: a full disk leaves no file rather
        // than an empty one, and the next start writes it again. Where there
        // was no file it holds only built-in texts, and is not waited for on
        // the disk: a crash loses nothing the next start cannot write again.
        atomic_file::Options options;
        options.sync = existing.present;
        all_current &= json::write_file(path, json::write(merge(l, defaults, existing.doc), 2), options).ok;
    }
    // Noted only once every file stands: a write that failed is tried again next time.
    const QByteArray state = all_current ? files_state(base) : QByteArray();
    if (!state.isEmpty() && state != known) {
        atomic_file::Options options;
        options.sync = false; // lost, it only makes the next start check again
        atomic_file::replace(state_file(base), std::string_view(state.constData(), size_t(state.size())), options);
    }
}

void I18n::load_lang(const std::string& l)
{
    lang = l;
    bundles[l] = _load_file(l);
    if (bundles.find(default_lang) == bundles.end())
        bundles[default_lang] = _load_file(default_lang);
}

namespace {

// Only texts are translations; null and any other kind count as missing.
I18n::Bundle bundle_of(const json::Value& table)
{
    I18n::Bundle bundle;
    if (!table.IsObject())
        return bundle;
    for (const auto& m : table.GetObject())
        if (m.value.IsString())
            bundle[std::string(m.name.GetString(), m.name.GetStringLength())] = std::string(json::view(m.value));
    return bundle;
}

const std::string* text_in(const I18n::Bundle& bundle, const std::string& key)
{
    const auto it = bundle.find(key);
    return it == bundle.end() ? nullptr : &it->second;
}

} // namespace

I18n::Bundle I18n::_load_file(const std::string& l)
{
    json::Document doc;
    const QString path = _file(l);
    if (path.isEmpty() || !json::read_file(path, doc) || !doc.IsObject())
        return {};
    return bundle_of(doc);
}

const std::string* I18n::builtin(const std::string& l, const std::string& key) const
{
    auto table = builtin_tables.find(l);
    if (table == builtin_tables.end())
        table = builtin_tables.emplace(l, bundle_of(default_locales::table(l))).first;
    return text_in(table->second, key);
}

const std::string* I18n::find(const std::string& l, const std::string& key) const
{
    const auto b = bundles.find(l);
    if (b == bundles.end())
        return nullptr;
    const auto it = b->second.find(key);
    return it == b->second.end() ? nullptr : &it->second;
}

std::string I18n::tr(const std::string& key) const
{
    if (const std::string* text = find(lang, key))
        return *text;
    if (const std::string* text = find(default_lang, key))
        return *text;
    // The files lack it: written by an earlier version, or never written at all.
    if (const std::string* text = builtin(lang, key))
        return *text;
    if (const std::string* text = builtin(default_lang, key))
        return *text;
    log_warning("Missing i18n key: " + key + " (lang=" + lang + ")");
    return key;
}

namespace {

// Kept by the page's caller, which may use it on another thread (one at a
// time): what the files lack is read from the built-in tables into it.
std::function<QString(const QString& key)> texts_from(std::string language, std::string fallback_language,
                                                      I18n::Bundle file, I18n::Bundle fallback)
{
    struct Texts {
        std::string language, fallback_language;
        I18n::Bundle file, fallback;
        std::optional<I18n::Bundle> own_builtin, fallback_builtin;
    };
    auto texts = std::make_shared<Texts>();
    texts->language = std::move(language);
    texts->fallback_language = std::move(fallback_language);
    texts->file = std::move(file);
    texts->fallback = std::move(fallback);
    return [texts](const QString& key) {
        const std::string k = key.toStdString();
        for (const I18n::Bundle* bundle : {&texts->file, &texts->fallback})
            if (const std::string* text = text_in(*bundle, k))
                return QString::fromStdString(*text);
        if (!texts->own_builtin) {
            texts->own_builtin = bundle_of(default_locales::table(texts->language));
            texts->fallback_builtin = bundle_of(default_locales::table(texts->fallback_language));
        }
        for (const I18n::Bundle* bundle : {&*texts->own_builtin, &*texts->fallback_builtin})
            if (const std::string* text = text_in(*bundle, k))
                return QString::fromStdString(*text);
        return key;
    };
}

} // namespace

std::function<QString(const QString& key)> I18n::texts_of(const std::string& language) const
{
    const auto found = bundles.find(default_lang);
    return texts_from(language, default_lang, _load_file(language), found != bundles.end() ? found->second : Bundle());
}

std::function<QString(const QString& key)> page_texts(const std::string& language)
{
    const std::string english = "en";
    return texts_from(language, english, I18n::_load_file(language),
                      language == english ? I18n::Bundle() : I18n::_load_file(english));
}

I18n& i18n() { return ProcessWide<I18n>::get(); }
void reset_i18n() { ProcessWide<I18n>::reset(); }
