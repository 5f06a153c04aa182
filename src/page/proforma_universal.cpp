#include "page/proforma_universal.h"

#include "locale/address_order.h"
#include "locale/currency_helpers.h"
#include "locale/date_display.h"
#include "core/decimal.h"
#include "invoice/document_money.h"
#include "invoice/invoice_items.h"
#include "invoice/invoice_totals.h"
#include "invoice/payment_codes.h"
#include "page/document_blocks.h"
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

constexpr double qr_side_mm = 25; // at least 25 mm, as banking apps want
constexpr double qr_module_mm = 0.5; // and no module smaller, or a phone cannot read a long code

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
    QString percent(double value) const
    {
        return format_percent_text(QString::fromStdString(decimal::fixed_half_even(value, 1)), locale);
    }
    // A tax rate as a bookkeeper names it: 19, 7,7 (no trailing zeros).
    QString rate(double value) const
    {
        QString plain = QString::fromStdString(decimal::fixed_half_even(value, 2));
        while (plain.contains('.') && (plain.endsWith('0') || plain.endsWith('.')))
            plain.chop(1);
        return format_decimal_text(plain, locale);
    }
    QString quantity(double value) const { return format_decimal_text(quantity_text(value), locale); }

    // A text made once per value: a long invoice repeats its quantities,
    // prices, rates and amounts line after line.
    template <typename Make>
    QString kept(char kind, quint64 value, Make make) const
    {
        const auto key = std::make_pair(kind, value);
        const auto known = memo.constFind(key);
        if (known != memo.constEnd())
            return *known;
        return *memo.insert(key, make());
    }
    template <typename Make>
    QString kept(char kind, double value, Make make) const
    {
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits); // -0.0 apart from 0.0
        return kept(kind, bits, [&] { return make(value); });
    }
    mutable QHash<std::pair<char, quint64>, QString> memo;
};

// What every block of the page reads.
struct Sheet {
    pdf::Document& doc;
    const Translate& tr;
    const Invoice& invoice;
    const Party& seller;
    const DocumentMoney& owed; // what is deducted, paid and still due
    const MoneyTotals& money;
    const Numbers& numbers;
    QString language;
    size_t lines_shown; // the invoice's first lines, or all of them

