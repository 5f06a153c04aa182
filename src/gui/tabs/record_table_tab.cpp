/*
 * Keeps a list of JSON records in memory, shows one page of it in a table and writes the whole
 * list back after each add, edit or delete. A derived constructor calls prepare() first, which
 * makes the texts and may build the widgets; until they are built, the list, page number and texts
 * are kept up to date without being drawn. A change goes from the dialog into the list, then
 * through the save to the redraw, and a signal follows only if the file took it. Whether the table
 * pointer is set decides if anything may touch a widget.
 */
#include "gui/tabs/record_table_tab.h"

#include "core/file_copies.h"
#include "gui/widgets/modal_seams.h"
#include "locale/simple_translator.h"
#include "json/record_values.h"
#include "gui/widgets/widget_style.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <utility>

namespace {
QPushButton* header_button(QWidget* parent, widget_style::Button look)
{
    auto* button = new QPushButton(parent);
    widget_style::apply(button, look);
    return button;
}
} // namespace

// Only stores its arguments. The texts and widgets come from virtual methods, which a base
// constructor cannot reach in the derived class, so they wait for prepare().
RecordTableTab::RecordTableTab(const QString& file_name, Texts texts_, std::vector<Column> columns_,
                               QWidget* parent, Build when)
    : DeferredTab(parent), columns(std::move(columns_)), file(file_name), texts(std::move(texts_)), when(when)
{
    // A new document is null; as an empty array it can be counted and paged before the first load.
    data.SetArray();
}

QString RecordTableTab::tr(const QString& text) const { return translator().tr(text); }

void RecordTableTab::prepare()
{
    set_texts();
    shown.page = tr("Page: 1 of 1"); // until the first redraw
    if (when == Build::Now)
        build();
}

void RecordTableTab::build()
{
    if (built())
        return;
    auto* layout = new QVBoxLayout(this);
    QLabel* lead = make_lead();

    auto* header = new QHBoxLayout;
    header->addWidget(lead);
    header->addStretch();
    add_btn = header_button(this, widget_style::Button::Add);
    edit_btn = header_button(this, widget_style::Button::Edit);
    delete_btn = header_button(this, widget_style::Button::Delete);
    refresh_btn = header_button(this, widget_style::Button::Refresh);
    for (QPushButton* button : {add_btn, edit_btn, delete_btn, refresh_btn})
        header->addWidget(button);
    connect(add_btn, &QPushButton::clicked, this, [this] { add_record(); });
    connect(edit_btn, &QPushButton::clicked, this, [this] { edit_record(); });
    connect(delete_btn, &QPushButton::clicked, this, [this] { delete_record(); });
    connect(refresh_btn, &QPushButton::clicked, this, [this] { refresh_records(); });
    layout->addLayout(header);

    auto* records_table = new QTableWidget(this);
    records_table->setColumnCount(static_cast<int>(columns.size()));
    records_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    records_table->setAlternatingRowColors(true);
    records_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    widget_style::apply_record_table(records_table);
    layout->addWidget(records_table);

    auto* paging = new QHBoxLayout;
    items_per_page_label = new QLabel(this);
    items_per_page_spin = new QSpinBox(this);
    items_per_page_spin->setRange(10, 1000);
    items_per_page_spin->setSingleStep(1);
    // The page size may have been changed before the widgets existed. change_items_per_page()
    // clamps to the same range, so the box takes the value as it is.
    items_per_page_spin->setValue(page_size);
    // Connected only after the start value is set, so setting it draws nothing.
    connect(items_per_page_spin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this](int value) { change_items_per_page(value); });
    prev_btn = new QPushButton(this);
    page_label = new QLabel(this);
    next_btn = new QPushButton(this);
    connect(prev_btn, &QPushButton::clicked, this, [this] { prev_page(); });
    connect(next_btn, &QPushButton::clicked, this, [this] { next_page(); });
    paging->addWidget(items_per_page_label);
    paging->addWidget(items_per_page_spin);
    paging->addStretch();
    paging->addWidget(prev_btn);
    paging->addWidget(page_label);
    paging->addWidget(next_btn);
    layout->addLayout(paging);

    // Set last, because built() tests this pointer: set earlier, it would let show_texts() run on
    // labels and buttons that are still null.
    table = records_table; // built from here on
    show_texts();
    // Comes before the page controls, as it may pull the page number back into range and the
    // buttons are enabled by that number.
    update_table();
    show_pagination();
}

void RecordTableTab::set_texts()
{
    shown.add = tr(texts.add);
    shown.edit = tr(texts.edit);
    shown.remove = tr(texts.remove);
    shown.refresh = tr("🔄 Refresh");
    shown.headers.clear();
    for (const Column& column : columns)
        shown.headers << tr(column.header);
    shown.items_per_page = tr("Items per page:");
    shown.previous = tr("Previous");
    shown.next = tr("Next");
    if (built())
        show_texts();
}

