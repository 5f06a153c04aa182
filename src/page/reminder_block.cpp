/*
 * Builds the body of a reminder on the sheet it is given: a table leading from the invoice's total
 * to the sum now owed, then a paragraph chosen by level, then a small line naming that level.
 * Amounts are turned into integer minor units before they are added or printed. The fee is the
 * sheet's own total, while the other figures come from the invoice's reminder facts.
 */
#include "page/reminder_block.h"

#include "invoice/document_money.h"
#include "locale/simple_translator.h"

#include <algorithm>

namespace proforma {

QString reminder_title(const Translate& tr, int level)
{
    return text_of_key(tr, level > 1 ? "pdf.dunning_title" : "pdf.reminder_title");
}

void reminder_block(const Sheet& s)
{
    const ReminderFacts& facts = s.invoice.reminder;
    const auto minor = [&s](double value) { return to_minor(value, s.money.places); };
    // Already in minor units, unlike the doubles in `facts`, so it does not go through `minor`.
    const long long fee = s.money.total;
    const auto amount_cell = [](const QString& text, bool bold) {
        pdf::Cell c = cell(text, 10, bold, pdf::Align::Right);
        c.wrap = pdf::Wrap::None; // an amount and its currency stay on one line
        return c;
    };
    pdf::Table table;
    table.place = pdf::Align::Right;
    table.columns = {110, 70};
    const auto row = [&](const char* label, const QString& value, bool bold = false) {
        table.rows.push_back({cell(s.t(label), 10, bold, pdf::Align::Left), amount_cell(value, bold)});
    };
    // The invoice itself is named among the details above.
    if (facts.invoice_due_date.isValid())
        row("pdf.invoice_due_date", s.date(facts.invoice_due_date));
    row("pdf.invoice_amount", s.amount(minor(facts.invoice_total)));
    row("pdf.already_paid", s.amount(minor(facts.paid)));
    row("pdf.still_due", s.amount(minor(facts.due)));
    if (fee != 0)
        row("pdf.reminder_fee", s.amount(fee));
    // Added as integers: with two decimal places, 100.00 due and a fee of 500 give 10000 + 500,
    // shown as 105.00.
    row("pdf.amount_due", s.amount(minor(facts.due) + fee), true);
    s.doc.table(table);

    s.doc.gap(5);
    pdf::Paragraph text;
    text.size = 10;
    const char* said = facts.level >= 3 ? "pdf.reminder_text_last" : facts.level == 2 ? "pdf.reminder_text_second"
                                                                                        : "pdf.reminder_text_first";
    text.text(fill(s.t(said), {s.invoice.based_on, s.date(s.invoice.due_date)}));
    s.doc.paragraph(text);
    s.doc.gap(2);
    pdf::Paragraph level;
    level.size = 9;
    // Clamped so that a level of 0 prints as 1, in line with the first text chosen above.
    level.text(fill(s.t("pdf.reminder_level"), {QString::number(std::max(1, facts.level))}));
    s.doc.paragraph(level);
}

} // namespace proforma
