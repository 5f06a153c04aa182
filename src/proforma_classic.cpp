/*
 * Builds a proforma invoice page from two JSON records and either returns the PDF as bytes or
 * stores it in a file. The items are first read into typed values, so a bad number stops the work
 * before the document is laid out. After that render adds block after block to one pdf::Document,
 * in the order they appear on paper, and the last step turns it into bytes. build runs render to
 * the end in memory and touches the disk only with a finished document. Errors travel back as a
 * Status with a readable reason.
 */
#include "proforma_classic.h"

#include "atomic_file.h"
#include "decimal.h"
#include "pdf_layout.h"
#include "record_values.h"

#include <cmath>

namespace proforma_classic {

namespace {

const QColor band_blue(0x2E, 0x86, 0xAB);
const QColor header_grey(0xE0, 0xE0, 0xE0);
const QColor white(0xFF, 0xFF, 0xFF);
const QColor black(0x00, 0x00, 0x00);

QString text_of(const json::Value& object, const char* key)
{
    // json::member gives a null pointer for a missing key and it is passed on unchecked, so
    // record_text alone decides what a missing value prints as.
    return record_text(json::member(object, key));
}

// A numeric value of an item: a number, or a text that reads as one; `fallback`
// when the key is missing. Anything else fails.
bool number_of(const json::Value& item, const char* key, double fallback, double& out)
{
    const json::Value* value = json::member(item, key);
    // Only an absent key takes the fallback; a key that is present but does not read as a number
    // has to fail, or a typing error would quietly become a zero price.
    if (!value) {
        out = fallback;
        return true;
    }
    const std::optional<double> number = record_number_if(value);
    // On failure `out` becomes 0, but read_items gives up on false, so that 0 never reaches a sum.
    out = number.value_or(0);
    return number.has_value();
}

// One line of the item table. Discount and tax are percentages, so 8 means 8 %. read_items
// overwrites all four numbers, with the record's value or with the fallback in its own table, so a
// new default tax has to be set in both places.
struct Item {
    QString name;
    QString description;
    double quantity = 0;
    double price = 0;
    double discount = 0;
    double tax = 8;
};

// Appends to `items` in list order. A missing or null list is a valid invoice without items; any
// other value that is not a list fails. The first bad item ends the reading and leaves the earlier
// ones in `items`, which render then drops by returning.
Status read_items(const json::Value& invoice, std::vector<Item>& items)
{
    const json::Value* list = json::member(invoice, "items");
    if (!list || list->IsNull())
        return Status::success();
    if (!list->IsArray())
        return Status::failure("the invoice's items are not a list");
    int position = 0;
    for (const json::Value& record : list->GetArray()) {
        ++position;
        if (!record.IsObject())
            return Status::failure(QStringLiteral("item %1 is not a record").arg(position).toStdString());
        Item item;
        item.name = text_of(record, "name");
        item.description = text_of(record, "description");
        // Each entry pairs a key with the member it fills and the value for a missing key. The
        // pointers lead into the local `item`, so the loop must be done before the item is moved
        // into the list.
        for (const auto& [key, target, fallback] :
             {std::tuple<const char*, double*, double>{"quantity", &item.quantity, 0},
              {"price", &item.price, 0},
              {"discount", &item.discount, 0},
              {"tax", &item.tax, 8}}) {
            if (!number_of(record, key, fallback, *target)) {
                // Key and value go in through one arg call, which replaces both places in a single
                // pass; with separate calls, a "%3" inside the key's text or an earlier value
                // would be taken for a placeholder.
                return Status::failure(QStringLiteral("item %1: %2 is not a number: %3")
                                           .arg(position)
                                           .arg(QLatin1String(key), record_text(json::member(record, key)))
                                           .toStdString());
            }
        }
        items.push_back(std::move(item));
    }
    return Status::success();
}

pdf::Cell cell(QString text, double size, bool bold, pdf::Align align)
{
    pdf::Cell c;
    c.text = std::move(text);
    c.size = size;
    c.bold = bold;
    c.align = align;
    c.color = black;
    return c;
}

} // namespace

QString fixed(double value, int places)
{
    return QString::fromStdString(decimal::fixed_half_even(value, places));
}

// `bytes` is handed on only to doc.finish at the end, so a return because of bad items leaves the
// caller's array as it was.
Status render(const json::Value& invoice, const json::Value& company, QByteArray& bytes, const QString& currency,
              const Translate& tr)
{
    // An empty std::function tests false and would throw when called, so without a look-up the key
    // itself is printed.
    auto t = [&tr](const char* key) { return tr ? tr(QLatin1String(key)) : QString::fromLatin1(key); };
    auto amount = [&currency](double value) { return fixed(value, 2) + ' ' + currency; };
    auto percent = [](double value) { return fixed(value, 1) + '%'; };

    std::vector<Item> items;
    if (Status read = read_items(invoice, items); !read)
        return read;
    // Static, because `buyer` is a reference that must stay valid through the whole layout. A
    // buyer that is null or not an object is treated like a missing one: the labels print with
    // empty values.
    static const json::Value no_buyer(rapidjson::kObjectType);
    const json::Value* buyer_value = json::member(invoice, "buyer");
    const json::Value& buyer = buyer_value && buyer_value->IsObject() ? *buyer_value : no_buyer;

    pdf::PageSetup page;
    page.title = t("pdf.invoice_title") + ' ' + text_of(invoice, "invoice_number");
    page.creator = QStringLiteral("Tillory");
    pdf::Document doc(page);

    // 1. Title band.
    pdf::Table band;
    // 180 is the full width between the side margins: the item table's 195 exceeds it by 7.5 on
    // each side.
    band.columns = {180};
    pdf::Cell title = cell(t("pdf.invoice_title"), 18, true, pdf::Align::Center);
    title.color = white;
    title.background = band_blue;
    title.pad_top = title.pad_bottom = 8;
    band.rows = {{title}};
    doc.table(band);
    doc.gap(8);

    // 3. Seller.
    pdf::Paragraph seller;
    seller.size = 9;
    // Every field keeps its line even when its text is empty, so the block has the same number of
    // breaks for each company. The last field has no break, which would add an empty line before
    // the gap.
    seller.bold(text_of(company, "name")).line_break();
    seller.text(text_of(company, "address")).line_break();
    seller.text(text_of(company, "city") + ' ' + text_of(company, "zip_code")).line_break();
    seller.text(text_of(company, "country")).line_break();
    seller.text(t("company.phone") + ' ' + text_of(company, "phone")).line_break();
    seller.text(t("company.email") + ' ' + text_of(company, "email")).line_break();
    seller.text(t("pdf.vat_no") + ' ' + text_of(company, "tax_id")).line_break();
    seller.text(t("company.registration") + ' ' + text_of(company, "registration_number"));
    doc.paragraph(seller);
    doc.gap(6);

    // 5. Details and 7. buyer: a bold label, one space, the value.
    auto labelled = [&](std::initializer_list<std::pair<const char*, QString>> lines) {
        pdf::Paragraph p;
        p.size = 10;
        bool first = true;
        for (const auto& [key, value] : lines) {
            // The break goes before every line but the first, so the paragraph does not end in an
            // empty one.
            if (!first)
                p.line_break();
            first = false;
            p.bold(t(key)).text(' ' + value);
        }
        doc.paragraph(p);
    };
    labelled({{"pdf.invoice_number", text_of(invoice, "invoice_number")},
              {"pdf.invoice_date", text_of(invoice, "invoice_date")},
              {"pdf.transaction_date", text_of(invoice, "transaction_date")},
              {"pdf.due_date", text_of(invoice, "valid_until")}});
    doc.gap(6);
    // Address, city and tax number borrow their labels from the company's keys, so changing those
    // translations changes this block too.
    labelled({{"pdf.client", text_of(buyer, "name")},
              {"company.address", text_of(buyer, "address")},
              {"company.city", text_of(buyer, "city")},
              {"company.tax_id", text_of(buyer, "vat")},
              {"client.swift", text_of(buyer, "swift")}});
    doc.gap(8);

    // 9. Item table, centred on the page: 195 mm reach 7.5 mm into each side margin.
    pdf::Table table;
    // The seven widths add up to 195. Their order is shared with the header keys and with the
    // cells of each item row below; a column added or moved in one place has to follow in the
    // other two.
    table.columns = {40, 60, 15, 20, 20, 15, 25};
    table.header_rows = 1;
    table.grid = 0.5;
    table.grid_color = black;
    table.place = pdf::Align::Center;
    std::vector<pdf::Cell> header;
    for (const char* key : {"common.product", "common.description", "pdf.qty", "common.price",
                            "common.discount_percent", "common.tax_percent", "common.total"}) {
        pdf::Cell h = cell(t(key), 10, true, pdf::Align::Center);
        h.background = header_grey;
        header.push_back(std::move(h));
    }
    // Index 1 is the description, the one column whose cells are set left.
    header[1].align = pdf::Align::Left;
    table.rows.reserve(items.size() + 1);
    // The header must be the first row, since header_rows counts from the top.
    table.rows.push_back(std::move(header));
    double subtotal = 0;
    double vat_total = 0;
    for (const Item& item : items) {
        // Discount comes off first and tax is added to what remains. For quantity 2, price 100,
        // discount 10 and tax 8 the subtotal grows by 180, the VAT by 14.4, and the line shows
        // 194.40. The sums keep the unrounded doubles; rounding to two places happens only when
        // amount() makes the text.
        const double line_total = item.quantity * item.price * (1 - item.discount / 100) * (1 + item.tax / 100);
        subtotal += item.quantity * item.price * (1 - item.discount / 100);
        vat_total += item.quantity * item.price * (1 - item.discount / 100) * item.tax / 100;
        table.rows.push_back({cell(item.name, 9, false, pdf::Align::Center),
                              cell(item.description, 9, false, pdf::Align::Left),
                              cell(fixed(item.quantity, 0), 9, false, pdf::Align::Right),
                              cell(amount(item.price), 9, false, pdf::Align::Right),
                              cell(percent(item.discount), 9, false, pdf::Align::Right),
                              cell(percent(item.tax), 9, false, pdf::Align::Right),
                              cell(amount(line_total), 9, false, pdf::Align::Right)});
    }
    doc.table(table);
    doc.gap(6);

    // 11. Totals against the right margin, no grid.
    pdf::Table totals;
    // 150 + 30 fills the 180 between the margins, so the amounts end at the right margin.
    totals.columns = {150, 30};
    totals.place = pdf::Align::Right;
    const double grand_total = subtotal + vat_total;
    totals.rows = {{cell(t("invoice.subtotal"), 10, false, pdf::Align::Right),
                    cell(amount(subtotal), 10, false, pdf::Align::Right)},
                   {cell(t("pdf.vat"), 10, false, pdf::Align::Right),
                    cell(amount(vat_total), 10, false, pdf::Align::Right)},
                   {cell(t("common.total"), 10, true, pdf::Align::Right),
                    cell(amount(grand_total), 10, true, pdf::Align::Right)}};
    // Row 2 is the grand total; the index depends on the order of the three rows above.
    for (pdf::Cell& c : totals.rows[2]) {
        c.color = white;
        c.background = band_blue;
    }
    doc.table(totals);
    doc.gap(8);

    // 13. Notes, 14. legal clauses.
    const QString notes = text_of(invoice, "notes");
    // Without notes neither the heading nor the gap is added, so the legal block moves up.
    if (!notes.isEmpty()) {
        pdf::Paragraph p;
        p.bold(t("invoice.notes")).line_break().text(notes);
        doc.paragraph(p);
        doc.gap(4);
    }
    const QString clauses = text_of(invoice, "legal_clauses");
    pdf::Paragraph legal;
    // Clauses of the invoice replace the two standard sentences instead of joining them; only the
    // standard ones are set in size 9.
    if (!clauses.isEmpty()) {
        legal.bold(t("pdf.legal_clauses")).line_break().text(clauses);
    } else {
        legal.size = 9;
        legal.text(QStringLiteral("• ") + t("pdf.late_payment")).line_break();
        legal.text(QStringLiteral("• ") + t("pdf.valid_without_stamp"));
    }
    doc.paragraph(legal);
    return doc.finish(bytes);
}

Status build(const json::Value& invoice, const json::Value& company, const QString& filename,
             const QString& currency, const Translate& tr)
{
    QByteArray bytes;
    if (Status made = render(invoice, company, bytes, currency, tr); !made)
        return made;
    // The view carries the length, so zero bytes inside the PDF do not cut the file short, and
    // nothing is copied.
    if (Status saved = atomic_file::replace(filename, std::string_view(bytes.constData(), size_t(bytes.size())));
        !saved)
        return Status::failure("cannot write " + filename.toStdString() + ": " + saved.error);
    return Status::success();
}

} // namespace proforma_classic
