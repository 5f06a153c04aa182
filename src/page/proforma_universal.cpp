#include "page/proforma_universal.h"

#include "locale/address_order.h"
#include "locale/capital_numerals.h"
#include "locale/currency_helpers.h"
#include "locale/date_display.h"
#include "core/decimal.h"
#include "invoice/document_money.h"
#include "invoice/invoice_items.h"
#include "invoice/invoice_totals.h"
#include "invoice/payment_codes.h"
#include "invoice/tax_ids.h"
#include "page/advance_deductions.h"
#include "page/document_blocks.h"
#include "page/page_sheet.h"
#include "page/payment_block.h"
#include "page/reminder_block.h"
#include "page/tax_breakdown.h"
#include "pdf/pdf_layout.h"

#include "locale/simple_translator.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace proforma_universal {

using namespace proforma;

namespace {



pdf::Cell amount_cell(const QString& text, double size, bool bold = false)
{
    pdf::Cell c = cell(text, size, bold, pdf::Align::Right);
    c.wrap = pdf::Wrap::None; // an amount and its currency stay on one line
    return c;
}


// The seller: the lines that hold something; a typed address keeps its lines.
void seller_block(const Sheet& s)
{
    pdf::Paragraph block;
    block.size = 9;
    block.keep_line_breaks = true;
    block.bold(s.seller.name);
    auto line = [&](const QString& label, const QString& value) {
        if (!value.trimmed().isEmpty())
            block.line_break().text(label.isEmpty() ? value : label_and_value(label, value));
    };
    line({}, s.seller.address);
    line({}, city_line(s.seller.city, s.seller.zip_code, s.seller.country, s.language));
    line({}, s.seller.country);
    line(s.t("company.phone"), s.seller.phone);
    line(s.t("company.email"), s.seller.email);
    // Labelled by what it is: a VAT ID, or a tax number (a Steuernummer, a PIB, a NIF).
    line(s.t(tax_id_label_key(s.seller.tax_id, s.seller.country_code)), s.seller.tax_id);
    line(s.t("pdf.tax_number"), s.seller.tax_number);
    line(s.t("company.registration"), s.seller.registration_number);
    s.doc.paragraph(block);
}

using Labelled = std::vector<std::pair<QString, QString>>;

Labelled buyer_lines(const Sheet& s)
{
    const Party& buyer = s.invoice.buyer;
    const QString id_label = s.t(tax_id_label_key(buyer.tax_id, buyer.country_code));
    Labelled lines{{s.t("pdf.client"), buyer.name}};
    for (const auto& [label, value] : Labelled{{s.t("company.address"), buyer.address},
             {s.t("company.city"), city_line(buyer.city, buyer.zip_code, buyer.country, s.language)},
             {s.t("company.country"), buyer.country}, {id_label, buyer.tax_id},
             {s.t("company.registration"), buyer.registration_number}, {s.t("client.swift"), buyer.swift}})
        if (!value.trimmed().isEmpty())
            lines.emplace_back(label, value);
    return lines;
}

// Details and buyer side by side, each a column of bold labels and values, so
// that a page of ten lines keeps room for how to pay.
void details_and_buyer(const Sheet& s)
{
    const Labelled details =
        document_blocks::details(s.tr, s.invoice, s.seller, [&s](const QDate& d) { return s.date(d); });
    const Labelled party = buyer_lines(s);
    // Each label column as wide as its widest label and a hair, so that values follow their labels.
    auto label_column = [&](const Labelled& lines) {
        double widest = 0;
        for (const auto& entry : lines)
            widest = std::max(widest, s.doc.text_width(entry.first, 10, true));
        return std::min(widest + 1.5, 60.0);
    };
    const double details_labels = label_column(details);
    const double party_labels = label_column(party);
    // The details as wide as their longest value needs (a long invoice number),
    // 85 mm at least and 110 at most, then a gap of 3 mm before the buyer.
    double values = 0;
    for (const auto& entry : details)
        values = std::max(values, s.doc.text_width(entry.second, 10) + 0.5);
    const double details_width = std::clamp(details_labels + values + 3, 85.0, 110.0);
    pdf::Table block;
    block.columns = {details_labels, details_width - details_labels - 3, 3, party_labels,
        180 - details_width - party_labels};
    block.pad_side = 0;
    const std::pair<QString, QString> none;
    for (size_t i = 0; i < std::max(details.size(), party.size()); ++i) {
        const auto& [detail_label, detail] = i < details.size() ? details[i] : none;
        const auto& [party_label, party_value] = i < party.size() ? party[i] : none;
        std::vector<pdf::Cell> row{cell(detail_label, 10, true, pdf::Align::Left),
            cell(detail, 10, false, pdf::Align::Left), cell({}, 10, false, pdf::Align::Left),
            cell(party_label, 10, true, pdf::Align::Left), cell(party_value, 10, false, pdf::Align::Left)};
        row[1].wrap = pdf::Wrap::None; // an invoice number or a date is never split
        for (pdf::Cell& c : row)
            c.pad_top = c.pad_bottom = 1;
        block.rows.push_back(std::move(row));
    }
    s.doc.table(block);
}

// The lines, within the text area.
void item_lines(const Sheet& s)
{
    const auto& lines = s.invoice.lines;
    pdf::Table table = item_table(s.tr, pdf::Wrap::None, 0); // a header is one line, set smaller where narrow
    table.columns = {36, 55, 13, 20, 17, 15, 24};
    table.place = pdf::Align::Left;
    // Each line's row made when the table reaches it: a long invoice's rows are never held at once.
    table.made_rows = std::min(lines.size(), s.lines_shown);
    table.make_row = [&s, &lines](size_t i, std::vector<pdf::Cell>& cells) {
        if (s.row_made)
            s.row_made();
        const InvoiceLine& line = lines[i];
        const Numbers& n = s.numbers;
        cells = {cell(line.name, 9, false, pdf::Align::Center), cell(line.description, 9, false, pdf::Align::Left),
            amount_cell(s.quantity_of(line), 9),
            amount_cell(n.kept('p', line.price, [&n](double v) { return n.price(v); }), 9),
            amount_cell(n.kept('%', line.discount, [&n](double v) { return n.percent(v); }), 9),
            amount_cell(n.kept('%', line.tax, [&n](double v) { return n.percent(v); }), 9),
            amount_cell(s.amount(s.money.lines[i].total), 9)};
    };
    widen(s.doc, table, {6, 3, 2}, 1, 25);
    s.doc.table(table);
}

void totals(const Sheet& s)
{
    const auto in_capitals = [&s] {
        // A Chinese page writes its total in capital numerals too.
        if (s.language != QLatin1String("zh"))
            return;
        const QString capitals = chinese_capital_amount(s.money.total, s.money.places, s.invoice.currency);
        if (capitals.isEmpty())
            return;
        pdf::Table line;
        line.columns = {180};
        line.rows = {{cell(label_and_value(s.t("pdf.amount_in_capitals"), capitals), 10, true, pdf::Align::Right)}};
        line.rows[0][0].wrap = pdf::Wrap::Words;
        s.doc.table(line);
    };
    pdf::Table table = totals_table(s.tr, amount_cell(s.amount(s.money.subtotal), 10),
        amount_cell(s.amount(s.money.tax), 10), amount_cell(s.amount(s.money.total), 10, true));
    widen(s.doc, table, 1, 0, 60);
    s.doc.table(table);
    in_capitals();
    if (deducts_advances_itemised(s.invoice, s.money))
        return; // the advances are settled rate by rate below the tax breakdown
    if (auto deducted = document_blocks::advances(
            s.tr, s.invoice, s.owed, [&s](long long minor) { return s.amount(minor); },
            [&s](const QDate& d) { return s.date(d); })) {
        widen(s.doc, *deducted, 1, 0, 60);
        s.doc.table(*deducted);
    }
}

void lay_out(const Sheet& s, const QString& title)
{
    s.doc.table(title_band(title));
    s.doc.gap(6);
    seller_block(s);
    s.doc.gap(4);
    details_and_buyer(s);
    if (const auto reason = document_blocks::correction_reason(s.tr, s.invoice)) {
        s.doc.gap(3);
        s.doc.paragraph(*reason);
    }
    s.doc.gap(5);
    if (s.invoice.kind == DocumentKind::Reminder) {
        // A reminder asks again what its invoice asks: no lines of its own beyond its fee.
        reminder_block(s);
        s.doc.gap(3);
    } else {
        item_lines(s);
        s.doc.gap(4);
        totals(s);
        s.doc.gap(3);
        tax_breakdown(s);
        if (const auto settled = advance_deductions(s)) {
            s.doc.gap(3);
            s.doc.table(*settled);
        }
    }
    if (const auto paid = document_blocks::paid_mark(s.tr, s.invoice, s.owed, [&s](const QDate& d) { return s.date(d); })) {
        s.doc.gap(4);
        s.doc.table(*paid);
    }
    payment_block(s);
    s.doc.gap(4);
    notes_and_clauses(s.doc, s.tr, s.invoice.notes, s.invoice.legal_clauses, true, s.language,
                      s.invoice.kind != DocumentKind::CreditNote);
}

} // namespace

