/*
 * Builds UBL namespace names and writes basic values, trimmed, into the caller's stream; a text of
 * nothing but spaces counts as empty and leaves no element.
 */
#include "einvoice/ubl_xml.h"

QString UblXml::schema(const char* name)
{
    // The fixed namespace names OASIS gives the UBL 2.1 documents.
    static const QString prefix = QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:");
    // For "Invoice" the name ends in "xsd:Invoice-2".
    return prefix + QLatin1String(name) + QStringLiteral("-2");
}

const QString UblXml::cac = UblXml::schema("CommonAggregateComponents");
const QString UblXml::cbc = UblXml::schema("CommonBasicComponents");

void UblXml::value(const char* name, const QString& text)
{
    if (!text.trimmed().isEmpty())
        xml.writeTextElement(cbc, QLatin1String(name), text.trimmed());
}

void UblXml::value(const char* name, const QString& text, const char* attribute, const QString& attribute_value)
{
    // Checked before the element is started, so a missing text leaves no attribute behind either.
    if (text.trimmed().isEmpty())
        return;
    xml.writeStartElement(cbc, QLatin1String(name));
    xml.writeAttribute(QLatin1String(attribute), attribute_value);
    xml.writeCharacters(text.trimmed());
    xml.writeEndElement();
}
