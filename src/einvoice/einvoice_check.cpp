#include "einvoice/einvoice_check.h"

#include "invoice/document_kind.h"

#include "core/decimal.h"
#include "einvoice/exemption_codes.h"
#include "einvoice/ubl_figures.h"
#include "invoice/advance_settlement.h"
#include "invoice/invoice_totals.h"
#include "locale/simple_translator.h"
#include "locale/unit_codes.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

namespace {

bool blank(const QString& text) { return text.trimmed().isEmpty(); }

class Gaps {
public:
    void need(bool present, const char* key, int line = 0)
    {
        const EinvoiceGap gap{QString::fromLatin1(key), line};
        if (!present && std::find(list.begin(), list.end(), gap) == list.end())
            list.push_back(gap);
    }
    std::vector<EinvoiceGap> list;
};

void check_parties(Gaps& gaps, const Party& seller, const Party& buyer)
{
    gaps.need(!blank(seller.name), "einvoice.seller_name");
    gaps.need(!blank(seller.country_code), "einvoice.seller_country");
    gaps.need(!blank(legal_name_of(buyer)), "einvoice.buyer_name");
    gaps.need(!blank(buyer.country_code), "einvoice.buyer_country");
}

// Why a category without VAT is charged none: one VAT breakdown per category
// (BR-E-01, BR-AE-01, BR-O-01) gives one reason, the first of its lines' (as
// tax_groups takes it), so that reason is what must be there and be listed.
void check_exemption(Gaps& gaps, const Invoice& invoice, EinvoiceProfile profile, const QString& category)
{
    int first = 0, given = 0;
    for (size_t i = 0; i < invoice.lines.size() && given == 0; ++i) {
        const InvoiceLine& line = invoice.lines[i];
        if (vat_category(line) != category)
            continue;
        if (first == 0)
            first = int(i) + 1;
        if (!blank(line.exemption_reason) || !blank(line.exemption_code))
            given = int(i) + 1;
    }
    if (first == 0)
        return;
    gaps.need(given > 0, "einvoice.exemption_reason", first);
    const QString code = given > 0 ? invoice.lines[size_t(given - 1)].exemption_code : QString();
    if (profile == EinvoiceProfile::Sef)
        gaps.need(!blank(code), "einvoice.sef_exemption_code", given > 0 ? given : first);
    // A code the format's list does not hold for the category (BR-CL-22; SEF's own list).
    if (!blank(code))
        gaps.need(exemption_code_fits(profile, category, code), "einvoice.exemption_code_unknown", given);
}

// The VAT categories of the lines, and what each asks of the parties.
void check_lines(Gaps& gaps, const Invoice& invoice, const Party& seller, const Party& buyer, EinvoiceProfile profile)
{
    gaps.need(!invoice.lines.empty(), "einvoice.no_lines");
    bool outside_scope = false, inside_scope = false, reverse_charge = false;
    for (size_t i = 0; i < invoice.lines.size(); ++i) {
        const InvoiceLine& line = invoice.lines[i];
        const int number = int(i) + 1;
        const QString category = vat_category(line);
        gaps.need(!category.isEmpty(), "einvoice.line_category", number);
        // UN/ECE Recommendation 20 or 21 (BR-CL-23).
        gaps.need(is_unit_code(line_unit_code(line)), "einvoice.unit_code", number);
        // Serbia's rates.
        if (profile == EinvoiceProfile::Sef && category == QLatin1String("S"))
            gaps.need(line.tax == 10 || line.tax == 20, "einvoice.sef_rate", number);
        (category == QLatin1String("O") ? outside_scope : inside_scope) = true;
        reverse_charge |= category == QLatin1String("AE") || category == QLatin1String("K");
    }
    for (const QString& category : {QStringLiteral("E"), QStringLiteral("AE"), QStringLiteral("K"), QStringLiteral("O")})
        check_exemption(gaps, invoice, profile, category);
    // Outside the scope of VAT is invoiced alone, without VAT identifiers.
    gaps.need(!(outside_scope && inside_scope), "einvoice.outside_scope_mixed");
    // Within VAT the seller's VAT number; outside it, some number that identifies the seller.
    gaps.need(!blank(seller.tax_id) || !blank(seller.tax_number) || (!inside_scope && !blank(seller.registration_number)),
              "einvoice.seller_vat_id");
    // A reverse charge names the buyer's VAT number (BR-AE-02), not another tax number.
    if (reverse_charge)
        gaps.need(!vat_identifier(buyer.tax_id, buyer.country_code).isEmpty()
                      || (profile == EinvoiceProfile::Sef && !serbian_pib(buyer.tax_id).isEmpty()),
                  "einvoice.buyer_vat_id");
}

// BR-CO-17 as the rules reckon it: |tax| − 1 < round(|base| × rate / 100, 2
// decimals) < |tax| + 1, in currency units. Each rate's VAT rounded once always
// holds; a document issued by the per-line rule holds unless hundreds of its
// lines at one rate drifted a whole unit. Amounts have at most two decimals (BR-DEC).
void check_figures(Gaps& gaps, const Invoice& invoice)
{
    const MoneyTotals money = money_totals(invoice);
    gaps.need(money.places <= 2, "einvoice.currency_decimals");
    if (money.places > 2)
        return;
    const long long hundredths = decimal::power_of_ten(2 - money.places); // of a unit, per minor unit
    // A final invoice's breakdown is what remains after its advances: the
    // supply's VAT less theirs, a few minor units off its base's at most.
    std::vector<TaxGroup> groups = tax_groups(invoice.lines, money);
    if (const Settlement settled = advance_settlement(invoice, money); settled.itemised)
        groups.insert(groups.end(), settled.remaining.begin(), settled.remaining.end());
    for (const TaxGroup& group : groups) {
        const long long tenths = decimal::scaled(group.rate, 1).value_or(0);
        if (tenths == 0)
            continue; // BR-CO-17 asks nothing of a 0 % breakdown beyond its zero tax
        // |base| × tenths / 1000 in minor units is |base| × tenths × hundredths / 1000 hundredths;
        // XPath's round() takes halves up.
        const __int128 exact = static_cast<__int128>(std::llabs(group.base)) * tenths * hundredths;
        const long long rounded = static_cast<long long>((exact + 500) / 1000);
        const long long tax = std::llabs(group.tax) * hundredths;
        gaps.need(tax - 100 < rounded && rounded < tax + 100, "einvoice.tax_rounding");
    }
}

// What Germany asks of every e-invoice of a German seller (XRechnung's BR-DE
// rules, Peppol's DE-R rules): the seller's contact, both cities and postcodes,
// the payment instructions.
void check_german(Gaps& gaps, const Party& seller, const Party& buyer)
{
    gaps.need(!blank(seller.contact_name) && !blank(seller.phone) && !blank(seller.email),
        "einvoice.xrechnung_seller_contact");
    gaps.need(!blank(seller.city) && !blank(seller.zip_code), "einvoice.seller_city_zip");
    gaps.need(!blank(buyer.city) && !blank(buyer.zip_code), "einvoice.buyer_city_zip");
    gaps.need(!blank(seller.bank_account), "einvoice.seller_bank_account");
}

void check_xrechnung(Gaps& gaps, const Party& seller, const Party& buyer)
{
    gaps.need(!blank(buyer.buyer_reference), "einvoice.xrechnung_buyer_reference");
    check_german(gaps, seller, buyer);
    gaps.need(!blank(buyer.email), "einvoice.buyer_email");
}

// Peppol BIS Billing 3.0: an electronic address for both parties (PEPPOL-EN16931-R020,
// -R010) under a scheme of the EAS list (-CL008), the buyer's reference (-R003),
// each line's amount its quantity at its price within 0.02 (-R120), and
// Germany's rules for a German seller.
void check_peppol(Gaps& gaps, const Invoice& invoice, const Party& seller, const Party& buyer)
{
    gaps.need(peppol_endpoint(seller).has_value(), "einvoice.peppol_seller_endpoint");
    gaps.need(peppol_endpoint(buyer).has_value(), "einvoice.peppol_buyer_endpoint");
    gaps.need(!blank(buyer.buyer_reference), "einvoice.peppol_buyer_reference");
    if (peppol_german_rules(seller))
        check_german(gaps, seller, buyer);
    const MoneyTotals money = money_totals(invoice);
    for (size_t i = 0; i < invoice.lines.size(); ++i) {
        const InvoiceLine& line = invoice.lines[i];
        // q × p × (1000 − d) is in 10^-8 of a unit; the line's amount in minor units.
        const __int128 exact = __int128(decimal::scaled(line.quantity, 3).value_or(0))
                               * decimal::scaled(line.price, 2).value_or(0)
                               * (1000 - decimal::scaled(line.discount, 1).value_or(0));
        const __int128 written = __int128(money.lines[i].base) * decimal::power_of_ten(8 - money.places);
        const __int128 off = exact > written ? exact - written : written - exact;
        gaps.need(off <= 2000000, "einvoice.peppol_line_amount", int(i) + 1);
    }
}

void check_sef(Gaps& gaps, const Invoice& invoice, const Party& seller, const Party& buyer)
{
    gaps.need(!serbian_pib(seller.tax_id).isEmpty(), "einvoice.sef_seller_pib");
    gaps.need(!serbian_pib(buyer.tax_id).isEmpty(), "einvoice.sef_buyer_pib");
    // A Serbian legal entity is named by its registration number (BT-47) and
    // its postcode; a public-sector buyer by its JBKJS, five digits.
    static const QRegularExpression eight_digits(QStringLiteral("^\\d{8}$")), five_digits(QStringLiteral("^\\d{5}$"));
    if (buyer.country_code.trimmed().toUpper() == QLatin1String("RS")) {
        gaps.need(eight_digits.match(buyer.registration_number.trimmed()).hasMatch(),
                  "einvoice.sef_buyer_registration_number");
        gaps.need(!blank(buyer.zip_code), "einvoice.sef_buyer_zip");
    }
    if (!blank(buyer.public_funds_id))
        gaps.need(five_digits.match(buyer.public_funds_id.trimmed()).hasMatch(), "einvoice.sef_jbkjs");
    gaps.need(!blank(seller.registration_number), "einvoice.sef_registration_number");
    gaps.need(!blank(seller.bank_account), "einvoice.seller_bank_account");
    // Amounts in another currency need the tax in dinars at an exchange rate the invoice does not hold.
    gaps.need(invoice.currency == QLatin1String("RSD"), "einvoice.sef_currency");
    // Every document referred to with its date (RS-R-007).
    if (invoice.kind == DocumentKind::CreditNote)
        gaps.need(invoice.based_on_date.isValid(), "einvoice.credit_note_reference");
    for (const AdvanceDeduction& advance : invoice.advances)
        gaps.need(advance.date.isValid(), "einvoice.sef_advance_date");
}

} // namespace

