/*
 * Converts captions, colours, fonts, shift states, buttons and cursors between the platform's
 * types and Qt's, and routes widget events to controls. AttachControlFilter marks a widget with
 * its control and installs a TControlFilter on it; from then on ControlOfWidget can find the
 * control, and the filter turns toolkit events into Deliver calls, handlers and dispatched
 * messages. Controls count y upwards from their bottom edge, so mouse positions are flipped on the
 * way. A viewport is watched by the same filter, which therefore has to be attached first.
 */
#include "QtBridge.h"

#include "PointerControl.h"

#include "ScopeExit.h"
#include "TApplication.h"
#include "TForm.h"
#include "TPopupMenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>

#include <vector>

// Doubles a literal ampersand so that Qt does not take it for a mnemonic: "~Find R&D" becomes
// "&Find R&&D".
QString ToQtMnemonic(const std::string& caption)
{
    QString result;
    const QString text = ToQString(caption);
    result.reserve(text.size() + 2);
    for (QChar c : text)
    {
        if (c == QLatin1Char('~'))
            result += QLatin1Char('&');
        else if (c == QLatin1Char('&'))
            result += QStringLiteral("&&");
        else
            result += c;
    }
    return result;
}

QColor ToQColor(TColor color)
{
    // A plain colour holds red in the high byte, then green and blue: 0xFF8000 gives 255, 128, 0.
    if (!IsSystemColor(color))
        return QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
    // Read on each call, so a result kept by the caller does not follow a later palette change; it
    // has to be converted again.
    const QPalette palette = QApplication::palette();
    switch (color)
    {
    case clWindowText:
        return palette.color(QPalette::Text);
    case clEntryField:
    case clWindow:
        return palette.color(QPalette::Base);
    case clDlgWindow:
        return palette.color(QPalette::Window);
    case clHighlight:
        return palette.color(QPalette::Highlight);
    case clHighlightText:
        return palette.color(QPalette::HighlightedText);
    case clBtnHighlight:
        return palette.color(QPalette::Light);
    case clBtnShadow:
        return palette.color(QPalette::Dark);
    // System colours without a case of their own show as window text.
    default:
        return palette.color(QPalette::WindowText);
    }
}

// The reverse of the plain-colour case in ToQColor; alpha is dropped, and a system colour does not
// come back as one, just as the value it had.
TColor FromQColor(const QColor& color)
{
    return (static_cast<TColor>(color.red()) << 16) | (static_cast<TColor>(color.green()) << 8) |
           static_cast<TColor>(color.blue());
}

QFont ToQFont(const TFont& font)
{
    // The family name wins over the face name, which serves when no family is set.
    QFont result(ToQString(font.GetFamilyName().empty() ? font.GetFaceName()
                                                        : font.GetFamilyName()));
    if (!font.GetStyleName().empty())
        result.setStyleName(ToQString(font.GetStyleName()));
    // A size of 0 or below leaves Qt's default size in place. The attributes below are likewise
    // only switched on, so an unset one keeps the QFont's default.
    if (font.GetPointSize() > 0)
        result.setPointSize(font.GetPointSize());
    const TFontAttributes attributes = font.GetAttributes();
    if (attributes & faBold)
        result.setBold(true);
    if (attributes & faItalic)
        result.setItalic(true);
    if (attributes & faUnderScore)
        result.setUnderline(true);
    if (attributes & faStrikeOut)
        result.setStrikeOut(true);
    if (font.GetFixedPitch())
        result.setFixedPitch(true);
    return result;
}

PFont FromQFont(const QFont& font)
{
    // The family serves as both names. A font sized in pixels reports a point size of -1 and
    // becomes 10 points.
    auto result = std::make_shared<TFont>(FromQString(font.family()), FromQString(font.family()),
                                          font.pointSize() > 0 ? font.pointSize() : 10, true,
                                          font.fixedPitch());
    TFontAttributes attributes = 0;
    if (font.bold())
        attributes |= faBold;
    if (font.italic())
        attributes |= faItalic;
    if (font.underline())
        attributes |= faUnderScore;
    if (font.strikeOut())
        attributes |= faStrikeOut;
    result->SetAttributes(attributes);
    return result;
}

TShiftState ShiftFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= ssShift;
    if (modifiers & Qt::ControlModifier)
        shift |= ssCtrl;
    if (modifiers & Qt::AltModifier)
        shift |= ssAlt;
    if (buttons & Qt::LeftButton)
        shift |= ssLeft;
    if (buttons & Qt::RightButton)
        shift |= ssRight;
    if (buttons & Qt::MiddleButton)
        shift |= ssMiddle;
    return shift;
}

TMouseButton ButtonFromQt(Qt::MouseButton button)
{
    switch (button)
    {
    case Qt::RightButton:
        return TMouseButton::Right;
    case Qt::MiddleButton:
        return TMouseButton::Middle;
    // Also the answer for no button, as in a mouse move, and for extra buttons.
    default:
        return TMouseButton::Left;
    }
}

