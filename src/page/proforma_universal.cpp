#include "page/proforma_universal.h"

#include "locale/currency_helpers.h"
#include "core/decimal.h"
#include "invoice/invoice_items.h"
#include "invoice/invoice_totals.h"
#include "invoice/payment_codes.h"
#include "pdf/pdf_layout.h"

#include <cmath>
#include <memory>

namespace proforma_universal {

using namespace proforma;

namespace {

constexpr double qr_side_mm = 25; // at least 25 mm, as banking apps want

// Numbers in the style of the document's language.
struct Numbers {
    QString locale;
    QString currency;
    int places = 2;

    QString decimal(double value, int decimals) const
    {
        return format_decimal_text(QString::fromStdString(decimal::fixed_half_even(value, decimals)), locale);
    }
    QString money(const Money& amount) const { return format_decimal_text(amount.fixed(), locale) + ' ' + currency; }
    // A unit price keeps its cents even in a currency without a minor unit.
    QString price(double value) const
    {
        const int decimals = places == 0 && value != std::floor(value) ? 2 : places;
        return decimal(value, decimals) + ' ' + currency;
    }
    QString percent(double value) const { return decimal(value, 1) + '%'; }
    QString quantity(double value) const { return format_decimal_text(quantity_text(value), locale); }
};

pdf::Cell header_cell(const QString& text, pdf::Align align)
{
    pdf::Cell c = cell(text, 10, true, align);
    c.background = header_grey;
    c.wrap = pdf::Wrap::Words; // a label never breaks inside a word
    return c;
}

pdf::Cell amount_cell(const QString& text, double size, bool bold = false)
{
    pdf::Cell c = cell(text, size, bold, pdf::Align::Right);
    c.wrap = pdf::Wrap::None; // an amount and its currency stay on one line
    return c;
}

pdf::Paragraph heading(const QString& text)
{
    pdf::Paragraph p;
    p.size = 10;
    p.bold(text);
    return p;
}

// The payment code's rectangles, scaled to `side` millimetres.
std::optional<pdf::Figure> payment_figure(const QByteArray& payload)
{
    const auto matrix = payment_codes::qr_matrix(payload);
    if (!matrix)
        return std::nullopt;
    pdf::Figure figure;
    figure.width = figure.height = qr_side_mm;
    const double module = qr_side_mm / matrix->side();
    for (const QRect& r : payment_codes::qr_rectangles(*matrix))
        figure.rects.emplace_back(r.x() * module, r.y() * module, r.width() * module, r.height() * module);
    return figure;
}

} // namespace

Status render(
    const Invoice& invoice, const Party& seller, QByteArray& bytes, const Translate& tr, const QString& locale)
{
    auto t = [&tr](const char* key) { return text_of_key(tr, key); };
    auto fill = [](QString text, std::initializer_list<QString> values) {
        for (const QString& value : values)
            text.replace(text.indexOf(QLatin1String("{}")), 2, value);
        return text;
    };
    const MoneyTotals money = money_totals(invoice.lines, invoice.currency);
    const Numbers numbers{locale, invoice.currency, money.places};
    auto date = [](const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); };
    const QString title = t("pdf.proforma_title");

