/*
 * Holds the lists of VAT exemption codes by category and answers which codes fit a line, how a
 * code is properly spelt and what it means. Sef reads kSef and every other profile reads kVatex.
 * Comparisons go through key_of, so case and spaces never decide a match, while the spelling
 * handed back is the list's own. exemption_code_meaning first brings its code to that spelling,
 * then reads the article numbers out of the code itself instead of keeping a text for each one.
 */
#include "einvoice/exemption_codes.h"

#include "locale/simple_translator.h"

#include <QRegularExpression>

namespace {

// One category's codes, kept as a single string that codes_of splits. Adjacent literals are joined
// by the compiler, so each piece but the last must end in a space or two codes would run together.
struct Listed {
    const char* category;
    const char* codes; // separated by spaces
};

// VATEX: a code's category as Peppol's rules pair them (VATEX-EU-AE with AE,
// VATEX-EU-IC with K, VATEX-EU-O with O, the margin schemes D, F, I, J with
// E); G belongs to a category a line here does not take.
const Listed kVatex[] = {
    {"E",
        "VATEX-EU-79-C VATEX-EU-132 VATEX-EU-132-1A VATEX-EU-132-1B VATEX-EU-132-1C VATEX-EU-132-1D "
        "VATEX-EU-132-1E VATEX-EU-132-1F VATEX-EU-132-1G VATEX-EU-132-1H VATEX-EU-132-1I VATEX-EU-132-1J "
        "VATEX-EU-132-1K VATEX-EU-132-1L VATEX-EU-132-1M VATEX-EU-132-1N VATEX-EU-132-1O VATEX-EU-132-1P "
        "VATEX-EU-132-1Q VATEX-EU-135-1 VATEX-EU-143 VATEX-EU-143-1A VATEX-EU-143-1B VATEX-EU-143-1C "
        "VATEX-EU-143-1D VATEX-EU-143-1E VATEX-EU-143-1F VATEX-EU-143-1FA VATEX-EU-143-1G VATEX-EU-143-1H "
        "VATEX-EU-143-1I VATEX-EU-143-1J VATEX-EU-143-1K VATEX-EU-143-1L VATEX-EU-144 VATEX-EU-146-1E "
        "VATEX-EU-148 VATEX-EU-148-A VATEX-EU-148-B VATEX-EU-148-C VATEX-EU-148-D VATEX-EU-148-E "
        "VATEX-EU-148-F VATEX-EU-148-G VATEX-EU-151 VATEX-EU-151-1A VATEX-EU-151-1AA VATEX-EU-151-1B "
        "VATEX-EU-151-1C VATEX-EU-151-1D VATEX-EU-151-1E VATEX-EU-153 VATEX-EU-159 VATEX-EU-309 "
        "VATEX-EU-D VATEX-EU-F VATEX-EU-I VATEX-EU-J"},
    {"AE", "VATEX-EU-AE"},
    {"K", "VATEX-EU-IC"},
    {"O", "VATEX-EU-O"},
};

// The Ministry's list as its public interface gives it (valid from 2022), by
// the categories a line here takes. Its Z codes (Article 24, exempt with the
// right to deduct) are left out: EN 16931 gives a zero-rated line no reason (BR-Z-10).
const Listed kSef[] = {
    {"AE",
        "PDV-RS-10-2-1 PDV-RS-10-2-2 PDV-RS-10-2-3 PDV-RS-10-2-4 PDV-RS-10-2-5-1 PDV-RS-10-2-5-2 "
        "PDV-RS-10-2-5-3 PDV-RS-36b-6"},
    {"O",
        "PDV-RS-11-1-1 PDV-RS-11-1-2 PDV-RS-11-1-3 PDV-RS-11-1-4 PDV-RS-11-1-5 PDV-RS-11-3 PDV-RS-12-4 "
        "PDV-RS-12-6-1 PDV-RS-12-6-2 PDV-RS-12-6-3 PDV-RS-12-6-4-1 PDV-RS-12-6-4-2 PDV-RS-12-6-4-3 "
        "PDV-RS-12-6-4-4 PDV-RS-12-6-4-5 PDV-RS-12-6-5 PDV-RS-12-6-6 PDV-RS-12-6-7-1 PDV-RS-12-6-7-2 "
        "PDV-RS-12-6-7-3 PDV-RS-12-6-7-4 PDV-RS-12-6-7-5 PDV-RS-12-6-7-6 PDV-RS-12-6-7-7 PDV-RS-12-6-7-8 "
        "PDV-RS-12-6-7-9 PDV-RS-12-6-7-10 PDV-RS-12-6-7-11 PDV-RS-12-6-7-12 PDV-RS-12-6-8 PDV-RS-12-6-9 "
        "PDV-RS-17-4-2 PDV-RS-17-4-3"},
    {"E",
        "PDV-RS-25-1-1 PDV-RS-25-1-1a PDV-RS-25-1-2 PDV-RS-25-1-3 PDV-RS-25-1-4 PDV-RS-25-1-5 PDV-RS-25-1-6 "
        "PDV-RS-25-1-7 PDV-RS-25-1-8 PDV-RS-25-2-1 PDV-RS-25-2-2 PDV-RS-25-2-3 PDV-RS-25-2-3a PDV-RS-25-2-3b "
        "PDV-RS-25-2-5 PDV-RS-25-2-6 PDV-RS-25-2-7 PDV-RS-25-2-8 PDV-RS-25-2-9 PDV-RS-25-2-10 PDV-RS-25-2-11 "
        "PDV-RS-25-2-12 PDV-RS-25-2-13 PDV-RS-25-2-14 PDV-RS-25-2-15 PDV-RS-25-2-16 PDV-RS-25-2-17 "
        "PDV-RS-25-2-18 PDV-RS-25-2-19"},
};

// Taking the array by reference lets N be deduced, so the four rows of kVatex and the three of
// kSef need no separate count.
template <size_t N>
QStringList codes_of(const Listed (&lists)[N], const QString& category)
{
    QStringList codes;
    for (const Listed& list : lists)
        if (category == QLatin1String(list.category))
            codes << QString::fromLatin1(list.codes).split(' ', Qt::SkipEmptyParts);
    // Empty when no row has the category, as with "K" in kSef or "Z" in either table.
    return codes;
}

// For comparing only, never for output: "PDV-RS-25-1-1a" becomes "PDV-RS-25-1-1A", which is not
// how the list writes it.
QString key_of(const QString& code) { return code.simplified().remove(' ').toUpper(); }

} // namespace

