// Placeholder: the literal map is being written.
#include "simple_translator.h"
#include "i18n.h"
#include <memory>
SimpleTranslator::SimpleTranslator() {}
QString SimpleTranslator::tr(const QString& text) const { return text; }
bool SimpleTranslator::set_language(const QString& l) { i18n().load_lang(l.toStdString()); return true; }
namespace { std::unique_ptr<SimpleTranslator>& inst() { static std::unique_ptr<SimpleTranslator> i; return i; } }
// The object is created on the first call, and again on the first call after reset_translator(),
// so a reference kept across a reset dangles.
SimpleTranslator& translator() { if (!inst()) inst() = std::make_unique<SimpleTranslator>(); return *inst(); }
void reset_translator() { inst().reset(); }
bool set_language(const QString& l) { return translator().set_language(l); }
QString fill(QString text, std::initializer_list<QString> args)
{
    int from = 0;
    for (const QString& a : args) {
        // A value holding {} is not filled again, as the search resumes behind it: "{} in {}" with
        // "{}" and "b" gives "{} in b".
        const int at = text.indexOf(QLatin1String("{}"), from);
        if (at < 0) break;
        text.replace(at, 2, a);
        from = at + a.size();
    }
    return text;
}
