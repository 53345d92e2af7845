#include "PointerControl.h"

#include "QtBridge.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace
{
// Enter notices go from the outermost window in, leave notices from the innermost out, so
// the innermost widget entered and not yet left is the one under the pointer.
class TPointerTracker : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Enter)
        {
            if (auto* widget = qobject_cast<QWidget*>(watched))
                Under = widget;
        }
        else if (event->type() == QEvent::Leave)
        {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget == Under.data())
                Under = widget->isWindow() ? nullptr : widget->parentWidget();
        }
        return false;
    }

    QPointer<QWidget> Under;
};

QPointer<TPointerTracker> Tracker;
} // namespace

void TrackPointerControl()
{
    if (Tracker || !qApp)
        return;
    Tracker = new TPointerTracker(qApp);
    qApp->installEventFilter(Tracker);
}

TControl* ControlUnderPointer()
{
    if (!Tracker || !Tracker->Under)
        return nullptr;
    return ControlOfWidget(Tracker->Under);
}
