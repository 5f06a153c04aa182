/*
 * Maps typed unit words to codes, and codes back to names and words. Two tables feed it, kUnits
 * with the words users type and kNames with the names shown, beside the space-separated code list
 * from the included file. A hash by folded word, a sorted list of codes and the ordered list to
 * pick from are built from these on first use and then kept. Unknown input gives a default or an
 * empty result, not an error.
 */
#include "locale/unit_codes.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

#include "locale/unit_code_list.inc"

// Case and a final dot aside: "Std." is "std".
QString folded(const QString& unit)
{
    // Table keys and typed text both pass through here, so a change applies to the two sides
    // together. "STÜCK" becomes "stück", and a text of dots alone becomes empty, which no table
    // word matches.
    QString key = unit.trimmed().toCaseFolded();
    while (key.endsWith('.'))
        key.chop(1);
    return key;
}

struct UnitWords {
    const char* code;
    const char* words; // separated by "|", in the five languages
};

// A word found in two rows would be ambiguous: each word stands once (its
// abbreviation with a dot only so that typing it finds the code).
const UnitWords kUnits[] = {
    {"C62",
        "pc|pcs|piece|pieces|unit|units|ea|each|kom|komad|komada|stk|stück|st|ud|uds|unidad|unidades|pieza|"
        "piezas|stk.|ud.|件|个|個|只"},
    {"HUR", "h|hr|hrs|hour|hours|sat|sati|čas|časova|std|std.|stunde|stunden|hora|horas|小时|小時|时"},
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

// The names the list shows, in en, sr, de, es, zh; the most used first.
struct UnitName {
    const char* code;
    // Indexed by language_index, so the order of the languages there and of the names here must
    // change together, as must the 5 in both places.
    const char* names[5];
};
const UnitName kNames[] = {
    {"H87", {"piece", "komad", "Stück", "pieza", "件"}},
    {"C62", {"one (unit)", "jedinica", "Einheit", "unidad", "个"}},
    {"HUR", {"hour", "sat", "Stunde", "hora", "小时"}},
    {"DAY", {"day", "dan", "Tag", "día", "天"}},
    {"KGM", {"kilogram", "kilogram", "Kilogramm", "kilogramo", "千克"}},
    {"MTR", {"metre", "metar", "Meter", "metro", "米"}},
    {"LTR", {"litre", "litar", "Liter", "litro", "升"}},
    {"MIN", {"minute", "minut", "Minute", "minuto", "分钟"}},
    {"WEE", {"week", "nedelja", "Woche", "semana", "周"}},
    {"MON", {"month", "mesec", "Monat", "mes", "月"}},
    {"ANN", {"year", "godina", "Jahr", "año", "年"}},
    {"GRM", {"gram", "gram", "Gramm", "gramo", "克"}},
    {"TNE", {"tonne", "tona", "Tonne", "tonelada", "吨"}},
    {"KMT", {"kilometre", "kilometar", "Kilometer", "kilómetro", "公里"}},
    {"CMT", {"centimetre", "centimetar", "Zentimeter", "centímetro", "厘米"}},
    {"MTK", {"square metre", "kvadratni metar", "Quadratmeter", "metro cuadrado", "平方米"}},
    {"MTQ", {"cubic metre", "kubni metar", "Kubikmeter", "metro cúbico", "立方米"}},
    {"MLT", {"millilitre", "mililitar", "Milliliter", "mililitro", "毫升"}},
    {"KWH", {"kilowatt hour", "kilovat-sat", "Kilowattstunde", "kilovatio hora", "千瓦时"}},
    {"SET", {"set", "komplet", "Satz", "juego", "套"}},
    {"PR", {"pair", "par", "Paar", "par", "双"}},
    {"DZN", {"dozen", "tuce", "Dutzend", "docena", "打"}},
    {"LS", {"lump sum", "paušal", "Pauschale", "tanto alzado", "总额"}},
    {"XPK", {"package", "pakovanje", "Packung", "paquete", "包"}},
    {"XBX", {"box", "kutija", "Schachtel", "caja", "箱"}},
    {"XBO", {"bottle", "boca", "Flasche", "botella", "瓶"}},
    {"XPX", {"pallet", "paleta", "Palette", "palé", "托盘"}},
};

// The match is exact: "de" gives 2, while "de_DE" falls through to 0, English.
int language_index(const QString& language)
{
    static const char* const languages[] = {"en", "sr", "de", "es", "zh"};
    for (int i = 0; i < 5; ++i)
        if (language == QLatin1String(languages[i]))
            return i;
    return 0;
}

const QHash<QString, QString>& codes_by_word()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> map;
        // Folding makes one entry of "std" and "std.". A word put in two rows would silently take
        // the code of the later one, since insert replaces.
        for (const UnitWords& unit : kUnits)
            for (const QString& word : QString::fromUtf8(unit.words).split('|'))
                map.insert(folded(word), QString::fromLatin1(unit.code));
        return map;
    }();
    return table;
}

