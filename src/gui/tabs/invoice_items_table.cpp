#include "gui/tabs/invoice_items_table.h"

#include "invoice/invoice_items.h"
#include "core/logger.h"
#include "gui/widgets/widget_style.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include <exception>

namespace invoice_items_table {

void set_up(QTableWidget* table)
{
    table->setColumnCount(column_count);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setAlternatingRowColors(true);
    widget_style::apply_invoice_items_table(table);
}

bool safe_set_cell(QTableWidget* table, int row, int column, const QString& value, int max_length)
{
    if (row < 0 || column < 0 || column >= table->columnCount()) {
        print_line(QString("Warning: no cell [%1,%2] in the item table").arg(row).arg(column).toStdString());
        return false;
    }
    const QString text = cut_text(value, max_length);
    if (QTableWidgetItem* item = table->item(row, column))
        item->setText(text);
    else
        table->setItem(row, column, new QTableWidgetItem(text));
    return true;
}

void draw(QTableWidget* table, const std::vector<InvoiceLine>& lines, const std::vector<double>& totals,
          const QString& currency, const QString& locale, const QString& remove_text,
          const std::function<void(int)>& remove)
{
    const int rows = static_cast<int>(lines.size());
    table->setUpdatesEnabled(false);
    table->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const QStringList texts = item_row_texts(lines[size_t(r)], totals[size_t(r)], currency, locale);
        for (int c = 0; c < texts.size(); ++c)
            safe_set_cell(table, r, c, texts[c], item_row_limits[c]);
        if (auto* button = qobject_cast<QPushButton*>(table->cellWidget(r, action_column))) {
            button->setText(remove_text);
            continue;
        }
        try {
            auto* button = new QPushButton(remove_text);
            QObject::connect(button, &QPushButton::clicked, table, [remove, r] { remove(r); });
            table->setCellWidget(r, action_column, button);
        } catch (const std::exception& e) {
            print_line("Error creating remove button for row " + std::to_string(r) + ": " + e.what());
        }
    }
    table->setUpdatesEnabled(true);
}

} // namespace invoice_items_table
