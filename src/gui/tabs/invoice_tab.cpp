// The Invoice tab: its widgets and texts, the clients and products it offers,
// the item table and the totals, and adding or removing a line.
#include "gui/tabs/invoice_tab.h"

#include "core/clock.h"
#include "core/logger.h"
#include "gui/tabs/invoice_item_dialog.h"
#include "gui/tabs/invoice_items_table.h"
#include "gui/widgets/modal_seams.h"
#include "gui/widgets/text_list_model.h"
#include "invoice/document_kind.h"
#include "invoice/document_parties.h"
#include "invoice/invoice_items.h"
#include "invoice/invoice_numbers.h"
#include "invoice/invoice_texts.h"
#include "locale/currency_helpers.h"
#include "locale/i18n.h"
#include "locale/simple_translator.h"
#include "settings/config.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QStandardItemModel>
#include <QTimer>

#include <utility>


namespace {
constexpr const char* clients_file = "clients.json";
constexpr const char* pricelist_file = "pricelist.json";
// A pause in typing this long writes the invoice in progress: one write per
// burst of edits, and at most this much typing lost to a crash.
constexpr int write_delay_ms = 800;

// The page's languages, each under its own name; none chosen follows the interface.
constexpr std::pair<const char*, const char*> document_languages[] = {
    {"en", "English"}, {"sr", "Srpski"}, {"de", "Deutsch"}, {"es", "Español"}, {"zh", "中文"}};

// Lets only the listed codes through. Any other, such as "fr", becomes empty, which means the page
// follows the interface language.
QString known_document_language(const QString& code)
{
    for (const auto& [known, name] : document_languages)
        if (code == QLatin1String(known))
            return code;
    return {};
}
} // namespace

InvoiceTab::InvoiceTab(QWidget* parent, Build when, const MasterLists* lists)
    : DeferredTab(parent)
    , config(::config())
    , editor(config.currency(), config.invoice_format(), Clock::today())
{
    // Starting a running single-shot timer begins its wait anew: edits at 0, 500 and 900 ms lead
    // to one write at 1700 ms. It is made before the widgets because their edits start it.
    write_timer = new QTimer(this);
    write_timer->setSingleShot(true);
    write_timer->setInterval(write_delay_ms);
    connect(write_timer, &QTimer::timeout, this, [this] { write_pending(); });
    // The texts come first because build() shows them. With a deferred build the data is still
    // loaded below, into the document alone, and build() shows it later.
    set_texts();
    if (when == Build::Now)
        build();
    // One pass of pending events before the first load, as the tab always has:
    // whatever the new widgets posted (layout, polish) is done before data arrives.
    QCoreApplication::processEvents();
    load_data(lists);
}

void InvoiceTab::build()
{
    if (built())
        return;
    const QScopedValueRollback<bool> quiet(restoring, true); // the fields are the file's
    // The order matters. The widgets come first, as the later steps return early while built() is
    // false. The lists of kinds and languages are filled before show_fields chooses an entry in
    // them. The fields are watched last, so that filling them for the first time is not taken for
    // editing.
    build_ui();
    show_texts();
    set_kinds();
    set_document_languages();
    show_fields();
    draw_items();
    show_totals();
    watch_fields();
}

