/*
 * Turns an invoice's payment details into the text of a payment QR code and that text into
 * rectangles to draw. payment_code picks the scheme by currency, has the account checked and
 * normalised, and hands it to ips_payload (RSD) or epc_payload (EUR), which fit the texts to the
 * scheme's limits. The payload then goes through qr_matrix and qr_rectangles. A step that cannot
 * give a valid result returns nothing, so no partial code comes out; account_problem repeats the
 * account checks to say why one was refused.
 */
#include "invoice/payment_codes.h"

#include <QRegularExpression>
#include <QStringList>

#include <qrencode.h>

#include <map>
#include <memory>
#include <utility>

namespace payment_codes {

namespace {

constexpr long long ips_max_cents = 9999999999999999LL; // RSD 99999999999999,99
constexpr long long epc_max_cents = 99999999999LL;      // EUR 999999999.99
constexpr int ips_name_chars = 70;
constexpr int ips_purpose_chars = 35;
constexpr int ips_reference_chars = 22;
constexpr int epc_name_chars = 70;
constexpr int epc_remittance_chars = 140;
// Counted on the finished UTF-8 text. The character limits do not ensure it: a name of 70 and a
// remittance of 140 Cyrillic letters alone take 420 bytes.
constexpr int epc_max_bytes = 331;

// The remainder mod 97 of a string of digits and capitals, each letter read as
// two digits (A = 10 .. Z = 35), as ISO 7064 and ISO 13616 count.
int mod97(const QString& text)
{
    // Reduced at each character, so a text of any length fits an int. A letter shifts by two
    // digits: "A1" gives 10, then 10 × 10 + 1 = 101, which leaves 4. Anything but digits and
    // capitals would give a meaningless value, so callers match a shape first.
    int remainder = 0;
    for (const QChar c : text) {
        const int value = c.isDigit() ? c.unicode() - '0' : c.unicode() - 'A' + 10;
        remainder = (remainder * (value < 10 ? 10 : 100) + value) % 97;
    }
    return remainder;
}

QString without_blanks(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace())
            result += c;
    return result;
}

// The vertical bar is not among these: it separates the fields of ips_payload, and a text holding
// one would break the payload apart. Line breaks are missing too; ips_name adds its own
// afterwards.
bool nbs_allowed(QChar c)
{
    static const QString others = QString::fromUtf8("ČčĆćŠšŽžĐđ"
                                                    "АБВГДЂЕЖЗИЈКЛЉМНЊОПРСТЋУФХЦЧЏШ"
                                                    "абвгдђежзијклљмнњопрстћуфхцчџш"
                                                    " !\"#$%&'()*+,-./:;<=>?@[]^_`{}~");
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || others.contains(c);
}

// At most `count` code points of `text`, without blanks left at the cut.
QString first_chars(const QString& text, int count)
{
    // `end` counts UTF-16 units and `taken` code points, so a surrogate pair is never cut in half.
    int end = 0;
    for (int taken = 0; end < text.size() && taken < count; ++taken)
        end += text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
    return text.left(end).trimmed();
}

int char_count(const QString& text) { return text.toUcs4().size(); }

// Composed letters; line breaks and other control characters become spaces,
// runs of blanks one space.
QString one_line(const QString& text)
{
    // epc_payload tells its fields apart by line, so a line break left inside a text would shift
    // the fields after it.
    QString result = text.normalized(QString::NormalizationForm_C);
    for (QChar& c : result)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = ' ';
    return result.simplified();
}

// A model-00 reference is digits and hyphens; a lone or outer hyphen is no reference.
std::optional<QString> model00_reference(const QString& invoice_number)
{
    static const QRegularExpression shape("^[0-9]([0-9-]*[0-9])?$");
    const QString number = invoice_number.trimmed();
    // The two zeros count towards the 22 characters, which leaves 20 for the number. "2027-001"
    // becomes "002027-001"; "RE-2027-001" has letters and gives no reference.
    const QString reference = "00" + number;
    if (!shape.match(number).hasMatch() || reference.size() > ips_reference_chars)
        return std::nullopt;
    return reference;
}

// Name, then city, then address, joined by CR LF while 70 characters allow.
QString ips_name(const IpsFields& fields)
{
    const QString name = first_chars(nbs_text(fields.name), ips_name_chars);
    if (name.isEmpty())
        return {}; // an address is no payee
    const QString address = nbs_text(fields.address);
    const QString city = nbs_text(fields.city);
    const auto joined = [](const QStringList& lines) {
        QStringList kept;
        for (const QString& line : lines)
            if (!line.isEmpty())
                kept << line;
        return kept.join("\r\n");
    };
    // The fullest text that fits is taken, and the address is the first to go. Each CR LF counts
    // as two characters: a name of 40, an address of 20 and a city of 10 make 74, so name and city
    // (52) are used.
    for (const QString& candidate : {joined({name, address, city}), joined({name, city})})
        if (candidate.size() <= ips_name_chars)
            return candidate;
    return name;
}

QString ips_purpose(const IpsFields& fields)
{
    // A purpose over the limit is not cut but replaced by the invoice number, which may be cut. An
    // empty result makes ips_payload leave the field out.
    const QString purpose = nbs_text(fields.purpose);
    if (!purpose.isEmpty() && purpose.size() <= ips_purpose_chars)
        return purpose;
    return first_chars(nbs_text(fields.invoice_number), ips_purpose_chars);
}

} // namespace

