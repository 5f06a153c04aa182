#pragma once
// The list of saved documents from which one is opened, duplicated, made into
// another or paid: kind, number, invoice date, client, total, paid, still due
// and status, newest first, narrowed by kind, by status and narrowed by a find field
// (number or client, whatever the case and accents); a file that cannot be
// read is a row naming it, which can be neither opened nor duplicated.

#include "invoice/saved_invoices.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class SavedInvoicesModel;

// What the user chose: which saved invoice, and what to do with it.
struct OpenInvoiceChoice {
    enum class Action { Cancel, Open, Duplicate, MakeInvoice, MakeAdvance, MakeCreditNote, RecordPayment, ExportEInvoice,
                        SendByMail, MakeReminder, MakeProforma };
    Action action = Action::Cancel;
    QString path; // the saved invoice's file (empty on Cancel)
};

// Where a list still being read comes from: what is known now, asked for at
// least that many invoices (saved_invoices_now), and, when it can tell, a
// call made on the window's thread once the whole list can be had
// (when_saved_invoices_prepared).
struct FollowSavedInvoices {
    std::function<SavedInvoicesNow(size_t at_least)> now;
    std::function<void(std::function<void()> whole)> when_whole;
};

class OpenInvoiceDialog : public QDialog {
    Q_OBJECT
public:
    // `invoices` in the order shown (list_saved_invoices gives it); totals are
    // written for `locale` (locale_for_language).
    OpenInvoiceDialog(QWidget* parent, std::vector<SavedInvoice> invoices, const QString& locale);

    QString tr(const QString& text) const;

    // Set by Open or Duplicate (and a double click, which opens).
    const OpenInvoiceChoice& choice() const { return chosen; }

    // The rows the find field keeps, in order.
    int shown_count() const;
    const SavedInvoice& shown_invoice(int row) const;
    // Makes `row` of the shown rows the chosen one (as the user does: it is
    // kept while a list still read grows).
    void select_row(int row);
    // The shown row chosen, or -1.
    int selected_row() const;

    QLineEdit* filter_edit = nullptr;
    QTableView* table = nullptr;
    QPushButton* open_btn = nullptr;
    QPushButton* duplicate_btn = nullptr;
    QPushButton *make_invoice_btn = nullptr, *make_advance_btn = nullptr, *make_credit_note_btn = nullptr,
                *record_payment_btn = nullptr, *export_einvoice_btn = nullptr, *send_btn = nullptr,
                *make_reminder_btn = nullptr, *make_proforma_btn = nullptr;
    QComboBox *kind_filter = nullptr, *state_filter = nullptr; // the first entry: any
    QLabel* still_due_label = nullptr; // what the rows shown still ask, per currency

    // Keeps the rows of `kind` (DocumentKind, -1 any) and `state` (PaymentStatus, -1 any).
    void set_filters(int kind, int state);

    // Shows what `source` knows, looked at again every moment, until it gives
    // the whole list: the rows grow as it reads, the find field, the filters
    // and the chosen invoice kept, and a line says the list is still read.
    void follow(FollowSavedInvoices source);
    // Whether the rows shown are still only part of the list.
    bool following() const { return static_cast<bool>(source.now); }
    // Looks at the source once more (the timer does it every moment).
    void look_again();
    QLabel* reading_label = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply_filter(const QString& typed);
    void selection_changed();
    void show_still_due();
    void finish(OpenInvoiceChoice::Action action);

    void show_invoices(std::vector<SavedInvoice> invoices);
    void select_shown(int row);

    SavedInvoicesModel* model = nullptr;
    OpenInvoiceChoice chosen;
    FollowSavedInvoices source;
    QTimer* follow_timer = nullptr;
    size_t last_files = 0; // the files the source last said it looks at
    bool selecting = false;      // the dialog itself moves the choice
    bool chosen_by_hand = false; // the choice is the user's, not the first row given
    std::shared_ptr<int> alive = std::make_shared<int>(0); // for calls that come after the dialog
};

// Shows `invoices` in the dialog (through DialogRunner, so tests can answer
// it) and returns the choice; Action::Cancel when the dialog was cancelled.
OpenInvoiceChoice choose_saved_invoice(QWidget* parent, std::vector<SavedInvoice> invoices, const QString& locale);
// The same for a list still being read: what `source` knows at once, the rest
// as it follows.
OpenInvoiceChoice choose_saved_invoice(QWidget* parent, FollowSavedInvoices source, const QString& locale);
