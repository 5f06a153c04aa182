#include "gui/tabs/open_invoice_dialog.h"

#include "locale/currency_helpers.h"
#include "gui/widgets/modal_seams.h"
#include "locale/simple_translator.h"
#include "locale/text_search.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// The saved invoices the find field keeps, made only for the rows the table shows.
class SavedInvoicesModel : public QAbstractTableModel {
public:
    enum Column { Number, Date, Client, Total, Columns };

    SavedInvoicesModel(std::vector<SavedInvoice> list, QString locale, QString unreadable, QObject* parent)
        : QAbstractTableModel(parent), invoices(std::move(list)), locale(std::move(locale)),
          unreadable(std::move(unreadable))
    {
        search.reserve(invoices.size(), invoices.size() * 40);
        for (const SavedInvoice& invoice : invoices)
            search.append(invoice.readable ? invoice.number + '\n' + invoice.client : invoice.file_name);
        shown = search.find(QString());
    }

    void narrow(const QString& typed)
    {
        beginResetModel();
        shown = search.find(typed);
        endResetModel();
    }

    const SavedInvoice& at(int row) const { return invoices[static_cast<size_t>(shown[static_cast<size_t>(row)])]; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(shown.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : Columns; }

    QVariant data(const QModelIndex& cell, int role) const override
    {
        if (!cell.isValid())
            return {};
        const SavedInvoice& invoice = at(cell.row());
        if (role == Qt::ToolTipRole && !invoice.readable)
            return invoice.problem;
        if (role == Qt::TextAlignmentRole && cell.column() == Total)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        if (!invoice.readable) {
            if (cell.column() == Number)
                return invoice.file_name;
            return cell.column() == Client ? unreadable : QString();
        }
        switch (cell.column()) {
        case Number: return invoice.number;
        case Date:
            return invoice.invoice_date.isValid() ? invoice.invoice_date.toString(QStringLiteral("yyyy-MM-dd"))
                                                  : invoice.invoice_date_text;
        case Client: return invoice.client;
        case Total:
            if (!invoice.total)
                return QString();
            // A record without its currency shows the bare amount rather than a guessed one.
            return invoice.currency.isEmpty() ? format_number(*invoice.total, locale)
                                              : format_amount(*invoice.total, invoice.currency, locale);
        default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= Columns)
            return QAbstractTableModel::headerData(section, orientation, role);
        return headers[section];
    }

    QString headers[Columns];

private:
    std::vector<SavedInvoice> invoices;
    QString locale;
    QString unreadable;
    SearchIndex search;
    std::vector<int> shown;
};

OpenInvoiceDialog::OpenInvoiceDialog(QWidget* parent, std::vector<SavedInvoice> invoices, const QString& locale)
    : QDialog(parent)
{
    setWindowTitle(tr("Open Invoice"));
    setModal(true);
    resize(760, 480);

    auto* layout = new QVBoxLayout(this);
    auto* find_row = new QHBoxLayout;
    filter_edit = new QLineEdit(this);
    filter_edit->setClearButtonEnabled(true);
    find_row->addWidget(new QLabel(tr("Find:"), this));
    find_row->addWidget(filter_edit, 1);
    layout->addLayout(find_row);

    model = new SavedInvoicesModel(std::move(invoices), locale, tr("Unreadable file"), this);
    model->headers[SavedInvoicesModel::Number] = tr("Number");
    model->headers[SavedInvoicesModel::Date] = tr("Date");
    model->headers[SavedInvoicesModel::Client] = tr("Client");
    model->headers[SavedInvoicesModel::Total] = tr("Total");
    table = new QTableView(this);
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    // Fixed row heights and column widths: sizing by content would visit every row.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = table->horizontalHeader();
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    header->resizeSection(SavedInvoicesModel::Number, 16 * digit);
    header->resizeSection(SavedInvoicesModel::Date, 12 * digit);
    header->resizeSection(SavedInvoicesModel::Total, 16 * digit);
    header->setSectionResizeMode(SavedInvoicesModel::Client, QHeaderView::Stretch);
    layout->addWidget(table, 1);

    auto* buttons = new QDialogButtonBox(this);
    open_btn = buttons->addButton(tr("Open"), QDialogButtonBox::AcceptRole);
    duplicate_btn = buttons->addButton(tr("Duplicate"), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    open_btn->setDefault(true);
    layout->addWidget(buttons);

    connect(open_btn, &QPushButton::clicked, this, [this] { finish(OpenInvoiceChoice::Action::Open); });
    connect(duplicate_btn, &QPushButton::clicked, this, [this] { finish(OpenInvoiceChoice::Action::Duplicate); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(table, &QTableView::doubleClicked, this, [this] { finish(OpenInvoiceChoice::Action::Open); });
    connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &OpenInvoiceDialog::selection_changed);
    connect(model, &QAbstractItemModel::modelReset, this, &OpenInvoiceDialog::selection_changed);
    connect(filter_edit, &QLineEdit::textChanged, this, &OpenInvoiceDialog::apply_filter);
    filter_edit->installEventFilter(this);

    select_row(0);
    selection_changed();
    filter_edit->setFocus();
}

QString OpenInvoiceDialog::tr(const QString& text) const { return translator().tr(text); }

int OpenInvoiceDialog::shown_count() const { return model->rowCount(); }

const SavedInvoice& OpenInvoiceDialog::shown_invoice(int row) const { return model->at(row); }

void OpenInvoiceDialog::select_row(int row)
{
    if (row < 0 || row >= model->rowCount()) {
        table->selectionModel()->clear();
        return;
    }
    table->selectionModel()->setCurrentIndex(model->index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int OpenInvoiceDialog::selected_row() const
{
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void OpenInvoiceDialog::apply_filter(const QString& typed)
{
    model->narrow(typed);
    select_row(0);
}

void OpenInvoiceDialog::selection_changed()
{
    const int row = selected_row();
    const bool invoice = row >= 0 && model->at(row).readable;
    open_btn->setEnabled(invoice);
    duplicate_btn->setEnabled(invoice);
}

void OpenInvoiceDialog::finish(OpenInvoiceChoice::Action action)
{
    const int row = selected_row();
    if (row < 0 || !model->at(row).readable)
        return;
    chosen = {action, model->at(row).path};
    accept();
}

bool OpenInvoiceDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The arrows move through the rows while the find field keeps the keyboard.
    if (watched == filter_edit && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: QApplication::sendEvent(table, event); return true;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

OpenInvoiceChoice choose_saved_invoice(QWidget* parent, const std::vector<SavedInvoice>& invoices,
                                       const QString& locale)
{
    OpenInvoiceDialog dialog(parent, invoices, locale);
    if (DialogRunner::exec(dialog) != QDialog::Accepted)
        return {};
    return dialog.choice();
}
