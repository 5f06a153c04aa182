#pragma once
// Units of measure as e-invoices name them: UN/ECE Recommendation 20 codes
// (C62 one piece, HUR hour, KGM kilogram), from the words users type.
#include <QString>

// The code for a unit as typed ("kom", "Std.", "kg", "小时"), in any of the five
// interface languages; C62 (one, a piece) for an empty or unknown word.
QString unit_code_for(const QString& unit);

// The codes offered for a product, most used first.
const QStringList& common_unit_codes();
