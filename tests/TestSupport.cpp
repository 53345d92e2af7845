/*
 * Drives the program's forms from a test, by queueing work into the running event loop, by
 * synthesising keys and mouse input, and by reading back what is shown. Mouse points count from a
 * control's lower-left corner and are turned into points of its top-level window, which must
 * already be shown. Two variables carry over from call to call, the last pointer position and the
 * window the pointer is in, so that a move can tell whether leave and enter events must come
 * first.
 */
#include "TestSupport.h"

#include "QtBridge.h"
#include "TApplication.h"
#include "TForm.h"
#include "TMemo.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QKeySequence>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <QWindow>

void QueueAction(std::function<void()> action)
{
    // A zero timeout fires once control is back in an event loop, so an action queued before a
    // blocking modal call runs inside it. With qApp as context it is dropped if the application
    // goes first.
    QTimer::singleShot(0, qApp, std::move(action));
}

TForm* ActiveModalForm()
{
    return dynamic_cast<TForm*>(ControlOfWidget(QApplication::activeModalWidget()));
}

void WhenModalFormShows(std::function<void(TForm* form)> action)
{
    // Polls every 2 ms, so the call returns at once and must come before the one that opens the
    // form.
    auto* poll = new QTimer(qApp);
    auto* clock = new QElapsedTimer();
    clock->start();
    QObject::connect(poll, &QTimer::timeout, qApp,
                     [poll, clock, action = std::move(action)]
                     {
                         TForm* form = ActiveModalForm();
                         // A modal widget that is no TForm counts as none here. At 4999 ms the
                         // poll still waits for the next tick; from 5000 ms on it fails the test.
                         if (!form && clock->elapsed() < 5000)
                             return;
                         // Stopped before the action runs, because an action that enters a loop of
                         // its own would let the timer fire again with the clock already freed.
                         // deleteLater is needed as this code runs inside the timer's own signal.
                         poll->stop();
                         poll->deleteLater();
                         delete clock;
                         if (form)
                         {
                             action(form);
                             return;
                         }
                         // Whatever is modal now would wait forever: end it, and fail.
                         ADD_FAILURE() << "no modal form came up";
                         if (QWidget* modal = QApplication::activeModalWidget())
                             modal->close();
                     });
    poll->start(2);
}

void SendKey(TControl* control, const std::string& key)
{
    QWidget* target = control->Widget();
    // The focused child gets the key when the control is a window; otherwise the control gets it
    // itself, even if a child has the focus.
    if (QWidget* focus = target->focusWidget(); focus && target->isWindow())
        target = focus;
    const QKeySequence sequence(QString::fromStdString(key));
    if (sequence.isEmpty())
        throw std::runtime_error("unknown key " + key);
    // A sequence can hold several combinations; the first one is sent.
    const QKeyCombination combination = sequence[0];
    QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
}

namespace
{
Qt::MouseButton QtButton(TMouseButton button)
{
    switch (button)
    {
    case TMouseButton::Right:
        return Qt::RightButton;
    case TMouseButton::Middle:
        return Qt::MiddleButton;
    default:
        return Qt::LeftButton;
    }
}

Qt::KeyboardModifiers QtModifiers(TShiftState shift)
{
    // The flags add up: ssShift with ssCtrl gives ShiftModifier and ControlModifier together.
    Qt::KeyboardModifiers modifiers;
    if (shift & ssShift)
        modifiers |= Qt::ShiftModifier;
    if (shift & ssCtrl)
        modifiers |= Qt::ControlModifier;
    if (shift & ssAlt)
        modifiers |= Qt::AltModifier;
    return modifiers;
}

// Where the last mouse input put the pointer, on the screen.
QPoint LastPointer;

// The top-level window and the point in it.
QWindow* WindowAt(TControl* control, int x, int y, QPoint& point)
{
    QWidget* widget = control->Widget();
    QWidget* window = widget->window();
    // Qt counts y downwards from the top. In a control 20 high, y = 0 becomes 19 and y = 19
    // becomes 0.
    point = widget->mapTo(window, QPoint(x, control->GetHeight() - 1 - y));
    if (!window->windowHandle())
        throw std::runtime_error("the control's window is not shown");
    return window->windowHandle();
}

// As WindowAt, for input that puts the pointer there.
QWindow* PointerTo(TControl* control, int x, int y, QPoint& point)
{
    QWindow* window = WindowAt(control, x, y, point);
    LastPointer = window->mapToGlobal(point);
    return window;
}
} // namespace

