/*
 * Reads the built-in text tables from the program's embedded resources. A current table is parsed
 * anew at each call, while the replaced texts are parsed once, at their first use, and kept until
 * the program ends. Both ways register the resources before they look for a file in them.
 */
#include "locale/default_locales.h"

#include <QFile>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

// The resource file lives in a static library, so its registration must be
// pulled in by name or the linker drops it.
static void init_locale_resources() { Q_INIT_RESOURCE(locales); }

namespace default_locales {

namespace {

// `folder` must bring its own final slash: "replaced/" and "de" give ":/locales/replaced/de.json".
std::unique_ptr<json::Document> load(std::string_view lang, const char* folder = "")
{
    auto doc = std::make_unique<json::Document>();
    QFile file(QStringLiteral(":/locales/%1%2.json")
                   .arg(QLatin1String(folder), QString::fromUtf8(lang.data(), int(lang.size()))));
    if (!file.open(QIODevice::ReadOnly) || !json::parse(file.readAll().toStdString(), *doc) || !doc->IsObject())
        doc->SetObject(); // only a build fault can get here; an empty table keeps the program running
    return doc;
}

} // namespace

json::Document table(std::string_view lang)
{
    json::Document doc(rapidjson::kObjectType);
    if (std::find(languages.begin(), languages.end(), lang) == languages.end())
        return doc;
    init_locale_resources();
    // Swap takes over the loaded document with its allocator, so no text is copied.
    doc.Swap(*load(lang));
    return doc;
}

const json::Value& replaced(std::string_view lang)
{
    // The comparator std::less<> lets find() below take a string_view without making a
    // std::string.
    static const auto tables = [] {
        init_locale_resources();
        std::map<std::string, std::unique_ptr<json::Document>, std::less<>> all;
        for (std::string_view l : languages)
            if (QFile::exists(QStringLiteral(":/locales/replaced/%1.json").arg(QString::fromUtf8(l.data(), int(l.size())))))
                all.emplace(std::string(l), load(l, "replaced/"));
        return all;
    }();
    static const json::Value empty(rapidjson::kObjectType);
    const auto it = tables.find(lang);
    return it == tables.end() ? empty : *it->second;
}

// False also for a key without former texts and for a value that is no string, so such a value
// stays in the locale file.
bool is_replaced_default(std::string_view lang, const json::Value& key, const json::Value& text)
{
    const json::Value& old = replaced(lang);
    const auto it = old.FindMember(key);
    if (it == old.MemberEnd() || !it->value.IsArray() || !text.IsString())
        return false;
    for (const auto& former : it->value.GetArray())
        if (former == text)
            return true;
    return false;
}

} // namespace default_locales