namespace
{
// Name of the dynamic widget property that holds the control's pointer: AttachControlFilter writes
// it and ControlOfWidget reads it.
const char* const ControlProperty = "qeControl";
// Cursors added by the program; a cursor's number is its position here plus one. Entries are not
// removed, so numbers handed out stay valid.
std::vector<QCursor> ScreenCursors;

// Carries its own copy of the message, so the sender's may be gone by the time the event loop
// delivers it.
class TPostedMessageEvent : public QEvent
{
public:
    explicit TPostedMessageEvent(const TMessage& message)
        : QEvent(static_cast<QEvent::Type>(PostedMessageEventType)), Message(message)
    {
    }
    TMessage Message;
};

// Hands the widget's events to its control. Program code runs inside SafeCall, so an
// exception never unwinds through the toolkit.
class TControlFilter : public QObject
{
public:
    // Made a child of the widget by AttachControlFilter, so the filter is deleted along with the
    // widget.
    TControlFilter(TControl* control, QObject* parent) : QObject(parent), FControl(control) {}

    void WatchViewport(QWidget* viewport)
    {
        FViewport = viewport;
        viewport->installEventFilter(this);
    }

    // Returning true stops the event before the widget sees it; false lets the toolkit go on with
    // its own handling.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A viewport that is the control's own widget takes the full path below, not the
        // mouse-only one.
        if (watched == FViewport && watched != FControl->Widget())
            return ViewportEvent(static_cast<QWidget*>(watched), event);
        if (watched != FControl->Widget())
            return false;
        bool eat = false;
        // Switched as an int because the posted message type is a number of the platform's own and
        // no named QEvent type.
        switch (static_cast<int>(event->type()))
        {
        case PostedMessageEventType:
        {
            TMessage message = static_cast<TPostedMessageEvent*>(event)->Message;
            Guarded([&] { FControl->Dispatch(message); });
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            // MouseEvent answers whether the toolkit should go on, the opposite of eat.
            eat = !MouseEvent(static_cast<QMouseEvent*>(event), static_cast<QMouseEvent*>(event)->position().toPoint());
            break;
        case QEvent::Resize:
            Guarded([&] { FControl->DeliverResize(); });
            break;
        case QEvent::FocusIn:
            Guarded(
                [&]
                {
                    if (FControl->OnEnter)
                        FControl->OnEnter(FControl);
                });
            break;
        case QEvent::FocusOut:
            Guarded(
                [&]
                {
                    if (FControl->OnExit)
                        FControl->OnExit(FControl);
                });
            break;
        case QEvent::ContextMenu:
            // Without a popup menu the event stays with the toolkit, so a widget's built-in
            // context menu still works.
            if (FControl->GetPopupMenu())
            {
                auto* menuEvent = static_cast<QContextMenuEvent*>(event);
                const int x = menuEvent->pos().x();
                const int y = FControl->GetHeight() - 1 - menuEvent->pos().y();
                Guarded([&] { PopupAt(FControl, x, y); });
                eat = true;
            }
            break;
        case QEvent::ApplicationPaletteChange:
            Guarded([&] { FControl->DeliverPaletteChange(); });
            break;
        case QEvent::FontChange:
            Guarded(
                [&]
                {
                    if (FControl->OnFontChange)
                        FControl->OnFontChange(FControl);
                });
            break;
        default:
            break;
        }
        // A form gets these events in addition to the control handling above. FormEvent stands
        // before the || so that it runs even when the event is already eaten.
        if (auto* form = dynamic_cast<TForm*>(FControl))
            eat = FormEvent(form, event) || eat;
        return eat;
    }

private:
    // Answers whether the toolkit's own handling should still run.
    bool MouseEvent(QMouseEvent* mouse, QPoint position)
    {
        const int x = position.x();
        // Flips y to count from the bottom row: in a control 100 high, Qt's y 0 becomes 99 and 99
        // becomes 0.
        const int y = FControl->GetHeight() - 1 - position.y();
        const TShiftState shift = ShiftFromQt(mouse->modifiers(), mouse->buttons());
        const TMouseButton button = ButtonFromQt(mouse->button());
        // Stays true unless the control declines, so by default the toolkit's handling runs.
        bool keep = true;
        Guarded(
            [&]
            {
                // A control that does not accept double clicks gets the second press as an
                // ordinary mouse down, so quick clicking loses no press.
                if (mouse->type() == QEvent::MouseButtonPress)
                    keep = FControl->DeliverMouseDown(button, shift, x, y);
                else if (mouse->type() == QEvent::MouseButtonRelease)
                    keep = FControl->DeliverMouseUp(button, shift, x, y);
                else if (mouse->type() == QEvent::MouseButtonDblClick)
                    // The toolkit sends this in place of the second press.
                    keep = FControl->AcceptsDoubleClicks()
                               ? FControl->DeliverMouseDblClick(button, shift, x, y)
                               : FControl->DeliverMouseDown(button, shift, x, y);
                else
                    keep = FControl->DeliverMouseMove(shift, x, y);
            });
        return keep;
    }

