#pragma once
// The codes that say why a line carries no VAT, by e-invoice format: the VATEX
// list EN 16931 takes (CEN code lists of validation release 1.3.16, BR-CL-22),
// each code with the VAT category Peppol's rules pair it with, and for SEF the
// Ministry of Finance's list of exemption reasons (PDV-RS-…), each with the
// category it is given there.
#include "einvoice/einvoice_profile.h"

#include <QString>
#include <QStringList>

// The codes a line of `category` (E, AE, O) may carry in `profile`, in the list's order.
QStringList exemption_codes(EinvoiceProfile profile, const QString& category);

// Whether `code` (case and spaces aside) is one of those.
bool exemption_code_fits(EinvoiceProfile profile, const QString& category, const QString& code);

// The code as the list writes it ("VATEX-EU-132-1I" for "vatex-eu-132-1i"), or
// `code` trimmed when it is on no list.
QString listed_exemption_code(const QString& code);

// What a code means, in the interface language: "Article 132(1)(i) of Directive
// 2006/112/EC", "Reverse charge", "Zakon o PDV, član 25. stav 2. tačka 13)".
QString exemption_code_meaning(const QString& code);