Status render(
    const Invoice& invoice, const Party& seller, QByteArray& bytes, const Translate& tr, const QString& language)
{
    bytes.clear();
    return render(invoice, seller, sink_into(bytes), tr, language);
}

Status render(const Invoice& invoice, const Party& seller, const pdf::Sink& sink, const Translate& tr,
              const QString& language, const Progress& progress)
{
    const DocumentMoney owed = document_money(invoice);
    const MoneyTotals& money = owed.totals;
    const Numbers numbers{page_locale(language, seller.country_code), invoice.currency, money.places, {}};
    const QString title = invoice.kind == DocumentKind::Reminder ? reminder_title(tr, invoice.reminder.level)
                                                                 : document_blocks::title(tr, invoice.kind);

    pdf::PageSetup page;
    page.title = title + ' ' + invoice.number;
    page.creator = QStringLiteral("Tillory");
    page.language = language;
    // What the footer needs, not the invoice: the setup is copied into each pass.
    const auto footer = [tr, title, number = invoice.number](int n, int count) {
        const QString pages = fill(text_of_key(tr, "pdf.page_of"), {QString::number(n), QString::number(count)});
        return number.isEmpty() ? pages : title + ' ' + number + QStringLiteral(" · ") + pages;
    };
    const size_t all = invoice.lines.size();
    // A long invoice's rows are made four times: measured for the columns and
    // laid out, in the pass that counts the pages and in the one that writes them.
    size_t rows_made = 0;
    const double expected = 4.0 * double(std::max<size_t>(all, 1));
    const auto row_made = [&] {
        if (progress && ++rows_made % 256 == 0)
            progress(std::min(0.99, double(rows_made) / expected));
    };
    auto lay = [&](pdf::Document& doc, size_t lines_shown) {
        lay_out(Sheet{doc, tr, invoice, seller, owed, money, numbers, language, lines_shown, row_made}, title);
    };
    // A one-page invoice needs no footer and keeps its room. The pages are
    // counted first, without a footer, then with one when the invoice runs
    // onto more pages; more lines only add height, so the first lines of a
    // long invoice, more than a page holds, tell that it runs on. Then it is
    // laid out once more and written as it goes, its footers knowing the
    // count, the texts measured by the counting not measured again.
    constexpr size_t more_than_a_page = 64;
    pdf::Document first(page, pdf::Document::Counting{});
    lay(first, std::min(all, more_than_a_page));
    int pages = first.pages();
    if (pages <= 1 && all > more_than_a_page) {
        pdf::Document whole(page, pdf::Document::Counting{});
        whole.measure_like(first);
        lay(whole, all);
        pages = whole.pages();
    }
    if (pages <= 1) {
        pdf::Document single(page, sink);
        single.measure_like(first);
        lay(single, all);
        return single.finish();
    }
    page.footer.text = footer;
    pdf::Document counted(page, pdf::Document::Counting{});
    counted.measure_like(first);
    lay(counted, all);
    page.footer.page_count = counted.pages();
    pdf::Document written(page, sink);
    written.measure_like(first);
    lay(written, all);
    return written.finish();
}

} // namespace proforma_universal