std::vector<EinvoiceGap> einvoice_gaps(
    const Invoice& invoice, const Party& seller, const Party& buyer, EinvoiceProfile profile)
{
    Gaps gaps;
    if (invoice.kind == DocumentKind::Proforma) {
        gaps.need(false, "einvoice.proforma");
        return gaps.list;
    }
    if (!is_tax_document(invoice.kind)) {
        gaps.need(false, "einvoice.no_tax_document");
        return gaps.list;
    }
    gaps.need(!blank(invoice.number), "einvoice.no_number");
    gaps.need(invoice.invoice_date.isValid(), "einvoice.no_date");
    // What is to be paid needs a due date (BR-CO-25); a credit note, which the
    // seller pays, names the invoice it corrects (Art. 219 of the VAT Directive).
    if (invoice.kind == DocumentKind::CreditNote) {
        gaps.need(!blank(invoice.based_on), "einvoice.credit_note_reference");
    } else {
        gaps.need(invoice.due_date.isValid(), "einvoice.due_date");
    }
    check_parties(gaps, seller, buyer);
    check_lines(gaps, invoice, seller, buyer, profile);
    check_figures(gaps, invoice);
    if (profile == EinvoiceProfile::XRechnung)
        check_xrechnung(gaps, seller, buyer);
    if (profile == EinvoiceProfile::Sef)
        check_sef(gaps, invoice, seller, buyer);
    if (profile == EinvoiceProfile::Peppol)
        check_peppol(gaps, invoice, seller, buyer);
    return gaps.list;
}

QStringList gap_texts(const std::vector<EinvoiceGap>& gaps)
{
    QStringList texts;
    for (const EinvoiceGap& gap : gaps) {
        const QString text = translator().tr(gap.key);
        texts << (gap.line > 0 ? fill(text, {QString::number(gap.line)}) : text);
    }
    return texts;
}
