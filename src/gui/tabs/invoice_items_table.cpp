/*
 * Shows the invoice's lines in a table without copying them: the model points to the caller's
 * lines and makes a row's texts when the view asks. Texts set by set_cell(), or by an edit that
 * read_back does not take, lie over those of the lines until the next show_lines(). The last
 * column holds the remove button, which a delegate paints and whose clicks it reports by row.
 * After changing the lines the caller has to call show_lines() again, as the model cannot notice
 * it.
 */
#include "gui/tabs/invoice_items_table.h"

#include "invoice/invoice_items.h"
#include "core/logger.h"
#include "gui/widgets/widget_style.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>

namespace {
// The row fills the upper 32 bits and the column the lower: row 2, column 3 gives 2 * 4294967296 +
// 3 = 8589934595. No two cells share a key.
quint64 cell_key(int row, int column) { return quint64(quint32(row)) << 32 | quint32(column); }
} // namespace

InvoiceItemsModel::InvoiceItemsModel(QObject* parent) : QAbstractTableModel(parent) {}

void InvoiceItemsModel::show_lines(const std::vector<InvoiceLine>* shown, std::vector<double> line_totals,
                                   const QString& currency_code, const QString& locale_name, const QString& remove)
{
    beginResetModel();
    // Only the pointer is kept, so the lines must stay alive until the next call; the totals are
    // the model's own.
    lines = shown;
    totals = std::move(line_totals);
    // The shorter of the two decides, so each row has both a line and a total: 5 lines with 4
    // totals show 4 rows. No lines give none.
    rows = shown ? static_cast<int>(std::min(shown->size(), totals.size())) : 0;
    currency = currency_code;
    locale = locale_name;
    remove_text = remove;
    // Typed texts and the cached row belong to the lines shown before; kept, they would appear
    // over the new ones.
    typed.clear();
    cached_row = -1;
    endResetModel();
}

void InvoiceItemsModel::set_headers(const QStringList& texts)
{
    headers = texts;
    emit headerDataChanged(Qt::Horizontal, 0, invoice_items_table::column_count - 1);
}

bool InvoiceItemsModel::set_cell(int row, int column, const QString& value, int max_length)
{
    if (row < 0 || column < 0 || column >= invoice_items_table::column_count) {
        print_line(QString("Warning: no cell [%1,%2] in the item table").arg(row).arg(column).toStdString());
        return false;
    }
    // A row past the end is refused without the warning that an impossible cell gets.
    if (row >= rows)
        return false;
    typed.insert(cell_key(row, column), cut_text(value, max_length));
    emit dataChanged(index(row, column), index(row, column));
    return true;
}

// Cells have no children in a flat table, so a valid parent has no rows.
int InvoiceItemsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows; }

int InvoiceItemsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : invoice_items_table::column_count;
}

QString InvoiceItemsModel::text(int row, int column) const
{
    // Typed texts come before everything else, even the action column's; the empty check saves
    // building a key for each cell.
    if (!typed.isEmpty())
        if (auto found = typed.constFind(cell_key(row, column)); found != typed.constEnd())
            return *found;
    if (column == invoice_items_table::action_column)
        return remove_text;
    // The lines are the caller's: a row beyond them shows nothing until the redraw.
    if (!lines || row >= static_cast<int>(lines->size()))
        return {};
    // item_row_texts() makes a whole row at once while a view asks cell by cell, so the last row
    // is kept and its other columns cost nothing more.
    if (cached_row != row) {
        cached_texts = item_row_texts((*lines)[size_t(row)], totals[size_t(row)], currency, locale);
        // item_row_limits goes by column and needs an entry for each text of the row.
        for (int c = 0; c < cached_texts.size(); ++c)
            cached_texts[c] = cut_text(cached_texts[c], item_row_limits[c]);
        cached_row = row;
    }
    return cached_texts.value(column);
}

QVariant InvoiceItemsModel::data(const QModelIndex& index, int role) const
{
    // Editing starts from the same text that is displayed.
    if (!index.isValid() || index.row() >= rows || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return text(index.row(), index.column());
}

QVariant InvoiceItemsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return section < headers.size() ? QVariant(headers[section]) : QVariant();
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags InvoiceItemsModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Without this exception a text editor could open over the remove button.
    if (index.isValid() && index.column() != invoice_items_table::action_column)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool InvoiceItemsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    if (read_back && read_back(index.row(), index.column(), value.toString()))
        return true; // the invoice took it (or refused it) and redraws
    // Reached when read_back is not set or returned false: the text is kept for display, and the
    // line itself stays as it was.
    typed.insert(cell_key(index.row(), index.column()), value.toString());
    emit dataChanged(index, index);
    return true;
}

void RemoveButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // Both this and the empty index below are needed: paint() fills the option again from its
    // index and would bring the text back under the button.
    background.text.clear();
    QStyledItemDelegate::paint(painter, background, QModelIndex()); // the row's background only
    widget_style::paint_remove_button(painter, option.rect, index.data().toString(), option.font,
                                      option.state & QStyle::State_MouseOver);
}

bool RemoveButtonDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
    // Acts on the release, and only with the left button inside the cell; false leaves other
    // events to the view's usual handling.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->pos()))
        return false;
    emit remove_clicked(index.row());
    return true;
}

namespace invoice_items_table {

void set_up(QTableView* table, InvoiceItemsModel* model, const std::function<void(int)>& remove)
{
    // The view owns neither its model nor its delegates; the delegate below gets the table as
    // parent and goes with it.
    table->setModel(model);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Rows of one height: the view never measures them line by line.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->setAlternatingRowColors(true);
    table->setMouseTracking(true); // the Remove button darkens under the mouse
    auto* remove_buttons = new RemoveButtonDelegate(table);
    table->setItemDelegateForColumn(action_column, remove_buttons);
    // The function is captured by value because the call may come long after set_up() has
    // returned. Queued, it may rebuild the table without pulling it from under the running mouse
    // event.
    QObject::connect(remove_buttons, &RemoveButtonDelegate::remove_clicked, table, [remove](int row) { remove(row); },
                     Qt::QueuedConnection); // after the view is done with the click
    widget_style::apply_invoice_items_table(table);
}

} // namespace invoice_items_table
