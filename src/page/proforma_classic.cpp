/*
 * Lays out a proforma invoice as a PDF and hands documents of an issued kind to
 * `classic_issued::render` instead. The record form of `build` turns JSON into an `Invoice` and a
 * seller, then calls the typed `build`, which gives `write_pdf` a callback into the sink form of
 * `render`; the bytes form ends in that same `render`. There, money is computed once, before any
 * layout, and the totals, item rows, advances and paid mark all draw on that one result. Blocks go
 * to the document in printed order, and the output is complete only once `finish` has returned
 * success.
 */
#include "page/proforma_classic.h"

#include "core/atomic_file.h"
#include "core/decimal.h"
#include "pdf/pdf_layout.h"
#include "page/classic_issued.h"
#include "page/document_blocks.h"
#include "invoice/document_kind.h"
#include "page/proforma_blocks.h"
#include "invoice/document_money.h"
#include "invoice/invoice_items.h"
#include "invoice/invoice_parties.h"
#include "invoice/invoice_totals.h"
#include "pdf/pdf_fonts.h"
#include "json/record_values.h"

#include <cmath>

namespace proforma_classic {

using namespace proforma;

namespace {

QString text_of(const json::Value& object, const char* key) { return record_text(json::member(object, key)); }

} // namespace

// Only an exact tie goes to the even digit: with two places 0.125 gives "0.12" and 0.375 gives
// "0.38".
QString fixed(double value, int places)
{
    return QString::fromStdString(decimal::fixed_half_even(value, places));
}

void prepare() { pdf::Fonts::get().load_all(); }

Status render(const Invoice& invoice, const Party& seller, QByteArray& bytes, const Translate& tr,
              const QString& language)
{
    // Emptied before anything can fail, so a reused buffer never keeps an earlier document.
    bytes.clear();
    return render(invoice, seller, sink_into(bytes), tr, language);
}

Status render(const Invoice& invoice, const Party& seller, const pdf::Sink& sink, const Translate& tr,
              const QString& language, const Progress& progress)
{
    // An issued document carries what the law asks, in its language's style.
    if (is_issued(invoice.kind))
        return classic_issued::render(invoice, seller, sink, tr, language, progress);
    auto t = [&tr](const char* key) { return text_of_key(tr, key); };
    const QString& currency = invoice.currency;
    const DocumentMoney owed = document_money(invoice);
    // A reference into `owed`, which must therefore outlive the item rows; the advances and the
    // paid mark take `owed` whole.
    const MoneyTotals& money = owed.totals;
    auto amount = [&](long long minor) { return money.money(minor).fixed(2) + ' ' + currency; };
    auto percent = [](double value) { return fixed(value, 1) + '%'; };
    // An invalid date prints as empty text, since QDate::toString returns an empty string for it.
    auto date = [](const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); };
    const Party& buyer = invoice.buyer;

    // Titled by its kind: a proforma as a proforma, never as the invoice the tax counts.
    const QString title = document_blocks::title(tr, invoice.kind);
    // Filled in completely before the document is constructed from it.
    pdf::PageSetup page;
    page.title = title + ' ' + invoice.number;
    page.creator = QStringLiteral("Tillory");
    page.language = language;
    pdf::Document doc(page, sink); // no footer: written page by page as it is laid out

    doc.table(title_band(title));
    doc.gap(8);

    // Seller: eight lines, each always present.
    pdf::Paragraph seller_block;
    seller_block.size = 9;
    seller_block.bold(seller.name).line_break();
    seller_block.text(seller.address).line_break();
    seller_block.text(seller.city + ' ' + seller.zip_code).line_break();
    seller_block.text(seller.country).line_break();
    seller_block.text(t("company.phone") + ' ' + seller.phone).line_break();
    seller_block.text(t("company.email") + ' ' + seller.email).line_break();
    seller_block.text(t("pdf.vat_no") + ' ' + seller.tax_id).line_break();
    // No line break after the eighth line, so the gap that follows starts right below it. An empty
    // value still leaves its label standing.
    seller_block.text(t("company.registration") + ' ' + seller.registration_number);
    doc.paragraph(seller_block);
    doc.gap(6);

    // Details and buyer: a bold label, one space, the value.
    doc.paragraph(labelled(document_blocks::details(tr, invoice, seller, date, true)));
    doc.gap(6);
    // Five entries are passed whatever the buyer holds, so an empty field keeps its label.
    doc.paragraph(labelled({{t("pdf.client"), buyer.name},
                            {t("company.address"), buyer.address},
                            {t("company.city"), buyer.city},
                            {t("company.tax_id"), buyer.tax_id},
                            {t("client.swift"), buyer.swift}}));
    doc.gap(8);

