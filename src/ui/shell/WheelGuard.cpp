#include "WheelGuard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace {

bool takesWheelOnlyWithFocus(const QObject* o)
{
    return qobject_cast<const QComboBox*>(o) || qobject_cast<const QAbstractSpinBox*>(o);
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
            // Ignored and filtered: the application hands it to the parent.
            event->ignore();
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
