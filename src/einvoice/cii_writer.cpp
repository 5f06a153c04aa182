/*
 * Streams a document as CII XML from top to bottom. The schema fixes the order of elements, so the
 * order of calls is part of the format, and each open needs its close. cii_document first reckons
 * the figures into one Document, which the write functions then only read: context, lines,
 * deducted advances, parties and delivery, settlement. Amounts stay in minor units until
 * Document::amount makes them text. When advances are itemised, the lines, the breakdown and the
 * totals must all use the settled figures, or the sums no longer agree.
 */
#include "einvoice/cii_writer.h"

#include "einvoice/exemption_codes.h"
#include "einvoice/ubl_figures.h"
#include "invoice/advance_settlement.h"
#include "invoice/document_money.h"
#include "invoice/invoice_items.h"
#include "invoice/payment_codes.h"
#include "invoice/vat_grounds.h"

#include <QXmlStreamWriter>

namespace {

// The writer finds an element's prefix by its namespace URI, so elements must use the same strings
// that cii_document binds with writeNamespace; for an unbound URI it would make up a prefix.
const QString kRsm = QStringLiteral("urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100");
const QString kRam = QStringLiteral("urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100");
const QString kUdt = QStringLiteral("urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100");
const QString kQdt = QStringLiteral("urn:un:unece:uncefact:data:standard:QualifiedDataType:100");

// CII's elements on a stream writer: ram aggregates and values, udt and qdt dates.
class CiiXml {
public:
    explicit CiiXml(QXmlStreamWriter& xml) : xml(xml) {}
    void open(const char* name, const QString& ns = kRam) { xml.writeStartElement(ns, QLatin1String(name)); }
    void close() { xml.writeEndElement(); }
    // A value; an empty text writes nothing.
    void value(const char* name, const QString& text, const char* attribute = nullptr, const QString& attribute_value = {})
    {
        // This lets callers pass optional fields untested. open() has no such check, so an
        // aggregate around an optional value needs its own test, or it would be left empty.
        if (text.trimmed().isEmpty())
            return;
        xml.writeStartElement(kRam, QLatin1String(name));
        if (attribute)
            xml.writeAttribute(QLatin1String(attribute), attribute_value);
        xml.writeCharacters(text.trimmed());
        xml.writeEndElement();
    }
    void udt(const char* name, const QString& text) { xml.writeTextElement(kUdt, QLatin1String(name), text); }
    // A date in the form 102 (yyyyMMdd), as udt or qdt.
    void date(const char* name, const QDate& date, const QString& ns = kUdt)
    {
        // Tested before the wrapper is opened, so an invalid date leaves no empty element behind.
        if (!date.isValid())
            return;
        open(name);
        // Only this inner element changes namespace with `ns`; the wrapper around it stays in ram.
        xml.writeStartElement(ns, QStringLiteral("DateTimeString"));
        xml.writeAttribute(QStringLiteral("format"), QStringLiteral("102"));
        xml.writeCharacters(date.toString(QStringLiteral("yyyyMMdd")));
        xml.writeEndElement();
        close();
    }

private:
    // Not owned: the writer must outlive this object.
    QXmlStreamWriter& xml;
};

void write_address(CiiXml& cii, const Party& party)
{
    // The postcode stands before the street and the city because the schema's sequence has it
    // there.
    cii.open("PostalTradeAddress");
    cii.value("PostcodeCode", party.zip_code);
    cii.value("LineOne", address_line(party.address));
    cii.value("CityName", party.city);
    cii.value("CountryID", party.country_code.trimmed().toUpper());
    cii.close();
}

// What the write functions share. The invoice and the parties are references to cii_document's
// arguments, so a Document must not outlive that call.
struct Document {
    const Invoice& invoice;
    const Party& seller;
    const Party& buyer;
    EinvoiceProfile profile;
    DocumentMoney money;
    bool vat_ids; // false for an invoice outside the scope of VAT
    // A final invoice's advances, each deducted by a line of its net amount at
    // each rate, so that the VAT breakdown is what remains.
    Settlement settled;
    // The one way from minor units to text: 12345 in a currency of two decimals becomes 123.45.
    QString amount(long long minor) const { return money.money(minor).fixed(); }
};

QString type_code(const Invoice& invoice)
{
    // A final invoice that deducts advances is a 380 too. The kind is not checked here: a proforma
    // would also come out as 380, and it is einvoice_gaps that refuses it beforehand.
    switch (invoice.kind) {
    case DocumentKind::AdvanceInvoice: return QStringLiteral("386");
    case DocumentKind::CreditNote: return QStringLiteral("381");
    default: return QStringLiteral("380");
    }
}

void write_context(CiiXml& cii, const Document& d)
{
    cii.open("ExchangedDocumentContext", kRsm);
    // A profile without a process identifier leaves out the whole parameter, not just its ID.
    if (!profile_id(d.profile).isEmpty()) {
        cii.open("BusinessProcessSpecifiedDocumentContextParameter");
        cii.value("ID", profile_id(d.profile));
        cii.close();
    }
    cii.open("GuidelineSpecifiedDocumentContextParameter");
    cii.value("ID", customization_id(d.profile));
    cii.close();
    cii.close();

    cii.open("ExchangedDocument", kRsm);
    cii.value("ID", d.invoice.number);
    cii.value("TypeCode", type_code(d.invoice));
    cii.date("IssueDateTime", d.invoice.invoice_date);
    // A credit note's reason, a note whose subject is the reason (BT-21, UNTDID 4451 ACD).
    if (d.invoice.kind == DocumentKind::CreditNote && !d.invoice.correction_reason.trimmed().isEmpty()) {
        cii.open("IncludedNote");
        // simplified() turns line breaks and runs of blanks into single spaces; the notes below
        // keep their inner line breaks.
        cii.value("Content", d.invoice.correction_reason.simplified());
        cii.value("SubjectCode", QStringLiteral("ACD"));
        cii.close();
    }
    for (const QString& text : {d.invoice.notes, d.invoice.legal_clauses}) {
        if (text.trimmed().isEmpty())
            continue;
        cii.open("IncludedNote");
        cii.value("Content", text);
        cii.close();
    }
    cii.close();
}

// The line's VAT: its category, and its rate but outside the scope of VAT (BR-O-05).
void write_line_tax(CiiXml& cii, const InvoiceLine& line)
{
    const QString category = vat_category(line);
    cii.open("ApplicableTradeTax");
    cii.value("TypeCode", QStringLiteral("VAT"));
    cii.value("CategoryCode", category);
    if (category != QLatin1String("O"))
        cii.value("RateApplicablePercent", percent_text(line.tax));
    cii.close();
}

void write_line(CiiXml& cii, const Document& d, size_t index)
{
    // The same index reads the line and its amounts, so totals.lines must run parallel to
    // invoice.lines. The LineID counts from 1, as the line numbers of einvoice_gaps do.
    const InvoiceLine& line = d.invoice.lines[index];
    cii.open("IncludedSupplyChainTradeLineItem");
    cii.open("AssociatedDocumentLineDocument");
    cii.value("LineID", QString::number(index + 1));
    cii.close();
    cii.open("SpecifiedTradeProduct");
    cii.value("Name", line.name);
    cii.value("Description", line.description);
    cii.close();
    cii.open("SpecifiedLineTradeAgreement");
    // The discount as a price discount: net price = gross price − discount per unit.
    if (line.discount > 0) {
        // A price of 100 with a 10 % discount gives a gross price of 100, an allowance of 10 and a
        // net price of 90. The indicator "false" marks the amount as an allowance; "true" would
        // make it a charge.
        cii.open("GrossPriceProductTradePrice");
        cii.value("ChargeAmount", gross_price_text(line));
        cii.open("AppliedTradeAllowanceCharge");
        cii.open("ChargeIndicator");
        cii.udt("Indicator", QStringLiteral("false"));
        cii.close();
        cii.value("ActualAmount", price_discount_text(line));
        cii.close();
        cii.close();
    }
    cii.open("NetPriceProductTradePrice");
    cii.value("ChargeAmount", net_price_text(line));
    cii.close();
    cii.close();
    cii.open("SpecifiedLineTradeDelivery");
    cii.value("BilledQuantity", quantity_text(line.quantity), "unitCode", line_unit_code(line));
    cii.close();
    cii.open("SpecifiedLineTradeSettlement");
    write_line_tax(cii, line);
    cii.open("SpecifiedTradeSettlementLineMonetarySummation");
    // Taken from the document's totals, not multiplied again from the texts above, so that the
    // lines add up to the subtotal written in the summation.
    cii.value("LineTotalAmount", d.amount(d.money.totals.lines[index].base));
    cii.close();
    cii.close();
    cii.close();
}

// An advance's net amount at one rate, taken off: quantity −1 at that net
// price, named after the advance invoice.
void write_advance_line(CiiXml& cii, const Document& d, size_t id, const DeductedPart& part)
{
    // part.group counts in settled.remaining and part.advance in invoice.advances, so the
    // settlement must come from this same invoice, its advances unchanged.
    const TaxGroup& group = d.settled.remaining[part.group];
    cii.open("IncludedSupplyChainTradeLineItem");
    cii.open("AssociatedDocumentLineDocument");
    cii.value("LineID", QString::number(id));
    cii.close();
    cii.open("SpecifiedTradeProduct");
    cii.value("Name", advance_line_name(d.invoice, d.invoice.advances[part.advance]));
    cii.close();
    cii.open("SpecifiedLineTradeAgreement");
    cii.open("NetPriceProductTradePrice");
    // The price stays positive, since EN 16931 allows no negative net price, and the quantity
    // carries the sign. An advance of 500 net gives price 500, quantity −1 and a line total of
    // −500.
    cii.value("ChargeAmount", d.amount(part.base));
    cii.close();
    cii.close();
    cii.open("SpecifiedLineTradeDelivery");
    cii.value("BilledQuantity", QStringLiteral("-1"), "unitCode", QStringLiteral("C62"));
    cii.close();
    cii.open("SpecifiedLineTradeSettlement");
    cii.open("ApplicableTradeTax");
    cii.value("TypeCode", QStringLiteral("VAT"));
    cii.value("CategoryCode", group.category);
    if (group.category != QLatin1String("O"))
        cii.value("RateApplicablePercent", percent_text(group.rate));
    cii.close();
    cii.open("SpecifiedTradeSettlementLineMonetarySummation");
    cii.value("LineTotalAmount", d.amount(-part.base));
    cii.close();
    cii.close();
    cii.close();
}

// Seller and buyer are told apart by address, not by content, so `party` must be d.seller or
// d.buyer itself; a copy would count as neither and lose its tax number within VAT.
void write_party(CiiXml& cii, const char* element, const Party& party, const Document& d)
{
    cii.open(element);
    // Outside the scope of VAT the tax number identifies the party; so does a buyer's tax number.
    const bool buyer_number = &party == &d.buyer && vat_identifier(party.tax_id, party.country_code).isEmpty();
    // Within VAT this concerns only a buyer whose tax number gives no VAT identifier; a seller's
    // is written further down as a tax registration.
    if (!d.vat_ids || buyer_number)
        cii.value("ID", party.tax_id);
    cii.value("Name", legal_name_of(party));
    if (!party.registration_number.trimmed().isEmpty()) {
        cii.open("SpecifiedLegalOrganization");
        cii.value("ID", party.registration_number);
        cii.close();
    }
    // The three texts are joined only to learn whether one of them is filled. The name needs no
    // further test, but phone and e-mail each have an aggregate of their own and do.
    if (!(party.contact_name + party.phone + party.email).trimmed().isEmpty()) {
        cii.open("DefinedTradeContact");
        cii.value("PersonName", party.contact_name);
        if (!party.phone.trimmed().isEmpty()) {
            cii.open("TelephoneUniversalCommunication");
            cii.value("CompleteNumber", party.phone);
            cii.close();
        }
        if (!party.email.trimmed().isEmpty()) {
            cii.open("EmailURIUniversalCommunication");
            cii.value("URIID", party.email);
            cii.close();
        }
        cii.close();
    }
    write_address(cii, party);
    // The electronic address: the e-mail that reaches the party.
    if (!party.email.trimmed().isEmpty()) {
        cii.open("URIUniversalCommunication");
        cii.value("URIID", party.email, "schemeID", QStringLiteral("EM"));
        cii.close();
    }
    const QString vat_id = vat_identifier(party.tax_id, party.country_code);
    // For an invoice outside the scope of VAT neither registration is written, since the tax
    // number already stands as the party's ID.
    if (d.vat_ids && !vat_id.isEmpty()) {
        cii.open("SpecifiedTaxRegistration");
        cii.value("ID", vat_id, "schemeID", QStringLiteral("VA"));
        cii.close();
    }
    // The seller's tax number (BT-32, scheme FC), never passed off as a VAT number.
    const QString tax_number = &party == &d.seller && d.vat_ids ? tax_registration_of(party) : QString();
    if (!tax_number.isEmpty()) {
        cii.open("SpecifiedTaxRegistration");
        cii.value("ID", tax_number, "schemeID", QStringLiteral("FC"));
        cii.close();
    }
    cii.close();
}

void write_agreement(CiiXml& cii, const Document& d)
{
    cii.open("ApplicableHeaderTradeAgreement");
    cii.value("BuyerReference", d.buyer.buyer_reference);
    write_party(cii, "SellerTradeParty", d.seller, d);
    write_party(cii, "BuyerTradeParty", d.buyer, d);
    cii.close();
    // Opened unconditionally, because the schema requires the delivery element even when nothing
    // stands in it.
    cii.open("ApplicableHeaderTradeDelivery");
    const Invoice& invoice = d.invoice;
    // An intra-EU supply names the buyer's address as where the goods went, and its date.
    const bool intra_community = has_intra_community_supply(invoice.lines);
    if (intra_community && !d.buyer.country_code.trimmed().isEmpty()) {
        cii.open("ShipToTradeParty");
        write_address(cii, d.buyer);
        cii.close();
    }
    // An advance invoice or a credit note gives its transaction date only when it has an intra-EU
    // supply.
    if ((invoice.kind == DocumentKind::Invoice || intra_community) && invoice.transaction_date.isValid()) {
        cii.open("ActualDeliverySupplyChainEvent");
        cii.date("OccurrenceDateTime", invoice.transaction_date);
        cii.close();
    }
    cii.close();
}

void write_payment_means(CiiXml& cii, const Document& d)
{
    const QString account = d.seller.bank_account.trimmed();
    // Without an account there are no payment means at all; write_settlement leaves out the
    // payment reference by the same test, and the two should stay in step.
    if (account.isEmpty())
        return;
    const std::optional<QString> iban = payment_codes::iban(account);
    cii.open("SpecifiedTradeSettlementPaymentMeans");
    // 58 SEPA credit transfer; 30 any other credit transfer.
    cii.value("TypeCode", iban ? QStringLiteral("58") : QStringLiteral("30"));
    cii.open("PayeePartyCreditorFinancialAccount");
    // D16B's order: IBAN, the account's name, any other account number.
    if (iban)
        cii.value("IBANID", *iban);
    cii.value("AccountName", d.seller.name);
    // An account that is no IBAN goes out with its spaces removed: "123 456" becomes "123456".
    if (!iban)
        cii.value("ProprietaryID", QString(account).remove(' '));
    cii.close();
    if (!d.seller.swift.trimmed().isEmpty()) {
        cii.open("PayeeSpecifiedCreditorFinancialInstitution");
        cii.value("BICID", d.seller.swift.trimmed().remove(' '));
        cii.close();
    }
    cii.close();
}

void write_breakdown(CiiXml& cii, const Document& d)
{
    const MoneyTotals& totals = d.money.totals;
    // With itemised advances the groups are what remains after the deductions, to match the
    // negative lines; otherwise they are reckoned from the invoice's own lines. The choice yields
    // a vector of its own, which lives as long as the loop.
    for (const TaxGroup& group : d.settled.itemised ? d.settled.remaining : tax_groups(d.invoice.lines, totals)) {
        cii.open("ApplicableTradeTax");
        cii.value("CalculatedAmount", d.amount(group.tax));
        cii.value("TypeCode", QStringLiteral("VAT"));
        // The reason and its code share one condition but are written apart, because the schema
        // puts the basis amount and the category between them.
        if (needs_exemption_reason(group.category))
            cii.value("ExemptionReason", group.reason);
        cii.value("BasisAmount", d.amount(group.base));
        cii.value("CategoryCode", group.category);
        if (needs_exemption_reason(group.category))
            cii.value("ExemptionReasonCode", listed_exemption_code(group.reason_code));
        // Outside the scope of VAT there is no rate; XRechnung asks one all the same (BR-DE-14): 0.
        if (group.category != QLatin1String("O"))
            cii.value("RateApplicablePercent", percent_text(group.rate));
        else if (d.profile == EinvoiceProfile::XRechnung)
            cii.value("RateApplicablePercent", QStringLiteral("0"));
        cii.close();
    }
}

void write_settlement(CiiXml& cii, const Document& d)
{
    const Invoice& invoice = d.invoice;
    const MoneyTotals& totals = d.money.totals;
    cii.open("ApplicableHeaderTradeSettlement");
    if (!d.seller.bank_account.trimmed().isEmpty())
        cii.value("PaymentReference", invoice.number);
    cii.value("InvoiceCurrencyCode", invoice.currency);
    write_payment_means(cii, d);
    write_breakdown(cii, d);
    if (invoice.due_date.isValid()) {
        cii.open("SpecifiedTradePaymentTerms");
        cii.date("DueDateDateTime", invoice.due_date);
        cii.close();
    }
    cii.open("SpecifiedTradeSettlementHeaderMonetarySummation");
    // Take a supply of 1000 net and 200 VAT with an advance of 300 net and 60 VAT. Itemised, the
    // totals are 700, 140 and 840 with no prepaid amount; otherwise they are 1000, 200 and 1200
    // with 360 prepaid. Either way 840 is payable.
    const bool by_lines = d.settled.itemised;
    cii.value("LineTotalAmount", d.amount(by_lines ? d.settled.base : totals.subtotal));
    // Equal to the line total, since no allowances or charges are written at document level.
    cii.value("TaxBasisTotalAmount", d.amount(by_lines ? d.settled.base : totals.subtotal));
    cii.value("TaxTotalAmount", d.amount(by_lines ? d.settled.tax : totals.tax), "currencyID", invoice.currency);
    cii.value("GrandTotalAmount", d.amount(by_lines ? d.settled.total : totals.total));
    // Itemised advances are already taken off by their lines; a prepaid amount as well would
    // deduct them twice.
    if (d.money.advances != 0 && !by_lines)
        cii.value("TotalPrepaidAmount", d.amount(d.money.advances));
    cii.value("DuePayableAmount", d.amount(d.money.payable()));
    cii.close();
    // A credit note names the invoice it corrects; a final invoice its first advance invoice
    // (D16B holds one preceding invoice).
    const QString number = invoice.kind == DocumentKind::CreditNote ? invoice.based_on
                           : invoice.advances.empty()              ? QString()
                                                                   : invoice.advances.front().number;
    const QDate date = invoice.kind == DocumentKind::CreditNote ? invoice.based_on_date
                       : invoice.advances.empty()              ? QDate()
                                                               : invoice.advances.front().date;
    // Without a number the date is dropped too, as it has nothing to refer to.
    if (!number.trimmed().isEmpty()) {
        cii.open("InvoiceReferencedDocument");
        cii.value("IssuerAssignedID", number);
        // This date takes its inner element from qdt, unlike the others here, which use udt.
        cii.date("FormattedIssueDateTime", date, kQdt);
        cii.close();
    }
    cii.close();
}

} // namespace

