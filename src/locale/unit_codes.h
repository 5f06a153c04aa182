#pragma once
// Units of measure as e-invoices name them: UN/ECE Recommendation 20 codes
// (H87 piece, HUR hour, KGM kilogram) and the packaging codes of
// Recommendation 21 (XBX box), from the words users type and the list they pick from.
#include <QString>
#include <QStringList>

// The code for a unit as typed ("kom", "Std.", "kg", "小时"), in any of the five
// interface languages; C62 (one, a piece) for an empty or unknown word.
QString unit_code_for(const QString& unit);

// Whether `code` is on the list an EN 16931 invoice takes (BR-CL-23), as written.
bool is_unit_code(const QString& code);

// Every code of that list: the named ones first, most used first, then the rest.
const QStringList& unit_codes();

// A code's name in `language` ("en", "sr", "de", "es", "zh"; English otherwise),
// empty for a code without one here.
QString unit_code_name(const QString& code, const QString& language);

// What finds a code when typed: its names in the five languages and the words
// unit_code_for knows for it.
QStringList unit_code_words(const QString& code);
