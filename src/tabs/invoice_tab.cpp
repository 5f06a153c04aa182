/*
 * Runs the invoice editor: it fills the form from the client file, the price list and the invoice
 * in progress, and turns the form into a saved record or a PDF. The lines live in invoice_items, a
 * JSON array from which the table and the totals are drawn; code that changes it has to call
 * update_items_table() and update_totals() itself. Adding or removing a line also writes the
 * invoice in progress, while form() reads the other fields at the moment a save or a print needs
 * them. Loading problems are printed, without a message box.
 */
#include "tabs/invoice_tab.h"

#include "config.h"
#include "currency_helpers.h"
#include "invoice_items.h"
#include "invoice_print.h"
#include "logger.h"
#include "message_box.h"
#include "pdf_fonts.h"
#include "proforma_classic.h"
#include "simple_translator.h"
#include "tabs/invoice_item_dialog.h"
#include "tabs/invoice_items_table.h"
#include "tabs/text_list_model.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include <exception>
#include <stdexcept>

namespace {
constexpr const char* clients_file = "clients.json";
constexpr const char* pricelist_file = "pricelist.json";

QString two_decimals(double value) { return QString::number(value, 'f', 2); }
} // namespace

// The function needs its :: because the member config hides it here. currency_code and format are
// read through that member, so config must be declared before them in the class. build_ui()
// precedes load_data(), which writes into the widgets.
InvoiceTab::InvoiceTab(QWidget* parent)
    : QWidget(parent)
    , config(::config())
    , currency_code(config.get_qstring("currency", "USD"))
    , format(config.get_qstring("invoice_format", "Universal"))
{
    build_ui();
    // Handles the events already queued before any file is read, so whatever they trigger meets an
    // editor without clients or lines.
    QCoreApplication::processEvents();
    load_data();
}

QString InvoiceTab::tr(const QString& text) const { return translator().tr(text); }

QString InvoiceTab::locale() const { return locale_for_language(config.get_qstring("language", "en")); }

// The current currency is the fallback, so a missing setting keeps it instead of returning to USD.
// The table and the totals are redrawn as well, because amounts are formatted for the language's
// locale.
void InvoiceTab::retranslate_ui()
{
    set_texts();
    currency_code = config.get_qstring("currency", currency_code.toStdString());
    update_items_table();
    update_totals();
}

void InvoiceTab::set_currency(const QString& currency)
{
    currency_code = currency;
    update_totals(); // the table's cells follow at its next redraw
}

// Nothing is redrawn, as the table and the totals do not depend on the format; save_invoice()
// passes it on with the record.
void InvoiceTab::set_invoice_format(const QString& format_type)
{
    format = format_type;
    print_line("Invoice format set to: " + format.toStdString());
}

// The register is replaced inside the callback, so the model decides when the data behind it
// changes. The first client then becomes the current one, until load_current_invoice() selects the
// stored one; an empty register has no entry to select.
void InvoiceTab::set_clients(ClientDirectory clients)
{
    client_model->replace([&] { client_data = std::move(clients); });
    if (client_data.size() > 0)
        client_combo->setCurrentIndex(0);
}

// The sources are independent: a client file that fails to load stops neither the price list nor
// the invoice. The register has to come before load_current_invoice(), which looks the stored
// client up in the combo box. An exception skips the steps that remain and is printed, so it does
// not escape into the constructor.
void InvoiceTab::load_data()
{
    try {
        std::string error;
        // Loaded into a local first, so that a failed or absent file leaves the register on
        // display as it was.
        ClientDirectory clients;
        switch (clients.load(clients_file, &error)) {
        case SourceLoaded::Read:
            set_clients(std::move(clients));
            print_line("Loaded " + std::to_string(client_data.size()) + " clients");
            break;
        case SourceLoaded::Failed: print_line("Error loading clients: " + error); break;
        case SourceLoaded::Absent: break;
        }
        switch (pricelist_data.load(pricelist_file, &error)) {
        case SourceLoaded::Read:
            print_line("Loaded " + std::to_string(pricelist_data.record_count()) + " pricelist items");
            break;
        case SourceLoaded::Failed: print_line("Error loading pricelist: " + error); break;
        case SourceLoaded::Absent: print_line("Pricelist file not found"); break;
        }
        load_current_invoice();
    } catch (const std::exception& e) {
        print_line(std::string("Error in load_data: ") + e.what());
    }
}