    pdf::PageSetup page;
    page.title = title + ' ' + invoice.number;
    page.creator = QStringLiteral("Tillory");
    const auto footer = [=](int n, int count) {
        const QString pages = fill(t("pdf.page_of"), {QString::number(n), QString::number(count)});
        return invoice.number.isEmpty() ? pages : title + ' ' + invoice.number + QStringLiteral(" · ") + pages;
    };
    auto lay_out = [&](pdf::Document& doc) {
        // A column of amounts takes the width its widest amount needs, from `giver`,
        // so that an amount and its currency never wrap and the table keeps its width.
        auto widen = [&doc](pdf::Table& table, int column, int giver, double giver_floor) {
            const double pads = 2 * table.pad_side * 25.4 / 72 + 0.5;
            double needed = 0;
            for (size_t r = static_cast<size_t>(table.header_rows); r < table.rows.size(); ++r) {
                const pdf::Cell& c = table.rows[r][static_cast<size_t>(column)];
                needed = std::max(needed, doc.text_width(c.text, c.size, c.bold) + pads);
            }
            double& width = table.columns[static_cast<size_t>(column)];
            double& from = table.columns[static_cast<size_t>(giver)];
            const double extra = std::min(needed - width, from - giver_floor);
            if (extra > 0) {
                width += extra;
                from -= extra;
            }
        };

        doc.table(title_band(title));
        doc.gap(6);

        // The seller: the lines that hold something; a typed address keeps its lines.
        pdf::Paragraph seller_block;
        seller_block.size = 9;
        seller_block.keep_line_breaks = true;
        seller_block.bold(seller.name);
        auto seller_line = [&](const QString& label, const QString& value) {
            if (!value.trimmed().isEmpty())
                seller_block.line_break().text(label.isEmpty() ? value : label_and_value(label, value));
        };
        seller_line({}, seller.address);
        seller_line({}, (seller.city + ' ' + seller.zip_code).trimmed());
        seller_line({}, seller.country);
        seller_line(t("company.phone"), seller.phone);
        seller_line(t("company.email"), seller.email);
        seller_line(t("pdf.vat_no"), seller.tax_id);
        seller_line(t("company.registration"), seller.registration_number);
        doc.paragraph(seller_block);
        doc.gap(4);

        // Details and buyer side by side, each a column of bold labels and values,
        // so that a page of ten lines keeps room for how to pay.
        const Party& buyer = invoice.buyer;
        const std::vector<std::pair<QString, QString>> details{{t("pdf.invoice_number"), invoice.number},
            {t("pdf.invoice_date"), date(invoice.invoice_date)},
            {t("pdf.transaction_date"), date(invoice.transaction_date)}, {t("pdf.due_date"), date(invoice.due_date)}};
        std::vector<std::pair<QString, QString>> party;
        for (const auto& [label, value] : {std::pair{t("pdf.client"), buyer.name},
                 {t("company.address"), buyer.address}, {t("company.city"), buyer.city},
                 {t("company.country"), buyer.country}, {t("company.tax_id"), buyer.tax_id},
                 {t("company.registration"), buyer.registration_number}, {t("client.swift"), buyer.swift}})
            if (!value.trimmed().isEmpty() || label == t("pdf.client"))
                party.emplace_back(label, value);
        // Each label column as wide as its widest label and a hair, so that values follow their labels.
        auto label_column = [&](const std::vector<std::pair<QString, QString>>& lines) {
            double widest = 0;
            for (const auto& entry : lines)
                widest = std::max(widest, doc.text_width(entry.first, 10, true));
            return std::min(widest + 1.5, 60.0);
        };
        const double details_labels = label_column(details);
        const double party_labels = label_column(party);
        pdf::Table header_block;
        header_block.columns = {details_labels, 85 - details_labels, party_labels, 95 - party_labels};
        header_block.pad_side = 0;
        const std::pair<QString, QString> none;
        for (size_t i = 0; i < std::max(details.size(), party.size()); ++i) {
            const auto& [detail_label, detail] = i < details.size() ? details[i] : none;
            const auto& [party_label, party_value] = i < party.size() ? party[i] : none;
            std::vector<pdf::Cell> row{cell(detail_label, 10, true, pdf::Align::Left),
                cell(detail, 10, false, pdf::Align::Left), cell(party_label, 10, true, pdf::Align::Left),
                cell(party_value, 10, false, pdf::Align::Left)};
            for (pdf::Cell& c : row)
                c.pad_top = c.pad_bottom = 1;
            header_block.rows.push_back(std::move(row));
        }
        doc.table(header_block);
        doc.gap(5);

        // The lines, centred: 195 mm reach 7.5 mm into each side margin.
        pdf::Table table = item_table(tr, pdf::Wrap::Words, invoice.lines.size());
        for (size_t i = 0; i < invoice.lines.size(); ++i) {
            const InvoiceLine& line = invoice.lines[i];
            table.rows.push_back(
                {cell(line.name, 9, false, pdf::Align::Center), cell(line.description, 9, false, pdf::Align::Left),
                    amount_cell(numbers.quantity(line.quantity), 9), amount_cell(numbers.price(line.price), 9),
                    amount_cell(numbers.percent(line.discount), 9), amount_cell(numbers.percent(line.tax), 9),
                    amount_cell(numbers.money(money.money(money.lines[i].total)), 9)});
        }
        for (const int column : {6, 3, 2})
            widen(table, column, 1, 25);
        doc.table(table);
        doc.gap(4);

        pdf::Table totals = totals_table(tr, amount_cell(numbers.money(money.money(money.subtotal)), 10),
            amount_cell(numbers.money(money.money(money.tax)), 10),
            amount_cell(numbers.money(money.money(money.total)), 10, true));
        widen(totals, 1, 0, 60);
        doc.table(totals);
        doc.gap(3);

        // The tax per rate: its bases add up to the subtotal, its values to the VAT.
        pdf::Table rates;
        rates.columns = {105, 30, 20, 25};
        rates.header_rows = 1;
        rates.grid = 0.5;
        rates.grid_color = black;
        rates.rows.push_back({header_cell(t("pdf.tax_rates"), pdf::Align::Left),
            header_cell(t("pdf.base"), pdf::Align::Center), header_cell(t("pdf.vat_percent"), pdf::Align::Center),
            header_cell(t("pdf.value"), pdf::Align::Center)});
        for (pdf::Cell& c : rates.rows[0]) {
            c.size = 9;
            c.pad_top = c.pad_bottom = 2;
        }
        for (const RateMoney& rate : money.rates) {
            std::vector<pdf::Cell> row{
                cell(fill(t("pdf.output_vat_sales"), {numbers.decimal(rate.rate, 1)}), 9, false, pdf::Align::Left),
                amount_cell(numbers.money(money.money(rate.base)), 9), amount_cell(numbers.percent(rate.rate), 9),
                amount_cell(numbers.money(money.money(rate.tax)), 9)};
            for (pdf::Cell& c : row)
                c.pad_top = c.pad_bottom = 2;
            rates.rows.push_back(std::move(row));
        }
        for (const int column : {3, 1})
            widen(rates, column, 0, 50);
        doc.table(rates);

        // Where and how to pay, when the seller has an account to pay to.
        if (!seller.bank_account.trimmed().isEmpty()) {
            doc.gap(3);
            doc.paragraph(heading(t("pdf.payment_instructions")));
            QStringList lines;
            auto line = [&](const QString& label, const QString& value) { lines << label_and_value(label, value); };
            line(t("company.bank_account"), seller.bank_account);
            if (!seller.swift.trimmed().isEmpty())
                line(t("pdf.swift_address"), seller.swift);
            line(t("pdf.amount_due"), numbers.money(money.money(money.total)));
            line(t("pdf.due_date"), date(invoice.due_date));
            lines << t("pdf.payment_reference");
            pdf::Cell text = cell(lines.join('\n'), 9, false, pdf::Align::Left);
            text.pad_top = 1;

            payment_codes::PaymentDetails details;
            details.currency = invoice.currency;
            details.seller_name = seller.name;
            details.seller_address = seller.address;
            details.seller_city = seller.city;
            details.bank_account = seller.bank_account;
            details.bic = seller.swift;
            details.cents = money.places == 2 ? money.total : -1;
            details.invoice_number = invoice.number;
            details.purpose = fill(t("pdf.payment_purpose"), {invoice.number});
            std::optional<pdf::Figure> figure;
            if (details.cents > 0)
                if (const auto code = payment_codes::payment_code(details))
                    figure = payment_figure(code->payload);
            pdf::Table block;
            block.place = pdf::Align::Right;
            if (figure) {
                block.columns = {180 - qr_side_mm - 2, qr_side_mm + 2};
                pdf::Cell code;
                code.figure = figure;
                code.align = pdf::Align::Right;
                code.pad_top = 2;
                code.pad_bottom = 0;
                block.pad_side = 0;
                block.rows = {{text, code}};
            } else {
                block.columns = {180};
                block.pad_side = 0;
                block.rows = {{text}};
            }
            doc.table(block);
        }
        doc.gap(5);

        notes_and_clauses(doc, tr, invoice.notes, invoice.legal_clauses, true);
    };

    // A one-page invoice needs no footer and keeps its room: laid out without one
    // first, and again with it only when the invoice runs onto more pages.
    std::unique_ptr<pdf::Document> laid_out;
    for (const bool with_footer : {false, true}) {
        if (with_footer)
            page.footer.text = footer;
        laid_out = std::make_unique<pdf::Document>(page);
        lay_out(*laid_out);
        if (laid_out->pages() <= 1)
            break;
    }
    return laid_out->finish(bytes);
}

} // namespace proforma_universal
