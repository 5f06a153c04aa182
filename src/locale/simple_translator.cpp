/*
 * Translates the screens' English texts in two steps: a map made from the built-in English table
 * gives the key, and i18n() gives that key's text in the current language. The map is built once,
 * at the first lookup, from the program's own table and not from the locale files, so a change of
 * language leaves it as it is and only loads bundles in i18n(). fill() stands apart and puts
 * values into a text that is already translated.
 */
#include "locale/simple_translator.h"
#include "core/process_wide.h"

#include "locale/default_locales.h"
#include "locale/i18n.h"
#include "core/logger.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <utility>

namespace {

// Keys reached only by passing the key itself: their English text either
// belongs to another key that the screens use, or is never shown as such.
constexpr std::array<std::string_view, 17> key_only{
    "invoice.client_info", "company.email", "common.total_colon", "client.info",
    "client.notes", "header.currency_label", "pdf.invoice_title", "pdf.your_company",
    "pdf.vat_no", "pdf.registration_number", "pdf.tax_information", "pdf.output_vat_sales",
    "invoice.number", "invoice.date", "invoice.transaction_date_label", "invoice.due_date_label",
    "pdf.payment_purpose",
};

// Texts the screens use that differ from their key's English text.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> aliases{{
    {"Total:", "common.total"},
    {"Notes:", "invoice.notes"},
    {"Tax:", "pdf.vat"},
}};

SimpleTranslator::LiteralMap build_literal_map()
{
    // emplace leaves an existing entry alone, so the order of insertion decides who wins. The
    // aliases come last and therefore give way to a table text that reads the same.
    SimpleTranslator::LiteralMap map;
    // In table order: where two keys share an English text, the first one keeps it.
    const json::Document en = default_locales::table("en");
    const auto table = en.GetObject();
    for (auto m = table.begin(); m != table.end(); ++m) {
        const std::string_view key(m->name.GetString(), m->name.GetStringLength());
        if (std::find(key_only.begin(), key_only.end(), key) == key_only.end())
            map.emplace(json::view(m->value), key);
    }
    for (const auto& [text, key] : aliases)
        map.emplace(text, key);
    return map;
}

} // namespace

SimpleTranslator::SimpleTranslator() = default;

const SimpleTranslator::LiteralMap& SimpleTranslator::literal_to_key()
{
    static const LiteralMap map = build_literal_map();
    return map;
}

// A text that is not in the map is passed on as if it were a key. So callers may pass a key
// itself, and a text unknown to both comes back unchanged, with a warning in the log.
QString SimpleTranslator::tr(const QString& text) const
{
    const std::string literal = text.toStdString();
    const auto it = literal_to_key().find(literal);
    return QString::fromStdString(i18n().tr(it == literal_to_key().end() ? literal : it->second));
}

bool SimpleTranslator::set_language(const QString& language)
{
    // A language without a readable file gets an empty bundle here, and its texts then come from
    // the default language.
    i18n().load_lang(language.toStdString());
    print_line("Language set to: " + language.toStdString());
    return true;
}

SimpleTranslator& translator() { return ProcessWide<SimpleTranslator>::get(); }
void reset_translator() { ProcessWide<SimpleTranslator>::reset(); }

bool set_language(const QString& language) { return translator().set_language(language); }

QString fill(QString text, std::initializer_list<QString> args) { return fill(std::move(text), QStringList(args)); }

QString fill(QString text, const QStringList& args)
{
    int from = 0;
    for (const QString& a : args) {
        const int at = text.indexOf(QLatin1String("{}"), from);
        if (at < 0)
            break;
        text.replace(at, 2, a);
        // The search goes on behind the inserted value, so a "{}" inside an argument is not
        // filled: "{} of {}" with "{}" and "3" gives "{} of 3".
        from = at + a.size();
    }
    return text;
}