// Ignores its argument and reads the combo box through get_selected_client_data(). Without a
// record the field is emptied, so the previous client's swift does not stay beside a new name.
void InvoiceTab::on_client_changed(const QString&)
{
    json::Document record;
    const QString swift = get_selected_client_data(record) ? QString::fromStdString(json::string_member(record, "swift"))
                                                           : QString();
    swift_display->setText(swift);
}

// Reads the record from the client file at every call, unlike get_current_client_data(), which
// uses the register in memory. With no client chosen it returns false before touching the file. An
// error is printed here, so callers need only the result.
bool InvoiceTab::get_selected_client_data(json::Document& record) const
{
    const QString chosen = client_combo->currentText();
    if (chosen.isEmpty())
        return false;
    std::string error;
    const bool found = read_client_record(clients_file, chosen, record, &error);
    if (!error.empty())
        print_line("Error getting client data: " + error);
    return found;
}

// Looks the chosen name up in the loaded register; the lookup collects its steps in `trace`, which
// are printed before the summary is returned.
ClientSummary InvoiceTab::get_current_client_data() const
{
    QStringList trace;
    const ClientSummary summary = client_data.summary_for(client_combo->currentText(), &trace);
    for (const QString& line : trace)
        print_line(line.toStdString());
    return summary;
}

void InvoiceTab::update_items_table()
{
    // The row given to the callback is used by remove_item() as an index into invoice_items, so
    // the table's rows must keep the order of the array.
    invoice_items_table::draw(items_table, invoice_items, currency_code, locale(), tr("Remove"),
                              [this](int row) { remove_item(row); });
}

bool InvoiceTab::safe_set_cell(int row, int column, const QString& value, int max_length)
{
    return invoice_items_table::safe_set_cell(items_table, row, column, value, max_length);
}

void InvoiceTab::remove_item(int row)
{
    // With three lines, rows -1 and 3 are ignored and row 2 is the last one accepted.
    if (row < 0 || row >= static_cast<int>(invoice_items.Size()))
        return;
    // Later lines move up by one: after row 1 of four goes, the former row 2 is row 1. Row numbers
    // from the earlier drawing are therefore stale until the table is redrawn below.
    invoice_items.Erase(invoice_items.Begin() + row);
    save_current_invoice();
    update_items_table();
    update_totals();
}

// Recomputes the three amounts from the lines at every call, so there is no running sum to keep in
// step. The labels follow the currency and the locale, while the printed line has plain numbers
// with two decimals.
void InvoiceTab::update_totals()
{
    print_line("update_totals called");
    const InvoiceTotals totals = editor_totals(invoice_items, invoice_items.GetAllocator());
    const QString where = locale();
    subtotal_label->setText(format_amount(totals.subtotal, currency_code, where));
    tax_label->setText(format_amount(totals.tax, currency_code, where));
    total_label->setText(format_amount(totals.total, currency_code, where));
    print_line(QString("Totals: subtotal %1, tax %2, total %3")
                   .arg(two_decimals(totals.subtotal), two_decimals(totals.tax), two_decimals(totals.total))
                   .toStdString());
}