// The list's codes as views of the literal itself, sorted: a code is looked up
// without a table of strings made at every start.
const std::vector<std::string_view>& sorted_codes()
{
    // The views point into the list's own characters, so that text must live as long as this
    // vector does.
    static const std::vector<std::string_view> codes = [] {
        std::vector<std::string_view> list;
        const std::string_view all(kRec20Codes);
        for (size_t at = 0; at < all.size();) {
            // The last code has no space after it, so find gives npos and the size stands in: in
            // "H87 HUR" the codes end at 3 and 7, and the next start, 8, ends the loop. A doubled
            // space gives an empty piece, which is skipped.
            const size_t end = std::min(all.find(' ', at), all.size());
            if (end > at)
                list.push_back(all.substr(at, end - at));
            at = end + 1;
        }
        std::sort(list.begin(), list.end());
        return list;
    }();
    return codes;
}

} // namespace

// "Std." folds to "std" and gives HUR. A word without a place in kUnits gives C62 even where
// kNames has it, as with "box".
QString unit_code_for(const QString& unit) { return codes_by_word().value(folded(unit), QStringLiteral("C62")); }

bool is_unit_code(const QString& code)
{
    const QByteArray latin = code.toLatin1();
    const std::vector<std::string_view>& codes = sorted_codes();
    // Bytes are compared as they are, so case and stray spaces count. The view borrows from
    // `latin`, which has to outlive the search.
    return std::binary_search(codes.begin(), codes.end(), std::string_view(latin.constData(), size_t(latin.size())));
}

const QStringList& unit_codes()
{
    static const QStringList codes = [] {
        QStringList list;
        for (const UnitName& unit : kNames)
            list << QString::fromLatin1(unit.code);
        // Taken before the rest is added: it keeps a named code from appearing again further down,
        // so kNames alone sets the order at the top.
        const QSet<QString> named(list.begin(), list.end());
        for (const QString& code : QString::fromLatin1(kRec20Codes).split(' ', Qt::SkipEmptyParts))
            if (!named.contains(code))
                list << code;
        return list;
    }();
    return codes;
}

QString unit_code_name(const QString& code, const QString& language)
{
    for (const UnitName& unit : kNames)
        if (code == QLatin1String(unit.code))
            return QString::fromUtf8(unit.names[language_index(language)]);
    return {};
}

QStringList unit_code_words(const QString& code)
{
    // The names come first, then the typed words, and repeats are left in: KGM gets "kilogram"
    // from English and Serbian alike. A code in neither table gives an empty list.
    QStringList words;
    for (const UnitName& unit : kNames)
        if (code == QLatin1String(unit.code))
            for (const char* name : unit.names)
                words << QString::fromUtf8(name);
    // A piece is counted in H87 or C62 alike: both are found by its words.
    const QString worded = code == QLatin1String("H87") ? QStringLiteral("C62") : code;
    // H87 has no row of its own in kUnits, so without the swap above it would have its five names
    // alone, and "kom" would be missing.
    for (const UnitWords& unit : kUnits)
        if (worded == QLatin1String(unit.code))
            words << QString::fromUtf8(unit.words).split('|');
    return words;
}