    bool ViewportEvent(QWidget* viewport, QEvent* event)
    {
        switch (event->type())
        {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Moves the point into the control's coordinates before MouseEvent flips it: (10, 5)
            // in a viewport placed at (2, 20) becomes (12, 25).
            const QPoint position =
                viewport->mapTo(FControl->Widget(), mouse->position().toPoint());
            return !MouseEvent(mouse, position);
        }
        default:
            return false;
        }
    }

    // Answers true, which eats the event, for a close request and for a key the form handled; the
    // notifications go on to the toolkit.
    bool FormEvent(TForm* form, QEvent* event)
    {
        switch (event->type())
        {
        case QEvent::Close:
        {
            // Not read afterwards: whatever the form answers, the close event is ignored and
            // eaten.
            bool accept = false;
            Guarded([&] { form->DeliverCloseRequest(accept); });
            // The form hides itself; the toolkit must not.
            event->ignore();
            return true;
        }
        case QEvent::WindowActivate:
            Guarded([&] { form->DeliverActivate(); });
            return false;
        case QEvent::WindowStateChange:
            Guarded([&] { form->DeliverWindowStateChange(); });
            return false;
        case QEvent::WindowDeactivate:
            Guarded([&] { form->DeliverDeactivate(); });
            return false;
        case QEvent::KeyPress:
        {
            // A key press gets to the form's widget when that has the focus or when a child left
            // the key unaccepted.
            auto* key = static_cast<QKeyEvent*>(event);
            bool handled = false;
            Guarded([&] { handled = form->DeliverKey(key->key(), ShiftFromQt(key->modifiers())); });
            if (handled)
                key->accept();
            return handled;
        }
        case QEvent::Move:
            Guarded([&] { form->DeliverMove(); });
            return false;
        default:
            return false;
        }
    }

    TControl* FControl;
    // Clears itself when the viewport is destroyed, so the comparison in eventFilter cannot match
    // a dead widget's address.
    QPointer<QWidget> FViewport;
};
} // namespace

TControl* ControlOfWidget(const QWidget* widget)
{
    // Climbs to the nearest widget that carries the property, so an inner toolkit widget leads to
    // the control around it. Null when no ancestor, nor the widget itself, has one.
    for (const QWidget* w = widget; w; w = w->parentWidget())
    {
        const QVariant value = w->property(ControlProperty);
        // The pointer was stored as a TControl* turned into void*, so it must be cast back to
        // exactly TControl*; a derived type needs a dynamic_cast after that.
        if (value.isValid())
            return static_cast<TControl*>(value.value<void*>());
    }
    return nullptr;
}

void AttachViewportFilter(TControl* control, QWidget* viewport)
{
    // AttachControlFilter must have run for this control: Filter is null before that and is cast
    // here without a check.
    static_cast<TControlFilter*>(control->FImpl->Filter)->WatchViewport(viewport);
}

void AttachControlFilter(TControl* control, QWidget* widget)
{
    widget->setProperty(ControlProperty, QVariant::fromValue(static_cast<void*>(control)));
    auto* filter = new TControlFilter(control, widget);
    widget->installEventFilter(filter);
    control->FImpl->Filter = filter;
    TrackPointerControl();
}

void PostControlMessage(QWidget* widget, const TMessage& message)
{
    // Returns before the message is handled. The event queue owns the event and drops it if the
    // widget is destroyed first; otherwise the filter dispatches it to the control.
    QCoreApplication::postEvent(widget, new TPostedMessageEvent(message));
}

int AddScreenCursor(const QCursor& cursor)
{
    ScreenCursors.push_back(cursor);
    // The size after adding is the new cursor's number, so the first one gets 1.
    return static_cast<int>(ScreenCursors.size());
}

QCursor ScreenCursorAt(TCursor cursor)
{
    switch (cursor)
    {
    case crDefault:
        return QCursor(Qt::ArrowCursor);
    case crHourGlass:
        return QCursor(Qt::WaitCursor);
    case crSize:
        return QCursor(Qt::SplitHCursor);
    default:
        break;
    }
    // Numbers start at 1: with two cursors added, 1 and 2 are found and 3 falls back to the arrow.
    if (cursor > 0 && cursor <= static_cast<int>(ScreenCursors.size()))
        return ScreenCursors[static_cast<size_t>(cursor - 1)];
    return QCursor(Qt::ArrowCursor);
}

TCursor ScreenCursorOf(const QCursor& cursor)
{
    switch (cursor.shape())
    {
    case Qt::WaitCursor:
        return crHourGlass;
    case Qt::SplitHCursor:
        return crSize;
    default:
        return crDefault;
    }
}

int ExecModalDialog(QDialog& dialog)
{
    if (Application)
        Application->EnterModal();
    // Leaves the modal state on every way out, also when exec throws. Application is tested again
    // because it may have changed while the dialog ran.
    const TScopeExit leave(
        []
        {
            if (Application)
                Application->LeaveModal();
        });
    return dialog.exec();
}
