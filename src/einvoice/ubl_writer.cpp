/*
 * Writes one issued document as a UBL Invoice or CreditNote. ubl_document first computes the money
 * and the settlement of advances, gathers them with the invoice and parties in a Document, and
 * hands that to the write functions one after another. UBL's schemas fix the order of elements, so
 * the order of these calls, and of the lines within them, is part of the format. Absent values
 * need no test in most places, because UblXml::value leaves out an element whose text is empty.
 * Whether advances come off by lines or as a prepaid total is decided in one place,
 * settles_by_lines, and the tax, total and line parts must all follow it.
 */
#include "einvoice/ubl_writer.h"

#include "einvoice/exemption_codes.h"
#include "einvoice/ubl_figures.h"
#include "einvoice/ubl_parties.h"
#include "einvoice/ubl_xml.h"
#include "invoice/advance_settlement.h"
#include "invoice/document_money.h"
#include "invoice/invoice_items.h"
#include "invoice/payment_codes.h"

#include <QXmlStreamWriter>

namespace {

const QString kInvoiceNs = UblXml::schema("Invoice");
const QString kCreditNoteNs = UblXml::schema("CreditNote");

// An invalid date gives an empty text, so its element is left out rather than written blank.
QString date_text(const QDate& date) { return date.isValid() ? date.toString(Qt::ISODate) : QString(); }

// What the write functions share for one document. It refers to the invoice and parties without
// owning them, so they must outlive it, and ubl_document fills it by position, so the order of the
// members matters.
struct Document {
    const Invoice& invoice;
    const Party& seller;
    const Party& buyer;
    EinvoiceProfile profile;
    // The totals in here have one entry per invoice line, in the same order; write_line relies on
    // that.
    DocumentMoney money;
    bool credit_note;
    bool vat_ids; // false for an invoice outside the scope of VAT
    // A final invoice's advances, each deducted by a line of its net amount at
    // each rate, so that the VAT breakdown is what remains (SEF: by their totals).
    Settlement settled;
    // The tax breakdown, the monetary total and the extra lines must all ask this same question.
    // If one of them answered differently, an advance would be deducted twice or not at all, and
    // the sums would no longer agree.
    bool settles_by_lines() const { return settled.itemised && profile != EinvoiceProfile::Sef; }
};

// Must agree with the root element: 381 belongs in a CreditNote, the other two in an Invoice. A
// final invoice is an ordinary 380.
QString type_code(const Invoice& invoice)
{
    switch (invoice.kind) {
    case DocumentKind::AdvanceInvoice: return QStringLiteral("386");
    case DocumentKind::CreditNote: return QStringLiteral("381");
    default: return QStringLiteral("380");
    }
}

// SEF's VAT point: the delivery date for an invoice, the payment for an advance, else the issue date.
QString vat_point_code(const Invoice& invoice)
{
    switch (invoice.kind) {
    case DocumentKind::AdvanceInvoice: return QStringLiteral("432");
    case DocumentKind::Invoice: return QStringLiteral("35");
    default: return QStringLiteral("3");
    }
}

void write_header(UblXml& ubl, const Document& d)
{
    const Invoice& invoice = d.invoice;
    ubl.value("CustomizationID", customization_id(d.profile));
    ubl.value("ProfileID", profile_id(d.profile));
    ubl.value("ID", invoice.number);
    ubl.value("IssueDate", date_text(invoice.invoice_date));
    // UBL's CreditNote has no DueDate of its own; write_payment puts a credit note's due date into
    // PaymentMeans instead.
    if (!d.credit_note)
        ubl.value("DueDate", date_text(invoice.due_date));
    ubl.value(d.credit_note ? "CreditNoteTypeCode" : "InvoiceTypeCode", type_code(invoice));
    // A credit note's reason, a note of its own whose subject is the reason
    // (BT-21, UNTDID 4451 ACD).
    if (d.credit_note && !invoice.correction_reason.trimmed().isEmpty())
        ubl.value("Note", QStringLiteral("#ACD#") + invoice.correction_reason.simplified());
    // Notes and legal clauses share one Note, parted by a blank line. If both are blank the joined
    // text is empty and no Note appears.
    QStringList notes;
    for (const QString& text : {invoice.notes, invoice.legal_clauses})
        if (!text.trimmed().isEmpty())
            notes << text.trimmed();
    ubl.value("Note", notes.join(QStringLiteral("\n\n")));
    ubl.value("DocumentCurrencyCode", invoice.currency);
    ubl.value("BuyerReference", d.buyer.buyer_reference);
    // InvoicePeriod carries just the code of the VAT point here, and no dates.
    if (d.profile == EinvoiceProfile::Sef) {
        ubl.open("InvoicePeriod");
        ubl.value("DescriptionCode", vat_point_code(invoice));
        ubl.close();
    }
}

void write_reference(UblXml& ubl, const QString& number, const QDate& date)
{
    ubl.open("BillingReference");
    ubl.open("InvoiceDocumentReference");
    ubl.value("ID", number);
    ubl.value("IssueDate", date_text(date));
    ubl.close();
    ubl.close();
}

// A credit note names the invoice it corrects; a final invoice its advance invoices.
void write_references(UblXml& ubl, const Document& d)
{
    // A credit note refers to the one document it is based on and returns, so advances are not
    // listed for it.
    if (d.credit_note) {
        write_reference(ubl, d.invoice.based_on, d.invoice.based_on_date);
        return;
    }
    for (const AdvanceDeduction& advance : d.invoice.advances)
        write_reference(ubl, advance.number, advance.date);
}

void write_payment(UblXml& ubl, const Document& d)
{
    const Invoice& invoice = d.invoice;
    // An intra-EU supply names its date and the buyer's address as where the
    // goods went, in any kind of document.
    const bool intra_community = has_intra_community_supply(invoice.lines);
    // A credit note or an advance invoice names a delivery date only when it holds an intra-EU
    // supply.
    const bool supplied = !d.credit_note && invoice.kind != DocumentKind::AdvanceInvoice;
    if ((supplied || intra_community) && invoice.transaction_date.isValid()) {
        ubl.open("Delivery");
        ubl.value("ActualDeliveryDate", date_text(invoice.transaction_date));
        // Without a country code the location is left out as a whole, while the date stays.
        if (intra_community && !d.buyer.country_code.trimmed().isEmpty()) {
            ubl.open("DeliveryLocation");
            write_address(ubl, "Address", d.buyer);
            ubl.close();
        }
        ubl.close();
    }
    const QString account = d.seller.bank_account.trimmed();
    // Delivery is already closed and PaymentMeans not yet opened, so returning here leaves the
    // elements balanced.
    if (account.isEmpty())
        return;
    const std::optional<QString> iban = payment_codes::iban(account);
    // SEF gets code 30 even for an IBAN.
    const bool sepa = d.profile != EinvoiceProfile::Sef && iban.has_value();
    ubl.open("PaymentMeans");
    // 58 SEPA credit transfer; 30 any other credit transfer.
    ubl.value("PaymentMeansCode", sepa ? QStringLiteral("58") : QStringLiteral("30"));
    // The counterpart of DueDate in write_header, which a credit note cannot carry.
    if (d.credit_note)
        ubl.value("PaymentDueDate", date_text(invoice.due_date));
    if (d.profile == EinvoiceProfile::Sef) {
        const QString reference = model97_reference(invoice.number);
        // A number that yields no reference must give a wholly empty text; the "(mod97) " mark
        // alone would otherwise be written as a payment reference.
        ubl.value("PaymentID", reference.isEmpty() ? QString() : QStringLiteral("(mod97) ") + reference);
    } else {
        ubl.value("PaymentID", invoice.number);
    }
    ubl.open("PayeeFinancialAccount");
    // An account that is no IBAN is written as typed, without its spaces.
    ubl.value("ID", iban ? *iban : QString(account).remove(' '));
    ubl.value("Name", d.seller.name);
    if (!d.seller.swift.trimmed().isEmpty()) {
        ubl.open("FinancialInstitutionBranch");
        ubl.value("ID", d.seller.swift.trimmed().remove(' '));
        ubl.close();
    }
    ubl.close();
    ubl.close();
}

// Outside the scope of VAT a line has no rate (BR-O-05); XRechnung's
// breakdown has one all the same (BR-DE-14): 0.
void write_tax_category(UblXml& ubl, const char* element, const QString& category, double rate, bool rate_of_o = false)
{
    // The element stays open on return. The caller may add exemption reasons, then must call
    // write_tax_scheme and close it, because UBL wants the reasons after the rate and before
    // TaxScheme.
    ubl.open(element);
    ubl.value("ID", category);
    if (category != QLatin1String("O"))
        ubl.value("Percent", percent_text(rate));
    else if (rate_of_o)
        ubl.value("Percent", QStringLiteral("0"));
}

void write_tax_scheme(UblXml& ubl)
{
    ubl.open("TaxScheme");
    ubl.value("ID", QStringLiteral("VAT"));
    ubl.close();
}

void write_tax_total(UblXml& ubl, const Document& d)
{
    const MoneyTotals& totals = d.money.totals;
    ubl.open("TaxTotal");
    // The total and the groups below come from the same source, so that the groups add up to it.
    // With advances taken off by lines that is what remains: 1000.00 at 19 % less an advance of
    // 300.00 leaves a base of 700.00 and a tax of 133.00.
    ubl.amount("TaxAmount", totals.money(d.settles_by_lines() ? d.settled.tax : totals.tax));
    for (const TaxGroup& group : d.settles_by_lines() ? d.settled.remaining : tax_groups(d.invoice.lines, totals)) {
        ubl.open("TaxSubtotal");
        ubl.amount("TaxableAmount", totals.money(group.base));
        ubl.amount("TaxAmount", totals.money(group.tax));
        // Germany's rules want the rate of every breakdown (BR-DE-14, DE-R-014).
        const bool german = d.profile == EinvoiceProfile::XRechnung
                            || (d.profile == EinvoiceProfile::Peppol && peppol_german_rules(d.seller));
        write_tax_category(ubl, "TaxCategory", group.category, group.rate, german);
        // Goes into the TaxCategory that write_tax_category left open.
        if (needs_exemption_reason(group.category)) {
            ubl.value("TaxExemptionReasonCode", listed_exemption_code(group.reason_code));
            ubl.value("TaxExemptionReason", group.reason);
        }
        write_tax_scheme(ubl);
        ubl.close(); // TaxCategory
        ubl.close();
    }
    ubl.close();
}

void write_monetary_total(UblXml& ubl, const Document& d)
{
    const MoneyTotals& totals = d.money.totals;
    // Two ways to the same payable amount. For 1000.00 at 19 % with 300.00 net advanced, by lines
    // the base is 700.00 and the total 833.00; by totals they are 1000.00 and 1190.00, with 357.00
    // prepaid. Both leave 833.00 to pay.
    const bool by_lines = d.settles_by_lines();
    ubl.open("LegalMonetaryTotal");
    ubl.amount("LineExtensionAmount", totals.money(by_lines ? d.settled.base : totals.subtotal));
    ubl.amount("TaxExclusiveAmount", totals.money(by_lines ? d.settled.base : totals.subtotal));
    ubl.amount("TaxInclusiveAmount", totals.money(by_lines ? d.settled.total : totals.total));
    // By lines the advances are already inside the sums above, so a prepaid amount would take them
    // off a second time.
    if (d.money.advances != 0 && !by_lines)
        ubl.amount("PrepaidAmount", totals.money(d.money.advances));
    ubl.amount("PayableAmount", totals.money(d.money.payable()));
    ubl.close();
}

// An advance's net amount at one rate, taken off: quantity −1 at that net
// price, named after the advance invoice (which BillingReference names too).
void write_advance_line(UblXml& ubl, const Document& d, size_t id, const DeductedPart& part)
{
    const MoneyTotals& totals = d.money.totals;
    // A part holds indexes, not copies: group points into settled.remaining and advance into
    // invoice.advances. Neither list may be reordered between the settlement and this call.
    const TaxGroup& group = d.settled.remaining[part.group];
    ubl.open("InvoiceLine");
    ubl.value("ID", QString::number(id));
    ubl.value("InvoicedQuantity", QStringLiteral("-1"), "unitCode", QStringLiteral("C62"));
    ubl.amount("LineExtensionAmount", totals.money(-part.base));
    ubl.open("Item");
    ubl.value("Name", advance_line_name(d.invoice, d.invoice.advances[part.advance]));
    write_tax_category(ubl, "ClassifiedTaxCategory", group.category, group.rate);
    write_tax_scheme(ubl);
    ubl.close(); // ClassifiedTaxCategory
    ubl.close(); // Item
    ubl.open("Price");
    // EN 16931 forbids a negative item price (BR-27), so the quantity carries the sign: −1 ×
    // 300.00 gives the line amount −300.00.
    ubl.amount("PriceAmount", totals.money(part.base));
    ubl.close();
    ubl.close();
}

void write_line(UblXml& ubl, const Document& d, size_t index)
{
    const InvoiceLine& line = d.invoice.lines[index];
    const MoneyTotals& totals = d.money.totals;
    ubl.open(d.credit_note ? "CreditNoteLine" : "InvoiceLine");
    // Numbered from 1; the advance lines carry on from the last of these.
    ubl.value("ID", QString::number(index + 1));
    ubl.value(d.credit_note ? "CreditedQuantity" : "InvoicedQuantity", quantity_text(line.quantity), "unitCode",
        line_unit_code(line));
    // Taken from the totals instead of being multiplied out here, so the line amounts follow the
    // same rounding as the document's sums.
    ubl.amount("LineExtensionAmount", totals.money(totals.lines[index].base));
    ubl.open("Item");
    ubl.value("Description", line.description);
    ubl.value("Name", line.name);
    // The rate_of_o argument stays false, so a line outside the scope of VAT has no Percent even
    // where the breakdown has one.
    write_tax_category(ubl, "ClassifiedTaxCategory", vat_category(line), line.tax);
    write_tax_scheme(ubl);
    ubl.close(); // ClassifiedTaxCategory
    ubl.close(); // Item
    ubl.open("Price");
    // Not rounded to cents, since a discount in tenths of a percent can need up to five decimals.
    ubl.amount("PriceAmount", net_price_text(line));
    // The discount as a price discount: net price = gross price − discount per unit.
    if (line.discount > 0) {
        ubl.open("AllowanceCharge");
        // False marks an allowance, which lowers the price; true would mark a charge.
        ubl.value("ChargeIndicator", QStringLiteral("false"));
        ubl.amount("Amount", price_discount_text(line));
        ubl.amount("BaseAmount", gross_price_text(line));
        ubl.close();
    }
    ubl.close();
    ubl.close();
}

} // namespace

