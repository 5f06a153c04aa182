#pragma once
// The e-invoice profiles a document is written in. Each is an EN 16931
// invoice; XRechnung, Peppol BIS Billing 3.0 and the Serbian SEF add what
// their rules ask for.
#include <QString>
#include <QStringList>
#include <optional>

enum class EinvoiceProfile { En16931, XRechnung, Sef, Peppol };

// "en16931", "xrechnung", "sef", "peppol": the names of the settings and the command line.
QString profile_name(EinvoiceProfile profile);
std::optional<EinvoiceProfile> profile_named(const QString& name);
const QStringList& profile_names();

// cbc:CustomizationID, and cbc:ProfileID (empty where the profile names none).
QString customization_id(EinvoiceProfile profile);
QString profile_id(EinvoiceProfile profile);
