#include "gui/tabs/invoice_tab.h"

#include "delivery/hybrid_pdf.h"

#include "core/clock.h"
#include "core/file_copies.h"
#include "core/logger.h"
#include "einvoice/einvoice_file.h"
#include "gui/tabs/document_step_dialog.h"
#include "gui/tabs/invoice_item_dialog.h"
#include "gui/tabs/invoice_items_table.h"
#include "gui/tabs/open_invoice_dialog.h"
#include "gui/widgets/form_rows.h"
#include "gui/widgets/modal_seams.h"
#include "gui/widgets/text_list_model.h"
#include "gui/widgets/work_in_background.h"
#include "invoice/document_flow.h"
#include "invoice/document_kind.h"
#include "invoice/document_money.h"
#include "invoice/document_parties.h"
#include "invoice/invoice_items.h"
#include "invoice/invoice_numbers.h"
#include "invoice/invoice_parties.h"
#include "invoice/invoice_texts.h"
#include "invoice/invoice_totals.h"
#include "invoice/party_records.h"
#include "locale/currency_helpers.h"
#include "locale/i18n.h"
#include "locale/simple_translator.h"
#include "page/documents_folder.h"
#include "page/invoice_page.h"
#include "settings/config.h"

#include <QComboBox>
#include <QStandardItemModel>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>

#include <exception>
#include <utility>
#include <stdexcept>

namespace {
constexpr const char* clients_file = "clients.json";
constexpr const char* pricelist_file = "pricelist.json";
// A pause in typing this long writes the invoice in progress: one write per
// burst of edits, and at most this much typing lost to a crash.
constexpr int write_delay_ms = 800;

// The page's languages, each under its own name; none chosen follows the interface.
constexpr std::pair<const char*, const char*> document_languages[] = {
    {"en", "English"}, {"sr", "Srpski"}, {"de", "Deutsch"}, {"es", "Español"}, {"zh", "中文"}};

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
    write_timer = new QTimer(this);
    write_timer->setSingleShot(true);
    write_timer->setInterval(write_delay_ms);
    connect(write_timer, &QTimer::timeout, this, [this] { write_pending(); });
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
        return [this, take](auto&&...) {
            take(editor.fields());
            field_edited();
        };
    };
    connect(invoice_number, &QLineEdit::textChanged, this,
            edited([this](Invoice& d) { d.number = invoice_number->text(); }));
    for (auto [date, field] : {std::pair{invoice_date, &Invoice::invoice_date},
                               {transaction_date, &Invoice::transaction_date}, {due_date, &Invoice::due_date}})
        connect(date, &QDateEdit::dateChanged, this,
                edited([date = date, field = field](Invoice& d) { d.*field = date->date(); }));
    connect(document_language, qOverload<int>(&QComboBox::currentIndexChanged), this,
            edited([this](Invoice& d) { d.document_language = document_language->currentData().toString(); }));
    connect(kind_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, edited([this](Invoice& d) {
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
    if (restoring)
        return;
    fields_edited = true;
    write_timer->start();
}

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
    const QSignalBlocker quiet(kind_combo);
    kind_combo->clear();
    kind_combo->addItems(shown.kinds);
    // Only a new sale's kinds can be chosen; the others are made by their steps.
    if (auto* entries = qobject_cast<QStandardItemModel*>(kind_combo->model()))
        for (int i = 0; i < entries->rowCount(); ++i)
            entries->item(i)->setEnabled(is_offer(static_cast<DocumentKind>(i)));
    kind_combo->setCurrentIndex(static_cast<int>(editor.document().kind));
}

void InvoiceTab::choose_document_language(const QString& code)
{
    editor.fields().document_language = known_document_language(code);
    if (built()) {
        const QSignalBlocker quiet(document_language);
        document_language->setCurrentIndex(std::max(0, document_language->findData(editor.document().document_language)));
    }
}

void InvoiceTab::retranslate_ui()
{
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
        client_model->replace([&] { this->clients = std::move(clients); });
        if (this->clients.size() > 0)
            client_combo->setCurrentIndex(0);
        return;
    }
    this->clients = std::move(clients);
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
    if (std::exchange(editor.fields().client, text) != text)
        on_client_changed(text);
}

