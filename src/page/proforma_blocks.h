#pragma once
// What the two printed pages share: their colours, their cells and the labelled
// paragraphs of the seller, the details and the buyer.

#include "pdf/pdf_layout.h"
#include "core/status.h"

#include <QColor>
#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace proforma {

// Turns a dotted key ("pdf.invoice_title") into the text to print.
using Translate = std::function<QString(const QString& key)>;
// Told how far a long page got, from 0 to 1.
using Progress = std::function<void(double done)>;

extern const QColor band_blue;
extern const QColor header_grey;
extern const QColor white;
extern const QColor black;

// Puts a finished page at `filename` in one step (atomic_file), or says why not.
Status write_pdf(const QString& filename, const QByteArray& bytes);
// Writes the PDF that `render` makes into its sink at `filename` as it is made,
// replacing the file only with a complete document.
Status write_pdf(const QString& filename, const std::function<Status(const pdf::Sink& sink)>& render);
// A sink that keeps the PDF in `bytes`.
pdf::Sink sink_into(QByteArray& bytes);

// The text of a key, or the key itself without a translation.
QString text_of_key(const Translate& tr, const char* key);

pdf::Cell cell(QString text, double size, bool bold, pdf::Align align);

// The title band: one cell across the text area, white bold 18 pt on blue.
pdf::Table title_band(const QString& title);

// The item table's frame: seven columns of 195 mm, centred on the page (7.5 mm
// into each side margin), a 0.5 pt grid, and the grey bold header row of the
// texts of `tr`, repeated on every page; its cells wrap as `header_wrap` says.
pdf::Table item_table(const Translate& tr, pdf::Wrap header_wrap, size_t lines);

// The totals: subtotal, VAT and total rows of a label and an amount, 150 and
// 30 mm against the right margin, the last one bold, white on blue.
pdf::Table totals_table(const Translate& tr, pdf::Cell subtotal, pdf::Cell vat, pdf::Cell total);

// The notes (when any, then a 4 mm gap) and the legal clauses, or the default
// clauses in 9 pt when none were typed: late payment, and "valid without stamp
// and signature" only on a Serbian page (Serbian usage; where a stamp is
// expected, as in China, or unheard of, it is not said) or one of no known
// `language`; typed line breaks kept or not. A document that asks for no
// payment (a credit note) has no late-payment clause.
void notes_and_clauses(pdf::Document& doc, const Translate& tr, const QString& notes, const QString& clauses,
                       bool keep_line_breaks, const QString& language = {}, bool asks_payment = true);

// A column of amounts takes the width its widest amount needs, from `giver`
// (down to `giver_floor` mm), so that an amount and its currency never wrap
// and the table keeps its width.
void widen(pdf::Document& doc, pdf::Table& table, int column, int giver, double giver_floor);
// The same for several columns in turn, each taking from `giver`, the table's
// rows read once.
void widen(pdf::Document& doc, pdf::Table& table, std::initializer_list<int> columns, int giver,
           double giver_floor);

// A label and its value on a page typeset for its language: one space between,
// none after a full-width colon ("："), as Chinese is set.
QString label_and_value(const QString& label, const QString& value);

// One line a bold label, one space and a value, in 10 pt.
pdf::Paragraph labelled(std::initializer_list<std::pair<QString, QString>> lines);
pdf::Paragraph labelled(const std::vector<std::pair<QString, QString>>& lines);

} // namespace proforma
