#pragma once
// The look of the program's styled widgets, written in one place. Each styled
// widget carries its own small sheet: one sheet for the whole application would
// run every other widget through the style-sheet machinery as well, which
// measured slower at start.

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTableView;
class QPainter;
class QRect;
class QFont;
class QString;
class QWidget;

namespace widget_style {

enum class Button {
    RefreshAll,   // the main window's Refresh All
    SaveSettings, // the Settings tab's Save Settings
    Add,          // the header buttons of the record tables
    Edit,
    Delete,
    Refresh,
    // The Invoice tab's action row (Add Item has the Add look).
    SaveInvoice,
    OpenInvoice,
    PrintPdf,
    Clear,
    ClearAll,
    RefreshInvoice,
};

void apply(QPushButton* button, Button look);
// Grid, alternating rows and bold header cells of the record tables.
void apply_record_table(QTableWidget* table);
// The invoice's item table: the record tables' look.
void apply_invoice_items_table(QTableView* table);
// The Remove button of an item row, drawn in its cell (no widget per row):
// red, white bold text, darker under the mouse.
void paint_remove_button(QPainter* painter, const QRect& cell, const QString& text, const QFont& font, bool hovered);
// The grey hint above the legal clauses, and the clauses' text box.
void apply_hint_label(QLabel* label);
void apply_legal_clauses_edit(QWidget* edit);
// A combo over many thousands of entries (the products, the clients): neither
// its sizing nor its pop-up visits every entry. The pop-up is a scrolled list
// of a few rows, as on Windows, rather than a menu as tall as the list, whose
// height Qt sums row by row.
void apply_long_list(QComboBox* combo);
// The bold label at the left of a record table's header row, in pixels.
void apply_header_label(QLabel* label, int font_px);
// A group box whose title is drawn whole: the Fusion style sizes the title from
// its ink box, a few pixels short of the text's advance, and clips its last letter.
void apply_group_box(QGroupBox* box);

} // namespace widget_style