    QString t(const char* key) const { return text_of_key(tr, key); }
    QString date(const QDate& d) const { return document_date(d, language); }
    QString amount(long long minor) const
    {
        return numbers.kept('a', quint64(minor), [this, minor] { return numbers.money(money.money(minor)); });
    }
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

// A column of amounts takes the width its widest amount needs, from `giver`,
// so that an amount and its currency never wrap and the table keeps its width.
void widen(pdf::Document& doc, pdf::Table& table, int column, int giver, double giver_floor)
{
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
}

// The payment code's rectangles: 25 mm, or more where its modules would be
// smaller than half a millimetre.
std::optional<pdf::Figure> payment_figure(const QByteArray& payload)
{
    const auto matrix = payment_codes::qr_matrix(payload);
    if (!matrix)
        return std::nullopt;
    pdf::Figure figure;
    const double module = std::max(qr_side_mm / matrix->side(), qr_module_mm);
    figure.width = figure.height = module * matrix->side();
    for (const QRect& r : payment_codes::qr_rectangles(*matrix))
        figure.rects.emplace_back(r.x() * module, r.y() * module, r.width() * module, r.height() * module);
    return figure;
}

// A buyer's tax ID is a VAT ID when it carries its country's prefix
// (DE811234567, ESB12345678, EL094259216); a bare number is a tax number.
bool is_vat_id(const QString& id)
{
    static const QRegularExpression prefixed("^([A-Z]{2})[0-9A-Z]{2,13}$");
    QString compact = id.toUpper();
    compact.remove(QRegularExpression("[\\s.\\-]"));
    const auto match = prefixed.match(compact);
    if (!match.hasMatch() || !compact.contains(QRegularExpression("[0-9]")))
        return false;
    const QString prefix = match.captured(1);
    return prefix == QLatin1String("EL") || prefix == QLatin1String("XI") || country_code(prefix) == prefix;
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
    line(s.t("pdf.vat_no"), s.seller.tax_id);
    line(s.t("company.registration"), s.seller.registration_number);
    s.doc.paragraph(block);
}

using Labelled = std::vector<std::pair<QString, QString>>;

Labelled buyer_lines(const Sheet& s)
{
    const Party& buyer = s.invoice.buyer;
    const QString id_label = is_vat_id(buyer.tax_id) ? s.t("pdf.vat_id") : s.t("pdf.tax_number");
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
        return std::min(widest + 1.5, 50.0);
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
    const size_t shown = std::min(lines.size(), s.lines_shown);
    pdf::Table table = item_table(s.tr, pdf::Wrap::Words, shown);
    table.columns = {36, 55, 13, 20, 17, 15, 24};
    table.place = pdf::Align::Left;
    for (size_t i = 0; i < shown; ++i) {
        const InvoiceLine& line = lines[i];
        const Numbers& n = s.numbers;
        table.rows.push_back({cell(line.name, 9, false, pdf::Align::Center),
            cell(line.description, 9, false, pdf::Align::Left),
            amount_cell(n.kept('q', line.quantity, [&n](double v) { return n.quantity(v); }), 9),
            amount_cell(n.kept('p', line.price, [&n](double v) { return n.price(v); }), 9),
            amount_cell(n.kept('%', line.discount, [&n](double v) { return n.percent(v); }), 9),
            amount_cell(n.kept('%', line.tax, [&n](double v) { return n.percent(v); }), 9),
            amount_cell(s.amount(s.money.lines[i].total), 9)});
    }
    for (const int column : {6, 3, 2})
        widen(s.doc, table, column, 1, 25);
    s.doc.table(table);
}

void totals(const Sheet& s)
{
    pdf::Table table = totals_table(s.tr, amount_cell(s.amount(s.money.subtotal), 10),
        amount_cell(s.amount(s.money.tax), 10), amount_cell(s.amount(s.money.total), 10, true));
    widen(s.doc, table, 1, 0, 60);
    s.doc.table(table);
    if (auto deducted = document_blocks::advances(
            s.tr, s.invoice, s.owed, [&s](long long minor) { return s.amount(minor); },
            [&s](const QDate& d) { return s.date(d); })) {
        widen(s.doc, *deducted, 1, 0, 60);
        s.doc.table(*deducted);
    }
}

// The tax per rate: its bases add up to the subtotal, its values to the VAT.
void tax_rates(const Sheet& s)
{
    pdf::Table rates;
    rates.columns = {105, 30, 20, 25};
    rates.header_rows = 1;
    rates.grid = 0.5;
    rates.grid_color = black;
    rates.rows.push_back({header_cell(s.t("pdf.tax_rates"), pdf::Align::Left),
        header_cell(s.t("pdf.base"), pdf::Align::Center), header_cell(s.t("pdf.vat_percent"), pdf::Align::Center),
        header_cell(s.t("pdf.value"), pdf::Align::Center)});
    for (pdf::Cell& c : rates.rows[0]) {
        c.size = 9;
        c.pad_top = c.pad_bottom = 2;
    }
    for (const RateMoney& rate : s.money.rates) {
        std::vector<pdf::Cell> row{
            cell(fill(s.t("pdf.tax_rate_row"), {s.numbers.rate(rate.rate)}), 9, false, pdf::Align::Left),
            amount_cell(s.amount(rate.base), 9), amount_cell(s.numbers.percent(rate.rate), 9),
            amount_cell(s.amount(rate.tax), 9)};
        for (pdf::Cell& c : row)
            c.pad_top = c.pad_bottom = 2;
        rates.rows.push_back(std::move(row));
    }
    for (const int column : {3, 1})
        widen(s.doc, rates, column, 0, 50);
    s.doc.table(rates);
    // An invoice without VAT says why, as the law asks: each reason once.
    QStringList reasons;
    for (const InvoiceLine& line : s.invoice.lines) {
        if (line.tax != 0 || line.exemption_reason.trimmed().isEmpty())
            continue;
        QString reason = line.exemption_reason.trimmed();
        if (!line.exemption_code.trimmed().isEmpty())
            reason += QStringLiteral(" (") + line.exemption_code.trimmed() + ')';
        if (!reasons.contains(reason))
            reasons << reason;
    }
    if (reasons.isEmpty())
        return;
    pdf::Paragraph why;
    why.size = 9;
    const QString rate = fill(s.t("pdf.tax_rate_row"), {s.numbers.rate(0)});
    for (const QString& reason : reasons) {
        if (!why.runs.empty())
            why.line_break();
        why.text(rate + QStringLiteral(": ") + reason);
    }
    s.doc.gap(1);
    s.doc.paragraph(why);
}

std::optional<pdf::Figure> payment_code_figure(const Sheet& s)
{
    payment_codes::PaymentDetails details;
    details.currency = s.invoice.currency;
    details.seller_name = s.seller.name;
    details.seller_address = s.seller.address;
    details.seller_city = s.seller.city;
    details.bank_account = s.seller.bank_account;
    details.bic = s.seller.swift;
    details.cents = s.money.places == 2 ? s.owed.due : -1; // what is still due, after advances and payments
    details.invoice_number = s.invoice.number;
    details.purpose = fill(s.t("pdf.payment_purpose"), {s.invoice.number});
    if (details.cents > 0)
        if (const auto code = payment_codes::payment_code(details))
            return payment_figure(code->payload);
    return std::nullopt;
}

// Where and how to pay, when the seller has an account to pay to.
void payment(const Sheet& s)
{
    if (s.seller.bank_account.trimmed().isEmpty() || !document_blocks::asks_for_payment(s.invoice, s.owed))
        return;
    s.doc.gap(3);
    s.doc.paragraph(heading(s.t("pdf.payment_instructions")));
    QStringList lines;
    auto line = [&](const QString& label, const QString& value) { lines << label_and_value(label, value); };
    line(s.t("company.bank_account"), s.seller.bank_account);
    if (!s.seller.swift.trimmed().isEmpty())
        line(s.t("pdf.swift_address"), s.seller.swift);
    if (s.owed.paid > 0)
        line(s.t("pdf.already_paid"), s.amount(s.owed.paid));
    line(s.t("pdf.amount_due"), s.amount(s.owed.due));
    line(s.t("pdf.due_date"), s.date(s.invoice.due_date));
    lines << s.t("pdf.payment_reference");
    pdf::Cell text = cell(lines.join('\n'), 9, false, pdf::Align::Left);
    text.pad_top = 1;

    pdf::Table block;
    block.place = pdf::Align::Right;
    block.pad_side = 0;
    if (const std::optional<pdf::Figure> figure = payment_code_figure(s)) {
        block.columns = {180 - figure->width - 2, figure->width + 2};
        pdf::Cell code;
        code.figure = figure;
        code.align = pdf::Align::Right;
        code.pad_top = 0; // its quiet zone is margin enough
        code.pad_bottom = 0;
        block.rows = {{text, code}};
    } else {
        block.columns = {180};
        block.rows = {{text}};
    }
    s.doc.table(block);
}

void lay_out(const Sheet& s, const QString& title)
{
    s.doc.table(title_band(title));
    s.doc.gap(6);
    seller_block(s);
    s.doc.gap(4);
    details_and_buyer(s);
    s.doc.gap(5);
    item_lines(s);
    s.doc.gap(4);
    totals(s);
    s.doc.gap(3);
    tax_rates(s);
    if (const auto paid = document_blocks::paid_mark(s.tr, s.invoice, s.owed, [&s](const QDate& d) { return s.date(d); })) {
        s.doc.gap(4);
        s.doc.table(*paid);
    }
    payment(s);
    s.doc.gap(4);
    notes_and_clauses(s.doc, s.tr, s.invoice.notes, s.invoice.legal_clauses, true);
}

} // namespace

