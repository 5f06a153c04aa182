#pragma once
// Payment codes a banking app scans from the printed invoice: the NBS IPS
// "K:PR" code for dinars paid to a Serbian account, the EPC069-12 code for euros
// paid to an IBAN, and the QR symbol of either as dark rectangles to draw.
// Plain functions of plain values; no widget, file or setting is read.

#include <QByteArray>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

namespace payment_codes {

// A Serbian account as printed, bank-number-check (3 + 1..13 + 2 digits, the
// hyphens optional, surrounding blanks ignored), as its 18-digit form with the
// middle part padded with zeros on the left, when that form passes ISO 7064
// mod 97: 98 - (first 16 digits x 100 mod 97) equals the last two digits.
// The account typed as its IBAN (RS, two check digits, the 18 digits; spaces
// ignored) gives the same 18 digits when both checks hold.
std::optional<QString> serbian_account(const QString& text);

// An IBAN (two country letters, two check digits, 11..30 letters or digits; spaces
// ignored, letters taken in either case) without spaces and in capitals, when
// its ISO 13616 mod 97 is 1.
std::optional<QString> iban(const QString& text);

// The IBAN length of a country of the SEPA schemes ("DE" 22), 0 for any other.
int sepa_iban_length(const QString& country);
// An IBAN as above of a SEPA country, with that country's length: one a SEPA
// credit transfer, and so an EPC code, can reach.
std::optional<QString> sepa_iban(const QString& text);

// Why an account as stored can carry no payment code: none for an empty text,
// a valid Serbian account (or its IBAN) or a SEPA IBAN.
enum class AccountProblem { None, NotIban, WrongLength, CheckDigits, OutsideSepa };
AccountProblem account_problem(const QString& text);
// Whether documents in `currency` carry a payment code: EUR (EPC) and RSD (NBS IPS).
bool has_payment_code(const QString& currency);

// A BIC (4 + 2 letters, 2 letters or digits, optionally 3 more; spaces ignored)
// in capitals, when it has that shape.
std::optional<QString> bic(const QString& text);

// An amount in hundredths as text with `separator` before two decimals and no
// grouping (359613, ',' -> "3596,13"), whatever the locale; zero and up only.
QByteArray amount_text(long long cents, char separator);

// `text` composed (NFC), with every character outside the NBS IPS set dropped (a
// letter with an accent outside the set keeps its base letter when that one is in
// the set), blanks of any kind and runs of them made one space, the ends trimmed. The set: ASCII letters and
// digits, Serbian Latin and Cyrillic letters, space and the NBS's punctuation
// ! " # $ % & ' ( ) * + , - . / : ; < = > ? @ [ ] ^ _ ` { } ~
QString nbs_text(const QString& text);

// The fields of a payment code, already checked and in their printed form.
struct IpsFields {
    QString account;        // 18 digits
    QString name;           // the seller's name, required
    QString address;        // optional
    QString city;           // optional
    long long cents = 0;    // 1 .. 9999999999999999
    QString purpose;        // names the invoice number
    QString invoice_number; // the reference when it can be one; S when the purpose is too long
};
// The IPS payload in UTF-8: K:PR|V:01|C:1|R:...|N:...|I:RSD...|SF:221|S:...[|RO:00...].
// N is the name, then the address and the city on further lines (CR LF) as far as
// 70 characters allow (the city before the address, the name cut at 70 when it
// alone is longer); S is the purpose, or the invoice number when the purpose is
// longer than 35 characters, cut at 35; RO only when the invoice number is digits
// and hyphens, begins and ends with a digit and "00" + it fits in 22 characters.
// Nothing when the name is empty after cleaning or the amount is out of range.
std::optional<QByteArray> ips_payload(const IpsFields& fields);

struct EpcFields {
    QString iban;           // without spaces
    QString bic;            // empty for none
    QString name;           // the seller's name, required, cut at 70 characters
    long long cents = 0;    // 1 .. 99999999999
    QString remittance;     // names the invoice number
    QString invoice_number; // the remittance's fallback when it is too long
};
// The EPC payload in UTF-8, lines joined by LF: BCD, 002, 1, SCT, BIC, name, IBAN,
// EUR amount, empty purpose, empty structured reference, the remittance; the
// invoice number (cut at 140 characters) stands for a remittance longer than 140
// characters or one that takes the whole past 331 bytes. Line breaks and control
// characters in the texts become spaces. Nothing when the name is empty, the
// amount is out of range or even the number takes the whole past 331 bytes.
std::optional<QByteArray> epc_payload(const EpcFields& fields);

// What the invoice says about its payment, as plain values.
struct PaymentDetails {
    QString currency;       // the invoice's currency code
    QString seller_name;
    QString seller_address;
    QString seller_city;
    QString bank_account;   // as the seller stored it
    QString bic;            // as the seller stored it, may be empty
    long long cents = 0;    // the amount due in hundredths of the currency
    QString invoice_number;
    QString purpose;        // the translated purpose line, the number already filled in
};

enum class Scheme { Ips, Epc };

struct PaymentCode {
    Scheme scheme = Scheme::Ips;
    QByteArray payload; // UTF-8
};

// The code the invoice gets: IPS for RSD with a valid Serbian account (or its
// IBAN), EPC for EUR with a SEPA IBAN (the BIC line left empty when the stored
// BIC is not one); nothing for any other currency or case, or when the payload
// cannot be formed.
std::optional<PaymentCode> payment_code(const PaymentDetails& details);

// The blank border around a QR symbol, in modules, on every side.
inline constexpr int quiet_zone = 4;

// A QR symbol's modules, row by row: `width` x `width`, true for dark.
struct QrMatrix {
    int width = 0;
    std::vector<bool> dark;
    bool at(int x, int y) const { return dark[static_cast<size_t>(y) * width + x]; }
    // The side with the quiet zone on both sides, in modules.
    int side() const { return width + 2 * quiet_zone; }
};

// `payload` as a QR symbol: 8-bit data, error correction M, the smallest version
// that holds it. Nothing when it does not fit in any version.
std::optional<QrMatrix> qr_matrix(const QByteArray& payload);

// The dark modules as rectangles in module units on a square of side() modules
// (the symbol starts at quiet_zone): each row's runs of dark modules are one
// rectangle, and a run repeated in the rows below grows that rectangle downwards.
// Rows top to bottom, runs left to right by where they start; no two overlap.
std::vector<QRect> qr_rectangles(const QrMatrix& matrix);

} // namespace payment_codes
