#pragma once
#include <QString>
#include <QStringList>

#include <string>
#include <unordered_map>

// Turns the English texts of the screens into keys and looks them up.
class SimpleTranslator {
public:
    using LiteralMap = std::unordered_map<std::string, std::string>;

    SimpleTranslator();
    QString tr(const QString& text) const;
    bool set_language(const QString& language);

    // English text -> key, matched on the whole text exactly.
    static const LiteralMap& literal_to_key();
};

// The process-wide translator, created on first use (after the locale bundles).
SimpleTranslator& translator();
void reset_translator();

// Selects the interface language of the process-wide translator.
bool set_language(const QString& language);

// Replaces each "{}" in turn with the next argument.
QString fill(QString text, std::initializer_list<QString> args);
QString fill(QString text, const QStringList& args);
