#include "invoice/read_changes.h"

#include "locale/default_locales.h"
#include "locale/simple_translator.h"

QString change_text(const ReadChange& change, const KeyText& text, const NumberText& number)
{
    const QString key = QString::fromLatin1(change.key);
    QString pattern = text ? text(key)
                           : QString::fromStdString(json::string_member(default_locales::table("en"), change.key));
    if (pattern.isEmpty())
        pattern = key;
    QStringList args = change.args;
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
