// The Invoice tab's widgets: the seven blocks of its layout and their texts.
#include "gui/tabs/invoice_tab.h"

#include "locale/currency_helpers.h"
#include "locale/date_display.h"
#include "locale/i18n.h"
#include "invoice/document_kind.h"
#include "invoice/invoice_texts.h"
#include "gui/widgets/form_rows.h"
#include "gui/widgets/limited_text_edit.h"
#include "gui/widgets/scroll_column.h"
#include "gui/widgets/modal_seams.h"
#include "locale/simple_translator.h"
#include "invoice/invoice_totals.h"
#include "gui/widgets/combo_search.h"
#include "gui/tabs/invoice_items_table.h"
#include "gui/widgets/text_list_model.h"
#include "gui/widgets/widget_style.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The hint above the legal clauses, found again by this name to relabel it.
const QString legal_hint_name = QStringLiteral("legal_clauses_hint");
} // namespace

// Each builder makes one block, keeps its widgets in members for the rest of the tab, and connects
// them to the tab's actions. Apart from the starting amounts and the currency, the builders put no
// wording in: set_texts gathers it into shown, and show_texts copies it from there to the widgets.
// Amounts take a third path, through show_totals. A new widget with a caption therefore needs a
// line in a builder, in set_texts and in show_texts.
void InvoiceTab::build_ui()
{
    // The six groups scroll, so that on a small screen the item table keeps room
    // for several lines and the button row below them stays in sight.
    auto* outer = new QVBoxLayout(this);
    QVBoxLayout* layout = add_scroll_column(outer);
    // Built in the order they stand, which is also the order of the Tab key.
    layout->addWidget(build_header_group());
    // The stretch of 1 on the items block alone gives it the spare height when the window grows;
    // the other groups stay at the height their content asks for.
    layout->addWidget(build_client_group());
    layout->addWidget(build_items_group(), 1);
    layout->addWidget(build_totals_group());
    layout->addWidget(build_notes_group());
    layout->addWidget(build_legal_group());
    // The button row goes into outer and not into the scrolling column, which is what keeps it
    // fixed below the groups. This also gives the parentless row layout its owner.
    outer->addLayout(build_button_row());
    // The loop reads the group members, so it must come after the builders that set them; earlier
    // it would pass on pointers not yet made.
    for (QGroupBox* box : {header_group, client_group, items_group, totals_group, notes_group, legal_group})
        widget_style::apply_group_box(box);
}

QGroupBox* InvoiceTab::build_header_group()
{
    header_group = new QGroupBox(this);
    auto* header = new QFormLayout(header_group);
    // The document's kind and, beside it, the steps to the next document and its payments.
    auto* kind_row = new QWidget(header_group);
    auto* kind_layout = new QHBoxLayout(kind_row);
    kind_layout->setContentsMargins(0, 0, 0, 0);
    // The form knows this row by kind_row, and show_texts reaches it as kind_combo's parent
    // widget. If the combo were put inside a further container, the row's label would no longer be
    // found.
    kind_combo = new QComboBox(kind_row);
    kind_layout->addWidget(kind_combo);
    // Makes one button of the row, in the order of the calls below. The action is a generic
    // parameter because every lambda has its own type, and the connection keeps its own copy, so
    // it outlives this function. The lambdas take no argument, which drops the checked flag that
    // clicked carries.
    const auto step = [this, kind_row, kind_layout](auto action) {
        auto* b = new QPushButton(kind_row);
        connect(b, &QPushButton::clicked, this, action);
        kind_layout->addWidget(b);
        return b;
    };
    make_proforma_btn = step([this] { make_document(DocumentKind::Proforma); });
    make_invoice_btn = step([this] { make_document(DocumentKind::Invoice); });
    make_advance_btn = step([this] { make_document(DocumentKind::AdvanceInvoice); });
    make_credit_note_btn = step([this] { make_document(DocumentKind::CreditNote); });
    make_reminder_btn = step([this] { make_document(DocumentKind::Reminder); });
    record_payment_btn = step([this] { record_payment(); });
    export_einvoice_btn = step([this] { export_einvoice(); });
    send_btn = step([this] { send_by_mail(); });
    // The stretch takes the width left over, so the combo and the buttons stay together at the
    // left instead of spreading across the row.
    kind_layout->addStretch();
    add_row(header, kind_row);
    document_state = new QLabel(header_group);
    widget_style::apply_hint_label(document_state);
    header->addRow(document_state);
    // The number and, beside it, the button that fills in the next free one.
    auto* number_row = new QWidget(header_group);
    auto* number_layout = new QHBoxLayout(number_row);
    number_layout->setContentsMargins(0, 0, 0, 0);
    invoice_number = new QLineEdit(number_row);
    next_number_btn = new QPushButton(number_row);
    connect(next_number_btn, &QPushButton::clicked, this, [this] { fill_next_number(); });
    number_layout->addWidget(invoice_number);
    number_layout->addWidget(next_number_btn);
    invoice_date = new QDateEdit(header_group);
    transaction_date = new QDateEdit(header_group);
    due_date = new QDateEdit(header_group);
    for (QDateEdit* date : {invoice_date, transaction_date, due_date})
        date->setCalendarPopup(true); // a date is picked from a month, not only typed
    // The list's type is written out because number_row is a plain QWidget and the others are
    // QDateEdit; from such a mix the compiler can't deduce one element type. The number's row goes
    // in as a whole, so its label belongs to number_row and not to the line edit.
    for (QWidget* field : std::initializer_list<QWidget*>{number_row, invoice_date, transaction_date, due_date})
        add_row(header, field);
    correction_reason = new QLineEdit(header_group);
    // QLineEdit applies this limit to text set by code as well as to typing: of a reason of 520
    // characters, the first 500 stay.
    correction_reason->setMaxLength(500);
    add_row(header, correction_reason);
    document_language = new QComboBox(header_group);
    add_row(header, document_language);
    return header_group;
}

