#pragma once
// UBL's two kinds of element on a stream writer: cac (aggregates, opened and
// closed) and cbc (basic values, one text each), and amounts with their currency.
#include "einvoice/xml_lines.h"
#include "invoice/invoice_totals.h"

#include <QString>

class UblXml {
public:
    UblXml(XmlLines& xml, QString currency) : xml(xml), currency(std::move(currency)) { }

    // The document declares both namespaces on its root; each element is written by its prefix.
    void open(const char* aggregate) { xml.start("cac", aggregate); }
    void close() { xml.end(); }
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
    XmlLines& xml;
    QString currency;
};