namespace {

// The domestic form's own check: 98 - (first 16 digits x 100 mod 97) is the last two.
bool serbian_check_holds(const QString& digits)
{
    // The remainder is 0 to 96, so the check is 2 to 98. For sixteen digits ending in a single 1
    // after zeros, 100 mod 97 is 3 and the account must end in 95.
    return 98 - mod97(digits.left(16) + "00") == digits.right(2).toInt();
}

bool iban_shape(const QString& compact)
{
    // Allows 15 to 34 characters in all, whatever the country; the exact length is compared
    // through sepa_iban_length. It must hold before mod97 sees the text.
    static const QRegularExpression shape("^[A-Z]{2}[0-9]{2}[A-Z0-9]{11,30}$");
    return shape.match(compact).hasMatch();
}

// Country and check digits move to the end before the remainder is taken, and a valid IBAN leaves
// 1.
bool iban_check_holds(const QString& compact) { return mod97(compact.mid(4) + compact.left(4)) == 1; }

} // namespace

std::optional<QString> serbian_account(const QString& text)
{
    static const QRegularExpression shape("^([0-9]{3})-?([0-9]{1,13})-?([0-9]{2})$");
    const auto match = shape.match(text.trimmed());
    if (match.hasMatch()) {
        // The middle part is filled with zeros to 13 digits, so "160-123-45" is checked as
        // 160000000000012345. The result has 18 digits, the length ips_payload insists on.
        const QString digits = match.captured(1) + match.captured(2).rightJustified(13, '0') + match.captured(3);
        if (!serbian_check_holds(digits))
            return std::nullopt;
        return digits;
    }
    // The same account as its IBAN: RS, two check digits, the 18 digits.
    static const QRegularExpression serbian_iban("^RS[0-9]{20}$");
    const QString compact = without_blanks(text).toUpper();
    // Both checks must hold: the IBAN's over the whole text, and the domestic one over the 18
    // digits inside it.
    if (!serbian_iban.match(compact).hasMatch() || !iban_check_holds(compact) || !serbian_check_holds(compact.mid(4)))
        return std::nullopt;
    return compact.mid(4);
}

std::optional<QString> iban(const QString& text)
{
    const QString compact = without_blanks(text).toUpper();
    if (!iban_shape(compact) || !iban_check_holds(compact))
        return std::nullopt;
    return compact;
}

int sepa_iban_length(const QString& country)
{
    // The countries of the SEPA schemes and the length of their IBANs (ISO 13616
    // registry). Territories such as Åland, the French overseas departments or
    // the Channel Islands use their state's IBAN.
    static const std::map<QString, int> lengths{
        {"AD", 24}, {"AL", 28}, {"AT", 20}, {"BE", 16}, {"BG", 22}, {"CH", 21}, {"CY", 28}, {"CZ", 24},
        {"DE", 22}, {"DK", 18}, {"EE", 20}, {"ES", 24}, {"FI", 18}, {"FR", 27}, {"GB", 22}, {"GI", 23},
        {"GR", 27}, {"HR", 21}, {"HU", 28}, {"IE", 22}, {"IS", 26}, {"IT", 27}, {"LI", 21}, {"LT", 20},
        {"LU", 20}, {"LV", 21}, {"MC", 27}, {"MD", 24}, {"ME", 22}, {"MK", 19}, {"MT", 31}, {"NL", 18},
        {"NO", 15}, {"PL", 28}, {"PT", 25}, {"RO", 24}, {"RS", 22}, {"SE", 24}, {"SI", 19}, {"SK", 24},
        {"SM", 27}, {"VA", 22}};
    // 0 stands for a country outside the table; account_problem relies on it to tell a wrong
    // length from a foreign account.
    const auto found = lengths.find(country);
    return found == lengths.end() ? 0 : found->second;
}

