#pragma once
// What a reader of a stored invoice read otherwise than as stored, or left
// out. Each change is a key of the locale tables and its arguments, so that a
// notice speaks the interface language while the log and the command line
// stay in English.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct ReadChange {
    const char* key = nullptr; // "read.*": its text holds a "{}" for each argument
    QStringList args;          // key names and values as the file writes them
};
using ReadChanges = QList<ReadChange>;

// The text of a key of the locale tables in some language.
using KeyText = std::function<QString(const QString& key)>;

// `change` in the language of `text`; without one, in the English of the
// built-in table.
QString change_text(const ReadChange& change, const KeyText& text = {});
// Each of `changes` so.
QStringList change_texts(const ReadChanges& changes, const KeyText& text = {});
