/*
 * Builds UBL's namespace names and passes trimmed values on as cbc elements, dropping those that
 * are blank.
 */
#include "einvoice/ubl_xml.h"

QString UblXml::schema(const char* name)
{
    // The fixed namespace names OASIS gives the UBL 2.1 documents.
    static const QString prefix = QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:");
    return prefix + QLatin1String(name) + QStringLiteral("-2");
}

// Built at program start through schema(), whose prefix is a local static and so exists by the
// first call, whichever file's statics come first.
const QString UblXml::cac = UblXml::schema("CommonAggregateComponents");
const QString UblXml::cbc = UblXml::schema("CommonBasicComponents");

void UblXml::value(const char* name, const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        xml.text_element("cbc", name, trimmed);
}

void UblXml::value(const char* name, const QString& text, const char* attribute, const QString& attribute_value)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        xml.text_element("cbc", name, trimmed, attribute, attribute_value);
}
