#include "invoice/read_changes.h"

#include "locale/default_locales.h"
#include "locale/simple_translator.h"

#include <QHash>

namespace {

// The English of a "read.*" or "seal.*" key. Those few texts are taken from the built-in
// table once, not the whole table parsed again for each change of a long file.
QString english(const char* key)
{
    static const QHash<QString, QString> texts = [] {
        QHash<QString, QString> read;
        const json::Document en = default_locales::table("en");
        for (auto m = en.MemberBegin(); m != en.MemberEnd(); ++m) {
            const QString name = QString::fromUtf8(m->name.GetString(), int(m->name.GetStringLength()));
            if ((name.startsWith(QLatin1String("read.")) || name.startsWith(QLatin1String("seal.")))
                && m->value.IsString())
                read.insert(name, QString::fromUtf8(m->value.GetString(), int(m->value.GetStringLength())));
        }
        return read;
    }();
    return texts.value(QLatin1String(key));
}

} // namespace

QString change_text(const ReadChange& change, const KeyText& text, const NumberText& number)
{
    const QString key = QString::fromLatin1(change.key);
    QString pattern = text ? text(key) : english(change.key);
    // A key without a text is shown itself, so the change is still reported.
    if (pattern.isEmpty())
        pattern = key;
    QStringList args = change.args;
    // Works on a copy, so `change` keeps its plain "2.5"; an index of -1 or past the end converts
    // nothing.
    if (number && change.number_arg >= 0 && change.number_arg < args.size())
        args[change.number_arg] = number(args[change.number_arg]);
    return fill(pattern, args);
}

QStringList change_texts(const ReadChanges& changes, const KeyText& text, const NumberText& number)
{
    QStringList texts;
    texts.reserve(changes.size());
    for (const ReadChange& change : changes)
        texts << change_text(change, text, number);
    return texts;
}