    // Item table, centred on the page: 195 mm reach 7.5 mm into each side margin.
    pdf::Table table = item_table(tr, pdf::Wrap::None, 0); // headers on one line
    // A number and its currency stay on one line, set smaller where the column is narrow.
    auto number = [](const QString& text) {
        pdf::Cell c = cell(text, 9, false, pdf::Align::Right);
        c.wrap = pdf::Wrap::None;
        return c;
    };
    // Each line's row made when the table reaches it: a long invoice's rows are never held at once.
    table.made_rows = invoice.lines.size();
    // Counts rows made, not the row's index. `make_row` captures it by reference, so it has to
    // live until `doc.table(table)` has returned.
    size_t rows_made = 0;
    table.make_row = [&](size_t i, std::vector<pdf::Cell>& cells) {
        // Reports at every 256th row: with 1000 lines at 0.256, 0.512 and 0.768. The cap of 0.99
        // keeps the row count from announcing the end while totals and notes are still to be laid
        // out.
        if (progress && ++rows_made % 256 == 0)
            progress(std::min(0.99, double(rows_made) / double(invoice.lines.size())));
        const InvoiceLine& line = invoice.lines[i];
        // Seven cells in the column order of `item_table`. A blank unit drops its space too, and
        // `money.lines` is read with the same index as `invoice.lines`, so both must keep one
        // order.
        cells = {cell(line.name, 9, false, pdf::Align::Center), cell(line.description, 9, false, pdf::Align::Left),
                 number(line.unit.trimmed().isEmpty() ? quantity_text(line.quantity)
                                                      : quantity_text(line.quantity) + ' ' + line.unit.trimmed()),
                 number(fixed(line.price, 2) + ' ' + currency), number(percent(line.discount)),
                 number(percent(line.tax)), number(amount(money.lines[i].total))};
    };
    doc.table(table);
    doc.gap(6);

    // Totals against the right margin, no grid.
    const pdf::Table totals =
        totals_table(tr, cell(amount(money.subtotal), 10, false, pdf::Align::Right),
                     cell(amount(money.tax), 10, false, pdf::Align::Right), cell(amount(money.total), 10, true, pdf::Align::Right));
    doc.table(totals);
    if (const auto deducted = document_blocks::advances(tr, invoice, owed, amount, date))
        doc.table(*deducted);
    // The gap belongs to the mark: without one, neither is added.
    if (const auto paid = document_blocks::paid_mark(tr, invoice, owed, date)) {
        doc.gap(4);
        doc.table(*paid);
    }
    doc.gap(8);

    notes_and_clauses(doc, tr, invoice.notes, invoice.legal_clauses, false, language);
    // The layout calls above are not checked one by one; this Status alone tells whether the
    // document was written.
    return doc.finish();
}

Status build(const Invoice& invoice, const Party& seller, const QString& filename, const Translate& tr,
             const QString& language, const Progress& progress)
{
    return write_pdf(filename,
                     [&](const pdf::Sink& sink) { return render(invoice, seller, sink, tr, language, progress); });
}

namespace {

// The lines of an invoice record: every numeric value a number or a text that
// reads as one; then read as a restored line is.
Status lines_of(const json::Value& record, std::vector<InvoiceLine>& lines)
{
    // A missing or null list is an invoice without lines, not an error; any other value that is
    // not an array fails.
    const json::Value* list = json::member(record, "items");
    if (!list || list->IsNull())
        return Status::success();
    if (!list->IsArray())
        return Status::failure("the invoice's items are not a list");
    int position = 0;
    for (const json::Value& item : list->GetArray()) {
        if (!item.IsObject())
            return Status::failure(QStringLiteral("item %1 is not a record").arg(position + 1).toStdString());
        // Checked before `restore_line` reads the item, so a bad number fails the build with its
        // place and text. An absent value passes. A price of "abc" in the third item gives "item
        // 3: price is not a number: abc".
        for (const char* key : {"quantity", "price", "discount", "tax"}) {
            const json::Value* value = json::member(item, key);
            // The key and the text are filled in by one `arg` call, so a "%2" or "%3" inside the
            // typed text is not taken for a placeholder.
            if (value && !record_number_if(value))
                return Status::failure(QStringLiteral("item %1: %2 is not a number: %3")
                                           .arg(position + 1)
                                           .arg(QLatin1String(key), record_text(value))
                                           .toStdString());
        }
        ReadChanges changes;
        lines.push_back(*restore_line(item, position++, changes));
    }
    return Status::success();
}

} // namespace

Status build(const json::Value& record, const json::Value& company, const QString& filename,
             const QString& currency, const Translate& tr)
{
    Invoice invoice;
    // Read first, so a bad item ends the build before `filename` is touched.
    if (Status read = lines_of(record, invoice.lines); !read)
        return read;
    const QString date_form = QStringLiteral("dd.MM.yyyy");
    invoice.number = text_of(record, "invoice_number");
    // Text that does not fit the form, such as "2024-05-01", gives an invalid date and does not
    // fail the build.
    invoice.invoice_date = QDate::fromString(text_of(record, "invoice_date"), date_form);
    invoice.transaction_date = QDate::fromString(text_of(record, "transaction_date"), date_form);
    invoice.due_date = QDate::fromString(text_of(record, "valid_until"), date_form);
    invoice.notes = text_of(record, "notes");
    invoice.legal_clauses = text_of(record, "legal_clauses");
    invoice.currency = currency;
    // An empty object stands in for a buyer that is missing or not an object, so each of its
    // fields is looked up as a missing one. It is static, and `buyer` refers to it or to the
    // record without a copy.
    static const json::Value nobody(rapidjson::kObjectType);
    const json::Value* buyer_value = json::member(record, "buyer");
    const json::Value& buyer = buyer_value && buyer_value->IsObject() ? *buyer_value : nobody;
    invoice.buyer.name = text_of(buyer, "name");
    invoice.buyer.address = text_of(buyer, "address");
    invoice.buyer.city = text_of(buyer, "city");
    invoice.buyer.tax_id = text_of(buyer, "vat");
    invoice.buyer.swift = text_of(buyer, "swift");
    // Passes neither language nor progress, so the page is rendered as one of no known language.
    return build(invoice, seller_party(company), filename, tr);
}

} // namespace proforma_classic
