#include "WheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace {

bool takesWheelOnlyWithFocus(const QObject* o)
{
    return qobject_cast<const QComboBox*>(o) || qobject_cast<const QAbstractSpinBox*>(o);
}

QAbstractScrollArea* scrollAreaAround(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p))
            return area;
    return nullptr;
}

class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType() || !takesWheelOnlyWithFocus(watched))
            return false;
        auto* box = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Polish) {
            box->setFocusPolicy(Qt::StrongFocus);
        } else if (event->type() == QEvent::Wheel && !box->hasFocus()) {
            // The panel around the box scrolls instead.
            if (QAbstractScrollArea* area = scrollAreaAround(box))
                QCoreApplication::sendEvent(area->viewport(), event);
            return true;
        }
        return false;
    }
};

} // namespace

void installWheelGuard(QApplication& app)
{
    app.installEventFilter(new WheelGuard(&app));
}
