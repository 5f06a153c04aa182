#pragma once
// Why a line carries the VAT it carries: its category (EN 16931: S standard,
// Z zero rated, E exempt, AE reverse charge, K intra-EU supply, O outside the
// scope), what each asks of the user, and the breakdown of an invoice by rate
// and ground that both the page and the e-invoice print.
#include "invoice/invoice.h"
#include "invoice/invoice_totals.h"

#include <QString>
#include <vector>

// A line's VAT category: S above 0 %; at 0 % the one the user chose (Z, E,
// AE, K, O), upper-cased; empty when none was chosen or it is no known one.
QString vat_category(const InvoiceLine& line);
// Whether the category needs a reason for charging no VAT (E, AE, K, O).
bool needs_exemption_reason(const QString& category);
// Whether the law gives the category's wording itself (AE, K), so that the
// page prints it in the document's language whatever the user typed.
bool has_legal_wording(const QString& category);

// What a line at 0 % still lacks before it can be added: "warn.vat_ground"
// without a category, "warn.exemption_reason" for an exempt or out-of-scope
// line without its reason; empty when nothing is missing (above 0 % always).
QString missing_vat_ground(const InvoiceLine& line);

// One VAT breakdown: the lines of one category and rate, their bases and
// taxes summed as the page sums them, and the first reason given for them.
struct TaxGroup {
    QString category;
    double rate = 0;
    long long base = 0;
    long long tax = 0;
    QString reason;
    QString reason_code;
};
// By category and rate, in the order their first lines stand (the e-invoice's
// breakdown).
std::vector<TaxGroup> tax_groups(const std::vector<InvoiceLine>& lines, const MoneyTotals& money);
// By rate, then each ground of 0 % apart (category, reason and code): the
// standard rates ascending, then the grounds in the order their first lines
// stand, as § 14 (4) Nr. 7 UStG asks the amounts broken down by rate and by
// each exemption.
std::vector<TaxGroup> tax_grounds(const std::vector<InvoiceLine>& lines, const MoneyTotals& money);
