// The Invoice tab's saved documents: the next number of a series, opening,
// duplicating and saving a record, and clearing or reloading the form.
#include "gui/tabs/invoice_tab.h"

#include "core/clock.h"
#include "core/file_copies.h"
#include "core/logger.h"
#include "gui/tabs/open_invoice_dialog.h"
#include "gui/widgets/modal_seams.h"
#include "invoice/invoice_files.h"
#include "invoice/invoice_numbers.h"
#include "invoice/invoice_texts.h"
#include "invoice/number_series.h"
#include "invoice/saved_invoices.h"
#include "locale/i18n.h"
#include "locale/simple_translator.h"
#include "page/invoice_page.h"
#include "settings/config.h"

#include <QDir>
#include <QFileInfo>

QString InvoiceTab::series_pattern_for(DocumentKind series, const Invoice& document) const
{
    // The proforma's pattern keeps its default as it always was.
    if (series == DocumentKind::Proforma)
        return config.get_qstring(number_pattern_key(series), default_number_pattern(series));
    const QString language = invoice_page::document_language(document, QString::fromStdString(i18n().current_lang()));
    return series_pattern(series, config.get_qstring(number_pattern_key(series)), language,
                          list_saved_invoices(QDir::currentPath()));
}

QString InvoiceTab::next_number(DocumentKind series, const QDate& date, const Invoice& document) const
{
    return next_saved_invoice_number(QDir::currentPath(), series_pattern_for(series, document), date);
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
