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
    int number_arg = -1;       // the argument that is the number now held ("2.5"), if any
};
using ReadChanges = QList<ReadChange>;

// The text of a key of the locale tables in some language.
using KeyText = std::function<QString(const QString& key)>;
// A plain decimal ("2.5") as some language writes numbers.
using NumberText = std::function<QString(const QString& plain)>;

// `change` in the language of `text`, the number now held as `number` writes
// it; without them, in the English of the built-in table with plain numbers.
QString change_text(const ReadChange& change, const KeyText& text = {}, const NumberText& number = {});
// Each of `changes` so.
QStringList change_texts(const ReadChanges& changes, const KeyText& text = {}, const NumberText& number = {});
