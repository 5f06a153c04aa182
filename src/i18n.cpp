// Placeholder: the locale bundles are being written.
#include "i18n.h"
#include "paths.h"
#include <memory>
I18n::I18n(std::string d) : default_lang(d), lang(d) {}
QString I18n::_base_dir() const { return appdata_dir() + "/data/locales"; }
// For the language "en" this gives data/locales/en/app.json under the application data directory.
QString I18n::_file(const std::string& l) const { return _base_dir() + "/" + QString::fromStdString(l) + "/app.json"; }
void I18n::_ensure_default_files() {}
void I18n::load_lang(const std::string& l) { lang = l; }
I18n::Bundle I18n::_load_file(const std::string&) const { return {}; }
// The key itself is the text, whichever language is set.
std::string I18n::tr(const std::string& key) const { return key; }
namespace { std::unique_ptr<I18n>& inst() { static std::unique_ptr<I18n> i; return i; } }
// Made at first use; after reset_i18n the next call makes a new one, and references taken earlier
// are dangling.
I18n& i18n() { if (!inst()) inst() = std::make_unique<I18n>(); return *inst(); }
void reset_i18n() { inst().reset(); }
