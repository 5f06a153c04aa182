#pragma once
// The invoice editor: the document's kind, number, dates, client, item lines
// with live totals, notes and legal clauses; the document in progress survives
// restarts, Save Invoice writes a record, Print PDF its page. The document is
// one value held by the core's InvoiceEditor, which also holds the editor's
// rules; this tab shows that value and writes every edit of its widgets into
// it. Built when first shown (Build::WhenShown); until then only the value is.

#include "invoice/invoice.h"
#include "invoice/document_rules.h"
#include "invoice/invoice_editor.h"
#include "invoice/invoice_files.h"
#include "invoice/master_lists.h"
#include "invoice/saved_invoices.h"
#include "json/json_io.h"
#include "core/latest_job.h"
#include "core/status.h"

#include "gui/widgets/deferred_tab.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Config;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TextListModel;
class QHBoxLayout;
class QTableView;
class LimitedPlainTextEdit;
class QTimer;
class InvoiceItemsModel;

class InvoiceTab : public DeferredTab {
    Q_OBJECT
public:
    // Given `lists`, the first load takes the price list and the register from
    // them instead of reading both files again.
    explicit InvoiceTab(QWidget* parent = nullptr, Build when = Build::Now, const MasterLists* lists = nullptr);

    void build() override;
    bool built() const override { return items_table != nullptr; }

    // Reads the register, the price list (each from `lists` when given there)
    // and the invoice in progress.
    void load_data(const MasterLists* lists = nullptr);
    // Reads clients.json again (or takes `records`, just read from it), keeping
    // the chosen client when it is still there (otherwise none is chosen), and
    // looks the buyer up again.
    void reload_clients(const json::Value* records = nullptr);
    void retranslate_ui();
    // Settings' currency: the default of new invoices. The invoice in progress
    // takes it only while it has no lines; one with lines keeps its own.
    void set_currency(const QString& currency);
    void set_invoice_format(const QString& format_type);
    QString tr(const QString& text) const;
    // What a reader read otherwise than stored, a line each, in the interface language.
    QString changes_text(const ReadChanges& changes) const;

    // The currency of the invoice in progress.
    const QString& currency() const { return editor.document().currency; }
    const QString& invoice_format() const { return editor.document().format; }

    void on_client_changed(const QString& text);
    // The chosen client's full record, read afresh from clients.json.
    bool get_selected_client_data(json::Document& record) const;
    // The chosen client as the buyer: the record found by the same look-up as the
    // SWIFT box, or the chosen text alone; the SWIFT as the box shows it.
    Party get_current_client_data() const;
    void update_items_table();
    bool safe_set_cell(int row, int column, const QString& value, int max_length = 100);
    void remove_item(int row);
    void update_totals();

    void add_item();
    void save_current_invoice();
    void load_current_invoice();
    void save_invoice();
    void clear_invoice();
    void clear_all_data();
    void refresh_invoice();
    void print_pdf();
    // Lists the saved invoices; the one chosen becomes the invoice in progress,
    // as saved (Open) or as the next one (Duplicate: new number, today's dates).
    void open_invoice();
    // The period's report of the saved documents, in a dialog of its own.
    void open_report();
    // Opens the saved record at `path` as Open Invoice's Open does; a file
    // that holds no invoice record is told and changes nothing.
    void open_record(const QString& path);
    // The next free number of the configured pattern for the invoice date.
    void fill_next_number();

    // How Clear All Data empties the price list and the client register: through
    // their own tabs, which hold those files. Set by the main window.
    void set_master_data_clearer(std::function<Status()> clearer) { clear_master_data = std::move(clearer); }

    // Reads pricelist.json again (or takes `records`, just read from it): a
    // product saved in the Pricelist tab is offered by the item dialog at once.
    void reload_pricelist(const json::Value* records = nullptr);
    // Writes the invoice in progress now when a field changed since the last
    // write; otherwise nothing. A failure is told once until a write succeeds
    // again, or, with Tell::Caller (the window closing), left to the caller.
    enum class Tell { Once, Caller };
    Status write_pending(Tell tell = Tell::Once);
    // Whether a field change waits to be written.
    bool write_waiting() const;

    // The invoice as the tab shows it: the form's fields, the lines, the buyer,
    // the currency, the format.
    Invoice invoice() const;
    const std::vector<InvoiceLine>& lines() const { return editor.document().lines; }
    // Whether the document is issued and saved: shown, printed and paid, never changed.
    bool read_only() const { return editor.read_only(); }

