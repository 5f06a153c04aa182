#pragma once
// The paged table of records behind the Pricelist and Clients tabs: the file,
// paging, redraw and the add, edit, delete and refresh flows, written once.
// Each tab supplies its file, columns, dialog and texts.
//
// A tab may build its widgets only when first shown (Build::WhenShown): until
// then it reads its file, shows its boxes, keeps its list and page and
// translates its texts exactly when a built tab would (the translator logs
// what it lacks).

#include "json/json_io.h"
#include "json/record_file.h"
#include "gui/widgets/deferred_tab.h"
#include "gui/tabs/record_dialog.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

class RecordTableTab : public DeferredTab {
    Q_OBJECT
public:
    // English texts of one tab; each passes through tr when shown.
    struct Texts {
        QString add, edit, remove;
        QString load_error, save_error, refresh_error; // each with one {}
        QString select_edit, select_delete, delete_question, refreshed;
    };
    struct Column {
        QString header; // English
        const char* key;
    };

    QString tr(const QString& text) const;

    // Builds the widgets and draws the list; does nothing once built.
    void build() override;
    bool built() const override { return table != nullptr; }

    // Reads the file; false when it did not read, which the load warning tells:
    // at once, or, in a window not yet shown, as it shows.
    bool load_records();
    // The window shows: the load warning held until now is shown, once, in the
    // language of the moment.
    void show_held_notice();
    // Writes the whole list; false when the save failed (and was reported).
    bool save_records();
    void add_record();
    void edit_record();
    void delete_record();
    void refresh_records();
    // Empties the list and its file, the old file first copied beside it
    // (<file>.cleared-<date-time>). On failure nothing is changed; no box is shown.
    Status clear_records();

    void update_table();
    void update_pagination();
    void prev_page();
    void next_page();
    void change_items_per_page(int value);

    virtual void retranslate_ui();
    virtual void set_currency(const QString& currency);

    // The full list, shared, not copied; changed only through the tab, which
    // holds the allocator its values need.
    const json::Value& records() const { return data; }
    // The list when it is known to be what the file holds (read from it or
    // written to it last); nothing when the file was absent or unreadable, or
    // a change could not be written.
    const json::Value* file_records() const { return as_in_file ? &data : nullptr; }
    const QString& file_name() const { return file.path(); }
    int current_page() const { return page; }
    int items_per_page() const { return page_size; }
    int page_count() const;

    QPushButton* add_btn = nullptr;
    QPushButton* edit_btn = nullptr;
    QPushButton* delete_btn = nullptr;
    QPushButton* refresh_btn = nullptr;
    QTableWidget* table = nullptr;
    QLabel* items_per_page_label = nullptr;
    QSpinBox* items_per_page_spin = nullptr;
    QPushButton* prev_btn = nullptr;
    QLabel* page_label = nullptr;
    QPushButton* next_btn = nullptr;

signals:
    // The file now holds the records shown: another tab may read it again.
    void records_saved();

protected:
    RecordTableTab(const QString& file_name, Texts texts, std::vector<Column> columns, QWidget* parent, Build when);
    // Called by the tab's constructor, before its first load: the texts are
    // made, and the widgets built unless they wait to be shown.
    void prepare();
    // The label at the left of the header row, made when the widgets are built.
    virtual QLabel* make_lead() = 0;

    virtual std::unique_ptr<RecordDialog> make_dialog(const json::Value* record) = 0;
    // Called once before the rows of a page are drawn.
    virtual void begin_drawing() {}
    virtual QString cell_text(const json::Value& record, int column) const;
    // Every fixed text of the tab in the interface language (the page label
    // aside, which the redraw sets): made at the start and on every language
    // change, shown at once when built, else when the widgets are.
    virtual void set_texts();

    const std::vector<Column> columns;

private:
    // Why the last read before the window showed failed (the reader's words).
    std::optional<QString> held_load_error;
    void tell_load_error(const QString& error);
    int current_position() const; // list position of the current row, or -1
    // The list position of the current row, or -1 once `warning` was shown.
    int selected_position(const QString& warning);
    // Runs the dialog on `shown` (nullptr: an empty form); when accepted, its
    // record is copied into `record` with the list's allocator.
    bool ask_record(const json::Value* shown, json::Value& record);
    // The rows of the page and the page controls.
    void redraw();
    // After a change to the list: the whole file written, then the redraw.
    void store_and_redraw();
    void show_texts();
    void show_pagination();

    // What the widgets show, made when they are (or would be) set.
    struct Shown {
        QString add, edit, remove, refresh, items_per_page, previous, next, page;
        QStringList headers;
    };

    RecordFile file;
    const Texts texts;
    const Build when;
    Shown shown;
    json::Document data;
    bool as_in_file = false;
    int page = 0;
    int page_size = 100;
};
