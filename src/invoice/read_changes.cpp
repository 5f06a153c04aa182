#include "invoice/read_changes.h"

#include "locale/default_locales.h"
#include "locale/simple_translator.h"

QString change_text(const ReadChange& change, const KeyText& text)
{
    const QString key = QString::fromLatin1(change.key);
    QString pattern = text ? text(key)
                           : QString::fromStdString(json::string_member(default_locales::table("en"), change.key));
    if (pattern.isEmpty())
        pattern = key;
    return fill(pattern, change.args);
}

QStringList change_texts(const ReadChanges& changes, const KeyText& text)
{
    QStringList texts;
    texts.reserve(changes.size());
    for (const ReadChange& change : changes)
        texts << change_text(change, text);
    return texts;
}
