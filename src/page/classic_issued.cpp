/*
 * Lays out an issued document in the classic look and streams it to a sink. render computes the
 * money once, gathers it with the parties, number style and open pdf::Document into one Sheet of
 * references, and hands that Sheet to the block helpers. The blocks go to the document as they are
 * made, so the order of calls is the order on the page. Advances are settled in one of two places:
 * inside totals, or after the tax breakdown when they can be itemised.
 */
#include "page/classic_issued.h"

#include "invoice/tax_ids.h"

#include "locale/address_order.h"
#include "locale/capital_numerals.h"
#include "page/advance_deductions.h"
#include "page/document_blocks.h"
#include "page/page_sheet.h"
#include "page/payment_block.h"
#include "page/tax_breakdown.h"

#include <memory>

namespace classic_issued {

using namespace proforma;

namespace {

pdf::Cell number_cell(const QString& text, double size = 9, bool bold = false)
{
    pdf::Cell c = cell(text, size, bold, pdf::Align::Right);
    c.wrap = pdf::Wrap::None; // a number and its currency stay on one line
    return c;
}

using Lines = std::vector<std::pair<QString, QString>>;

// The lines that hold something.
Lines given(const Lines& lines)
{
    // The value alone decides, and one made of spaces counts as empty. A line with an empty label
    // stays, which seller_block relies on for the address lines.
    Lines kept;
    for (const auto& line : lines)
        if (!line.second.trimmed().isEmpty())
            kept.push_back(line);
    return kept;
}

void seller_block(const Sheet& s)
{
    pdf::Paragraph block;
    block.size = 9;
    block.bold(s.seller.name);
    const Party& p = s.seller;
    // A line with no label prints its value alone. The break comes before each line rather than
    // after it, so a field that given drops leaves no blank line behind.
    for (const auto& [label, value] : given({{{}, p.address}, {{}, city_line(p.city, p.zip_code, p.country, s.language)},
             {{}, p.country}, {s.t("company.phone"), p.phone}, {s.t("company.email"), p.email},
             {s.t(tax_id_label_key(p.tax_id, p.country_code)), p.tax_id}, {s.t("pdf.tax_number"), p.tax_number},
             {s.t("company.registration"), p.registration_number}}))
        block.line_break().text(label.isEmpty() ? value : label_and_value(label, value));
    s.doc.paragraph(block);
}

void item_lines(const Sheet& s)
{
    pdf::Table table = item_table(s.tr, pdf::Wrap::None, 0);
    // Each line's row made when the table reaches it: a long invoice's rows are never held at once.
    table.made_rows = s.invoice.lines.size();
    // widen would run this for every line once more, and row_made would then count the rows twice.
    table.make_row = [&s](size_t i, std::vector<pdf::Cell>& cells) {
        if (s.row_made)
            s.row_made();
        const InvoiceLine& line = s.invoice.lines[i];
        const Numbers& n = s.numbers;
        // The cells must follow the column order of item_table's header. On a credit note that
        // prints negative, the quantity and the total change sign but the unit price does not: 2
        // at 50 reads -2, 50 and -100.
        cells = {cell(line.name, 9, false, pdf::Align::Center), cell(line.description, 9, false, pdf::Align::Left),
                 number_cell(s.quantity_of(line)),
                 number_cell(n.kept('p', line.price, [&n](double v) { return n.price(v); })),
                 number_cell(n.kept('%', line.discount, [&n](double v) { return n.percent(v); })),
                 number_cell(n.kept('%', line.tax, [&n](double v) { return n.percent(v); })),
                 number_cell(s.amount(s.money.lines[i].total))};
    };
    s.doc.table(table);
}

void totals(const Sheet& s)
{
    pdf::Table table = totals_table(s.tr, number_cell(s.amount(s.money.subtotal), 10),
                                    number_cell(s.amount(s.money.tax), 10), number_cell(s.amount(s.money.total), 10, true));
    // The amounts may take width from the labels until those are down to 60 mm, so their column
    // can grow from 30 to at most 120 mm.
    widen(s.doc, table, 1, 0, 60);
    s.doc.table(table);
    if (s.language == QLatin1String("zh")) {
        // The total goes in without passing through s.amount. The signs still agree, because a
        // Chinese credit note states its amounts as they are.
        const QString capitals = chinese_capital_amount(s.money.total, s.money.places, s.invoice.currency);
        if (!capitals.isEmpty()) {
            pdf::Table line;
            line.columns = {180};
            line.rows = {{cell(label_and_value(s.t("pdf.amount_in_capitals"), capitals), 10, true, pdf::Align::Right)}};
            line.rows[0][0].wrap = pdf::Wrap::Words;
            s.doc.table(line);
        }
    }
    const auto date = [&s](const QDate& d) { return s.date(d); };
    // Advances known rate by rate are settled below the tax breakdown.
    if (auto deducted = deducts_advances_itemised(s.invoice, s.money) ? std::nullopt : document_blocks::advances(
            s.tr, s.invoice, s.owed, [&s](long long minor) { return s.amount(minor); }, date)) {
        // Widened by its own amounts, so its columns can differ from those of the totals above.
        widen(s.doc, *deducted, 1, 0, 60);
        s.doc.table(*deducted);
    }
    if (const auto paid = document_blocks::paid_mark(s.tr, s.invoice, s.owed, date)) {
        s.doc.gap(4);
        s.doc.table(*paid);
    }
}

} // namespace

Status render(const Invoice& invoice, const Party& seller, const pdf::Sink& sink, const Translate& tr,
              const QString& language, const Progress& progress)
{
    const DocumentMoney owed = document_money(invoice);
    const MoneyTotals& money = owed.totals;
    const Numbers numbers{page_locale(language, seller.country_code), invoice.currency, money.places, {}};
    const QString title = document_blocks::title(tr, invoice.kind);
    pdf::PageSetup page;
    page.title = title + ' ' + invoice.number;
    page.creator = QStringLiteral("Tillory");
    page.language = language;
    pdf::Document doc(page, sink); // no footer: written page by page as it is laid out
    size_t rows_made = 0;
    const double expected = double(std::max<size_t>(invoice.lines.size(), 1));
    // The Sheet keeps references, so the money, the numbers and the document are declared before
    // it and must outlive it. Progress is told every 256 rows and held at 0.99, since blocks still
    // follow the items: with 512 lines it reports 0.5, then 0.99. Shorter invoices than 256 lines
    // report nothing here.
    const Sheet s{doc, tr, invoice, seller, owed, money, numbers, language, invoice.lines.size(), [&] {
                      if (progress && ++rows_made % 256 == 0)
                          progress(std::min(0.99, double(rows_made) / expected));
                  }};

    doc.table(title_band(title));
    doc.gap(8);
    seller_block(s);
    doc.gap(6);
    doc.paragraph(labelled(given(document_blocks::details(tr, invoice, seller, [&s](const QDate& d) { return s.date(d); }))));
    doc.gap(6);
    const Party& buyer = invoice.buyer;
    doc.paragraph(labelled(given({{s.t("pdf.client"), buyer.name}, {s.t("company.address"), buyer.address},
        {s.t("company.city"), city_line(buyer.city, buyer.zip_code, buyer.country, language)},
        {s.t("company.country"), buyer.country}, {s.t("company.tax_id"), buyer.tax_id},
        {s.t("company.registration"), buyer.registration_number}, {s.t("client.swift"), buyer.swift}})));
    if (const auto reason = document_blocks::correction_reason(tr, invoice)) {
        doc.gap(4);
        doc.paragraph(*reason);
    }
    doc.gap(8);
    item_lines(s);
    doc.gap(6);
    totals(s);
    doc.gap(4);
    tax_breakdown(s);
    // Takes the place of the advances table that totals left out when deducts_advances_itemised
    // held.
    if (const auto settled = advance_deductions(s)) {
        doc.gap(3);
        doc.table(*settled);
    }
    payment_block(s);
    doc.gap(8);
    // A credit note passes false for the payment flag, which drops the late payment line from the
    // default clauses.
    notes_and_clauses(doc, tr, invoice.notes, invoice.legal_clauses, false, language,
                      invoice.kind != DocumentKind::CreditNote);
    return doc.finish();
}

} // namespace classic_issued
