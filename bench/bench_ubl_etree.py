#!/usr/bin/env python3
"""The comparison for bench_ubl_command: one Python process that builds a UBL
invoice of LINES lines with xml.etree.ElementTree and writes it, as the
program's whole process does. Prints the bytes written."""
import sys
import xml.etree.ElementTree as ET

CAC = "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"
CBC = "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"
INV = "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"


def main():
    lines, out = int(sys.argv[1]), sys.argv[2]
    ET.register_namespace("", INV)
    ET.register_namespace("cac", CAC)
    ET.register_namespace("cbc", CBC)
    root = ET.Element("{%s}Invoice" % INV)

    def cbc(parent, name, text, **attrs):
        e = ET.SubElement(parent, "{%s}%s" % (CBC, name), attrs)
        e.text = text
        return e

    def cac(parent, name):
        return ET.SubElement(parent, "{%s}%s" % (CAC, name))

    cbc(root, "CustomizationID", "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0")
    cbc(root, "ID", "2024-0007")
    cbc(root, "IssueDate", "2024-03-15")
    for who in ("AccountingSupplierParty", "AccountingCustomerParty"):
        party = cac(cac(root, who), "Party")
        cbc(party, "EndpointID", "r@muster.example", schemeID="EM")
        cbc(cac(party, "PartyName"), "Name", "Muster GmbH")
        address = cac(party, "PostalAddress")
        cbc(address, "StreetName", "Hauptstraße 5")
        cbc(address, "CityName", "Berlin")
    total = 0
    for i in range(lines):
        quantity, price, discount = 1 + i % 7, 10.99 + i % 97, (i % 5) / 10
        amount = quantity * price * (1 - discount)
        total += amount
        line = cac(root, "InvoiceLine")
        cbc(line, "ID", str(i + 1))
        cbc(line, "InvoicedQuantity", str(quantity), unitCode="C62")
        cbc(line, "LineExtensionAmount", "%.2f" % amount, currencyID="EUR")
        item = cac(line, "Item")
        cbc(item, "Name", "Leistung Nr. %d – Wartung" % (i + 1))
        category = cac(item, "ClassifiedTaxCategory")
        cbc(category, "ID", "S")
        cbc(category, "Percent", "7" if i % 3 == 0 else "19")
        cbc(cac(category, "TaxScheme"), "ID", "VAT")
        price_element = cac(line, "Price")
        cbc(price_element, "PriceAmount", "%.5f" % (price * (1 - discount)), currencyID="EUR")
        if discount:
            allowance = cac(price_element, "AllowanceCharge")
            cbc(allowance, "ChargeIndicator", "false")
            cbc(allowance, "Amount", "%.5f" % (price * discount), currencyID="EUR")
            cbc(allowance, "BaseAmount", "%.2f" % price, currencyID="EUR")
    cbc(cac(root, "LegalMonetaryTotal"), "PayableAmount", "%.2f" % total, currencyID="EUR")
    ET.indent(root, space="  ")
    ET.ElementTree(root).write(out, encoding="UTF-8", xml_declaration=True)
    with open(out, "rb") as f:
        print(len(f.read()))


main()
