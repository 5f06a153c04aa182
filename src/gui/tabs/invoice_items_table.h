#pragma once
// The invoice's item table: eight columns over the invoice's lines, as a model
// and a view. Only the rows on screen are made into texts, and the Remove
// "button" of each row is drawn by one delegate: an invoice of 100,000 lines
// costs the table no widget and no text per line.

#include "invoice/invoice.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

class QTableView;

namespace invoice_items_table {

constexpr int column_count = 8;
constexpr int action_column = 7;

} // namespace invoice_items_table

class InvoiceItemsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit InvoiceItemsModel(QObject* parent = nullptr);

    // One row per line of `lines`, which stays owned by the caller and is read
    // as the rows are shown; `totals` holds each line's total as the invoice's
    // money counts it. The cells show `currency` and `locale` until the next
    // call, which also drops whatever was typed into them.
    void show_lines(const std::vector<InvoiceLine>* lines, std::vector<double> totals, const QString& currency,
                    const QString& locale, const QString& remove_text);
    void set_headers(const QStringList& headers);
    // A new text in one cell, cut to `max_length` code points, until the next
    // redraw; false (and a line on standard output) for a cell outside the table.
    bool set_cell(int row, int column, const QString& value, int max_length = 100);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The line cells are editable, but what is typed is never read back into the
    // invoice: it shows until the next redraw, as a cell of a plain table would.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Where a typed cell may be read back into the invoice (a credit note's
    // quantity): true when it was taken or refused there, false to keep it shown only.
    std::function<bool(int row, int column, const QString& text)> read_back;

private:
    QString text(int row, int column) const;

    const std::vector<InvoiceLine>* lines = nullptr;
    std::vector<double> totals;
    int rows = 0;
    QString currency, locale, remove_text;
    QStringList headers;
    QHash<quint64, QString> typed; // (row << 32 | column) → text
    // The texts of the last row asked for: a row is painted cell by cell.
    mutable int cached_row = -1;
    mutable QStringList cached_texts;
};

// Draws the action column's Remove button and reports a click on it.
class RemoveButtonDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
signals:
    void remove_clicked(int row);
};

namespace invoice_items_table {

// The view over `model`: columns stretched to share the width, alternating
// rows, the table's look, and `remove(row)` bound to the Remove buttons.
void set_up(QTableView* table, InvoiceItemsModel* model, const std::function<void(int)>& remove);

} // namespace invoice_items_table
