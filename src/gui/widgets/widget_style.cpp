/*
 * Builds the style sheets as strings and sets them on single widgets, while two looks that a sheet
 * does not cover are done in code: a proxy style widens group box titles, and a painter draws the
 * remove button. The push buttons go through one switch that picks colours and passes them to one
 * of three sheet builders. The refresh looks share one font string, and both table looks come from
 * one sheet text.
 */
#include "gui/widgets/widget_style.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOptionGroupBox>
#include <QPainter>
#include <QTableWidget>
#include <QWidget>

namespace widget_style {

namespace {
// The refresh buttons all take Refresh All's font: the face for their emoji
// is then matched once, not once more for each other size of the bold font.
const char* refresh_font = " font-size: 14px;";

// Both arguments go into one arg call, which fills the markers in a single pass, so a percent sign
// inside the body is not taken for a marker.
QString button_sheet(const QString& body, const char* hover)
{
    return QString("QPushButton { %1 } QPushButton:hover { background-color: %2; }").arg(body, hover);
}

// The font text lands just before the closing brace, so it must be whole declarations ending in a
// semicolon, as refresh_font is. Left empty, the sheet sets no font size.
QString header_button_sheet(const char* colour, const char* hover, const char* font = "")
{
    return QString("QPushButton { background-color: %1; color: white; border: none; padding: 8px 16px;"
                   " font-weight: bold; border-radius: 4px;%3 }"
                   " QPushButton:hover { background-color: %2; }")
        .arg(colour, hover, font);
}
// The Invoice tab's action buttons: larger padding, no font size of their own.
QString action_button_sheet(const char* colour, const char* hover, const char* font = "")
{
    return QString("QPushButton { background-color: %1; color: white; border: none; padding: 10px 20px;"
                   " font-weight: bold; border-radius: 4px;%3 }"
                   " QPushButton:hover { background-color: %2; }")
        .arg(colour, hover, font);
}

// The application's style, with a group box's title as wide as its text.
class GroupTitleStyle : public QProxyStyle {
public:
    // Only the label part of a group box is changed; every other rectangle comes back as the base
    // style computed it.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override
    {
        QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
        if (control == CC_GroupBox && part == SC_GroupBoxLabel)
            if (const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option)) {
                // Two pixels are added to the text's advance: a title 80 pixels long needs 82, so
                // a base rectangle of 78 grows to 82. The left edge stays and the right one moves;
                // a wider rectangle is kept.
                const int needed = option->fontMetrics.horizontalAdvance(box->text) + 2;
                if (rect.width() < needed)
                    rect.setWidth(needed);
            }
        return rect;
    }
};

// The alternate colour shows only on tables that have alternating row colours turned on. The
// selector's class name is replaced for plain table views, so keep it spelled as it is.
const char* record_table_sheet = "QTableWidget { gridline-color: #d0d0d0; background-color: white;"
                                 " alternate-background-color: #f5f5f5; }"
                                 "QHeaderView::section { background-color: #e0e0e0; padding: 8px;"
                                 " border: 1px solid #d0d0d0; font-weight: bold; }";
} // namespace