QGroupBox* InvoiceTab::build_client_group()
{
    client_group = new QGroupBox(this);
    auto* client = new QFormLayout(client_group);
    client_combo = new QComboBox(client_group);
    // A register of many thousands: one model set at once, no sizing scan.
    client_model = new TextListModel([this] { return clients.size(); },
                                     [this](int row) { return clients.display_text(row); }, client_combo);
    // The model asks clients for its row count and for each row's text through the two callbacks,
    // so the combo holds no list of its own. Rows are therefore positions in clients, and the two
    // must stay in step.
    client_combo->setModel(client_model);
    widget_style::apply_long_list(client_combo);
    new ComboSearch(client_combo); // typing narrows the register
    // Connected only after the model is set: QComboBox picks a first entry when it is given a
    // filled model, and that choice must not reach on_client_changed as if the user had made it.
    connect(client_combo, &QComboBox::currentTextChanged, this, [this](const QString& text) { on_client_changed(text); });
    swift_display = new QLineEdit(client_group);
    swift_display->setReadOnly(true);
    add_row(client, client_combo);
    add_row(client, swift_display);
    return client_group;
}

QGroupBox* InvoiceTab::build_items_group()
{
    items_group = new QGroupBox(this);
    auto* items = new QVBoxLayout(items_group);
    add_item_btn = new QPushButton(items_group);
    widget_style::apply(add_item_btn, widget_style::Button::Add);
    connect(add_item_btn, &QPushButton::clicked, this, [this] { add_item(); });
    items_table = new QTableView(items_group);
    items_model = new InvoiceItemsModel(items_table);
    // The table code knows nothing of the tab: it gets the removal of a row as a callback, and the
    // model gets read_back below for text typed into a cell. Both lead back to the tab's own
    // methods, so the invoice's lines are changed there.
    invoice_items_table::set_up(items_table, items_model, [this](int row) { remove_item(row); });
    items_model->read_back = [this](int row, int column, const QString& text) {
        return take_typed_quantity(row, column, text);
    };
    // Room for the heading and six rows: with a heading of 25 pixels and rows of 30, that is 25 +
    // 6 * 30 = 205. It is worked out after set_up, so that a row height chosen there counts.
    items_table->setMinimumHeight(items_table->horizontalHeader()->sizeHint().height()
                                  + 6 * items_table->verticalHeader()->defaultSectionSize());
    items->addWidget(add_item_btn);
    items->addWidget(items_table);
    return items_group;
}

QGroupBox* InvoiceTab::build_totals_group()
{
    totals_group = new QGroupBox(this);
    auto* totals = new QFormLayout(totals_group);
    // "0.00" until the totals are first worked out.
    subtotal_label = new QLabel("0.00", totals_group);
    tax_label = new QLabel("0.00", totals_group);
    total_label = new QLabel("0.00", totals_group);
    // The invoice's own currency, which an opened invoice keeps whatever Settings say.
    currency_label = new QLabel(currency(), totals_group);
    // The order of this list is the order of the rows, so the currency stands above the three
    // amounts.
    for (QLabel* amount : {currency_label, subtotal_label, tax_label, total_label})
        add_row(totals, amount);
    return totals_group;
}

QGroupBox* InvoiceTab::build_notes_group()
{
    notes_group = new QGroupBox(this);
    auto* notes = new QVBoxLayout(notes_group);
    notes_edit = limited_text_edit(notes_group);
    notes->addWidget(notes_edit);
    return notes_group;
}

