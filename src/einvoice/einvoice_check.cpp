#include "einvoice/einvoice_check.h"

#include "core/decimal.h"
#include "einvoice/ubl_figures.h"
#include "invoice/invoice_totals.h"
#include "locale/simple_translator.h"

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
    gaps.need(!blank(buyer.name), "einvoice.buyer_name");
    gaps.need(!blank(buyer.country_code), "einvoice.buyer_country");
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
        if (needs_exemption_reason(category))
            gaps.need(
                !blank(line.exemption_reason) || !blank(line.exemption_code), "einvoice.exemption_reason", number);
        if (profile == EinvoiceProfile::Sef && needs_exemption_reason(category))
            gaps.need(!blank(line.exemption_code), "einvoice.sef_exemption_code", number);
        // A UN/ECE Rec. 20 code is two or three letters or digits.
        static const QRegularExpression rec20(QStringLiteral("^[A-Z0-9]{2,3}$"));
        gaps.need(rec20.match(line_unit_code(line)).hasMatch(), "einvoice.unit_code", number);
        // Serbia's rates.
        if (profile == EinvoiceProfile::Sef && category == QLatin1String("S"))
            gaps.need(line.tax == 10 || line.tax == 20, "einvoice.sef_rate", number);
        (category == QLatin1String("O") ? outside_scope : inside_scope) = true;
        reverse_charge |= category == QLatin1String("AE") || category == QLatin1String("K");
    }
    // Outside the scope of VAT is invoiced alone, without VAT identifiers.
    gaps.need(!(outside_scope && inside_scope), "einvoice.outside_scope_mixed");
    // Within VAT the seller's VAT number; outside it, some number that identifies the seller.
    gaps.need(!blank(seller.tax_id) || (!inside_scope && !blank(seller.registration_number)), "einvoice.seller_vat_id");
    if (reverse_charge)
        gaps.need(!blank(buyer.tax_id), "einvoice.buyer_vat_id");
}

// The page sums each line's rounded tax; the rules take that when it stays
// within one currency unit of the breakdown's base at its rate (BR-CO-17),
// which only hundreds of lines at one rate can leave. Amounts have at most
// two decimals (BR-DEC).
void check_figures(Gaps& gaps, const Invoice& invoice)
{
    const MoneyTotals money = money_totals(invoice.lines, invoice.currency);
    gaps.need(money.places <= 2, "einvoice.currency_decimals");
    long long unit = 1;
    for (int i = 0; i < money.places; ++i)
        unit *= 10;
    for (const TaxGroup& group : tax_groups(invoice.lines, money)) {
        const long long tenths = decimal::scaled(group.rate, 1).value_or(0);
        const long long scaled = group.base * tenths; // minor units × 1000
        const long long expected = (scaled + (scaled < 0 ? -500 : 500)) / 1000;
        gaps.need(std::llabs(group.tax - expected) < unit, "einvoice.tax_rounding");
    }
}

void check_xrechnung(Gaps& gaps, const Party& seller, const Party& buyer)
{
    gaps.need(!blank(buyer.buyer_reference), "einvoice.xrechnung_buyer_reference");
    gaps.need(!blank(seller.contact_name) && !blank(seller.phone) && !blank(seller.email),
        "einvoice.xrechnung_seller_contact");
    gaps.need(!blank(seller.city) && !blank(seller.zip_code), "einvoice.seller_city_zip");
    gaps.need(!blank(buyer.city) && !blank(buyer.zip_code), "einvoice.buyer_city_zip");
    gaps.need(!blank(buyer.email), "einvoice.buyer_email");
    gaps.need(!blank(seller.bank_account), "einvoice.seller_bank_account");
}

void check_sef(Gaps& gaps, const Invoice& invoice, const Party& seller, const Party& buyer)
{
    gaps.need(!serbian_pib(seller.tax_id).isEmpty(), "einvoice.sef_seller_pib");
    gaps.need(!serbian_pib(buyer.tax_id).isEmpty(), "einvoice.sef_buyer_pib");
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
    gaps.need(!blank(invoice.number), "einvoice.no_number");
    gaps.need(invoice.invoice_date.isValid(), "einvoice.no_date");
    // What is to be paid needs a due date (an invoice's) or the account it goes to (a credit note's).
    if (invoice.kind == DocumentKind::CreditNote) {
        gaps.need(!blank(invoice.based_on), "einvoice.credit_note_reference");
        gaps.need(!blank(seller.bank_account), "einvoice.seller_bank_account");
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