    // A document made from the one in progress, or from the saved one at `path`:
    // the invoice or an advance invoice of a proforma, the credit note of an invoice.
    void make_document(DocumentKind kind, const QString& path = {});
    // Records a payment against the saved document at `path` (the one in
    // progress when empty), asking its date, amount and note.
    void record_payment(const QString& path = {});
    // Writes the issued document saved at `path` (the one in progress when
    // empty) as an e-invoice in the Settings' format, asking where.
    void export_einvoice(const QString& path = {});
    // Writes the saved document at `path` (the one in progress when empty) as
    // its PDF, and its e-invoice where Settings write one, beside its record,
    // and opens the desktop's mail program with a message to its buyer; where
    // no mail program answers, says where the files are.
    void send_by_mail(const QString& path = {});
    const ClientDirectory& client_data() const { return clients; }
    const ProductCatalogue& pricelist_data() const { return products; }

    // Shows, once, what the last restore of the invoice in progress could not
    // keep as it was stored (a box naming the copy kept aside). The main window
    // calls it once the window is up; later restores show theirs at once.
    void show_restore_notice();

    QGroupBox *header_group = nullptr, *client_group = nullptr, *items_group = nullptr, *totals_group = nullptr,
              *notes_group = nullptr, *legal_group = nullptr;
    QLineEdit* invoice_number = nullptr;
    QDateEdit *invoice_date = nullptr, *transaction_date = nullptr, *due_date = nullptr;
    QLineEdit* correction_reason = nullptr; // a credit note's alone
    // The language of the printed page: the first entry follows the interface.
    QComboBox* document_language = nullptr;
    QComboBox* client_combo = nullptr;
    QLineEdit* swift_display = nullptr;
    QPushButton* add_item_btn = nullptr;
    QTableView* items_table = nullptr;
    InvoiceItemsModel* items_model = nullptr;
    QLabel *subtotal_label = nullptr, *tax_label = nullptr, *total_label = nullptr;
    QLabel* currency_label = nullptr; // the invoice's currency code
    QPlainTextEdit *notes_edit = nullptr, *legal_clauses_edit = nullptr;
    QPushButton* next_number_btn = nullptr;
    QComboBox* kind_combo = nullptr; // the document's kind
    QLabel* document_state = nullptr; // issued, paid, what is still due
    QPushButton *make_proforma_btn = nullptr, *make_invoice_btn = nullptr, *make_advance_btn = nullptr, *make_credit_note_btn = nullptr,
                *make_reminder_btn = nullptr, *record_payment_btn = nullptr, *export_einvoice_btn = nullptr,
                *send_btn = nullptr;
    QPushButton* report_btn = nullptr; // the period's report
    QPushButton *save_btn = nullptr, *print_btn = nullptr, *open_btn = nullptr, *clear_btn = nullptr, *clear_all_btn = nullptr,
                *refresh_btn = nullptr;

private:
    // Every fixed text of the tab and the dates' form, in the interface language:
    // made at start and on every language change, shown when built.
    struct Shown {
        QString report, kind, make_proforma, make_invoice, make_advance, make_credit_note, make_reminder, record_payment, export_einvoice, send;
        QStringList kinds;
        QString header, number, next_number, open, date, transaction_date, due_date, document_language,
            date_format, same_as_interface;
        QString payment_received; // an advance invoice's date in place of a date of supply
        QString correction_reason;
        QString client, select_client, swift, swift_placeholder;
        QString items, add_item, remove;
        QStringList headers;
        QString totals, subtotal, tax, total, currency;
        // Formatted when shown: the first currency formatter is not made at start.
        double subtotal_amount = 0, tax_amount = 0, total_amount = 0;
        bool amounts_made = false;
        QString notes, notes_placeholder, legal, legal_hint, legal_placeholder;
        QString save, print, clear, clear_all, refresh;
    };