QGroupBox* InvoiceTab::build_legal_group()
{
    legal_group = new QGroupBox(this);
    auto* legal = new QVBoxLayout(legal_group);
    auto* hint = new QLabel(legal_group);
    // The hint has no member of its own. show_texts searches for it by this name below
    // legal_group, so it has to stay inside that group.
    hint->setObjectName(legal_hint_name);
    widget_style::apply_hint_label(hint);
    legal_clauses_edit = limited_text_edit(legal_group);
    widget_style::apply_legal_clauses_edit(legal_clauses_edit);
    legal->addWidget(hint);
    legal->addWidget(legal_clauses_edit);
    return legal_group;
}

// Shared by the notes and the legal clauses, so both have the same limit and the same warning. The
// number in the warning comes from the signal, which keeps the message true if max_text_length
// changes.
LimitedPlainTextEdit* InvoiceTab::limited_text_edit(QWidget* parent)
{
    auto* edit = new LimitedPlainTextEdit(max_text_length, parent);
    // A cap in pixels: longer text scrolls inside the field instead of pushing the groups below it
    // down.
    edit->setMaximumHeight(100);
    connect(edit, &LimitedPlainTextEdit::limit_reached, this, [this](int limit) {
        MessageBox::warning(this, tr("Warning"), fill(tr("warn.text_too_long"), {QString::number(limit)}));
    });
    return edit;
}

QHBoxLayout* InvoiceTab::build_button_row()
{
    auto* row = new QHBoxLayout;
    // Takes a pointer to a member function without parameters, so an action that needs an
    // argument, such as send_by_mail with its path, doesn't fit here and needs a lambda. The inner
    // lambda copies the pointer, since the connection lives longer than this function.
    auto button = [this, row](widget_style::Button look, void (InvoiceTab::*action)()) {
        auto* b = new QPushButton(this);
        widget_style::apply(b, look);
        connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
        row->addWidget(b);
        return b;
    };
    save_btn = button(widget_style::Button::SaveInvoice, &InvoiceTab::save_invoice);
    print_btn = button(widget_style::Button::PrintPdf, &InvoiceTab::print_pdf);
    open_btn = button(widget_style::Button::OpenInvoice, &InvoiceTab::open_invoice);
    // Shares the look of the open button, so a change to that style alters both.
    report_btn = button(widget_style::Button::OpenInvoice, &InvoiceTab::open_report);
    clear_btn = button(widget_style::Button::Clear, &InvoiceTab::clear_invoice);
    clear_all_btn = button(widget_style::Button::ClearAll, &InvoiceTab::clear_all_data);
    refresh_btn = button(widget_style::Button::RefreshInvoice, &InvoiceTab::refresh_invoice);
    row->addStretch();
    return row;
}

// Every text of the tab in the interface language, and the dates in its short
// form: at start and on every language change, shown at once when built.
void InvoiceTab::set_texts()
{
    // The texts are stored even while there are no widgets; show_texts then returns at once, and
    // the stored words wait for a call after the build.
    shown.header = tr("Invoice Information");
    shown.kind = tr("invoice.kind");
    // The list is appended to below, so without this a second language change would leave every
    // kind in it twice. The same holds for the headers further down.
    shown.kinds.clear();
    for (DocumentKind kind : document_kinds) // in the order of DocumentKind
        shown.kinds << tr("kind." + kind_key(kind));
    shown.make_invoice = tr("btn.make_invoice");
    shown.make_advance = tr("btn.make_advance");
    shown.make_credit_note = tr("btn.make_credit_note");
    shown.record_payment = tr("btn.record_payment");
    shown.export_einvoice = tr("btn.export_einvoice");
    shown.make_reminder = tr("btn.make_reminder");
    shown.make_proforma = tr("btn.make_proforma");
    shown.report = tr("btn.report");
    shown.send = tr("btn.send_by_mail");
    // The screen's own keys; the page's labels of the same wording are other keys.
    shown.number = tr("invoice.number");
    shown.next_number = tr("invoice.next_number");
    shown.open = tr("actions.open_invoice");
    shown.date = tr("invoice.date");
    shown.transaction_date = tr("invoice.transaction_date_label");
    shown.payment_received = tr("invoice.payment_received_label");
    shown.correction_reason = tr("invoice.correction_reason_label");
    shown.due_date = tr("invoice.due_date_label");
    shown.document_language = tr("invoice.document_language");
    shown.date_format = date_display_format(QString::fromStdString(i18n().current_lang()));

    shown.client = tr("Client Information");
    shown.select_client = tr("Select Client:");
    shown.swift = tr("SWIFT:");
    shown.swift_placeholder = tr("invoice.swift_placeholder");

    shown.items = tr("Invoice Items");
    shown.add_item = tr("Add Item");

    shown.totals = tr("Invoice Totals");
    shown.subtotal = tr("Subtotal:");
    // This label depends on the invoice's lines as well as on the language, as it is made from
    // their common tax rate. That is why show_totals sets it again beside the amounts.
    shown.tax = invoice_texts::tax_row_label(common_tax_rate(lines()));
    shown.total = tr("common.total_colon"); // "Total:" gives the header's "Total"
    shown.currency = tr("settings.currency");

    shown.notes = tr("Notes");
    shown.notes_placeholder = tr("Additional notes or terms...");

    shown.legal = tr("Legal Clauses");
    shown.legal_hint = tr("Enter legal terms and conditions for this invoice:");
    shown.legal_placeholder = tr("Enter legal terms, payment conditions, warranties, etc...");

    shown.headers.clear();
    for (const char* header : {"Product", "Description", "Quantity", "Price", "Discount %", "Tax %", "Total", "Action"})
        shown.headers << tr(header);
    shown.save = tr("Save Invoice");
    shown.print = tr("Print PDF");
    shown.clear = tr("Clear");
    shown.clear_all = tr("Clear All Data");
    shown.refresh = tr("🔄 Refresh");
    shown.same_as_interface = tr("invoice.same_as_interface");
    // Comes last, since show_texts reads the fields filled above; called earlier, it would show
    // words of the previous language.
    show_texts();
}

