/*
 * Filters the application's events so that the wheel cannot change a combo or spin box that lacks
 * the focus. Polish, which comes before a widget is first shown, is used to take wheel focus away
 * from such boxes. A later Wheel event over an unfocused box is sent on to its parent instead.
 */
#include "gui/widgets/wheel_guard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace {

bool holds_a_value(QObject* object)
{
    return qobject_cast<QComboBox*>(object) || qobject_cast<QAbstractSpinBox*>(object);
}

class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Wheel && type != QEvent::Polish)
            return false;
        if (!watched->isWidgetType() || !holds_a_value(watched))
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (type == QEvent::Polish) {
            // The wheel would otherwise give these widgets the focus first.
            if (widget->focusPolicy() == Qt::WheelFocus)
                widget->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (widget->hasFocus())
            return false;
        // To the parent, which scrolls the page when it can.
        event->ignore();
        if (QWidget* parent = widget->parentWidget())
            QCoreApplication::sendEvent(parent, event);
        // True ends the delivery, so the box never sees the turn; returning false would let it
        // change its value.
        return true;
    }
};

} // namespace

void install_wheel_guard(QCoreApplication* app)
{
    static QObject* guard = nullptr;
    if (guard && guard->parent() == app)
        return;
    guard = new WheelGuard(app);
    app->installEventFilter(guard);
}