QByteArray ubl_document(const Invoice& invoice, const Party& seller, const Party& buyer, EinvoiceProfile profile)
{
    const bool credit_note = invoice.kind == DocumentKind::CreditNote;
    // One line in a category other than O is enough for the parties' VAT identifiers to be
    // written; with no lines at all the flag stays false.
    bool vat_ids = false;
    for (const InvoiceLine& line : invoice.lines)
        vat_ids |= vat_category(line) != QLatin1String("O");
    // Comes before the Document because advance_settlement works from these totals.
    const DocumentMoney money = document_money(invoice);
    const Document d{invoice, seller, buyer, profile, money, credit_note, vat_ids,
                     advance_settlement(invoice, money.totals)};

    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(credit_note ? kCreditNoteNs : kInvoiceNs);
    xml.writeNamespace(UblXml::cac, QStringLiteral("cac"));
    xml.writeNamespace(UblXml::cbc, QStringLiteral("cbc"));
    xml.writeStartElement(credit_note ? kCreditNoteNs : kInvoiceNs,
        credit_note ? QStringLiteral("CreditNote") : QStringLiteral("Invoice"));
    UblXml ubl(xml, invoice.currency);
    // From here to the lines the calls follow the sequence of UBL's schema; swapping two of them
    // makes the document invalid.
    write_header(ubl, d);
    write_references(ubl, d);
    write_seller(ubl, seller, profile, vat_ids);
    write_buyer(ubl, buyer, profile, vat_ids);
    write_payment(ubl, d);
    write_tax_total(ubl, d);
    write_monetary_total(ubl, d);
    for (size_t i = 0; i < invoice.lines.size(); ++i)
        write_line(ubl, d, i);
    // Advance lines follow the invoice's own and continue their numbers: after three lines, the
    // first deduction has the ID 4.
    if (d.settles_by_lines())
        for (size_t i = 0; i < d.settled.deducted.size(); ++i)
            write_advance_line(ubl, d, invoice.lines.size() + i + 1, d.settled.deducted[i]);
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}