void InvoiceTab::watch_fields()
{
    // Every edit goes into the document at once, then waits to be written.
    const auto edited = [this](auto take) {
        // Wraps a setter into a slot: it changes the document, then reports the edit. The open
        // parameter list lets one wrapper serve signals with different arguments, which it ignores
        // because the setters read the widgets themselves.
        return [this, take](auto&&...) {
            take(editor.fields());
            field_edited();
        };
    };
    connect(invoice_number, &QLineEdit::textChanged, this,
            edited([this](Invoice& d) { d.number = invoice_number->text(); }));
    // Pairs a date box with the member it fills, so the three share one connection. The names are
    // captured with initialisers because C++17 lambdas cannot capture structured bindings
    // directly.
    for (auto [date, field] : {std::pair{invoice_date, &Invoice::invoice_date},
                               {transaction_date, &Invoice::transaction_date}, {due_date, &Invoice::due_date}})
        connect(date, &QDateEdit::dateChanged, this,
                edited([date = date, field = field](Invoice& d) { d.*field = date->date(); }));
    connect(document_language, qOverload<int>(&QComboBox::currentIndexChanged), this,
            edited([this](Invoice& d) { d.document_language = document_language->currentData().toString(); }));
    connect(correction_reason, &QLineEdit::textChanged, this,
            edited([this](Invoice& d) { d.correction_reason = correction_reason->text(); }));
    connect(kind_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, edited([this](Invoice& d) {
                // The combo's rows stand in the order of DocumentKind, so the row number is the
                // kind. No selection is row -1, which is raised to 0 to stay within the enum.
                d.kind = static_cast<DocumentKind>(std::max(0, kind_combo->currentIndex()));
                show_document_state();
            }));
    connect(client_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            edited([this](Invoice& d) { d.client = client_combo->currentText(); }));
    connect(swift_display, &QLineEdit::textChanged, this, edited([this](Invoice& d) { d.swift = swift_display->text(); }));
    connect(notes_edit, &QPlainTextEdit::textChanged, this,
            edited([this](Invoice& d) { d.notes = notes_edit->toPlainText(); }));
    connect(legal_clauses_edit, &QPlainTextEdit::textChanged, this,
            edited([this](Invoice& d) { d.legal_clauses = legal_clauses_edit->toPlainText(); }));
}

void InvoiceTab::field_edited()
{
    // While restoring, the setters have still changed the document; only the marking and the timer
    // are skipped. Code that must keep a widget from changing the document blocks its signals as
    // well.
    if (restoring)
        return;
    fields_edited = true;
    write_timer->start();
}

// Stays true after a failed write too, since write_pending sets the mark again.
bool InvoiceTab::write_waiting() const { return fields_edited; }

