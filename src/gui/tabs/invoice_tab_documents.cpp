// The Invoice tab's documents: one made from another, payments recorded, and
// what the form shows of a document's kind, lineage and state.
#include "gui/tabs/invoice_tab.h"

#include "core/clock.h"
#include "einvoice/einvoice_file.h"
#include "gui/tabs/document_step_dialog.h"
#include "gui/tabs/invoice_items_table.h"
#include "gui/widgets/form_rows.h"
#include "gui/widgets/modal_seams.h"
#include "invoice/document_flow.h"
#include "invoice/document_kind.h"
#include "invoice/document_money.h"
#include "invoice/document_parties.h"
#include "invoice/invoice_editor.h"
#include "invoice/invoice_items.h"
#include "invoice/ledger.h"
#include "invoice/record_seal.h"
#include "invoice/party_records.h"
#include "invoice/saved_invoices.h"
#include "locale/currency_helpers.h"
#include "locale/simple_translator.h"
#include "locale/typed_numbers.h"
#include "page/document_blocks.h"
#include "page/documents_folder.h"
#include "settings/config.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <algorithm>

// Guard for code about to change the document: true means the change must be dropped and the user
// has already been told why, so a caller returns without a message of its own. False is silent and
// lets the edit go on.
bool InvoiceTab::refuse_change()
{
    if (!editor.read_only())
        return false;
    MessageBox::warning(this, tr("Warning"),
                        fill(tr("warn.issued_document"), {saved_invoice_file_name(editor.document().number)}));
    return true;
}

// Copies both parties into `document` as the settings and client register hold them at this
// moment, so later edits there don't alter what is kept. When the chosen client has no record to
// read, the buyer becomes an empty record, replacing whatever the document held before.
void InvoiceTab::take_parties(Invoice& document) const
{
    document.seller_record = party_record_of(config.get_company_info());
    json::Document client;
    document.buyer_record = get_selected_client_data(client) ? party_record_of(client) : PartyRecord();
}

void InvoiceTab::make_document(DocumentKind kind, const QString& path)
{
    // Made only from a document saved under its number, from its record: that
    // number is what the new one names, and the record what it takes over. The
    // form's document counts only when it is that record as saved.
    const bool from_invoice = kind == DocumentKind::CreditNote || kind == DocumentKind::Reminder;
    const QString from = path.isEmpty() ? saved_invoice_file_name(editor.document().number) : path;
    StoredInvoice record;
    const bool saved = QFileInfo(from).isFile() && read_stored_invoice(from, record)
                       && (!path.isEmpty() || is_record_of(editor.document(), record));
    Invoice source;
    if (saved && !read_as_saved(from, source))
        return;
    // An invoice is made of a proforma or a quote, an advance invoice of a
    // proforma, a proforma of a quote; a credit note or a reminder of an invoice.
    const bool fits = from_invoice ? source.kind == DocumentKind::Invoice || source.kind == DocumentKind::AdvanceInvoice
                      : kind == DocumentKind::Invoice ? is_offer(source.kind)
                      : kind == DocumentKind::Proforma ? source.kind == DocumentKind::Quote
                                                       : source.kind == DocumentKind::Proforma;
    if (!saved || !fits || source.lines.empty() || source.number.isEmpty()
        || !QFileInfo::exists(saved_invoice_file_name(source.number))) {
        MessageBox::warning(this, tr("Warning"), tr(from_invoice                      ? "warn.make_from_invoice"
                                                    : kind == DocumentKind::Proforma ? "warn.make_from_quote"
                                                                                     : "warn.make_from_proforma"));
        return;
    }
    if (!lines().empty() && !editor.read_only() && !path.isEmpty()
        && MessageBox::question(this, tr("confirm.open_invoice_title"), tr("confirm.open_invoice")) != QMessageBox::Yes)
        return;
    std::optional<Invoice> made = made_document(kind, source);
    if (!made)
        return;
    made->format = editor.default_format();
    made->number = next_number(kind, made->invoice_date, *made);
    if (made->number.isEmpty()) {
        // An issued document is never made without its number.
        MessageBox::warning(this, tr("Warning"), tr("warn.no_free_number"));
        return;
    }
    editor.take_made(std::move(*made));
    after_document_change(editor.document().swift.isEmpty());
    save_current_invoice();
}