Status render(
    const Invoice& invoice, const Party& seller, QByteArray& bytes, const Translate& tr, const QString& language)
{
    const DocumentMoney owed = document_money(invoice);
    const MoneyTotals& money = owed.totals;
    const Numbers numbers{locale_for_language(language), invoice.currency, money.places, {}};
    const QString title = document_blocks::title(tr, invoice.kind);

    pdf::PageSetup page;
    page.title = title + ' ' + invoice.number;
    page.creator = QStringLiteral("Tillory");
    const auto footer = [=](int n, int count) {
        const QString pages = fill(text_of_key(tr, "pdf.page_of"), {QString::number(n), QString::number(count)});
        return invoice.number.isEmpty() ? pages : title + ' ' + invoice.number + QStringLiteral(" · ") + pages;
    };

    const size_t all = invoice.lines.size();
    auto lay = [&](bool with_footer, size_t lines_shown) {
        pdf::PageSetup setup = page;
        if (with_footer)
            setup.footer.text = footer;
        auto doc = std::make_unique<pdf::Document>(setup);
        lay_out(Sheet{*doc, tr, invoice, seller, owed, money, numbers, language, lines_shown}, title);
        return doc;
    };
    // A one-page invoice needs no footer and keeps its room: laid out without one
    // first, and again with it only when the invoice runs onto more pages. More
    // lines only add height, so the first lines of a long invoice, more than a
    // page holds, tell that it runs on, without laying all of it out twice.
    constexpr size_t more_than_a_page = 64;
    std::unique_ptr<pdf::Document> single = lay(false, std::min(all, more_than_a_page));
    if (single->pages() <= 1 && all > more_than_a_page)
        single = lay(false, all);
    if (single->pages() <= 1)
        return single->finish(bytes);
    single.reset();
    return lay(true, all)->finish(bytes);
}

} // namespace proforma_universal