// Needs the widgets, so callers check built() first or, like build(), have just made them.
void RecordTableTab::show_texts()
{
    add_btn->setText(shown.add);
    edit_btn->setText(shown.edit);
    delete_btn->setText(shown.remove);
    refresh_btn->setText(shown.refresh);
    table->setHorizontalHeaderLabels(shown.headers);
    items_per_page_label->setText(shown.items_per_page);
    prev_btn->setText(shown.previous);
    next_btn->setText(shown.next);
}

// The page label is made anew separately because its numbers are filled in after translation. The
// rows are not redrawn here.
void RecordTableTab::retranslate_ui()
{
    set_texts();
    update_pagination();
}

// A tab whose records show no currency ignores the change; the price list overrides this.
void RecordTableTab::set_currency(const QString&) {}

bool RecordTableTab::load_records()
{
    std::string error;
    const Loaded loaded = file.load(data, &error);
    // An absent file is no failure: the load returns true and warns of nothing, yet file_records()
    // gives null because no file holds this list.
    as_in_file = loaded == Loaded::Read;
    const bool failed = loaded == Loaded::Failed;
    // Each load replaces the verdict of the one before, so an old error is not told after a later
    // read succeeded.
    held_load_error.reset();
    if (failed) {
        // A tab of a window still being made (before its language is set) holds it.
        if (parentWidget() && !window()->isVisible())
            held_load_error = QString::fromStdString(error);
        else
            tell_load_error(QString::fromStdString(error));
    }
    redraw();
    return !failed;
}

void RecordTableTab::show_held_notice()
{
    // The held error is taken out before the box opens, so a second call finds nothing to show.
    if (const std::optional<QString> error = std::exchange(held_load_error, std::nullopt))
        tell_load_error(*error);
}

void RecordTableTab::tell_load_error(const QString& error)
{
    MessageBox::warning(this, tr("Warning"), fill(tr(texts.load_error), {error}));
}

bool RecordTableTab::save_records()
{
    QString kept_as;
    // Another program (another machine on a shared folder) wrote the file
    // since it was read here: asked, and its version kept when replaced.
    const bool other = file.changed_elsewhere();
    if (other
        && MessageBox::question(this, tr("confirm.file_changed_title"), fill(tr("confirm.file_changed"), {file.path()}))
               != QMessageBox::Yes) {
        // The list on screen now differs from the file, so file_records() must stop offering it.
        // The list itself keeps the change.
        as_in_file = false;
        return false;
    }
    const Status saved = file.save(data, &kept_as, other);
    as_in_file = saved.ok;
    if (!saved) {
        MessageBox::critical(this, tr("Error"), fill(tr(texts.save_error), {QString::fromStdString(saved.error)}));
        return false;
    }
    if (!kept_as.isEmpty())
        MessageBox::warning(this, tr("Warning"),
                            fill(tr("The unreadable content of {} was kept in {}."), {file.path(), kept_as}));
    return true;
}

int RecordTableTab::page_count() const
{
    const int count = static_cast<int>(data.Size());
    // Rounds up: 250 records at 100 a page give 349 / 100 = 3 pages, and 200 give 299 / 100 = 2.
    // An empty list still has one page.
    return std::max(1, (count + page_size - 1) / page_size);
}

void RecordTableTab::update_table()
{
    // The list may have shrunk: with 101 records at 100 a page, deleting the one on the second
    // page leaves one page, and page 1 becomes 0.
    page = std::clamp(page, 0, page_count() - 1);
    if (!built())
        return; // drawn when built
    const int first = page * page_size;
    // The last page may be short: with 250 records, page 2 starts at 200 and has min(300, 250) -
    // 200 = 50 rows.
    const int rows = std::min(first + page_size, static_cast<int>(data.Size())) - first;
    begin_drawing();
    table->setUpdatesEnabled(false);
    table->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const json::Value& record = data[static_cast<rapidjson::SizeType>(first + r)];
        for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
            const QString text = cell_text(record, c);
            // Cells that exist are reused and only given new text; items are made just for rows
            // the table did not have.
            if (QTableWidgetItem* item = table->item(r, c))
                item->setText(text);
            else
                table->setItem(r, c, new QTableWidgetItem(text));
        }
    }
    table->setUpdatesEnabled(true);
}

void RecordTableTab::redraw()
{
    // The table goes first because it clamps the page, which the page text and buttons then read.
    update_table();
    update_pagination();
}

void RecordTableTab::store_and_redraw()
{
    const bool saved = save_records(); // a failed save was shown; the change stays on screen
    redraw();
    // Sent after the redraw and only when the file holds the change, since a listener may read the
    // file again.
    if (saved)
        emit records_saved();
}

