#include "locale/default_locales.h"

#include <QFile>

#include <map>
#include <memory>
#include <string>

// The resource file lives in a static library, so its registration must be
// pulled in by name or the linker drops it.
static void init_locale_resources() { Q_INIT_RESOURCE(locales); }

namespace default_locales {

namespace {

std::unique_ptr<json::Document> load(std::string_view lang)
{
    auto doc = std::make_unique<json::Document>();
    QFile file(QStringLiteral(":/locales/%1.json").arg(QString::fromUtf8(lang.data(), int(lang.size()))));
    if (!file.open(QIODevice::ReadOnly) || !json::parse(file.readAll().toStdString(), *doc) || !doc->IsObject())
        doc->SetObject(); // only a build fault can get here; an empty table keeps the program running
    return doc;
}

} // namespace

const json::Value& table(std::string_view lang)
{
    static const auto tables = [] {
        init_locale_resources();
        std::map<std::string, std::unique_ptr<json::Document>, std::less<>> all;
        for (std::string_view l : languages)
            all.emplace(std::string(l), load(l));
        return all;
    }();
    static const json::Value empty(rapidjson::kObjectType);
    const auto it = tables.find(lang);
    return it == tables.end() ? empty : *it->second;
}

} // namespace default_locales
