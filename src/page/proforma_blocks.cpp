/*
 * Makes the cells, tables and paragraphs that give the pages their common look, and writes a
 * rendered page to a file or a byte array. Most builders only return data, which the caller
 * adjusts and then passes to the document; notes_and_clauses places its text itself. widen changes
 * a table's column widths in place, so it has to run once the rows and their fonts are set and
 * before the table is laid out.
 */
#include "page/proforma_blocks.h"

#include <QStringList>

#include "core/atomic_file.h"

#include <algorithm>

namespace proforma {

// Shared by the title band and the total row, both with white text on it, so a new shade must stay
// dark enough for white.
const QColor band_blue(0x2E, 0x86, 0xAB);
const QColor header_grey(0xE0, 0xE0, 0xE0);
const QColor white(0xFF, 0xFF, 0xFF);
const QColor black(0x00, 0x00, 0x00);

Status write_pdf(const QString& filename, const QByteArray& bytes)
{
    // The size is passed along with the pointer because PDF data may contain zero bytes, which
    // would cut a plain C string short.
    if (Status saved = atomic_file::replace(filename, std::string_view(bytes.constData(), size_t(bytes.size())));
        !saved)
        return Status::failure("cannot write " + filename.toStdString() + ": " + saved.error);
    return Status::success();
}

Status write_pdf(const QString& filename, const std::function<Status(const pdf::Sink& sink)>& render)
{
    // Tells two failures apart. If the page itself cannot be made, its own message is returned
    // unchanged; if a write fails, or the file cannot be replaced after a good render, the message
    // names the file. The flag is sticky, so a later successful write does not clear an earlier
    // failure.
    bool writing_failed = false;
    Status made; // the page's own failure, apart from the file's
    const Status saved = atomic_file::replace(filename, [&](atomic_file::Output& out) {
        made = render([&](std::string_view bytes) {
            Status written = out.write(bytes);
            writing_failed = writing_failed || !written;
            return written;
        });
        // Handing the page's status on lets replace see that the rendering failed, so a half-made
        // page is not taken for a complete one.
        return made;
    });
    if (saved)
        return saved;
    if (!made && !writing_failed)
        return made;
    return Status::failure("cannot write " + filename.toStdString() + ": " + saved.error);
}

pdf::Sink sink_into(QByteArray& bytes)
{
    // The sink keeps a reference, so the array must outlive it. Bytes are appended to what is
    // already there; a caller that wants only the new page clears the array first.
    return [&bytes](std::string_view more) {
        bytes.append(more.data(), int(more.size()));
        return Status::success();
    };
}

QString text_of_key(const Translate& tr, const char* key)
{
    // With no translator set, the key itself is printed.
    return tr ? tr(QLatin1String(key)) : QString::fromLatin1(key);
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

pdf::Table title_band(const QString& title)
{
    pdf::Table band;
    band.columns = {180};
    pdf::Cell c = cell(title, 18, true, pdf::Align::Center);
    c.color = white;
    c.background = band_blue;
    c.pad_top = c.pad_bottom = 8;
    band.rows = {{c}};
    return band;
}

pdf::Table item_table(const Translate& tr, pdf::Wrap header_wrap, size_t lines)
{
    pdf::Table table;
    // These widths add up to 195 mm, 15 more than the 180 mm blocks, and the table is centred to
    // share the excess between both sides.
    table.columns = {40, 60, 15, 20, 20, 15, 25};
    table.header_rows = 1;
    table.grid = 0.5;
    table.grid_color = black;
    table.place = pdf::Align::Center;
    std::vector<pdf::Cell> header;
    for (const char* key : {"common.product", "common.description", "pdf.qty", "common.price",
                            "common.discount_percent", "common.tax_percent", "common.total"}) {
        pdf::Cell h = cell(text_of_key(tr, key), 10, true, pdf::Align::Center);
        h.background = header_grey;
        h.wrap = header_wrap;
        header.push_back(std::move(h));
    }
    header[1].align = pdf::Align::Left;
    // One more than the lines, for the header. A caller whose rows are made on demand passes 0.
    table.rows.reserve(lines + 1);
    table.rows.push_back(std::move(header));
    return table;
}

pdf::Table totals_table(const Translate& tr, pdf::Cell subtotal, pdf::Cell vat, pdf::Cell total)
{
    pdf::Table totals;
    totals.columns = {150, 30};
    totals.place = pdf::Align::Right;
    totals.rows = {{cell(text_of_key(tr, "invoice.subtotal"), 10, false, pdf::Align::Right), std::move(subtotal)},
                   {cell(text_of_key(tr, "pdf.vat"), 10, false, pdf::Align::Right), std::move(vat)},
                   {cell(text_of_key(tr, "common.total"), 10, true, pdf::Align::Right), std::move(total)}};
    // Overrides the font weight and colours the caller gave the total. widen measures with the
    // bold flag, so it must see the table after this step.
    for (pdf::Cell& c : totals.rows[2]) {
        c.bold = true;
        c.color = white;
        c.background = band_blue;
    }
    return totals;
}

void notes_and_clauses(pdf::Document& doc, const Translate& tr, const QString& notes, const QString& clauses,
                       bool keep_line_breaks, const QString& language, bool asks_payment)
{
    if (!notes.isEmpty()) {
        pdf::Paragraph p;
        p.keep_line_breaks = keep_line_breaks;
        p.bold(text_of_key(tr, "invoice.notes")).line_break().text(notes);
        doc.paragraph(p);
        doc.gap(4);
    }
    pdf::Paragraph legal;
    legal.keep_line_breaks = keep_line_breaks;
    // The document's own clauses replace the default lines entirely, the late payment line
    // included.
    if (!clauses.isEmpty()) {
        legal.bold(text_of_key(tr, "pdf.legal_clauses")).line_break().text(clauses);
    } else {
        legal.size = 9;
        QStringList lines;
        if (asks_payment)
            lines << text_of_key(tr, "pdf.late_payment");
        if (language.isEmpty() || language == QLatin1String("sr"))
            lines << text_of_key(tr, "pdf.valid_without_stamp");
        // A German credit note without clauses of its own ends here: it asks for no payment, and
        // the stamp line is kept for Serbian or an unset language.
        if (lines.isEmpty())
            return;
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                legal.line_break();
            legal.text(QStringLiteral("• ") + lines[i]);
        }
    }
    doc.paragraph(legal);
}

// A column of amounts takes the width its widest amount needs, from `giver`,
// so that an amount and its currency never wrap and the table keeps its width.
void widen(pdf::Document& doc, pdf::Table& table, int column, int giver, double giver_floor)
{
    // The braces select the list overload. A bare column would call this same function again
    // without end.
    widen(doc, table, {column}, giver, giver_floor);
}

void widen(pdf::Document& doc, pdf::Table& table, std::initializer_list<int> columns, int giver, double giver_floor)
{
    // Padding is converted from points to millimetres for both sides, with half a millimetre to
    // spare: a pad_side of 6 gives about 4.73 mm.
    const double pads = 2 * table.pad_side * 25.4 / 72 + 0.5;
    std::vector<double> needed(columns.size(), 0);
    auto measure = [&](const std::vector<pdf::Cell>& row) {
        size_t i = 0;
        for (const int column : columns) {
            const pdf::Cell& c = row[static_cast<size_t>(column)];
            needed[i] = std::max(needed[i], doc.text_width(c.text, c.size, c.bold) + pads);
            ++i;
        }
    };
    // Header rows are left out, so a long heading does not widen its column.
    for (size_t r = static_cast<size_t>(table.header_rows); r < table.rows.size(); ++r)
        measure(table.rows[r]);
    // The rows a long table makes as it goes: made here once more, one at a time.
    std::vector<pdf::Cell> made;
    for (size_t r = 0; table.make_row && r < table.made_rows; ++r) {
        made.clear();
        table.make_row(r, made);
        measure(made);
    }
    size_t i = 0;
    for (const int column : columns) {
        double& width = table.columns[static_cast<size_t>(column)];
        double& from = table.columns[static_cast<size_t>(giver)];
        // Columns only grow, and the table's total width stays the same. With 150 and 30 mm, a
        // floor of 60 and 42 needed, the result is 138 and 42; with 130 needed the floor stops it
        // at 60 and 120. Columns listed later get what the earlier ones left of the giver.
        const double extra = std::min(needed[i++] - width, from - giver_floor);
        if (extra > 0) {
            width += extra;
            from -= extra;
        }
    }
}

QString label_and_value(const QString& label, const QString& value)
{
    // The full-width colon used in Chinese labels already includes its space.
    return label.endsWith(QChar(0xFF1A)) ? label + value : label + ' ' + value;
}

pdf::Paragraph labelled(std::initializer_list<std::pair<QString, QString>> lines)
{
    return labelled(std::vector<std::pair<QString, QString>>(lines));
}

pdf::Paragraph labelled(const std::vector<std::pair<QString, QString>>& lines)
{
    pdf::Paragraph p;
    p.size = 10;
    bool first = true;
    for (const auto& [label, value] : lines) {
        if (!first)
            p.line_break();
        first = false;
        p.bold(label).text(' ' + value);
    }
    return p;
}

} // namespace proforma