void InvoiceTab::show_swift(const QString& swift)
{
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
        load_current_invoice();
    } catch (const std::exception& e) {
        print_line(std::string("Error in load_data: ") + e.what());
    }
}

void InvoiceTab::reload_clients(const json::Value* records)
{
    std::string error;
    ClientDirectory read;
    if (read.load(clients_file, &error, records) != Loaded::Read) {
        print_line("Error loading clients: " + error);
        return;
    }
    const QString chosen = chosen_client();
    editor.fields().client = read.find(chosen) >= 0 ? chosen : QString();
    if (built()) {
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
    if (read.load(pricelist_file, &error, records) == Loaded::Failed) {
        print_line("Error loading pricelist: " + error);
        return;
    }
    products = std::move(read);
    print_line("Pricelist reloaded: " + std::to_string(products.record_count()));
}

void InvoiceTab::on_client_changed(const QString&)
{
    json::Document record;
    show_swift(get_selected_client_data(record) ? QString::fromStdString(json::string_member(record, "swift"))
                                                : QString());
}

bool InvoiceTab::get_selected_client_data(json::Document& record) const
{
    const QString chosen = chosen_client();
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
    editor.refresh_totals();
    const MoneyTotals& money = editor.money();
    shown.subtotal_amount = money.money(money.subtotal).value();
    shown.tax_amount = money.money(money.tax).value();
    shown.total_amount = money.money(money.total).value();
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
        if (refuse_change()) {
        } else if (lines_are_made()) {
            MessageBox::warning(this, tr("Warning"), tr("warn.lines_of_made_document"));
        } else if (products.empty()) {
            MessageBox::warning(this, tr("Warning"),
                                tr("No pricelist items available. Please add items to pricelist first."));
        } else {
            InvoiceItemDialog dialog(this, &products, currency(), locale());
            if (!dialog.build_status())
                throw std::runtime_error(dialog.build_status().error);
            if (DialogRunner::run_local_loop(dialog) == QDialog::Accepted) {
                const json::Document raw = dialog.get_data();
                InvoiceLine line;
                if (!line_from_raw_item(raw, line, currency())) {
                    MessageBox::warning(this, tr("Warning"), tr("Invalid item data. Please check your input."));
                } else {
                    editor.add_line(std::move(line));
                    save_current_invoice();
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

Invoice InvoiceTab::invoice() const { return editor.document(); }

Status InvoiceTab::prepare_current_invoice_write()
{
    // The write still waiting is done first, and whatever waited is in this one.
    current_invoice_writer.flush();
    fields_edited = false;
    write_timer->stop();
    if (current_invoice.changed_elsewhere()) {
        // Another program wrote the file since this one read or wrote it.
        if (MessageBox::question(this, tr("confirm.file_changed_title"),
                                 fill(tr("confirm.file_changed"), {current_invoice.path()}))
            != QMessageBox::Yes)
            return Status::failure("it was changed by another program and was not replaced");
        QString other;
        if (Status copied = current_invoice.keep_aside("replaced", &other); !copied && QFile::exists(current_invoice.path()))
            return Status::failure("the other program's version could not be copied aside, so it is not replaced: "
                                   + copied.error);
    }
    return Status::success();
}

Status InvoiceTab::write_current_invoice()
{
    if (Status ready = prepare_current_invoice_write(); !ready)
        return ready;
    QString kept;
    const Status saved = current_invoice.save(invoice(), &kept);
    tell_kept(kept);
    return saved;
}

void InvoiceTab::tell_kept(const QString& kept)
{
    if (kept.isEmpty())
        return;
    const QString line = fill("The unreadable content of {} was kept in {}.", {current_invoice.path(), kept});
    print_line(line.toStdString());
    log_warning(line);
}

void InvoiceTab::report_current_invoice(const Status& saved, size_t lines)
{
    if (saved) {
        print_line("Current invoice saved with " + std::to_string(lines) + " items");
        return;
    }
    print_line("Error saving current invoice: " + saved.error);
    // The line stays on screen; without the file it would be gone after a
    // restart: the file is behind the form until a write succeeds.
    fields_edited = true;
    MessageBox::critical(this, tr("Error"),
                         fill(tr("err.save_current_invoice"), {QString::fromStdString(saved.error)}));
}

void InvoiceTab::save_current_invoice()
{
    // From this many lines on, the file is written off the window's thread: its
    // text and its write take longer than a frame.
    constexpr size_t written_aside_from = 2000;
    if (lines().size() < written_aside_from) {
        report_current_invoice(write_current_invoice(), lines().size());
        return;
    }
    // A write still under way is not waited for: this one follows it, and
    // looks itself whether another program wrote the file meanwhile; if so,
    // it hands the write back to be asked about here.
    const bool follows = !current_invoice_writer.idle();
    if (follows) {
        fields_edited = false;
        write_timer->stop();
    } else if (Status ready = prepare_current_invoice_write(); !ready) {
        report_current_invoice(ready, lines().size());
        return;
    }
    current_invoice_writer.post([this, follows, state = invoice()] {
        if (follows && current_invoice.changed_elsewhere()) {
            QMetaObject::invokeMethod(this, [this] { save_current_invoice(); }, Qt::QueuedConnection);
            return;
        }
        QString kept;
        const Status saved = current_invoice.save(state, &kept);
        QMetaObject::invokeMethod(
            this,
            [this, saved, kept, lines = state.lines.size()] {
                tell_kept(kept);
                report_current_invoice(saved, lines);
            },
            Qt::QueuedConnection);
    });
}

void InvoiceTab::show_restore_notice()
{
    shown_once = true;
    if (!restore_notice)
        return;
    const QString notice = std::exchange(restore_notice, nullptr)();
    MessageBox::warning(this, tr("Warning"), notice);
}

void InvoiceTab::load_current_invoice()
{
    current_invoice_writer.flush(); // the file as last handed to be written
    // What was typed and not yet written is written before the file is read back.
    write_pending();
    const QScopedValueRollback<bool> quiet(restoring, true);
    StoredInvoice stored;
    std::string error;
    switch (current_invoice.load(stored, &error)) {
    case Loaded::Absent: print_line("No current invoice file found"); return;
    case Loaded::Failed: {
        print_line("Error loading current invoice: " + error);
        QString kept;
        if (Status copied = current_invoice.keep_aside("unreadable", &kept))
            restore_notice = [this, kept] { return fill(tr("warn.current_invoice_unreadable"), {kept}); };
        else
            restore_notice = [this, path = current_invoice.path(), reason = QString::fromStdString(copied.error),
                              detail = QString::fromStdString(error)] {
                return fill(tr("warn.current_invoice_not_copied"), {path, reason}) + "\n\n" + detail;
            };
        if (shown_once)
            show_restore_notice();
        return;
    }
    case Loaded::Read: break;
    }
    for (const ReadChange& change : stored.changes)
        print_line("Error loading current invoice: " + change_text(change).toStdString());
    if (!stored.changes.isEmpty()) {
        // The file is kept as it was before the next write replaces it.
        QString kept;
        if (Status copied = current_invoice.keep_aside("changed", &kept)) {
            restore_notice = [this, kept, changes = stored.changes] {
                return fill(tr("warn.current_invoice_changed"), {kept}) + "\n\n" + changes_text(changes);
            };
            log_warning("The invoice in progress was read with changes; kept in " + kept);
        } else {
            // Told all the same; the file is not replaced until a copy can be made.
            restore_notice = [this, path = current_invoice.path(), reason = QString::fromStdString(copied.error),
                              changes = stored.changes] {
                return fill(tr("warn.current_invoice_not_copied"), {path, reason}) + "\n\n" + changes_text(changes);
            };
            log_warning("The invoice in progress was read with changes and could not be copied: " + copied.error);
        }
    }
    // Without lines the fields are restored too: the number, the dates and the
    // notes typed before the first line are kept as the lines are.
    if (stored.lines.empty())
        print_line("No current invoice items found");
    else
        print_line("Restored " + std::to_string(stored.lines.size()) + " invoice items");
    apply_stored(stored);
    if (shown_once)
        show_restore_notice();
}

void InvoiceTab::apply_stored(StoredInvoice& stored)
{
    editor.restore(stored, [this](const QString& client) { return clients.find(client) >= 0; });
    editor.check_issued();
    after_document_change(!stored.swift);
    // A draft under an issued document's number stays a draft; told once, as it is restored.
    const QString taken = editor.number_taken_by();
    if (!taken.isEmpty() && std::exchange(taken_told, editor.document().number + '\n' + taken)
                                != editor.document().number + '\n' + taken) {
        const std::function<QString()> before = restore_notice;
        restore_notice = [this, before, taken, number = editor.document().number] {
            const QString told = fill(tr("warn.number_taken"), {number, taken});
            return before ? before() + "\n\n" + told : told;
        };
    }
}

void InvoiceTab::after_document_change(bool look_swift_up)
{
    // A document that holds no SWIFT code shows its client's from the register.
    if (look_swift_up)
        on_client_changed(chosen_client());
    show_fields();
    update_items_table();
    update_totals();
}

QString InvoiceTab::next_number(DocumentKind series, const QDate& date) const
{
    const QString pattern = config.get_qstring(number_pattern_key(series), default_number_pattern(series));
    return next_saved_invoice_number(QDir::currentPath(), pattern, date);
}

void InvoiceTab::fill_next_number()
{
    if (refuse_change())
        return;
    const QString number = next_number(editor.document().kind, editor.document().invoice_date);
    if (number.isEmpty()) {
        MessageBox::warning(this, tr("Warning"), tr("warn.no_free_number"));
        return;
    }
    editor.fields().number = number;
    show_fields();
    field_edited();
}

void InvoiceTab::open_invoice()
{
    // While the list is still read behind the window, the dialog shows at once
    // what is known and the rest as it follows.
    const QString folder = QDir::currentPath();
    SavedInvoicesNow now = saved_invoices_now(folder);
    const OpenInvoiceChoice choice =
        now.whole ? choose_saved_invoice(this, std::move(*now.invoices), locale())
                  : choose_saved_invoice(this,
                                         {[folder](size_t at_least) { return saved_invoices_now(folder, at_least); },
                                          when_saved_invoices_prepared},
                                         locale());
    using Action = OpenInvoiceChoice::Action;
    switch (choice.action) {
    case Action::Cancel: return;
    case Action::MakeInvoice: make_document(DocumentKind::Invoice, choice.path); return;
    case Action::MakeAdvance: make_document(DocumentKind::AdvanceInvoice, choice.path); return;
    case Action::MakeCreditNote: make_document(DocumentKind::CreditNote, choice.path); return;
    case Action::RecordPayment: record_payment(choice.path); return;
    case Action::ExportEInvoice: export_einvoice(choice.path); return;
    case Action::SendByMail: send_by_mail(choice.path); return;
    case Action::MakeReminder: make_document(DocumentKind::Reminder, choice.path); return;
    case Action::MakeProforma: make_document(DocumentKind::Proforma, choice.path); return;
    case Action::Open:
    case Action::Duplicate: break;
    }
    open_saved(choice.path, choice.action == Action::Duplicate);
}

void InvoiceTab::open_record(const QString& path)
{
    open_saved(path, false);
}

void InvoiceTab::open_saved(const QString& path, bool duplicate)
{
    // A saved issued document in the form is kept in its file: nothing is lost.
    if (!lines().empty() && !editor.read_only()
        && MessageBox::question(this, tr("confirm.open_invoice_title"), tr("confirm.open_invoice")) != QMessageBox::Yes)
        return;
    StoredInvoice stored;
    if (Status read = read_stored_invoice(path, stored); !read) {
        MessageBox::warning(this, tr("Warning"), QString::fromStdString(read.error));
        return;
    }
    if (!holds_invoice_record(stored)) {
        MessageBox::warning(this, tr("Warning"), fill(tr("warn.not_a_record"), {QFileInfo(path).fileName()}));
        return;
    }
    const QDate today = Clock::today();
    QString next;
    if (duplicate) {
        // A copy is a new sale: a proforma, whatever it was copied from.
        next = next_number(DocumentKind::Proforma, today);
        if (next.isEmpty()) {
            MessageBox::warning(this, tr("Warning"), tr("warn.no_free_number"));
            return;
        }
    }
    for (const ReadChange& change : stored.changes)
        print_line("Opened with a change: " + change_text(change).toStdString());
    if (!stored.changes.isEmpty())
        MessageBox::warning(this, tr("Warning"),
                            fill(tr("warn.opened_with_changes"), {QFileInfo(path).fileName()}) + "\n\n"
                                + changes_text(stored.changes));
    const auto known = [this](const QString& client) { return clients.find(client) >= 0; };
    if (duplicate)
        editor.duplicate(stored, next, today, known);
    else
        editor.open(stored, path, known);
    // What was read otherwise than saved is told; a later Save over that file asks.
    editor.set_opened_with_changes(stored.changes.isEmpty() || duplicate ? QString()
                                                                        : QFileInfo(path).fileName());
    after_document_change(true);
    save_current_invoice();
}

void InvoiceTab::save_invoice()
{
    if (lines().empty()) {
        MessageBox::warning(this, tr("Warning"), tr("Please add at least one item to the invoice."));
        return;
    }
    const QString file = saved_invoice_file_name(editor.document().number);
    QString keep_old_as;
    StoredInvoice existing;
    const bool existing_read = QFileInfo(file).isFile() && read_stored_invoice(file, existing);
    if (existing_read && editor.save_step(true, existing) == InvoiceEditor::SaveStep::Refuse) {
        // An issued document is never replaced, by itself or by another.
        MessageBox::warning(this, tr("Warning"), fill(tr("warn.issued_document"), {file}));
        return;
    }
    if (const std::optional<Refusal> refused = save_refused(editor.document(), existing_read ? &existing : nullptr)) {
        MessageBox::warning(this, tr("Warning"), refusal_text(*refused));
        return;
    }
    if (QFileInfo(file).isFile()) {
        switch (editor.save_step(existing_read, existing)) {
        case InvoiceEditor::SaveStep::Refuse: return; // told above
        case InvoiceEditor::SaveStep::Ask:
            if (MessageBox::question(this, tr("confirm.replace_invoice_title"),
                                     fill(tr("confirm.replace_invoice_file"), {file}))
                != QMessageBox::Yes)
                return;
            keep_old_as = copy_name_beside(file, "replaced");
            break;
        case InvoiceEditor::SaveStep::Write: break;
        }
    }
    // The parties as they are today are kept with the document.
    Invoice current = invoice();
    take_parties(current);
    QString written;
    // The old file gets its copy's name in the step that puts the new one in
    // place: a save that fails leaves it as it was, and no copy.
    const Status saved = save_document_record(current, &written, keep_old_as);
    if (saved) {
        editor.fields().seller_record = current.seller_record;
        editor.fields().buyer_record = current.buyer_record;
        if (written == editor.opened_with_changes())
            editor.set_opened_with_changes({});
        editor.check_issued();
        show_document_state();
        save_current_invoice();
        MessageBox::information(this, tr("Success"), fill(tr("Invoice saved as {}"), {written}));
    } else {
        MessageBox::critical(this, tr("Error"), fill(tr("Error saving invoice: {}"), {QString::fromStdString(saved.error)}));
    }
}

void InvoiceTab::reset_form()
{
    editor.reset(Clock::today(), clients.size() > 0 ? clients.display_text(0) : QString());
    after_document_change(false);
}

void InvoiceTab::clear_invoice()
{
    const invoice_texts::Box question = invoice_texts::clear_question();
    if (MessageBox::question(this, question.title, question.text) == QMessageBox::Yes)
        reset_form();
}

void InvoiceTab::clear_all_data()
{
    const invoice_texts::Box question = invoice_texts::clear_all_question();
    if (MessageBox::question(this, question.title, question.text) != QMessageBox::Yes)
        return;
    print_line("Clearing all data");
    // The price list and the register first: each tab keeps a copy of its old
    // file, and stops before changing anything when it cannot.
    Status cleared = clear_master_data ? clear_master_data()
                                       : Status::failure("the price list and the client register cannot be reached");
    if (cleared) {
        print_line("Price list and client register cleared");
        products.clear();
        set_clients({});
        reset_form();
        cleared = write_current_invoice();
        if (cleared)
            print_line("Invoice in progress cleared");
        else
            cleared.error = "the invoice in progress could not be written: " + cleared.error;
    }
    const invoice_texts::Box result =
        cleared ? invoice_texts::cleared_all() : invoice_texts::clear_all_failed(QString::fromStdString(cleared.error));
    if (cleared)
        MessageBox::information(this, result.title, result.text);
    else
        MessageBox::critical(this, result.title, result.text);
}

void InvoiceTab::refresh_invoice()
{
    // The invoice in progress is read once, by load_data; the redraw shows the
    // current currency even when the file holds no lines.
    try {
        load_data();
        update_items_table();
        update_totals();
    } catch (const std::exception& e) {
        print_line(std::string("Error refreshing invoice: ") + e.what());
    }
}

void InvoiceTab::print_pdf()
{
    if (lines().empty()) {
        MessageBox::warning(this, tr("Warning"), tr("Please add at least one item to the invoice."));
        return;
    }
    // An issued document is printed from its record: the page is what was issued.
    if (is_issued(editor.document().kind) && !editor.read_only()) {
        const QString taken = editor.number_taken_by();
        MessageBox::warning(this, tr("Warning"),
                            taken.isEmpty() ? tr("warn.print_needs_saved")
                                            : fill(tr("warn.number_taken"), {editor.document().number, taken}));
        return;
    }
    const QString proposed = documents_pdf_path(editor.document().number);
    // The fonts load before the dialog opens, so the wait after the click that ends it stays short.
    invoice_page::prepare();
    const QString path = FileDialog::get_save_file_name(this, tr("Save PDF Invoice"), proposed, tr("PDF Files (*.pdf)"));
    if (path.isEmpty())
        return;
    Invoice printed = invoice();
    // A saved document prints the parties it was saved with.
    printed.buyer = printed_buyer(printed, get_current_client_data());
    const Party seller = printed_seller(printed, config.get_company_info());
    const QString language =
        invoice_page::document_language(printed, QString::fromStdString(i18n().current_lang()));
    const auto texts = i18n().texts_of(language.toStdString());
    // An issued document prints as Factur-X where Settings chose it: its CII inside the PDF.
    const bool hybrid = editor.read_only() && facturx_chosen();
    QStringList not_inside;
    // A long invoice takes seconds: made off the window's thread, behind a progress dialog.
    const Status made = WorkInBackground::run<Status>(this, tr("Save PDF Invoice"), path,
                                                      [&](WorkInBackground::Progress& progress) {
        if (hybrid) {
            const Status written = write_hybrid_pdf(printed, seller, printed.buyer, path, texts, language,
                                                    QStringLiteral("en16931"), &not_inside);
            if (written || not_inside.isEmpty())
                return written;
        }
        return invoice_page::build(printed, seller, path, texts, language,
                                   [&progress](double done) { progress.set(done); });
    });
    if (!made) {
        MessageBox::critical(this, tr("Error"), fill(tr("Error generating PDF: {}"), {QString::fromStdString(made.error)}));
        return;
    }
    QString done = fill(tr(hybrid && not_inside.isEmpty() ? "invoice.facturx_saved" : "PDF invoice saved as {}"), {path});
    // What the document lacks to be Factur-X: printed as a plain PDF, and told.
    if (hybrid && !not_inside.isEmpty()) {
        MessageBox::warning(this, tr("Warning"),
                            done + "\n\n" + tr("warn.einvoice_not_written") + "\n\n" + not_inside.join('\n'));
        return;
    }
    // An issued document's e-invoice goes beside its PDF when Settings ask for it.
    if (editor.read_only() && einvoice_beside_pdf() && !hybrid) {
        const QString xml = einvoice_beside(path, printed.number);
        const QString missing = write_einvoice_of(printed, xml);
        if (!missing.isEmpty()) {
            MessageBox::warning(this, tr("Warning"),
                                done + "\n\n" + tr("warn.einvoice_not_written") + "\n\n" + missing);
            return;
        }
        done += '\n' + fill(tr("invoice.einvoice_saved"), {xml});
    }
    MessageBox::information(this, tr("Success"), done);
}
