#include "gui/widgets/deferred_tab.h"

void DeferredTab::setVisible(bool visible)
{
    // Before the tab appears, so that its widgets appear with it.
    if (visible)
        build();
    QWidget::setVisible(visible);
}

void DeferredTab::showEvent(QShowEvent* event)
{
    build(); // shown with its parent, without setVisible of its own
    QWidget::showEvent(event);
}