QByteArray cii_document(const Invoice& invoice, const Party& seller, const Party& buyer, EinvoiceProfile profile)
{
    // One line within VAT is enough to make this true, and an invoice without lines leaves it
    // false. Mixing both sorts of line is something einvoice_gaps reports, not this function.
    bool vat_ids = false;
    for (const InvoiceLine& line : invoice.lines)
        vat_ids |= vat_category(line) != QLatin1String("O");
    const DocumentMoney money = document_money(invoice);
    // The settlement is reckoned from the same totals the document carries, so the figures before
    // and after the advances share one rounding.
    const Document d{invoice, seller, buyer, profile, money, vat_ids, advance_settlement(invoice, money.totals)};

    // Written into a string and encoded once: a device's writes cost more than the XML.
    QString text;
    // A rough guess to spare reallocations, not a limit: ten lines reserve 1024 + 12000 = 13024
    // characters, and the string still grows when needed.
    text.reserve(1024 + int(invoice.lines.size()) * 1200);
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    // Declared before the root element is started, so all four prefixes land on the root and hold
    // for everything inside it.
    xml.writeNamespace(kRsm, QStringLiteral("rsm"));
    xml.writeNamespace(kRam, QStringLiteral("ram"));
    xml.writeNamespace(kUdt, QStringLiteral("udt"));
    xml.writeNamespace(kQdt, QStringLiteral("qdt"));
    xml.writeStartElement(kRsm, QStringLiteral("CrossIndustryInvoice"));
    CiiXml cii(xml);
    write_context(cii, d);
    cii.open("SupplyChainTradeTransaction", kRsm);
    for (size_t i = 0; i < invoice.lines.size(); ++i)
        write_line(cii, d, i);
    if (d.settled.itemised)
        for (size_t i = 0; i < d.settled.deducted.size(); ++i)
            write_advance_line(cii, d, invoice.lines.size() + i + 1, d.settled.deducted[i]);
    write_agreement(cii, d);
    write_settlement(cii, d);
    cii.close();
    xml.writeEndElement();
    xml.writeEndDocument();
    // The declaration a string leaves without its encoding: UTF-8, as the bytes are.
    const int declared = text.indexOf(QLatin1String("?>"));
    // The text is inserted just before the end of the declaration, and only when no encoding is
    // named there already, so it cannot appear twice.
    if (text.startsWith(QLatin1String("<?xml")) && declared > 0 && !text.left(declared).contains(QLatin1String("encoding")))
        text.insert(declared, QStringLiteral(" encoding=\"UTF-8\""));
    return text.toUtf8();
}
