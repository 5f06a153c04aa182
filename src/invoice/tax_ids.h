#pragma once
// What a tax identifier is: a VAT identification number (EN 16931 BT-31,
// Article 214 of the VAT Directive: its country's two letters, then the
// number in that country's form) or a national tax number (BT-32: a German
// Steuernummer "214/5678/1234", a Serbian PIB, a Spanish NIF). Printed and
// written by what it is, never one passed off as the other.
#include <QString>

// Whether `id` is written as a VAT number: its country's prefix (EL for
// Greece, XI for Northern Ireland) before digits and letters.
bool is_vat_id(const QString& id);

// The VAT number `id` is, prefixed: as written when it carries its prefix, or
// the prefix of `country_code` before a bare number in that country's VAT
// form (nine digits in Germany, U and eight digits in Austria); empty for a
// number that is no VAT number there, such as a Steuernummer.
QString vat_id_of(const QString& id, const QString& country_code);

// The label key of a party's tax identifier on the page: "pdf.vat_id" for a
// VAT number, "pdf.tax_number" for any other.
const char* tax_id_label_key(const QString& id, const QString& country_code);
