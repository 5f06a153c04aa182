#pragma once
// The invoice's item table: eight columns, the line texts, and a Remove button
// per row bound to that row's index.

#include "invoice/invoice.h"

#include <QString>
#include <functional>
#include <vector>

class QTableWidget;

namespace invoice_items_table {

constexpr int column_count = 8;
constexpr int action_column = 7;

// Columns stretched to share the width, alternating rows, the table's look.
void set_up(QTableWidget* table);

// A new text in one cell, cut to `max_length` code points; false (and a line
// on standard output) for a cell outside the table.
bool safe_set_cell(QTableWidget* table, int row, int column, const QString& value, int max_length = 100);

// One row per line. Rows that stay keep their Remove button (its row index does
// not change); new rows get one that calls `remove(row)`.
// `totals` holds each line's total as the invoice's money counts it.
void draw(QTableWidget* table, const std::vector<InvoiceLine>& lines, const std::vector<double>& totals,
          const QString& currency, const QString& locale, const QString& remove_text,
          const std::function<void(int)>& remove);

} // namespace invoice_items_table
