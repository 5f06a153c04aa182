#include "page/payment_block.h"

#include "invoice/payment_codes.h"
#include "locale/simple_translator.h"
#include "page/document_blocks.h"

#include <algorithm>
#include <optional>

namespace proforma {

namespace {

constexpr double qr_side_mm = 25; // at least 25 mm, as banking apps want
constexpr double qr_module_mm = 0.5; // and no module smaller, or a phone cannot read a long code

pdf::Paragraph heading(const QString& text)
{
    pdf::Paragraph p;
    p.size = 10;
    p.bold(text);
    return p;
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
    // A reminder is paid as its invoice: the payment names the invoice.
    const QString& paid_for = s.invoice.kind == DocumentKind::Reminder ? s.invoice.based_on : s.invoice.number;
    details.invoice_number = paid_for;
    details.purpose = fill(s.t("pdf.payment_purpose"), {paid_for});
    if (details.cents > 0)
        if (const auto code = payment_codes::payment_code(details))
            return payment_figure(code->payload);
    return std::nullopt;
}

// Where and how to pay, when the seller has an account to pay to.
} // namespace

void payment_block(const Sheet& s)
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

} // namespace proforma
