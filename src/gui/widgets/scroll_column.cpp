/*
 * Nests a column widget inside a scroll area that resizes it with the viewport; Qt parents own
 * both, so callers get only the layout.
 */
#include "gui/widgets/scroll_column.h"

#include <QScrollArea>
#include <QVBoxLayout>

QVBoxLayout* add_scroll_column(QVBoxLayout* outer)
{
    auto* scroll = new QScrollArea(outer->parentWidget());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* column = new QWidget(scroll);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(column);
    outer->addWidget(scroll);
    return layout;
}
