#pragma once
#include <QString>
#include <functional>
#include <string>
#include <unordered_map>

// Interface texts by dotted key, from data/locales/<code>/app.json, falling back
// to the default language's file, then to the built-in tables of the language
// and of the default language (where the files could not be written, a HOME
// read-only or full), and only then to the key itself.
class I18n {
public:
    using Bundle = std::unordered_map<std::string, std::string>;

    explicit I18n(std::string default_lang = "en");

    static QString _base_dir();
    // The locale file of a language; empty for a code that is not plain
    // letters, which is then an unknown language (its texts come from English).
    static QString _file(const std::string& lang);
    // Brings the five locale files up to date with the built-in tables.
    void _ensure_default_files();
    void load_lang(const std::string& lang);
    static Bundle _load_file(const std::string& lang);
    std::string tr(const std::string& key) const;
    // The texts of another language than the current one, for a printed page:
    // its locale file read afresh, a missing text in English, then the key.
    std::function<QString(const QString& key)> texts_of(const std::string& language) const;

    const std::string& current_lang() const { return lang; }

private:
    const std::string* find(const std::string& lang, const std::string& key) const;
    // The built-in table of `lang`, read when a key is first missing from the files.
    const std::string* builtin(const std::string& lang, const std::string& key) const;
    mutable std::unordered_map<std::string, Bundle> builtin_tables;

    std::string default_lang;
    std::string lang;
    std::unordered_map<std::string, Bundle> bundles;
};

// The texts of a printed page in `language` for a process that needs no
// other (a command): its locale file and the English one read as they are,
// neither brought up to date nor written, then the built-in tables, then the key.
std::function<QString(const QString& key)> page_texts(const std::string& language);

// The process-wide locale bundles, created on first use.
I18n& i18n();
void reset_i18n();