void InvoiceTab::record_payment(const QString& path)
{
    const QString file = path.isEmpty() ? saved_invoice_file_name(editor.document().number) : path;
    if (!QFileInfo(file).isFile()) {
        MessageBox::warning(this, tr("Warning"), tr("warn.payment_needs_saved"));
        return;
    }
    Invoice document;
    if (!read_as_saved(file, document))
        return;
    if (document.kind == DocumentKind::CreditNote) {
        MessageBox::warning(this, tr("Warning"), tr("warn.credit_note_not_paid"));
        return;
    }
    if (!takes_payments(document.kind)) {
        MessageBox::warning(this, tr("Warning"), fill(tr("warn.payment_on_invoice"), {document.based_on}));
        return;
    }
    // What it still asks: an invoice's less its credit notes, as the list counts it.
    const DocumentMoney money = document_money(document);
    long long due = money.due;
    if (const std::optional<Standing> standing =
            standing_of(document.number, list_saved_invoices(QDir::currentPath()), Clock::today());
        standing && standing->owes)
        due = standing->due;
    const Money still = money.money(std::max(0LL, due));
    const std::optional<DocumentStep> step =
        ask_document_step(this, DocumentStep::Payment, {Clock::today(), still.value(), {}}, document.currency);
    if (!step)
        return;
    if (!(step->amount > 0)) {
        MessageBox::warning(this, tr("Warning"), tr("warn.payment_amount"));
        return;
    }
    // Money far from what the document asks, or before it was issued, is recorded only when meant.
    if (to_minor(step->amount, still.places) > std::max(0LL, due)
        && MessageBox::question(this, tr("confirm.payment_title"),
                                fill(tr("confirm.overpayment"),
                                     {format_amount(step->amount, document.currency, locale()),
                                      format_amount(still.value(), document.currency, locale()), document.number}))
               != QMessageBox::Yes)
        return;
    if (step->date < document.invoice_date
        && MessageBox::question(this, tr("confirm.payment_title"),
                                fill(tr("confirm.payment_before_document"),
                                     {step->date.toString(shown.date_format), document.number,
                                      document.invoice_date.toString(shown.date_format)}))
               != QMessageBox::Yes)
        return;
    const Payment payment{step->date, step->amount, step->note};
    if (Status added = add_payment(file, payment); !added) {
        MessageBox::critical(this, tr("Error"), fill(tr("Error saving invoice: {}"), {QString::fromStdString(added.error)}));
        return;
    }
    // The document in progress is that one: it shows the payment too.
    if (saved_invoice_file_name(editor.document().number) == QFileInfo(file).fileName()
        && editor.document().kind == document.kind) {
        editor.fields().payments.push_back(payment);
        show_document_state();
        save_current_invoice();
    }
    MessageBox::information(this, tr("Success"), fill(tr("invoice.payment_recorded"), {QFileInfo(file).fileName()}));
}

void InvoiceTab::show_number_label()
{
    // Labelled as the page labels it: a credit note's number is no invoice number.
    const DocumentKind kind = editor.document().kind;
    const bool invoice_like = kind == DocumentKind::Invoice || kind == DocumentKind::Proforma;
    set_row_label(invoice_number->parentWidget(),
                  invoice_like ? shown.number : tr(QString::fromLatin1(document_blocks::number_key(kind))));
}