    void build_ui();
    // One builder per group of the form, each setting its members.
    QGroupBox* build_header_group();
    QGroupBox* build_client_group();
    QGroupBox* build_items_group();
    QGroupBox* build_totals_group();
    QGroupBox* build_notes_group();
    QGroupBox* build_legal_group();
    QHBoxLayout* build_button_row();
    // A notes or clauses box held to the length limit, which says so when reached.
    LimitedPlainTextEdit* limited_text_edit(QWidget* parent);
    // Every edit of the form's fields schedules a write of the invoice in progress.
    void watch_fields();
    void field_edited();
    void set_texts();
    void show_texts();
    void show_totals();
    void set_default_currency(const QString& currency);
    // The kind entries in the interface language, the choice kept.
    void set_kinds();
    // Whether the document may change, what it is based on and owes, into the form.
    // The number row's label, by the document's kind.
    void show_number_label();
    void show_document_state();
    // The lines into the item table, when built.
    void draw_items();
    void reset_form();
    // Before any write of the invoice in progress: the write still under way is
    // done, the pause timer stopped, and a file another program wrote since is
    // replaced only when the user agrees (its version kept aside).
    Status prepare_current_invoice_write();
    // Writes the invoice in progress now, after any write still under way.
    Status write_current_invoice();
    // The unreadable content a write set aside, told in the output and the log.
    void tell_kept(const QString& kept);
    // What a write of the invoice in progress (of `lines` lines) came to, as the user is told.
    void report_current_invoice(const Status& saved, size_t lines);
    // Puts the saved record at `path` in the form, as saved or (`duplicate`)
    // as the next document of its series.
    void open_saved(const QString& path, bool duplicate);
    // Puts a stored invoice's lines and fields in place, as a restore does.
    void apply_stored(StoredInvoice& stored);
    // Shows the document the editor now holds, its client's SWIFT code looked up when asked.
    void after_document_change(bool look_swift_up);
    // The next free number of `series` for a document dated `date`: each new
    // document is numbered by its own date, not by the one still in the form,
    // and a new series in the usage of the document's language (number_series).
    QString next_number(DocumentKind series, const QDate& date, const Invoice& document) const;
    QString next_number(DocumentKind series, const QDate& date) const
    {
        return next_number(series, date, editor.document());
    }
    // The pattern `series` is numbered by for `document` (number_series).
    QString series_pattern_for(DocumentKind series, const Invoice& document) const;
    // The seller and the buyer as they are now, to be kept with a saved document.
    void take_parties(Invoice& document) const;
    // The document-language entries in the interface language, the choice kept.
    void set_document_languages();
    void choose_document_language(const QString& code);
    // Puts `clients` in place of the client list, the first one chosen.
    void set_clients(ClientDirectory clients);
    // The chosen client's display text, empty when none is chosen.
    QString chosen_client() const;
    // Chooses the client of `position` (-1: none) and, when the choice changes,
    // looks its SWIFT up.
    void choose_client(int position);
    void show_swift(const QString& swift);
    // Puts the document's fields in the form's widgets, when built.
    void show_fields();
    // Writes `document` as an e-invoice to `path`; what it lacks, or the
    // error, is what comes back (empty when written).
    QString write_einvoice_of(const Invoice& document, const QString& path) const;
    // A quantity typed into a credit note's table: taken when it reduces the
    // line, refused with a warning otherwise; false for any other cell.
    bool take_typed_quantity(int row, int column, const QString& text);
    // Refuses, saying why, a change to an issued document.
    bool refuse_change();
    // The saved record at `file` as `document`; false, told why, when it does
    // not read, or reads with changes (listed): nothing is made from a guess.
    bool read_as_saved(const QString& file, Invoice& document);
    // The document the step of `kind` makes from `source`, saved under its
    // number, after its question; nothing, told why, when the books refuse it
    // (a second invoice not wanted, an advance above the proforma, an invoice
    // credited in full).
    std::optional<Invoice> made_document(DocumentKind kind, const Invoice& source);
    // Why `document` may not be saved over `existing` (the record its file
    // name holds, when one reads): nothing when it may.
    std::optional<Refusal> save_refused(const Invoice& document, const StoredInvoice* existing) const;
    QString refusal_text(const Refusal& refusal) const;
    // Whether the lines of the document in progress come from another's: a
    // credit note's (reduced or removed only) or an advance invoice's (as made).
    bool lines_are_made() const;
    QString locale() const;

    Config& config;
    Shown shown;
    InvoiceEditor editor;
    CurrentInvoiceFile current_invoice;
    ClientDirectory clients;
    ProductCatalogue products;
    // The notice not yet shown: its text is made when it shows, in the language of
    // that moment (the tab is built before the stored language is applied).
    std::function<QString()> restore_notice;
    bool shown_once = false; // the window is up: notices show at once
    QString taken_told;      // the number and issued record last told taken, told once
    TextListModel* client_model = nullptr;
    std::function<Status()> clear_master_data;
    QTimer* write_timer = nullptr; // coalesces the writes of typed fields
    bool restoring = false;        // fields set from the file are not written back
    bool write_failed = false;     // the last write failed and was told
    bool fields_edited = false;    // a field changed since the last write
    // Writes a large invoice in progress off the window's thread; the only
    // other user of `current_invoice` waits for it first (flush). Last member:
    // gone first, after the write still waiting is done.
    LatestJob current_invoice_writer;
};
