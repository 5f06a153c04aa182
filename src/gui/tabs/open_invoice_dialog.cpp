/*
 * Lets the user find one saved invoice and pick what to do with it, then returns that action with
 * the file's path; the caller carries it out. A table model holds the whole list and a second list
 * of the positions shown, so the find field and the two filters only change which positions are
 * kept. When the list is still being read, a timer asks for longer versions and swaps them in,
 * keeping a row the user chose. The code's own selection changes and model resets raise the same
 * signals as the user's, so `selecting` is set around them and only the user's count as a choice
 * by hand.
 */
#include "gui/tabs/open_invoice_dialog.h"

#include "core/clock.h"
#include "locale/date_display.h"

#include "locale/currency_helpers.h"
#include "gui/widgets/modal_seams.h"
#include "locale/simple_translator.h"
#include "locale/text_search.h"
#include "invoice/document_kind.h"
#include "invoice/document_money.h"
#include "invoice/invoice_totals.h"
#include "invoice/ledger.h"
#include "invoice/payment_reminder.h"
#include "invoice/read_changes.h"
#include "invoice/record_seal.h"

#include <QComboBox>
#include <QHash>
#include <QMap>

#include <algorithm>
#include <limits>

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
#include <QTimer>
#include <QVBoxLayout>

// The saved invoices the find field keeps, made only for the rows the table shows.
class SavedInvoicesModel : public QAbstractTableModel {
public:
    // `Columns` has to stay last: it is the number of columns and sizes `headers`. A new column
    // also needs its case in data() and its header text in the dialog's constructor.
    enum Column { Kind, Number, Date, Client, Total, Paid, Due, State, Columns };

    // The parameter `locale` has been moved from by the time the date format is made, so the
    // member is read through this->; it must therefore stay declared before `date_format`. `today`
    // is fixed here, so the standings keep to one day while the dialog is open.
    SavedInvoicesModel(std::vector<SavedInvoice> list, QString locale, QString unreadable, QObject* parent)
        : QAbstractTableModel(parent), locale(std::move(locale)), unreadable(std::move(unreadable)),
          today(Clock::today()),
          // As the date fields show dates; the locale's first two letters are the language's code.
          date_format(date_display_format(this->locale.left(2)))
    {
        // No reset is signalled, since no view is attached yet.
        take(std::move(list));
    }

    // Shows `list` in place of the invoices shown, narrowed as before.
    void replace(std::vector<SavedInvoice> list, const QString& typed, int kind, int state)
    {
        // Both steps lie within one reset, so the view never asks for rows between the new list
        // and its narrowing.
        beginResetModel();
        take(std::move(list));
        keep(typed, kind, state);
        endResetModel();
    }

    // Counts the whole list, whatever the filters hide, while rowCount() counts the rows shown.
    // look_again measures growth by this one.
    int invoice_count() const { return static_cast<int>(invoices.size()); }

    // The rows the find field, the kind (-1: any) and the status (-1: any) keep.
    void narrow(const QString& typed, int kind, int state)
    {
        // The reset makes the table lose its selection, so apply_filter selects a row again
        // afterwards.
        beginResetModel();
        keep(typed, kind, state);
        endResetModel();
    }

    // What the rows shown still ask, summed per currency: the invoices' and
    // advance invoices' own, less their credit notes; never a proforma's.
    QString still_due() const
    {
        // Only the rows shown are summed, so the figure follows the filters. Currencies are listed
        // side by side in the order of their codes, not added together. An empty key gathers
        // amounts without a currency, shown bare with two places: 12550 becomes 125.5 before
        // formatting.
        const QMap<QString, long long> due = owed_per_currency(invoices, standing, shown);
        QStringList sums;
        for (auto it = due.cbegin(); it != due.cend(); ++it)
            sums << (it.key().isEmpty() ? format_number(Money{it.value(), 2}.value(), locale)
                                        : format_amount(Money{it.value(), money_places(it.key())}.value(), it.key(), locale));
        return sums.join(QStringLiteral(" · "));
    }