// Setting a sheet replaces the button's previous one whole, so nothing of an earlier look stays
// behind. The switch has no default, which lets a compiler warn when a new look has no case.
void apply(QPushButton* button, Button look)
{
    switch (look) {
    case Button::RefreshAll:
        button->setStyleSheet(button_sheet(QString("background-color: #FF9800; color: white; border: none;"
                                                   " padding: 10px 20px; font-weight: bold; border-radius: 4px;")
                                               + refresh_font,
                                           "#F57C00"));
        return;
    case Button::SaveSettings:
        button->setStyleSheet(button_sheet("background-color: #4CAF50; color: #FFFFFF; font-weight: bold;"
                                           " font-size: 14px; border: none; padding: 10px; border-radius: 5px;",
                                           "#45a049"));
        return;
    case Button::Add: button->setStyleSheet(header_button_sheet("#4CAF50", "#45a049")); return;
    case Button::Edit: button->setStyleSheet(header_button_sheet("#2196F3", "#1976D2")); return;
    case Button::Delete: button->setStyleSheet(header_button_sheet("#f44336", "#d32f2f")); return;
    case Button::Refresh: button->setStyleSheet(header_button_sheet("#FF9800", "#F57C00", refresh_font)); return;
    case Button::SaveInvoice: button->setStyleSheet(action_button_sheet("#2196F3", "#1976D2")); return;
    case Button::PrintPdf: button->setStyleSheet(action_button_sheet("#FF9800", "#F57C00")); return;
    case Button::OpenInvoice: button->setStyleSheet(action_button_sheet("#607D8B", "#455A64")); return;
    case Button::Clear: button->setStyleSheet(action_button_sheet("#9E9E9E", "#757575")); return;
    case Button::ClearAll: button->setStyleSheet(action_button_sheet("#FF5722", "#E64A19")); return;
    case Button::RefreshInvoice:
        button->setStyleSheet(action_button_sheet("#FF9800", "#F57C00", refresh_font));
        return;
    }
}

void apply_record_table(QTableWidget* table) { table->setStyleSheet(record_table_sheet); }

void apply_invoice_items_table(QTableView* table)
{
    // A QTableWidget selector does not match a plain QTableView, so the class name is swapped in a
    // copy of the sheet.
    table->setStyleSheet(QString(record_table_sheet).replace("QTableWidget", "QTableView"));
}

// A cell 80 by 30 pixels gives a face of 76 by 26, and the text gets 60 of that width. Saving and
// restoring the painter keeps the brush, pen and font from leaking into whatever is drawn next.
void paint_remove_button(QPainter* painter, const QRect& cell, const QString& text, const QFont& font, bool hovered)
{
    // As a button of 4 px / 8 px padding and 3 px corners would sit in the cell.
    const QRect face = cell.adjusted(2, 2, -2, -2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Without a pen the rounded rectangle is filled but not outlined; the white pen for the text
    // is set later.
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(hovered ? "#d32f2f" : "#f44336"));
    painter->drawRoundedRect(face, 3, 3);
    QFont bold = font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(Qt::white);
    painter->drawText(face.adjusted(8, 0, -8, 0), Qt::AlignCenter, text);
    painter->restore();
}

void apply_hint_label(QLabel* label) { label->setStyleSheet("color: #666; font-size: 11px; margin-bottom: 5px;"); }

void apply_legal_clauses_edit(QWidget* edit) { edit->setStyleSheet("font-size: 12px; padding: 8px;"); }

void apply_header_label(QLabel* label, int font_px)
{
    label->setStyleSheet(QString("font-weight: bold; font-size: %1px;").arg(font_px));
}

void apply_group_box(QGroupBox* box)
{
    // One for the process, owned by the application; a widget's own style is not
    // passed on to its children, which keep the application's.
    static GroupTitleStyle* style = [] {
        // QWidget::setStyle takes no ownership, so the style needs the application as its parent
        // to be deleted. This runs at the first call only, and the QApplication must exist by
        // then.
        auto* made = new GroupTitleStyle;
        made->setParent(qApp);
        return made;
    }();
    box->setStyle(style);
}

// Three settings work together: the width comes from a fixed character count instead of the
// entries, the list view measures one row for all, and the sheet turns the menu pop-up into a
// list. Dropping one brings back a pass over the entries.
void apply_long_list(QComboBox* combo)
{
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(30);
    // Uniform sizes exist only on QListView, so a combo given another kind of view skips this
    // step.
    if (auto* list = qobject_cast<QListView*>(combo->view()))
        list->setUniformItemSizes(true);
    combo->setStyleSheet("QComboBox { combobox-popup: 0; }");
}

} // namespace widget_style