void InvoiceTab::show_texts()
{
    // The widget members below are set by build_ui's builders, so none of them may be touched
    // before that has run.
    if (!built())
        return;
    header_group->setTitle(shown.header);
    set_row_label(kind_combo->parentWidget(), shown.kind);
    make_invoice_btn->setText(shown.make_invoice);
    make_advance_btn->setText(shown.make_advance);
    make_credit_note_btn->setText(shown.make_credit_note);
    record_payment_btn->setText(shown.record_payment);
    export_einvoice_btn->setText(shown.export_einvoice);
    make_reminder_btn->setText(shown.make_reminder);
    make_proforma_btn->setText(shown.make_proforma);
    send_btn->setText(shown.send);
    show_number_label();
    next_number_btn->setText(shown.next_number);
    open_btn->setText(shown.open);
    report_btn->setText(shown.report);
    set_row_label(invoice_date, shown.date);
    // One date field serves two meanings: for an advance invoice it is labelled as the day the
    // payment was received, otherwise as the transaction date. The label must therefore be set
    // again when the document's kind changes, not only with the language.
    set_row_label(transaction_date, editor.document().kind == DocumentKind::AdvanceInvoice ? shown.payment_received
                                                                                           : shown.transaction_date);
    set_row_label(due_date, shown.due_date);
    set_row_label(correction_reason, shown.correction_reason);
    set_row_label(document_language, shown.document_language);
    // Changes only how the dates are written; the dates held in the fields stay the same.
    for (QDateEdit* date : {invoice_date, transaction_date, due_date})
        date->setDisplayFormat(shown.date_format);

    client_group->setTitle(shown.client);
    set_row_label(client_combo, shown.select_client);
    set_row_label(swift_display, shown.swift);
    swift_display->setPlaceholderText(shown.swift_placeholder);

    items_group->setTitle(shown.items);
    add_item_btn->setText(shown.add_item);

    totals_group->setTitle(shown.totals);
    set_row_label(subtotal_label, shown.subtotal);
    set_row_label(tax_label, shown.tax);
    set_row_label(total_label, shown.total);
    set_row_label(currency_label, shown.currency);

    notes_group->setTitle(shown.notes);
    notes_edit->setPlaceholderText(shown.notes_placeholder);

    legal_group->setTitle(shown.legal);
    if (auto* hint = legal_group->findChild<QLabel*>(legal_hint_name))
        hint->setText(shown.legal_hint);
    legal_clauses_edit->setPlaceholderText(shown.legal_placeholder);

    items_model->set_headers(shown.headers);
    save_btn->setText(shown.save);
    print_btn->setText(shown.print);
    clear_btn->setText(shown.clear);
    clear_all_btn->setText(shown.clear_all);
    refresh_btn->setText(shown.refresh);
}

void InvoiceTab::show_totals()
{
    // Until amounts have been made, the labels keep the "0.00" they were built with. Nothing is
    // calculated here: the amounts are read from shown, so they must be stored there before this
    // is called.
    if (!built() || !shown.amounts_made)
        return;
    const QString where = locale();
    subtotal_label->setText(format_amount(shown.subtotal_amount, currency(), where));
    tax_label->setText(format_amount(shown.tax_amount, currency(), where));
    total_label->setText(format_amount(shown.total_amount, currency(), where));
    // The currency is written again with the amounts, because opening another invoice can change
    // it; the label and the three amounts then agree.
    currency_label->setText(currency());
    set_row_label(tax_label, shown.tax);
}
