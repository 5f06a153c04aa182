/*
 * Ties each profile to its setting name and to the identifiers its XML carries. profile_named is
 * the inverse of profile_name and works by trying it on each profile, so the spelling of a name is
 * matched in one place.
 */
#include "einvoice/einvoice_profile.h"

QString profile_name(EinvoiceProfile profile)
{
    switch (profile) {
    case EinvoiceProfile::En16931: return QStringLiteral("en16931");
    case EinvoiceProfile::XRechnung: return QStringLiteral("xrechnung");
    case EinvoiceProfile::Sef: return QStringLiteral("sef");
    case EinvoiceProfile::Peppol: return QStringLiteral("peppol");
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return {};
}

const QStringList& profile_names()
{
    // A new profile has to be added here, in profile_named's loop and in both switches.
    static const QStringList names{"en16931", "xrechnung", "sef", "peppol"};
    return names;
}

std::optional<EinvoiceProfile> profile_named(const QString& name)
{
    // " SEF " gives Sef, as the name is trimmed and lowercased before comparing; "facturx" or an
    // empty name gives nullopt.
    for (EinvoiceProfile profile :
         {EinvoiceProfile::En16931, EinvoiceProfile::XRechnung, EinvoiceProfile::Sef, EinvoiceProfile::Peppol})
        if (profile_name(profile) == name.trimmed().toLower())
            return profile;
    return std::nullopt;
}

QString customization_id(EinvoiceProfile profile)
{
    switch (profile) {
    case EinvoiceProfile::En16931: return QStringLiteral("urn:cen.eu:en16931:2017");
    case EinvoiceProfile::XRechnung:
        return QStringLiteral("urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0");
    case EinvoiceProfile::Sef: return QStringLiteral("urn:cen.eu:en16931:2017#compliant#urn:mfin.gov.rs:srbdt:2022");
    case EinvoiceProfile::Peppol:
        return QStringLiteral("urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0");
    }
    return {};
}

QString profile_id(EinvoiceProfile profile)
{
    // Peppol's billing process, which XRechnung names too.
    return profile == EinvoiceProfile::XRechnung || profile == EinvoiceProfile::Peppol
               ? QStringLiteral("urn:fdc:peppol.eu:2017:poacc:billing:01:1.0")
               : QString();
}