void RecordTableTab::update_pagination()
{
    // `page` counts from 0 and the label from 1. The text is made even without widgets, so build()
    // finds it ready.
    shown.page = fill(tr("Page: {} of {}"), {QString::number(page + 1), QString::number(page_count())});
    if (built())
        show_pagination();
}

void RecordTableTab::show_pagination()
{
    page_label->setText(shown.page);
    prev_btn->setEnabled(page > 0);
    next_btn->setEnabled(page < page_count() - 1);
}

QString RecordTableTab::cell_text(const json::Value& record, int column) const
{
    return record_text(json::member(record, columns[static_cast<size_t>(column)].key));
}

void RecordTableTab::prev_page()
{
    if (page > 0) {
        --page;
        redraw();
    }
}

void RecordTableTab::next_page()
{
    if (page < page_count() - 1) {
        ++page;
        redraw();
    }
}

void RecordTableTab::change_items_per_page(int value)
{
    page_size = std::clamp(value, 10, 1000); // the spin box's range; 0 would divide by zero
    // The old page number would point at other records under the new size, so paging starts over.
    page = 0;
    redraw();
}

int RecordTableTab::current_position() const
{
    const int row = built() ? table->currentRow() : -1;
    if (row < 0)
        return -1;
    // On page 2 with 100 a page, row 5 is list position 205. Without a current row Qt gives -1,
    // which is passed on.
    const int position = page * page_size + row;
    return position < static_cast<int>(data.Size()) ? position : -1;
}

int RecordTableTab::selected_position(const QString& warning)
{
    const int position = current_position();
    if (position < 0)
        MessageBox::warning(this, tr("Warning"), tr(warning));
    return position;
}

// The parameter `shown` hides the member of that name: here it is the record to edit, not the
// texts.
bool RecordTableTab::ask_record(const json::Value* shown, json::Value& record)
{
    const auto dialog = make_dialog(shown);
    if (DialogRunner::exec(*dialog) != QDialog::Accepted)
        return false;
    // get_data() returns a temporary document with its own allocator, gone after this statement,
    // hence a copy made with the list's allocator.
    record.CopyFrom(dialog->get_data(), data.GetAllocator()); // its keys are static texts
    return true;
}

void RecordTableTab::add_record()
{
    json::Value record;
    if (!ask_record(nullptr, record))
        return;
    auto& alloc = data.GetAllocator();
    // The id is worked out before the record joins the list, so the record does not count in its
    // own number.
    record.AddMember("id", json::Value(static_cast<int64_t>(next_record_id(data))), alloc);
    // The record goes to the end and the page does not follow it: with 100 records on one page,
    // the new one lands on the second.
    data.PushBack(record, alloc);
    store_and_redraw();
}

void RecordTableTab::edit_record()
{
    const int position = selected_position(texts.select_edit);
    if (position < 0)
        return;
    // `old` refers into the list's own storage, so the list must not grow, shrink or be loaded
    // again before the assignment below.
    json::Value& old = data[static_cast<rapidjson::SizeType>(position)];
    json::Value record;
    if (!ask_record(&old, record))
        return;
    auto& alloc = data.GetAllocator();
    // The id stays as it was; a record without one stays without.
    if (const json::Value* id = json::member(old, "id"))
        record.AddMember("id", json::Value(*id, alloc), alloc);
    old = record; // moves; keys the dialog does not hold are dropped
    store_and_redraw();
}

void RecordTableTab::delete_record()
{
    const int position = selected_position(texts.select_delete);
    if (position < 0)
        return;
    if (MessageBox::question(this, tr("Confirm Delete"), tr(texts.delete_question)) != QMessageBox::Yes)
        return;
    // Later records move up one place and keep their order; the redraw steps back a page if this
    // one no longer exists.
    data.Erase(data.Begin() + position);
    store_and_redraw();
}

void RecordTableTab::refresh_records()
{
    try {
        // A failed load has already given its own warning, so only success is told here. The catch
        // is for errors thrown instead of returned.
        if (load_records())
            MessageBox::information(this, tr("Success"), tr(texts.refreshed));
    } catch (const std::exception& e) {
        MessageBox::warning(this, tr("Warning"), fill(tr(texts.refresh_error), {QString::fromUtf8(e.what())}));
    }
}

// Copy, save, then swap: each step can return early while the list in memory is still untouched.
// Unlike the other changes, this one sends no records_saved().
Status RecordTableTab::clear_records()
{
    if (QFile::exists(file.path()))
        if (Status kept = keep_copy_beside(file.path(), "cleared"); !kept)
            return kept;
    json::Document empty;
    empty.SetArray();
    if (Status saved = file.save(empty); !saved)
        return saved;
    // Swapping documents exchanges their allocators too, so records added later use the one that
    // belongs to the new list.
    data.Swap(empty); // the old list goes with `empty`
    as_in_file = true;
    page = 0;
    redraw();
    return Status::success();
}
