/*
 * Refuses a credit note without a reason where the seller's country demands one.
 */
#include "invoice/credit_correction.h"

bool correction_reason_required(const QString& country_code)
{
    // " es" counts as ES; an empty code requires nothing.
    const QString country = country_code.trimmed().toUpper();
    return country == QLatin1String("ES") || country == QLatin1String("GB");
}

std::optional<Refusal> correction_refusal(const Invoice& document, const QString& country_code)
{
    // A reason of spaces alone counts as missing.
    if (document.kind != DocumentKind::CreditNote || !correction_reason_required(country_code)
        || !document.correction_reason.trimmed().isEmpty())
        return std::nullopt;
    return Refusal{"warn.correction_reason", {}};
}