QStringList exemption_codes(EinvoiceProfile profile, const QString& category)
{
    return profile == EinvoiceProfile::Sef ? codes_of(kSef, category) : codes_of(kVatex, category);
}

bool exemption_code_fits(EinvoiceProfile profile, const QString& category, const QString& code)
{
    const QString key = key_of(code);
    // An empty code matches nothing, because splitting skips empty parts and so no listed code is
    // empty. A category without codes also ends in false.
    for (const QString& listed : exemption_codes(profile, category))
        if (key_of(listed) == key)
            return true;
    return false;
}

QString listed_exemption_code(const QString& code)
{
    const QString key = key_of(code);
    // The code comes without its category or profile, so all four categories are searched in both
    // tables. En16931 stands for every profile but Sef here, since they share kVatex.
    for (const QString& category : {QStringLiteral("E"), QStringLiteral("AE"), QStringLiteral("K"), QStringLiteral("O")})
        for (const EinvoiceProfile profile : {EinvoiceProfile::En16931, EinvoiceProfile::Sef})
            for (const QString& listed : exemption_codes(profile, category))
                if (key_of(listed) == key)
                    return listed;
    return code.trimmed();
}

QString exemption_code_meaning(const QString& code)
{
    // The patterns below are case-sensitive, so "vatex-eu-ae" must become "VATEX-EU-AE" before
    // they see it. An unlisted code of the right shape still gets a text, so a meaning is no proof
    // that the code is listed; exemption_code_fits tells that.
    const QString listed = listed_exemption_code(code);
    // PDV-RS-25-2-13: the Serbian VAT law's article, paragraph, point and subpoint.
    static const QRegularExpression sef(QStringLiteral("^PDV-RS-(\\d+[a-z]?)(?:-(\\d+))?(?:-(\\d+[a-z]?))?(?:-(\\d+))?$"));
    if (const QRegularExpressionMatch m = sef.match(listed); m.hasMatch()) {
        // The citation stays in Serbian whatever the interface language. PDV-RS-12-6-4-1 gives
        // "Zakon o PDV, član 12. stav 6. tačka 4) podtačka (1)".
        QString text = QStringLiteral("Zakon o PDV, član ") + m.captured(1) + '.';
        // A group that took no part in the match is captured as empty, so PDV-RS-11-3 stops after
        // "stav 3."
        if (!m.captured(2).isEmpty())
            text += QStringLiteral(" stav ") + m.captured(2) + '.';
        if (!m.captured(3).isEmpty())
            text += QStringLiteral(" tačka ") + m.captured(3) + ')';
        if (!m.captured(4).isEmpty())
            text += QStringLiteral(" podtačka (") + m.captured(4) + ')';
        return text;
    }
    // VATEX-EU-132-1I: Article 132(1)(i) of the VAT Directive; the lettered codes have names.
    static const QRegularExpression article(QStringLiteral("^VATEX-EU-(\\d+)(?:-(\\d*)([A-Z]*))?$"));
    if (const QRegularExpressionMatch m = article.match(listed); m.hasMatch()) {
        // The digits and letters after the article are each optional: 143-1FA gives "143(1)(fa)",
        // 79-C gives "79(c)" and 132 stays "132".
        QString cited = m.captured(1);
        if (!m.captured(2).isEmpty())
            cited += '(' + m.captured(2) + ')';
        if (!m.captured(3).isEmpty())
            cited += '(' + m.captured(3).toLower() + ')';
        return fill(translator().tr(QStringLiteral("vatex.article")), {cited});
    }
    // Codes with letters in place of an article number, such as VATEX-EU-AE, which looks up the
    // text key "vatex.ae".
    static const QRegularExpression lettered(QStringLiteral("^VATEX-EU-([A-Z]+)$"));
    if (const QRegularExpressionMatch m = lettered.match(listed); m.hasMatch())
        return translator().tr(QStringLiteral("vatex.") + m.captured(1).toLower());
    // Neither list's shape fits, so there is no meaning to show.
    return {};
}