std::optional<QString> sepa_iban(const QString& text)
{
    const std::optional<QString> valid = iban(text);
    // An unlisted country fails here too, since its length of 0 never equals that of a text with
    // an IBAN's shape.
    if (!valid || sepa_iban_length(valid->left(2)) != valid->size())
        return std::nullopt;
    return valid;
}

AccountProblem account_problem(const QString& text)
{
    // An empty field is no problem to report. Past this line the text is known to be refused, and
    // the tests below only look for the reason.
    if (text.trimmed().isEmpty() || serbian_account(text) || sepa_iban(text))
        return AccountProblem::None;
    const QString compact = without_blanks(text).toUpper();
    static const QRegularExpression domestic("^[0-9]{3}-?[0-9]{1,13}-?[0-9]{2}$");
    if (domestic.match(text.trimmed()).hasMatch())
        return AccountProblem::CheckDigits; // a Serbian account whose check fails
    if (!iban_shape(compact))
        return AccountProblem::NotIban;
    // Length comes before the check digits, because a missing or extra character usually upsets
    // the check as well and the length is the more useful answer.
    const int length = sepa_iban_length(compact.left(2));
    if (length > 0 && length != compact.size())
        return AccountProblem::WrongLength;
    if (!iban_check_holds(compact))
        return AccountProblem::CheckDigits;
    // Shape and check hold, and a listed country with the right length was accepted at the top, so
    // the country is not in the table.
    return AccountProblem::OutsideSepa;
}

std::optional<QString> bic(const QString& text)
{
    // Eight characters, or eleven with the branch. Only the form is tested, not whether such a
    // bank exists.
    static const QRegularExpression shape("^[A-Z]{6}[A-Z0-9]{2}([A-Z0-9]{3})?$");
    const QString compact = without_blanks(text).toUpper();
    if (!shape.match(compact).hasMatch())
        return std::nullopt;
    return compact;
}

// Expects no negative amount; both payloads refuse less than 1 cent beforehand. Works on whole
// cents, so nothing is rounded: 123405 with a comma gives "1234,05", and 5 gives "0,05".
QByteArray amount_text(long long cents, char separator)
{
    QByteArray text = QByteArray::number(cents / 100);
    text += separator;
    text += QByteArray::number(cents % 100).rightJustified(2, '0');
    return text;
}

QString nbs_text(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    // Composed first, so that a letter typed as base + accent is the one NBS letter.
    for (const QChar c : text.normalized(QString::NormalizationForm_C)) {
        if (nbs_allowed(c)) {
            kept += c;
        } else if (c.isSpace()) {
            kept += ' ';
        } else {
            // A letter outside the set is split into base and accents, and its base is kept if
            // allowed: "Müller" becomes "Muller". A character that does not split, such as the
            // vertical bar, is dropped.
            const QString base = QString(c).normalized(QString::NormalizationForm_D);
            if (base.size() > 1 && nbs_allowed(base.at(0)))
                kept += base.at(0);
        }
    }
    return kept.simplified();
}

std::optional<QByteArray> ips_payload(const IpsFields& fields)
{
    const QString name = ips_name(fields);
    // The account must already be the 18 digits serbian_account returns; only its length is tested
    // here.
    if (fields.account.size() != 18 || name.isEmpty() || fields.cents < 1 || fields.cents > ips_max_cents)
        return std::nullopt;
    QStringList parts{"K:PR", "V:01", "C:1", "R:" + fields.account, "N:" + name,
                      "I:RSD" + QString::fromLatin1(amount_text(fields.cents, ',')), "SF:221"};
    const QString purpose = ips_purpose(fields);
    if (!purpose.isEmpty())
        parts << "S:" + purpose;
    // Added only when the invoice number can serve as a reference. The payload is valid without
    // it, so a number with letters does not prevent the code.
    if (const auto reference = model00_reference(fields.invoice_number))
        parts << "RO:" + *reference;
    return parts.join('|').toUtf8();
}