void MousePress(TControl* control, int x, int y, TMouseButton button, TShiftState shift)
{
    QPoint point;
    QWindow* window = PointerTo(control, x, y, point);
    QTest::mousePress(window, QtButton(button), QtModifiers(shift), point);
}

void MouseRelease(TControl* control, int x, int y, TMouseButton button, TShiftState shift)
{
    QPoint point;
    QWindow* window = PointerTo(control, x, y, point);
    QTest::mouseRelease(window, QtButton(button), QtModifiers(shift), point);
}

namespace
{
// The window the pointer is in. The test's moves bring it in and out as the window system
// would: QTest's moves give enter and leave notices between the widgets of one window only.
QPointer<QWindow> PointerWindow;

void LeavePointerWindow()
{
    // The QPointer turns null when its window is destroyed, so no leave event goes to a window
    // that is gone.
    if (!PointerWindow)
        return;
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(PointerWindow, &leave);
    PointerWindow = nullptr;
}
} // namespace

void MouseMove(TControl* control, int x, int y)
{
    QPoint point;
    // Not PointerTo, which would overwrite LastPointer before it is compared with the new position
    // below.
    QWindow* window = WindowAt(control, x, y, point);
    const QPoint global = window->mapToGlobal(point);
    if (window != PointerWindow)
    {
        // The old window hears of the leave before the new one hears of the enter.
        LeavePointerWindow();
        // The toolkit drops a move to where the pointer already is; coming back in at that
        // very point (in a new window, say) is a move all the same.
        if (global == LastPointer && QGuiApplication::mouseButtons() == Qt::NoButton)
            QTest::mouseMove(window, QPoint(-1, -1));
        QEnterEvent enter(point, point, global);
        QCoreApplication::sendEvent(window, &enter);
        PointerWindow = window;
    }
    LastPointer = global;
    QTest::mouseMove(window, point);
}

void MouseLeaveWindows()
{
    LeavePointerWindow();
}

void RestPointer(TControl* control, int x, int y)
{
    QWidget* widget = control->Widget();
    const QPoint point(x, control->GetHeight() - 1 - y);
    // Sent straight to the widget, so the test need not wait for the tooltip delay.
    QHelpEvent help(QEvent::ToolTip, point, widget->mapToGlobal(point));
    QCoreApplication::sendEvent(widget, &help);
}

TTestHelp::TTestHelp()
{
    std::string panels;
    // Each panel has an anchor named by its number, 1 to 10, for a help context to find.
    for (int context = 1; context <= 10; ++context)
        panels += "<h2><a name=\"" + std::to_string(context) + "\">Panel " +
                  std::to_string(context) + "</a></h2>\n";
    WriteFileBytes(FDirectory.File("qe.hlp"), "<html><body>" + panels + "</body></html>\n");
    Application->SetHelpFile(FDirectory.File("qe.hlp"));
    Application->ConnectHelp();
}

TTestHelp::~TTestHelp()
{
    // Runs before FDirectory is destroyed, so the window is hidden while its help file still
    // exists.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QStringLiteral("qeHelpWindow"))
            window->hide();
}

std::string TopTextLine(QTextBrowser* browser)
{
    // Starts at the block under the point (2, 2) and goes down past blocks with nothing visible in
    // them; the result is empty if none with text follows.
    for (QTextBlock block = browser->cursorForPosition(QPoint(2, 2)).block(); block.isValid();
         block = block.next())
    {
        const QString text = block.text().remove(QChar(0x200B)).trimmed();
        if (!text.isEmpty())
            return text.toStdString();
    }
    return std::string();
}

std::string ShownHint()
{
    return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
}

void MouseDoubleClick(TControl* control, int x, int y, TMouseButton button)
{
    QPoint point;
    QWindow* window = PointerTo(control, x, y, point);
    QTest::mouseDClick(window, QtButton(button), Qt::KeyboardModifiers(), point);
}

void ProcessPendingEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

TTextLimitFor::TTextLimitFor(size_t bytes)
{
    TMemo::SetTextLimit(bytes);
}

TTextLimitFor::~TTextLimitFor()
{
    // Sets 0 and not the limit that held before, so do not nest these objects: the inner one's end
    // would also end the outer one's limit.
    TMemo::SetTextLimit(0);
}