Status InvoiceTab::write_pending(Tell tell)
{
    if (tell == Tell::Caller) {
        // A write under way off the window's thread ends first, and how it went is taken in.
        current_invoice_writer.flush();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
    if (!fields_edited)
        return Status::success();
    const Status saved = write_current_invoice();
    if (saved) {
        write_failed = false;
        print_line("Current invoice fields saved");
        return saved;
    }
    print_line("Error saving current invoice: " + saved.error);
    fields_edited = true; // tried again at the next edit or at close
    // Told once until a write succeeds again, not at every pause in typing.
    if (tell == Tell::Once && !std::exchange(write_failed, true))
        MessageBox::critical(this, tr("Error"),
                             fill(tr("err.save_current_invoice"), {QString::fromStdString(saved.error)}));
    return saved;
}

// Hides QObject's tr, so texts in this class go through the application's translator.
QString InvoiceTab::tr(const QString& text) const { return translator().tr(text); }

QString InvoiceTab::changes_text(const ReadChanges& changes) const
{
    // In the language of the moment the notice shows, words and numbers alike.
    const QString numbers = locale_for_language(QString::fromStdString(i18n().current_lang()));
    return change_texts(
               changes, [this](const QString& key) { return tr(key); },
               [&numbers](const QString& plain) { return format_decimal_text(plain, numbers); })
        .join('\n');
}

QString InvoiceTab::locale() const { return locale_for_language(config.language()); }

void InvoiceTab::set_document_languages()
{
    if (!built())
        return;
    // Without this, clearing the list would report a change to no selection, and the handler would
    // store an empty language in the document before the last line reads it back.
    const QSignalBlocker quiet(document_language);
    document_language->clear();
    document_language->addItem(shown.same_as_interface, QString());
    for (const auto& [code, name] : document_languages)
        document_language->addItem(QString::fromUtf8(name), QString::fromLatin1(code));
    choose_document_language(editor.document().document_language);
}

void InvoiceTab::set_kinds()
{
    if (!built())
        return;
    // Clearing the list reports row -1, which the handler would store as the first kind; an
    // advance invoice would lose its kind merely because the interface language changed.
    const QSignalBlocker quiet(kind_combo);
    kind_combo->clear();
    kind_combo->addItems(shown.kinds);
    // Only a new sale's kinds can be chosen; the others are made by their steps.
    if (auto* entries = qobject_cast<QStandardItemModel*>(kind_combo->model()))
        for (int i = 0; i < entries->rowCount(); ++i)
            entries->item(i)->setEnabled(is_offer(static_cast<DocumentKind>(i)));
    // Disabled entries are closed to the user only. Code can still select them, which is how a
    // document made by a step shows its kind.
    kind_combo->setCurrentIndex(static_cast<int>(editor.document().kind));
}

void InvoiceTab::choose_document_language(const QString& code)
{
    // The document gets the checked code even without widgets. In the combo, a code that is not
    // found gives -1 and is raised to row 0, the entry that follows the interface.
    editor.fields().document_language = known_document_language(code);
    if (built()) {
        const QSignalBlocker quiet(document_language);
        document_language->setCurrentIndex(std::max(0, document_language->findData(editor.document().document_language)));
    }
}

void InvoiceTab::retranslate_ui()
{
    // The texts are renewed first, as the lists of kinds and languages are refilled from them. The
    // table and totals are redrawn at the end because they hold translated words too, such as the
    // Remove button and the tax label.
    set_texts();
    set_kinds();
    set_document_languages();
    show_document_state();
    set_default_currency(config.get_qstring("currency", editor.default_currency().toStdString()));
    update_items_table();
    update_totals();
}

void InvoiceTab::set_default_currency(const QString& currency) { editor.set_default_currency(currency); }

void InvoiceTab::set_currency(const QString& currency)
{
    set_default_currency(currency);
    update_totals(); // the table's cells follow at its next redraw
}

void InvoiceTab::set_invoice_format(const QString& format_type)
{
    editor.set_default_format(format_type);
    print_line("Invoice format set to: " + format_type.toStdString());
}

void InvoiceTab::set_clients(ClientDirectory clients)
{
    if (built()) {
        // The parameter hides the member of the same name, hence this->. The new directory is
        // moved in inside the model's replace, so the combo's rows and the data behind them change
        // together.
        client_model->replace([&] { this->clients = std::move(clients); });
        if (this->clients.size() > 0)
            client_combo->setCurrentIndex(0);
        return;
    }
    this->clients = std::move(clients);
    // Without a combo, the same result is made by hand: the first client is chosen, or none if the
    // list is empty, and the buyer is looked up.
    editor.fields().client = this->clients.size() > 0 ? this->clients.display_text(0) : QString();
    on_client_changed(editor.document().client); // as the refilled combo does
}

QString InvoiceTab::chosen_client() const { return editor.document().client; }

void InvoiceTab::choose_client(int position)
{
    if (built()) {
        client_combo->setCurrentIndex(position); // its signal looks the buyer up
        return;
    }
    const QString text = position >= 0 ? clients.display_text(position) : QString();
    // The buyer is looked up only if the text really changes, much as a combo reports only a new
    // index. Choosing the same client again therefore keeps a SWIFT code typed over the
    // register's.
    if (std::exchange(editor.fields().client, text) != text)
        on_client_changed(text);
}

void InvoiceTab::show_swift(const QString& swift)
{
    // Written to the document directly, with the box's signal blocked, so a code that comes from
    // the register or a file is not marked as the user's edit.
    editor.fields().swift = swift;
    if (built()) {
        const QSignalBlocker quiet(swift_display);
        swift_display->setText(swift);
    }
}

void InvoiceTab::show_fields()
{
    if (!built())
        return;
    const Invoice& d = editor.document();
    const QScopedValueRollback<bool> quiet(restoring, true); // what is shown is the document already
    invoice_number->setText(d.number);
    invoice_date->setDate(d.invoice_date);
    transaction_date->setDate(d.transaction_date);
    due_date->setDate(d.due_date);
    correction_reason->setText(d.correction_reason);
    notes_edit->setPlainText(d.notes);
    legal_clauses_edit->setPlainText(d.legal_clauses);
    choose_document_language(d.document_language);
    {
        const QSignalBlocker still(kind_combo);
        kind_combo->setCurrentIndex(static_cast<int>(d.kind));
    }
    {
        // The buyer was looked up when chosen.
        const QSignalBlocker still(client_combo);
        // A buyer who is no longer in the register gives a negative position and an empty
        // selection. With the signal blocked, the document keeps the buyer's text all the same.
        client_combo->setCurrentIndex(clients.find(d.client));
    }
    show_swift(d.swift);
    show_document_state();
}

void InvoiceTab::load_data(const MasterLists* lists)
{
    // What was typed is written first; what the files bring is not written back.
    write_pending();
    const QScopedValueRollback<bool> quiet(restoring, true);
    try {
        std::string error;
        // Read into a local directory, so that a failed or absent file leaves the clients already
        // shown untouched. Where lists is given, its records are handed on to load; otherwise load
        // gets null.
        ClientDirectory read;
        switch (read.load(clients_file, &error, lists ? lists->clients : nullptr)) {
        case Loaded::Read:
            set_clients(std::move(read));
            print_line("Loaded " + std::to_string(clients.size()) + " clients");
            break;
        case Loaded::Failed: print_line("Error loading clients: " + error); break;
        case Loaded::Absent: break;
        }
        switch (products.load(pricelist_file, &error, lists ? lists->pricelist : nullptr)) {
        case Loaded::Read:
            print_line("Loaded " + std::to_string(products.record_count()) + " pricelist items");
            break;
        case Loaded::Failed: print_line("Error loading pricelist: " + error); break;
        case Loaded::Absent: print_line("Pricelist file not found"); break;
        }
        // Comes last on purpose: set_clients has just put the first client and the matching SWIFT
        // code into the document, and the invoice in progress must have the final word.
        load_current_invoice();
    } catch (const std::exception& e) {
        print_line(std::string("Error in load_data: ") + e.what());
    }
}

void InvoiceTab::reload_clients(const json::Value* records)
{
    std::string error;
    ClientDirectory read;
    // Anything but a successful read, an absent file included, keeps the present clients.
    if (read.load(clients_file, &error, records) != Loaded::Read) {
        print_line("Error loading clients: " + error);
        return;
    }
    const QString chosen = chosen_client();
    // The chosen buyer stays if the new list still has them and is emptied otherwise. This is
    // settled before read is moved from, and before the lookup below, which goes by the document's
    // client.
    editor.fields().client = read.find(chosen) >= 0 ? chosen : QString();
    if (built()) {
        // Replacing the rows may move the selection. With the signal blocked, that cannot
        // overwrite the client just settled; the lookup is then done once, after the right row is
        // set.
        const QSignalBlocker quiet(client_combo);
        client_model->replace([&] { clients = std::move(read); });
        client_combo->setCurrentIndex(clients.find(chosen));
    } else {
        clients = std::move(read);
    }
    on_client_changed(chosen_client());
    print_line("Clients reloaded: " + std::to_string(clients.size()));
}

void InvoiceTab::reload_pricelist(const json::Value* records)
{
    std::string error;
    ProductCatalogue read;
    // Unlike the clients, only a failed read stops here: an absent price list goes on and replaces
    // the products.
    if (read.load(pricelist_file, &error, records) == Loaded::Failed) {
        print_line("Error loading pricelist: " + error);
        return;
    }
    products = std::move(read);
    print_line("Pricelist reloaded: " + std::to_string(products.record_count()));
}

void InvoiceTab::on_client_changed(const QString&)
{
    // The argument is ignored and the client is taken from the document, so the document must hold
    // the new choice before this is called. A client not found, or no choice, empties the SWIFT
    // code.
    json::Document record;
    show_swift(get_selected_client_data(record) ? QString::fromStdString(json::string_member(record, "swift"))
                                                : QString());
}

bool InvoiceTab::get_selected_client_data(json::Document& record) const
{
    const QString chosen = chosen_client();
    // With no client chosen, the file is not read at all. Otherwise the record comes from the file
    // rather than from the loaded directory, and an error is logged apart from the result.
    if (chosen.isEmpty())
        return false;
    std::string error;
    const bool found = read_client_record(clients_file, chosen, record, &error);
    if (!error.empty())
        print_line("Error getting client data: " + error);
    return found;
}

Party InvoiceTab::get_current_client_data() const
{
    std::string error;
    Party buyer = buyer_from_register(clients_file, chosen_client(), editor.document().swift, &error);
    if (!error.empty())
        print_line("Error getting client data: " + error);
    buyer.swift = editor.document().swift; // as the box shows it, even empty
    return buyer;
}

void InvoiceTab::update_items_table()
{
    draw_items();
    // Unbuilt, the lines are the table's content, drawn when it is built.
    print_line("Item table drawn with " + std::to_string(lines().size()) + " rows");
}

void InvoiceTab::draw_items()
{
    if (!built())
        return;
    const MoneyTotals& money = editor.money();
    std::vector<double> totals;
    totals.reserve(money.lines.size());
    for (const LineMoney& line : money.lines)
        totals.push_back(money.money(line.total).value());
    // The model keeps a pointer to the lines and reads them as rows are shown, while the totals
    // are handed over as a copy made now. After a change to the lines the table therefore has to
    // be drawn again, or the two no longer match.
    items_model->show_lines(&lines(), std::move(totals), currency(), locale(), tr("Remove"));
}

bool InvoiceTab::safe_set_cell(int row, int column, const QString& value, int max_length)
{
    if (!built())
        return false; // no cells yet
    return items_model->set_cell(row, column, value, max_length);
}

void InvoiceTab::remove_item(int row)
{
    // The bounds are tested first, so refuse_change is asked only about a row that exists.
    if (row < 0 || row >= static_cast<int>(lines().size()) || refuse_change())
        return;
    // An advance invoice's lines are the money received, as split.
    if (editor.document().kind == DocumentKind::AdvanceInvoice) {
        MessageBox::warning(this, tr("Warning"), tr("warn.lines_of_made_document"));
        return;
    }
    editor.remove_line(row);
    save_current_invoice();
    update_items_table();
    update_totals();
}

void InvoiceTab::update_totals()
{
    print_line("update_totals called");
    // Recomputed before anything is read, since money is only a view of what the editor last
    // worked out.
    editor.refresh_totals();
    const MoneyTotals& money = editor.money();
    shown.subtotal_amount = money.money(money.subtotal).value();
    shown.tax_amount = money.money(money.tax).value();
    shown.total_amount = money.money(money.total).value();
    // The amounts are kept in shown even when there are no widgets yet; build() displays them
    // later through show_totals.
    shown.amounts_made = true;
    shown.tax = invoice_texts::tax_row_label(common_tax_rate(lines()));
    show_totals();
    show_document_state();
    print_line(QString("Totals: subtotal %1, tax %2, total %3")
                   .arg(money.money(money.subtotal).fixed(2), money.money(money.tax).fixed(2),
                        money.money(money.total).fixed(2))
                   .toStdString());
}

void InvoiceTab::add_item()
{
    print_line("=== ADD ITEM DEBUG START ===");
    try {
        // The checks form one chain, so at most one of them answers: a refusal ends here with
        // nothing further to do, then come lines that may not be changed, then an empty price
        // list. The dialog opens only if none applies.
        if (refuse_change()) {
        } else if (lines_are_made()) {
            MessageBox::warning(this, tr("Warning"), tr("warn.lines_of_made_document"));
        } else if (products.empty()) {
            MessageBox::warning(this, tr("Warning"),
                                tr("No pricelist items available. Please add items to pricelist first."));
        } else {
            // The dialog borrows the tab's products and currency for the length of this block. It
            // lives on the stack, so it is gone on every way out, an exception included.
            InvoiceItemDialog dialog(this, &products, currency(), locale());
            // A first product without a usable price is turned into an exception, which the
            // handler below shows as an error instead of opening a half-filled form.
            if (!dialog.build_status())
                throw std::runtime_error(dialog.build_status().error);
            if (DialogRunner::run_local_loop(dialog) == QDialog::Accepted) {
                const json::Document raw = dialog.get_data();
                InvoiceLine line;
                // The dialog's raw data has to become a proper line first. If that fails, the user
                // is warned and the invoice stays as it was, neither changed nor saved.
                if (!line_from_raw_item(raw, line, currency())) {
                    MessageBox::warning(this, tr("Warning"), tr("Invalid item data. Please check your input."));
                } else {
                    editor.add_line(std::move(line));
                    save_current_invoice();
                    // The totals go before the table, because draw_items takes the line totals
                    // from editor.money(), which this call refreshes.
                    update_totals();
                    update_items_table();
                    print_line("Item added; the invoice has " + std::to_string(lines().size()) + " lines");
                }
            } else {
                print_line("Item dialog cancelled");
            }
        }
    } catch (const std::exception& e) {
        MessageBox::critical(this, tr("Error"), tr("Error adding item:") + ' ' + QString::fromUtf8(e.what()));
    }
    print_line("=== ADD ITEM DEBUG END ===");
}
