#pragma once
// UBL's two kinds of element on a stream writer: cac (aggregates, opened and
// closed) and cbc (basic values, one text each), and amounts with their currency.
#include "invoice/invoice_totals.h"

#include <QString>
#include <QXmlStreamWriter>

class UblXml {
public:
    UblXml(QXmlStreamWriter& xml, QString currency) : xml(xml), currency(std::move(currency)) { }

    // Elements are written by their prefixed names: the document declares both
    // namespaces on its root, and the writer's namespace lookup for every
    // element cost more than the rest of the XML.
    void open(const char* aggregate) { xml.writeStartElement(QLatin1String("cac:") + QLatin1String(aggregate)); }
    void close() { xml.writeEndElement(); }
    // A value; an empty text writes nothing.
    void value(const char* name, const QString& text);
    void value(const char* name, const QString& text, const char* attribute, const QString& attribute_value);
    void amount(const char* name, const Money& money) { value(name, money.fixed(), "currencyID", currency); }
    void amount(const char* name, const QString& decimal) { value(name, decimal, "currencyID", currency); }

    // The namespace of one of UBL 2.1's schemas ("Invoice", "CreditNote",
    // "CommonAggregateComponents"), as OASIS names it.
    static QString schema(const char* name);
    static const QString cac;
    static const QString cbc;

private:
    QXmlStreamWriter& xml;
    QString currency;
};