std::optional<QByteArray> epc_payload(const EpcFields& fields)
{
    const QString name = first_chars(one_line(fields.name), epc_name_chars);
    if (fields.iban.isEmpty() || name.isEmpty() || fields.cents < 1 || fields.cents > epc_max_cents)
        return std::nullopt;
    const QString remittance = one_line(fields.remittance);
    // Texts to try in turn: the whole purpose if it is short enough, then the invoice number. The
    // purpose is never cut.
    QStringList remittances{first_chars(one_line(fields.invoice_number), epc_remittance_chars)};
    if (char_count(remittance) <= epc_remittance_chars)
        remittances.prepend(remittance);
    for (const QString& candidate : remittances) {
        // A field is known by its line, so empty ones, a missing BIC included, must keep theirs.
        // 150000 cents are written "EUR1500.00".
        const QStringList lines{"BCD", "002", "1", "SCT", one_line(fields.bic), name, fields.iban,
                                "EUR" + QString::fromLatin1(amount_text(fields.cents, '.')), "", "", candidate};
        const QByteArray payload = lines.join('\n').toUtf8();
        // A purpose within 140 characters can still be too many bytes; the shorter invoice number
        // then gets its turn.
        if (payload.size() <= epc_max_bytes)
            return payload;
    }
    return std::nullopt;
}

// Must name the same currencies as the branches of payment_code. True does not promise a code: the
// account, name or amount may still be refused.
bool has_payment_code(const QString& currency) { return currency == "RSD" || currency == "EUR"; }

std::optional<PaymentCode> payment_code(const PaymentDetails& details)
{
    if (details.currency == "RSD") {
        const auto account = serbian_account(details.bank_account);
        if (!account)
            return std::nullopt;
        // The fields are filled by position, so their order here must follow the order in which
        // IpsFields declares them.
        const auto payload = ips_payload({*account, details.seller_name, details.seller_address, details.seller_city,
                                          details.cents, details.purpose, details.invoice_number});
        if (!payload)
            return std::nullopt;
        return PaymentCode{Scheme::Ips, *payload};
    }
    if (details.currency == "EUR") {
        // Only where a SEPA credit transfer can reach the account.
        const auto account = sepa_iban(details.bank_account);
        if (!account)
            return std::nullopt;
        // A BIC of the wrong form is left empty rather than stopping the code; the IBAN alone
        // identifies the account.
        const auto payload = epc_payload({*account, bic(details.bic).value_or(QString()), details.seller_name,
                                          details.cents, details.purpose, details.invoice_number});
        if (!payload)
            return std::nullopt;
        return PaymentCode{Scheme::Epc, *payload};
    }
    return std::nullopt;
}

std::optional<QrMatrix> qr_matrix(const QByteArray& payload)
{
    // The length is passed along, so the bytes are encoded as they are, without a terminating
    // zero. Version 0 lets the library take the smallest symbol that holds them. It returns null
    // when it cannot encode the payload; otherwise the pointer frees the symbol on every way out.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(payload.size(), reinterpret_cast<const unsigned char*>(payload.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code)
        return std::nullopt;
    QrMatrix matrix;
    matrix.width = code->width;
    // One entry per module, row after row, the same layout as the library's data, so one index
    // serves both.
    matrix.dark.resize(static_cast<size_t>(code->width) * code->width);
    for (size_t i = 0; i < matrix.dark.size(); ++i)
        matrix.dark[i] = code->data[i] & 1; // the lowest bit is the module's colour
    return matrix;
}

std::vector<QRect> qr_rectangles(const QrMatrix& matrix)
{
    std::vector<QRect> rects;
    // Runs of the row above, by (start, end), to the rectangle they grow.
    std::map<std::pair<int, int>, size_t> open;
    for (int y = 0; y < matrix.width; ++y) {
        // Holds only this row's runs and replaces `open` at the end of the row, so a rectangle
        // grows only from the row directly above. Positions in `rects` are stored because pointers
        // would not survive its growth.
        std::map<std::pair<int, int>, size_t> next;
        for (int x = 0; x < matrix.width;) {
            if (!matrix.at(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < matrix.width && matrix.at(x, y))
                ++x;
            // The end is exclusive, and both ends must match for a rectangle to grow. In a
            // corner's finder pattern the top row is a run of 7; the next row's single modules at
            // columns 0 and 6 open rectangles of their own, which grow to a height of 5 until the
            // bottom row of 7 opens another.
            const std::pair<int, int> run{start, x};
            const auto above = open.find(run);
            if (above != open.end()) {
                rects[above->second].setHeight(rects[above->second].height() + 1);
                next.emplace(run, above->second);
            } else {
                // Shifted by the quiet zone, so the drawing has its light margin at the left and
                // top; the right and bottom margins are left to whoever sizes the drawing.
                rects.emplace_back(quiet_zone + start, quiet_zone + y, x - start, 1);
                next.emplace(run, rects.size() - 1);
            }
        }
        open = std::move(next);
    }
    return rects;
}

} // namespace payment_codes