    // A table row leads to a position in `shown`, and that to the invoice: with `shown` holding 2
    // and 5, row 1 is invoices[5]. The row is not checked, and the reference lasts only until the
    // list is replaced.
    const SavedInvoice& at(int row) const { return invoices[static_cast<size_t>(shown[static_cast<size_t>(row)])]; }
    const Standing& standing_at(int row) const { return standing[static_cast<size_t>(shown[static_cast<size_t>(row)])]; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat table has no rows below a cell, so a valid parent gives zero.
        return parent.isValid() ? 0 : static_cast<int>(shown.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : Columns; }

    QVariant data(const QModelIndex& cell, int role) const override
    {
        if (!cell.isValid())
            return {};
        const SavedInvoice& invoice = at(cell.row());
        // The tooltips and the alignment are answered before the display role is singled out
        // below. For an unreadable file its problem goes ahead of seal faults.
        if (role == Qt::ToolTipRole && !invoice.readable)
            return invoice.problem;
        if (role == Qt::ToolTipRole && seal_faults.contains(invoice.file_name))
            return seal_faults.value(invoice.file_name).join('\n');
        if (role == Qt::TextAlignmentRole && (cell.column() == Total || cell.column() == Paid || cell.column() == Due))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        // An unreadable file shows only its name and the word for unreadable; the other fields of
        // its record are not used, so no default value passes for a real one.
        if (!invoice.readable) {
            if (cell.column() == Number)
                return invoice.file_name;
            return cell.column() == Client ? unreadable : QString();
        }
        // A record without its currency shows the bare amount rather than a guessed one.
        const auto amount = [&](double value) {
            return invoice.currency.isEmpty() ? format_number(value, locale)
                                              : format_amount(value, invoice.currency, locale);
        };
        switch (cell.column()) {
        case Kind: return kinds[static_cast<int>(invoice.kind)];
        case Paid: return invoice.paid > 0 ? amount(invoice.paid) : QString();
        case Due: {
            const Standing& s = standing_at(cell.row());
            // The amount comes from the standing, in minor units: 1999 at two places is 19.99. The
            // cell stays empty when the document owes nothing or its record gives no due amount.
            return s.owes && invoice.due ? amount(Money{s.due, money_places(invoice.currency)}.value()) : QString();
        }
        case State: {
            const Standing& s = standing_at(cell.row());
            // Starts from the plain status. A proforma's invoices, a credited invoice or a
            // reminded one replace that text, while the last reminder and the broken seal are
            // added behind it.
            QString state = states[static_cast<int>(s.status)];
            if (s.status == PaymentStatus::Invoiced)
                state = fill(invoiced_as, {s.invoiced_as.join(", ")});
            if (s.status == PaymentStatus::Credit && !s.credits.isEmpty())
                state = fill(credit_for, {s.credits});
            if (!s.reminds.isEmpty())
                state = fill(reminder_for, {s.reminds});
            // An invoice shows its last reminder beside how it stands.
            if (s.reminders > 0)
                state += QStringLiteral(" · ")
                         + fill(last_reminder, {QString::number(s.reminders), s.last_reminder,
                                                s.reminded_on.toString(date_format)});
            if (seal_faults.contains(invoice.file_name))
                state += QStringLiteral(" · ") + seal_broken;
            return state;
        }
        case Number: return invoice.number;
        case Date:
            // A date that could not be understood is shown as the text it was read from.
            return invoice.invoice_date.isValid() ? invoice.invoice_date.toString(date_format)
                                                  : invoice.invoice_date_text;
        case Client: return invoice.client;
        case Total:
            return invoice.total ? amount(*invoice.total) : QString();
        default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Anything but a horizontal title within range is left to the base class, which also keeps
        // `headers` from being read out of bounds.
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= Columns)
            return QAbstractTableModel::headerData(section, orientation, role);
        return headers[section];
    }

    // These texts are filled in by the dialog before the table gets the model. Writing to them
    // raises no signal, so a view already showing them would not know of a later change.
    QString headers[Columns];
    QString kinds[std::size(document_kinds)]; // by DocumentKind
    QString states[std::size(payment_statuses)]; // by PaymentStatus
    QString invoiced_as, credit_for; // a proforma's invoices, a credit note's invoice: "{}"
    QString reminder_for, last_reminder; // a reminder's invoice; an invoice's last reminder: level, number, date
    QString seal_broken;

private:
    void take(std::vector<SavedInvoice> list)
    {
        invoices = std::move(list);
        // Each invoice adds exactly one entry, in list order, because the positions the search
        // returns are used as indexes into `invoices`. Number and client are parted by a line
        // break, so that typed text cannot match across the two.
        search.clear();
        search.reserve(invoices.size(), invoices.size() * 40);
        for (const SavedInvoice& invoice : invoices)
            search.append(invoice.readable ? invoice.number + '\n' + invoice.client : invoice.file_name);
        shown = search.find(QString());
        // Worked out from the whole list and not from the rows shown, since how a document stands
        // depends on others that a filter may hide.
        standing = standings(invoices, today);
        // A record whose seal no longer fits, or that is missing from its series, is marked.
        seal_faults.clear();
        // One file can have several faults; they are gathered under its name and shown as separate
        // lines of the tooltip.
        for (const SealFault& fault : check_seals(invoices).faults)
            seal_faults[fault.file] << change_text(ReadChange{fault.key, fault.args},
                                                   [](const QString& key) { return translator().tr(key); });
    }

    void keep(const QString& typed, int kind, int state)
    {
        // Starts from a fresh search each time, so a widened filter brings rows back. Zero is a
        // real kind or status, hence the tests for 0 and above.
        shown = search.find(typed);
        if (kind >= 0 || state >= 0)
            shown.erase(std::remove_if(shown.begin(), shown.end(),
                                       [&](int i) {
                                           // Once a kind or a status is asked for, unreadable
                                           // files drop out, as neither is known for them.
                                           const SavedInvoice& invoice = invoices[static_cast<size_t>(i)];
                                           return !invoice.readable
                                                  || (kind >= 0 && static_cast<int>(invoice.kind) != kind)
                                                  || (state >= 0 && static_cast<int>(standing[static_cast<size_t>(i)].status) != state);
                                       }),
                        shown.end());
    }

    // The positions in this list tie `search`, `shown` and `standing` together, so it is replaced
    // only in take(), which makes all three again.
    std::vector<SavedInvoice> invoices;
    QString locale;
    QString unreadable;
    SearchIndex search;
    // Positions in `invoices`, one for each table row.
    std::vector<int> shown;
    std::vector<Standing> standing; // by position in `invoices`
    QHash<QString, QStringList> seal_faults; // by file name, in the interface language
    QDate today;
    QString date_format;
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
    kind_filter = new QComboBox(this);
    state_filter = new QComboBox(this);
    find_row->addWidget(kind_filter);
    find_row->addWidget(state_filter);
    layout->addLayout(find_row);

    // The dialog is the model's parent and so deletes it.
    model = new SavedInvoicesModel(std::move(invoices), locale, tr("Unreadable file"), this);
    // Each entry carries its enum value as data, with -1 for any, which is what the model's keep()
    // expects.
    kind_filter->addItem(tr("open.all_kinds"), -1);
    for (DocumentKind kind : document_kinds) {
        model->kinds[static_cast<int>(kind)] = tr("kind." + kind_key(kind));
        kind_filter->addItem(model->kinds[static_cast<int>(kind)], static_cast<int>(kind));
    }
    state_filter->addItem(tr("open.all_states"), -1);
    for (PaymentStatus state : payment_statuses) {
        model->states[static_cast<int>(state)] = tr("status." + status_key(state));
        state_filter->addItem(model->states[static_cast<int>(state)], static_cast<int>(state));
    }
    model->invoiced_as = tr("status.invoiced_as");
    model->credit_for = tr("status.credit_for");
    model->reminder_for = tr("status.reminder_for");
    model->last_reminder = tr("status.last_reminder");
    model->seal_broken = tr("status.seal_broken");
    model->headers[SavedInvoicesModel::Kind] = tr("open.kind");
    model->headers[SavedInvoicesModel::Paid] = tr("open.paid");
    model->headers[SavedInvoicesModel::Due] = tr("open.due");
    model->headers[SavedInvoicesModel::State] = tr("open.status");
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
    // Widths are counted in digits of the current font, so they grow with it; the client column
    // takes what is left.
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    header->resizeSection(SavedInvoicesModel::Number, 16 * digit);
    header->resizeSection(SavedInvoicesModel::Date, 12 * digit);
    header->resizeSection(SavedInvoicesModel::Total, 16 * digit);
    header->resizeSection(SavedInvoicesModel::Paid, 14 * digit);
    header->resizeSection(SavedInvoicesModel::Due, 14 * digit);
    header->setSectionResizeMode(SavedInvoicesModel::Client, QHeaderView::Stretch);
    layout->addWidget(table, 1);
    still_due_label = new QLabel(this);
    layout->addWidget(still_due_label);
    // Stays hidden unless look_again finds the list still being read.
    reading_label = new QLabel(this);
    reading_label->hide();
    layout->addWidget(reading_label);

    auto* buttons = new QDialogButtonBox(this);
    // The box's accepted signal is not connected: Open ends the dialog through finish(), which
    // does not accept without a readable row.
    open_btn = buttons->addButton(tr("Open"), QDialogButtonBox::AcceptRole);
    duplicate_btn = buttons->addButton(tr("Duplicate"), QDialogButtonBox::ActionRole);
    // The steps to the next document on a row of their own, so that both rows fit a screen.
    auto* steps = new QDialogButtonBox(this);
    make_proforma_btn = steps->addButton(tr("btn.make_proforma"), QDialogButtonBox::ActionRole);
    make_invoice_btn = steps->addButton(tr("btn.make_invoice"), QDialogButtonBox::ActionRole);
    make_advance_btn = steps->addButton(tr("btn.make_advance"), QDialogButtonBox::ActionRole);
    make_credit_note_btn = steps->addButton(tr("btn.make_credit_note"), QDialogButtonBox::ActionRole);
    record_payment_btn = buttons->addButton(tr("btn.record_payment"), QDialogButtonBox::ActionRole);
    export_einvoice_btn = buttons->addButton(tr("btn.export_einvoice"), QDialogButtonBox::ActionRole);
    send_btn = buttons->addButton(tr("btn.send_by_mail"), QDialogButtonBox::ActionRole);
    make_reminder_btn = steps->addButton(tr("btn.make_reminder"), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    // Enter in the find field opens the selected row, as long as the button is enabled.
    open_btn->setDefault(true);
    layout->addWidget(steps);
    layout->addWidget(buttons);

    connect(open_btn, &QPushButton::clicked, this, [this] { finish(OpenInvoiceChoice::Action::Open); });
    connect(duplicate_btn, &QPushButton::clicked, this, [this] { finish(OpenInvoiceChoice::Action::Duplicate); });
    connect(make_invoice_btn, &QPushButton::clicked, this, [this] { finish(OpenInvoiceChoice::Action::MakeInvoice); });
    connect(make_advance_btn, &QPushButton::clicked, this, [this] { finish(OpenInvoiceChoice::Action::MakeAdvance); });
    connect(make_credit_note_btn, &QPushButton::clicked, this,
            [this] { finish(OpenInvoiceChoice::Action::MakeCreditNote); });
    connect(record_payment_btn, &QPushButton::clicked, this,
            [this] { finish(OpenInvoiceChoice::Action::RecordPayment); });
    connect(export_einvoice_btn, &QPushButton::clicked, this,
            [this] { finish(OpenInvoiceChoice::Action::ExportEInvoice); });
    connect(send_btn, &QPushButton::clicked, this, [this] { finish(OpenInvoiceChoice::Action::SendByMail); });
    connect(make_proforma_btn, &QPushButton::clicked, this, [this] { finish(OpenInvoiceChoice::Action::MakeProforma); });
    connect(make_reminder_btn, &QPushButton::clicked, this, [this] { finish(OpenInvoiceChoice::Action::MakeReminder); });
    // Connected only after both boxes are filled, because adding the first entry already changes
    // the current index, and apply_filter needs the table and the labels.
    for (QComboBox* filter : {kind_filter, state_filter})
        connect(filter, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this] { apply_filter(filter_edit->text()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(table, &QTableView::doubleClicked, this, [this] { finish(OpenInvoiceChoice::Action::Open); });
    // The selection model exists only once the table has its model. Giving the table another model
    // would replace it and lose this connection.
    connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &OpenInvoiceDialog::selection_changed);
    // A reset clears the selection without a currentRowChanged signal, so the buttons have to be
    // brought up to date from here.
    connect(model, &QAbstractItemModel::modelReset, this, &OpenInvoiceDialog::selection_changed);
    connect(filter_edit, &QLineEdit::textChanged, this, &OpenInvoiceDialog::apply_filter);
    filter_edit->installEventFilter(this);

    select_shown(0);
    // With an empty list select_shown raises no signal, and the buttons would stay enabled; hence
    // the direct call. `selecting` keeps it from passing for a choice by hand.
    selecting = true;
    selection_changed();
    selecting = false;
    show_still_due();
    filter_edit->setFocus();
}

// Hides Qt's own tr, so texts and keys such as "open.kind" are looked up in the program's
// translator.
QString OpenInvoiceDialog::tr(const QString& text) const { return translator().tr(text); }

int OpenInvoiceDialog::shown_count() const { return model->rowCount(); }

const SavedInvoice& OpenInvoiceDialog::shown_invoice(int row) const { return model->at(row); }

// Counts as a choice by hand. The mark is set after select_shown, which leaves it alone, and a
// negative row clears both the selection and the mark.
void OpenInvoiceDialog::select_row(int row)
{
    select_shown(row);
    chosen_by_hand = row >= 0;
}

// A row out of range clears the selection, which covers row 0 of an empty table. `selecting` is
// put back to its former value and not to false, so a caller that has set it keeps it.
void OpenInvoiceDialog::select_shown(int row)
{
    const bool before = selecting;
    selecting = true;
    if (row < 0 || row >= model->rowCount())
        table->selectionModel()->clear();
    else
        table->selectionModel()->setCurrentIndex(model->index(row, 0),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selecting = before;
}

// Gives -1 when nothing is selected; the table allows one row at most, so the first is the only
// one.
int OpenInvoiceDialog::selected_row() const
{
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void OpenInvoiceDialog::apply_filter(const QString& typed)
{
    // The reset inside narrow() calls selection_changed, which must not take it for the user's
    // doing.
    selecting = true;
    model->narrow(typed, kind_filter->currentData().toInt(), state_filter->currentData().toInt());
    selecting = false;
    select_shown(0);
    // New search terms drop an earlier choice, so a list that grows later goes back to its first
    // row and does not follow the old one.
    chosen_by_hand = false;
    show_still_due();
}

void OpenInvoiceDialog::show_still_due()
{
    const QString due = model->still_due();
    still_due_label->setText(due.isEmpty() ? QString() : fill(tr("open.still_due"), {due}));
}

void OpenInvoiceDialog::set_filters(int kind, int state)
{
    // Entry 0 stands for any, so -1 becomes 0 and kind 2 becomes 3. This holds while
    // document_kinds and payment_statuses list their values in enum order from zero. A changed
    // index runs apply_filter through its signal.
    kind_filter->setCurrentIndex(kind + 1);
    state_filter->setCurrentIndex(state + 1);
}

namespace {
// Rows enough to fill the table: asked for before the list is shown at all.
constexpr size_t page_of_rows = 40;
// How often a list still being read is looked at, while it shows less than a
// page and after.
constexpr int first_look_ms = 100, look_ms = 250;
} // namespace

void OpenInvoiceDialog::follow(FollowSavedInvoices from)
{
    source = std::move(from);
    // The timer fires once per start and look_again starts it anew, so looks do not pile up when
    // one takes long.
    if (!follow_timer) {
        follow_timer = new QTimer(this);
        follow_timer->setSingleShot(true);
        connect(follow_timer, &QTimer::timeout, this, &OpenInvoiceDialog::look_again);
    }
    // The callback can come after the dialog is gone. It holds only a weak reference to `alive`,
    // which ends with the dialog, and leaves `this` untouched when that can no longer be locked.
    if (source.when_whole)
        source.when_whole([this, dialog = std::weak_ptr<int>(alive)] {
            if (dialog.lock())
                look_again();
        });
    look_again();
}

void OpenInvoiceDialog::look_again()
{
    // The source is emptied once the list is whole, so a late timer or callback ends here.
    if (!source.now)
        return;
    const auto shown_now = static_cast<size_t>(model->invoice_count());
    // The rows are made again only when they have grown to four times as
    // many: each time costs as much as the list, all of them together a third
    // more than the whole list once; and past half the files, only the whole
    // list is worth waiting for.
    size_t at_least = std::max(page_of_rows, 4 * shown_now);
    // With 50 shown, 200 are asked for; if there are 300 files, that is past half of them, and the
    // whole list is awaited. Below a page the rule is held back, so in a folder of 60 files the
    // first 40 are still asked for. `last_files` comes from the look before and is zero at first.
    if (shown_now >= page_of_rows && last_files > 0 && at_least > last_files / 2)
        at_least = std::numeric_limits<size_t>::max();
    SavedInvoicesNow now = source.now(at_least);
    last_files = now.files;
    // Without a new list the rows stay as they are and only the progress text below changes.
    if (now.invoices)
        show_invoices(std::move(*now.invoices));
    if (now.whole) {
        // Lets go of the source and whatever its functions hold, and marks the following as
        // finished.
        source = {};
        follow_timer->stop();
        reading_label->hide();
        return;
    }
    reading_label->setText(now.files > 0 ? fill(tr("open.still_reading"),
                                                {QString::number(now.known), QString::number(now.files)})
                                         : tr("open.reading"));
    reading_label->show();
    // The count is read again because show_invoices may just have raised it: looks come every 100
    // ms until there is a page of invoices, then every 250 ms.
    follow_timer->start(static_cast<size_t>(model->invoice_count()) < page_of_rows ? first_look_ms : look_ms);
}

void OpenInvoiceDialog::show_invoices(std::vector<SavedInvoice> invoices)
{
    const int row = selected_row();
    // Row numbers mean nothing in the next list, so the choice is remembered by path, and copied
    // before replace() discards the record. A row selected only by default is not remembered.
    const QString chosen_path = chosen_by_hand && row >= 0 ? model->at(row).path : QString();
    selecting = true;
    model->replace(std::move(invoices), filter_edit->text(), kind_filter->currentData().toInt(),
                   state_filter->currentData().toInt());
    selecting = false;
    int again = 0;
    if (!chosen_path.isEmpty())
        for (int r = 0, rows = model->rowCount(); r < rows; ++r)
            if (model->at(r).path == chosen_path) {
                again = r;
                break;
            }
    select_shown(again);
    // The choice stays the user's only if it was found again: moved from row 3 to row 7, it is
    // selected there and keeps the mark. If it is gone, row 0 is selected, its path differs, and
    // the mark is dropped.
    chosen_by_hand = again > 0 || (!chosen_path.isEmpty() && model->rowCount() > 0 && model->at(0).path == chosen_path);
    if (again > 0)
        table->scrollTo(model->index(again, 0));
    show_still_due();
}

void OpenInvoiceDialog::selection_changed()
{
    // Reached by the user's click or arrow key, since the code's own changes run with `selecting`
    // set.
    if (!selecting)
        chosen_by_hand = true;
    const int row = selected_row();
    const bool invoice = row >= 0 && model->at(row).readable;
    // The proforma is only a filler for a missing or unreadable row: each button below tests
    // `invoice` as well, so all are disabled then.
    const DocumentKind kind = invoice ? model->at(row).kind : DocumentKind::Proforma;
    open_btn->setEnabled(invoice);
    duplicate_btn->setEnabled(invoice);
    make_invoice_btn->setEnabled(invoice && is_offer(kind));
    make_proforma_btn->setEnabled(invoice && kind == DocumentKind::Quote);
    make_advance_btn->setEnabled(invoice && kind == DocumentKind::Proforma);
    make_credit_note_btn->setEnabled(invoice
                                     && (kind == DocumentKind::Invoice || kind == DocumentKind::AdvanceInvoice));
    record_payment_btn->setEnabled(invoice && takes_payments(kind));
    export_einvoice_btn->setEnabled(invoice && is_tax_document(kind));
    send_btn->setEnabled(invoice);
    // The same test made_document repeats before it makes the reminder, here on the standing from
    // the loaded list.
    make_reminder_btn->setEnabled(invoice && may_be_reminded(model->standing_at(row)));
}

void OpenInvoiceDialog::finish(OpenInvoiceChoice::Action action)
{
    const int row = selected_row();
    // A double click gets here even when the buttons are disabled; on an unreadable row it does
    // nothing and the dialog stays open.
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
        // Returning true keeps the key from the find field; all other keys go on to it as usual.
        case Qt::Key_PageDown: QApplication::sendEvent(table, event); return true;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

OpenInvoiceChoice choose_saved_invoice(QWidget* parent, std::vector<SavedInvoice> invoices, const QString& locale)
{
    OpenInvoiceDialog dialog(parent, std::move(invoices), locale);
    // Any end but acceptance gives a default-made choice without a path.
    if (DialogRunner::exec(dialog) != QDialog::Accepted)
        return {};
    return dialog.choice();
}

OpenInvoiceChoice choose_saved_invoice(QWidget* parent, FollowSavedInvoices source, const QString& locale)
{
    OpenInvoiceDialog dialog(parent, {}, locale);
    // The first look happens before the dialog runs, so rows already known are in the table when
    // it appears.
    dialog.follow(std::move(source));
    if (DialogRunner::exec(dialog) != QDialog::Accepted)
        return {};
    return dialog.choice();
}
