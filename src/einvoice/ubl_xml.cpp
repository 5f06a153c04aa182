#include "einvoice/ubl_xml.h"

const QString UblXml::cac = QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2");
const QString UblXml::cbc = QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2");

void UblXml::value(const char* name, const QString& text)
{
    if (!text.trimmed().isEmpty())
        xml.writeTextElement(cbc, QLatin1String(name), text.trimmed());
}

void UblXml::value(const char* name, const QString& text, const char* attribute, const QString& attribute_value)
{
    if (text.trimmed().isEmpty())
        return;
    xml.writeStartElement(cbc, QLatin1String(name));
    xml.writeAttribute(QLatin1String(attribute), attribute_value);
    xml.writeCharacters(text.trimmed());
    xml.writeEndElement();
}
