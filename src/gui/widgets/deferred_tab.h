#pragma once
// A tab that may make its widgets only when first shown (Build::WhenShown):
// until then it keeps its state and texts itself, and only the drawing waits.
// Nothing of a tab behind another is on screen at start, so its widgets need
// not cost the start anything.

#include <QWidget>

class DeferredTab : public QWidget {
    Q_OBJECT
public:
    enum class Build { Now, WhenShown };

    // Makes the widgets and shows the state in them; does nothing once built.
    virtual void build() = 0;
    virtual bool built() const = 0;
    void setVisible(bool visible) override;

protected:
    using QWidget::QWidget;
    void showEvent(QShowEvent* event) override;
};
