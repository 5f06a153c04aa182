/*
 * Shows the client register as a table of nine columns over clients.json, with a form for editing
 * one client. Both classes are mostly lists of data handed to their bases, RecordTableTab and
 * RecordDialog: labels, record keys and message texts. The tab's constructor prepares the base
 * before it loads the records, and the overrides supply the heading, the form and the translated
 * title.
 */
#include "gui/tabs/clients_tab.h"

#include "gui/widgets/widget_style.h"

#include <QLabel>

namespace {
RecordTableTab::Texts clients_texts()
{
    RecordTableTab::Texts t;
    t.add = "Add Client";
    t.edit = "Edit Client";
    t.remove = "Delete Client";
    t.load_error = "Error loading clients: {}";
    t.save_error = "Error saving clients: {}";
    t.refresh_error = "Error refreshing clients: {}";
    t.select_edit = "Please select a client to edit.";
    t.select_delete = "Please select a client to delete.";
    t.delete_question = "Are you sure you want to delete this client?";
    t.refreshed = "Clients data refreshed successfully!";
    return t;
}
} // namespace

// The second entry of a row is the key in the client's JSON record, so renaming one cuts the field
// off from records already stored; the labels can change freely.
ClientDialog::ClientDialog(QWidget* parent, const json::Value* record)
    : RecordDialog(parent, "Client Information", 500, 480,
                   {{"Name:", "name", Field::Line},
                    {"Company:", "company", Field::Line},
                    {"Email:", "email", Field::Line},
                    {"Phone:", "phone", Field::Line},
                    {"Address:", "address", Field::Text},
                    {"City:", "city", Field::Line},
                    {"Country:", "country", Field::Line},
                    {"Tax ID:", "pib", Field::Line},
                    {"Registration No:", "maticni_broj", Field::Line},
                    {"Bank Account:", "bank_account", Field::Line},
                    {"SWIFT:", "swift", Field::Line},
                    {"client.notes", "notes", Field::Text}, // "Notes:" alone would give "Notes"
                    // For e-invoices; records of earlier versions have none.
                    {"company.zip", "zip_code", Field::Line, true},
                    {"settings.country_code", "country_code", Field::Country, true},
                    {"client.buyer_reference", "buyer_reference", Field::Line, true},
                    // A Serbian public-sector buyer's number, for SEF.
                    {"client.jbkjs", "jbkjs", Field::Line, true}},
                   record)
{
}

// Nothing here depends on the currency; set_currency is the base's no-op.
ClientsTab::ClientsTab(QWidget* parent, Build when)
    : RecordTableTab("clients.json", clients_texts(),
                     {{"ID", "id"},
                      {"Name", "name"},
                      {"Company", "company"},
                      {"Email", "email"},
                      {"Phone", "phone"},
                      {"Address", "address"},
                      {"City", "city"},
                      {"Country", "country"},
                      {"Bank Account", "bank_account"}},
                     parent, when)
{
    // Called here and not in the base's constructor, where a virtual call would not yet reach this
    // class's make_lead, make_dialog or set_texts.
    prepare();
    load_clients();
}

QLabel* ClientsTab::make_lead()
{
    // Uses title_text as it stands, so the title has to be set before the label is made; later
    // changes arrive through title_label.
    title_label = new QLabel(title_text, this);
    widget_style::apply_header_label(title_label, 16);
    return title_label;
}

std::unique_ptr<RecordDialog> ClientsTab::make_dialog(const json::Value* record)
{
    return std::make_unique<ClientDialog>(this, record);
}

void ClientsTab::set_texts()
{
    // The title is kept even while there is no label, so that make_lead finds it ready.
    RecordTableTab::set_texts();
    title_text = tr("Client Management");
    if (title_label)
        title_label->setText(title_text);
}
