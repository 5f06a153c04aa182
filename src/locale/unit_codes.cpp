/*
 * Finds the code for a unit as a user writes it, by looking the word up in a table for the
 * interface languages. The words of the table and the unit asked for go through the same folding,
 * so they meet whatever their case or final dot. The lookup table and the list of codes are both
 * built from kUnits at their first use and then kept, so a new unit needs only a new row there.
 */
#include "locale/unit_codes.h"

#include <QHash>
#include <QStringList>

namespace {

// Case and a final dot aside: "Std." is "std".
QString folded(const QString& unit)
{
    // Spaces go first, so that a dot before them counts as final: "Std. " becomes "Std." and then
    // "std".
    QString key = unit.trimmed().toCaseFolded();
    while (key.endsWith('.'))
        key.chop(1);
    return key;
}

// The words are read as UTF-8 and the code as Latin-1. Spaces around "|" do no harm, as folding
// trims each word.
struct UnitWords {
    const char* code;
    const char* words; // separated by "|", in the five languages
};

// A word found in two rows would be ambiguous: each word stands once.
const UnitWords kUnits[] = {
    {"C62",
        "pc|pcs|piece|pieces|unit|units|ea|each|kom|komad|komada|stk|stück|st|ud|uds|unidad|unidades|pieza|"
        "piezas|件|个|個|只"},
    {"HUR", "h|hr|hrs|hour|hours|sat|sati|čas|časova|std|stunde|stunden|hora|horas|小时|小時|时"},
    {"DAY", "d|day|days|dan|dana|tag|tage|día|días|dia|天|日"},
    {"WEE", "wk|week|weeks|nedelja|nedelje|sedmica|woche|wochen|semana|semanas|周|星期"},
    {"MON", "mo|month|months|mesec|meseci|mjesec|monat|monate|mes|meses|月"},
    {"ANN", "yr|year|years|godina|godine|jahr|jahre|año|años|年"},
    {"MIN", "min|minute|minutes|minut|minuta|minuten|minuto|minutos|分钟"},
    {"KGM", "kg|kilogram|kilograms|kilogramm|kilogramo|kilogramos|kilo|kilos|公斤|千克"},
    {"GRM", "g|gram|grams|gramm|gramo|gramos|克"},
    {"TNE", "t|tonne|tonnes|ton|tona|tonelada|toneladas|吨"},
    {"MTR", "m|meter|meters|metre|metres|metar|metara|metro|metros|米"},
    {"KMT", "km|kilometer|kilometre|kilometar|kilómetro|公里"},
    {"MTK", "m2|m²|sqm|square meter|square metre|kvadratni metar|quadratmeter|metro cuadrado|平方米"},
    {"MTQ", "m3|m³|cubic meter|cubic metre|kubni metar|kubikmeter|metro cúbico|立方米"},
    {"LTR", "l|lt|liter|liters|litre|litres|litar|litara|litro|litros|升"},
    {"KWH", "kwh|kilowatt hour|kilowattstunde|千瓦时"},
    {"SET", "set|sets|komplet|satz|juego|套"},
    {"PR", "pair|pairs|par|pari|paar|双|对"},
};

const QHash<QString, QString>& codes_by_word()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> map;
        for (const UnitWords& unit : kUnits)
            for (const QString& word : QString::fromUtf8(unit.words).split('|'))
                map.insert(folded(word), QString::fromLatin1(unit.code));
        return map;
    }();
    return table;
}

} // namespace

// An empty or unknown unit counts as pieces, "C62"; " Std. " folds to "std" and gives "HUR".
QString unit_code_for(const QString& unit) { return codes_by_word().value(folded(unit), QStringLiteral("C62")); }

// The codes keep the order of the rows in kUnits, so moving a row there also moves it in this
// list.
const QStringList& common_unit_codes()
{
    static const QStringList codes = [] {
        QStringList list;
        for (const UnitWords& unit : kUnits)
            list << QString::fromLatin1(unit.code);
        return list;
    }();
    return codes;
}