void InvoiceTab::add_item()
{
    print_line("=== ADD ITEM DEBUG START ===");
    try {
        if (pricelist_data.empty()) {
            MessageBox::warning(this, tr("Warning"),
                                tr("No pricelist items available. Please add items to pricelist first."));
        } else {
            // The dialog gets a pointer to the editor's own price list, which must stay in place
            // until the dialog closes.
            InvoiceItemDialog dialog(this, &pricelist_data);
            // A dialog that could not be built is not run; throwing its reason takes it to the
            // catch below, which shows it to the user.
            if (!dialog.build_status())
                throw std::runtime_error(dialog.build_status().error);
            if (DialogRunner::run_local_loop(dialog) == QDialog::Accepted) {
                const json::Document raw = dialog.get_data();
                json::Value record;
                // The record is built with the allocator of invoice_items because it is about to
                // join that array: RapidJSON values do not own their memory, and whatever came
                // from the allocator of `raw` would be gone after this block. A refused item
                // leaves the invoice unchanged.
                if (!validate_item_data(raw, invoice_items.GetAllocator(), record)) {
                    MessageBox::warning(this, tr("Warning"), tr("Invalid item data. Please check your input."));
                } else {
                    // PushBack() takes the value over and leaves `record` null, so it cannot be
                    // read after this line.
                    invoice_items.PushBack(record, invoice_items.GetAllocator());
                    save_current_invoice();
                    update_totals();
                    update_items_table();
                    print_line("Item added; the invoice has " + std::to_string(invoice_items.Size()) + " lines");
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

// A snapshot of the fields as they stand now. The lines are not part of it, which is why the save
// and print calls take invoice_items as a separate argument.
InvoiceForm InvoiceTab::form() const
{
    InvoiceForm f;
    f.invoice_number = invoice_number->text();
    f.invoice_date = invoice_date->date();
    f.transaction_date = transaction_date->date();
    f.due_date = due_date->date();
    f.client = client_combo->currentText();
    f.swift = swift_display->text();
    f.legal_clauses = legal_clauses_edit->toPlainText();
    f.notes = notes_edit->toPlainText();
    return f;
}

// Called after a line is added or removed. A failure is printed and not returned, so the caller
// carries on with the change in memory even when the file was not written.
void InvoiceTab::save_current_invoice()
{
    QString kept;
    const Status saved = current_invoice.save(form(), invoice_items, &kept);
    // Checked apart from `saved`, so the user's unreadable content is reported as kept even when
    // the save that followed failed.
    if (!kept.isEmpty()) {
        const QString line = fill("The unreadable content of {} was kept in {}.", {current_invoice.path(), kept});
        print_line(line.toStdString());
        log_warning(line);
    }
    if (saved)
        print_line("Current invoice saved with " + std::to_string(invoice_items.Size()) + " items");
    else
        print_line("Error saving current invoice: " + saved.error);
}

// Restores what the last save left. An absent or unreadable file changes nothing, and neither does
// an invoice without lines: its number, dates, client and notes are then passed over too.
// Otherwise each field is set only when the file held it.
void InvoiceTab::load_current_invoice()
{
    StoredInvoice stored;
    std::string error;
    switch (current_invoice.load(stored, &error)) {
    case CurrentInvoiceFile::Loaded::Absent: print_line("No current invoice file found"); return;
    case CurrentInvoiceFile::Loaded::Failed: print_line("Error loading current invoice: " + error); return;
    case CurrentInvoiceFile::Loaded::Read: break;
    }
    if (stored.items.Empty()) {
        print_line("No current invoice items found");
        return;
    }
    // Swap() exchanges the two arrays without copying, so from here on stored.items holds the
    // editor's former lines.
    invoice_items.Swap(stored.items);
    print_line("Restored " + std::to_string(invoice_items.Size()) + " invoice items");
    if (stored.invoice_number)
        invoice_number->setText(*stored.invoice_number);
    // Pairs each date widget with the address of its stored value, so that one loop serves all
    // three. The first * reaches the optional, the second the date in it.
    for (const auto& [field, date] : {std::pair{invoice_date, &stored.invoice_date},
                                      {transaction_date, &stored.transaction_date},
                                      {due_date, &stored.due_date}})
        if (*date)
            field->setDate(**date);
    // The client is selected before the swift text is set: should the selection run
    // on_client_changed(), the stored text still has the last word. A client no longer in the
    // register leaves the selection as it is.
    if (stored.client) {
        const int entry = client_combo->findText(*stored.client, Qt::MatchExactly);
        if (entry >= 0)
            client_combo->setCurrentIndex(entry);
    }
    if (stored.swift)
        swift_display->setText(*stored.swift);
    if (stored.legal_clauses)
        legal_clauses_edit->setPlainText(*stored.legal_clauses);
    if (stored.notes)
        notes_edit->setPlainText(*stored.notes);
    // These problems did not stop the load; they are printed after the usable fields have been
    // restored.
    for (const std::string& problem : stored.problems)
        print_line("Error loading current invoice: " + problem);
    update_items_table();
    update_totals();
}

// An invoice without lines is refused before anything is written. `written` receives the name
// shown to the user, and the form is not reset after a save.
void InvoiceTab::save_invoice()
{
    if (invoice_items.Empty()) {
        MessageBox::warning(this, tr("Warning"), tr("Please add at least one item to the invoice."));
        return;
    }
    QString written;
    const Status saved = save_invoice_record(form(), invoice_items, currency_code, format, &written);
    if (saved)
        MessageBox::information(this, tr("Success"), fill(tr("Invoice saved as {}"), {written}));
    else
        MessageBox::critical(this, tr("Error"), fill(tr("Error saving invoice: {}"), {QString::fromStdString(saved.error)}));
}

// Empties the editor in memory only and does not write the invoice in progress; clear_all_data()
// saves it afterwards.
void InvoiceTab::reset_form()
{
    invoice_number->clear();
    const InvoiceForm blank = InvoiceForm::blank(QDate::currentDate());
    invoice_date->setDate(blank.invoice_date);
    transaction_date->setDate(blank.transaction_date);
    due_date->setDate(blank.due_date);
    if (client_combo->count() > 0)
        client_combo->setCurrentIndex(0);
    // Cleared after the client selection, because on_client_changed() fills this field from the
    // selected client.
    swift_display->clear();
    // Leaves an empty array and not a null value, since Size() and PushBack() require an array.
    invoice_items.SetArray();
    update_items_table();
    update_totals();
    legal_clauses_edit->clear();
    notes_edit->clear();
}

void InvoiceTab::clear_invoice()
{
    if (MessageBox::question(this, "Confirm Clear", "Are you sure you want to clear the invoice?") == QMessageBox::Yes)
        reset_form();
}

void InvoiceTab::clear_all_data()
{
    const QString question = QStringList{"Are you sure you want to clear ALL data?", "", "This will remove:",
                                         "- All invoice items", "- All pricelist items", "- All client data", "",
                                         "This action cannot be undone!"}
                                 .join('\n');
    if (MessageBox::question(this, "Confirm Clear All Data", question) != QMessageBox::Yes)
        return;
    print_line("Clearing all data");
    // The price list and the register first: each tab keeps a copy of its old
    // file, and stops before changing anything when it cannot.
    Status cleared = clear_master_data ? clear_master_data()
                                       : Status::failure("the price list and the client register cannot be reached");
    if (cleared) {
        print_line("Price list and client register cleared");
        pricelist_data.clear();
        set_clients({});
        // The form is reset before the save, so that form() returns the blank fields and the file
        // receives an empty invoice.
        reset_form();
        QString kept;
        cleared = current_invoice.save(form(), invoice_items, &kept);
        if (cleared)
            print_line("Invoice in progress cleared");
        else
            cleared.error = "the invoice in progress could not be written: " + cleared.error;
    }
    if (cleared)
        MessageBox::information(this, "Success", "All data has been cleared successfully!");
    else
        MessageBox::critical(this, "Error", "Failed to clear data: " + QString::fromStdString(cleared.error));
}

void InvoiceTab::refresh_invoice()
{
    try {
        load_data();
        load_current_invoice();
        update_items_table();
        update_totals();
    } catch (const std::exception& e) {
        print_line(std::string("Error refreshing invoice: ") + e.what());
    }
}

void InvoiceTab::print_pdf()
{
    if (invoice_items.Empty()) {
        MessageBox::warning(this, tr("Warning"), tr("Please add at least one item to the invoice."));
        return;
    }
    const QString proposed = proposed_pdf_path(invoice_number->text(), QDir::homePath());
    // The font files load while the user picks the path, not after the click that ends it.
    pdf::Fonts::get();
    const QString path = FileDialog::get_save_file_name(this, tr("Save PDF Invoice"), proposed, tr("PDF Files (*.pdf)"));
    // An empty path means the dialog was cancelled; no record is built and no message appears.
    if (path.isEmpty())
        return;
    const InvoiceForm f = form();
    // The print uses the editor's present contents and not a saved file: the client comes from the
    // loaded register, the company from the settings.
    const json::Document invoice = invoice_record_for_print(f, invoice_items, get_current_client_data());
    const json::Document company = company_record_for_print(config.get_company_info());
    // The lambda lets the PDF code look up its texts without knowing the translator.
    const Status built = proforma_classic::build(invoice, company, path, currency_code,
                                                 [](const QString& key) { return translator().tr(key); });
    if (built)
        MessageBox::information(this, tr("Success"), fill(tr("PDF invoice saved as {}"), {path}));
    else
        MessageBox::critical(this, tr("Error"), fill(tr("Error generating PDF: {}"), {QString::fromStdString(built.error)}));
}