void InvoiceTab::show_document_state()
{
    if (!built())
        return;
    const Invoice& d = editor.document();
    const bool fixed = editor.read_only();
    for (QWidget* field : std::initializer_list<QWidget*>{invoice_number, invoice_date, transaction_date, due_date,
                                                          client_combo, document_language, next_number_btn})
        field->setEnabled(!fixed);
    show_number_label();
    // An advance invoice states the day its money came, as its step took it.
    const bool advance = d.kind == DocumentKind::AdvanceInvoice;
    transaction_date->setEnabled(!fixed && !advance);
    set_row_label(transaction_date, advance ? shown.payment_received : shown.transaction_date);
    // A credit note owes nothing by a date and says why it corrects its invoice.
    const bool credit_note = d.kind == DocumentKind::CreditNote;
    set_row_visible(due_date, !credit_note);
    set_row_visible(correction_reason, credit_note);
    correction_reason->setReadOnly(fixed);
    // Its lines are what was issued: no line is added or removed. A credit note's
    // and an advance invoice's come from the document they are made from.
    add_item_btn->setEnabled(!fixed && !lines_are_made());
    add_item_btn->setVisible(!fixed);
    items_table->setColumnHidden(invoice_items_table::action_column, fixed);
    notes_edit->setReadOnly(fixed);
    legal_clauses_edit->setReadOnly(fixed);
    const bool saved = !d.number.isEmpty() && QFileInfo::exists(saved_invoice_file_name(d.number));
    // An issued kind is made by its step, never chosen: a new sale alone, not
    // yet saved, is chosen as a proforma or a quote.
    kind_combo->setEnabled(!fixed && is_offer(d.kind) && d.based_on.isEmpty() && !saved);
    make_invoice_btn->setEnabled(is_offer(d.kind) && saved);
    make_proforma_btn->setEnabled(d.kind == DocumentKind::Quote && saved);
    make_advance_btn->setEnabled(d.kind == DocumentKind::Proforma && saved);
    make_credit_note_btn->setEnabled(fixed && (d.kind == DocumentKind::Invoice || d.kind == DocumentKind::AdvanceInvoice));
    make_reminder_btn->setEnabled(fixed && (d.kind == DocumentKind::Invoice || d.kind == DocumentKind::AdvanceInvoice));
    record_payment_btn->setEnabled(saved && takes_payments(d.kind));
    send_btn->setEnabled(saved);
    export_einvoice_btn->setEnabled(fixed && is_tax_document(d.kind));
    // Only the steps the kind has are shown, so that the row fits the window.
    const bool invoice_like = d.kind == DocumentKind::Invoice || d.kind == DocumentKind::AdvanceInvoice;
    make_proforma_btn->setVisible(d.kind == DocumentKind::Quote);
    make_invoice_btn->setVisible(is_offer(d.kind));
    make_advance_btn->setVisible(d.kind == DocumentKind::Proforma);
    make_credit_note_btn->setVisible(invoice_like);
    make_reminder_btn->setVisible(invoice_like);
    record_payment_btn->setVisible(takes_payments(d.kind) && d.kind != DocumentKind::CreditNote);
    export_einvoice_btn->setVisible(is_tax_document(d.kind));
    QStringList state;
    if (!d.based_on.isEmpty())
        state << fill(tr("invoice.based_on"), {d.based_on});
    if (fixed)
        state << tr("invoice.issued_state");
    // An issued record whose seal no longer fits, or missing from its series, says so.
    if (fixed)
        for (const SealFault& fault : check_seals(list_saved_invoices(QDir::currentPath())).faults)
            if (fault.file == saved_invoice_file_name(d.number))
                state << tr("invoice.seal_broken") + ": "
                             + change_text(ReadChange{fault.key, fault.args}, [this](const QString& key) { return tr(key); });
    const DocumentMoney money = document_money(d, editor.money());
    long long due = money.due;
    bool credited = false;
    // An issued invoice asks less by its credit notes, as the list counts it.
    if (fixed && (d.kind == DocumentKind::Invoice || d.kind == DocumentKind::AdvanceInvoice))
        if (const std::optional<Standing> standing =
                standing_of(d.number, list_saved_invoices(QDir::currentPath()), Clock::today())) {
            due = standing->due;
            credited = standing->credited > 0;
        }
    if (d.kind != DocumentKind::CreditNote && (money.advances > 0 || money.paid > 0 || credited))
        state << fill(tr("invoice.still_due"), {format_amount(std::max(0.0, money.money(due).value()), d.currency, locale())});
    document_state->setText(state.join(QStringLiteral(" · ")));
    document_state->setVisible(!state.isEmpty());
}

// An empty result means success, and export_einvoice relies on that. On failure the list of
// missing details, one per line, takes precedence over the general error text.
QString InvoiceTab::write_einvoice_of(const Invoice& document, const QString& path) const
{
    const Party seller = printed_seller(document, config.get_company_info());
    const Party buyer = printed_buyer(document, buyer_from_register(QStringLiteral("clients.json"), document.client,
                                                                    document.swift));
    QStringList missing;
    const Status written = write_einvoice(document, seller, buyer, chosen_einvoice_profile(), path, &missing);
    if (written)
        return {};
    return missing.isEmpty() ? QString::fromStdString(written.error) : missing.join('\n');
}

void InvoiceTab::export_einvoice(const QString& path)
{
    if (path.isEmpty() && !editor.read_only()) {
        // Only what was issued and saved is sent: the file then says what the record says.
        MessageBox::warning(this, tr("Warning"), tr("warn.einvoice_needs_issued"));
        return;
    }
    // From the record itself, never from a guess: one read with changes is refused, naming them.
    Invoice document;
    if (!read_as_saved(path.isEmpty() ? saved_invoice_file_name(editor.document().number) : path, document))
        return;
    if (!is_tax_document(document.kind)) {
        MessageBox::warning(this, tr("Warning"), tr("warn.einvoice_needs_issued"));
        return;
    }
    const QString proposed = einvoice_beside(documents_pdf_path(document.number), document.number);
    const QString file =
        FileDialog::get_save_file_name(this, tr("btn.export_einvoice"), proposed, tr("dlg.xml_files"));
    if (file.isEmpty())
        return;
    const QString missing = write_einvoice_of(document, file);
    if (missing.isEmpty())
        MessageBox::information(this, tr("Success"), fill(tr("invoice.einvoice_saved"), {file}));
    else
        MessageBox::warning(this, tr("Warning"), tr("warn.einvoice_not_written") + "\n\n" + missing);
}

bool InvoiceTab::take_typed_quantity(int row, int column, const QString& text)
{
    constexpr int quantity_column = 2;
    if (column != quantity_column || editor.document().kind != DocumentKind::CreditNote || editor.read_only())
        return false;
    const std::optional<double> typed = read_typed_number(text, locale());
    if (!typed || !editor.reduce_quantity(row, *typed)) {
        MessageBox::warning(this, tr("Warning"), tr("warn.credit_note_quantity"));
    } else {
        save_current_invoice();
    }
    // Redrawn once the table's edit is over: the model is not reset inside its own setData.
    QTimer::singleShot(0, this, [this] {
        update_items_table();
        update_totals();
    });
    return true;
}
