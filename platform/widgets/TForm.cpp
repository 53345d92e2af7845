#include "TForm.h"

#include "ClassRegistry.h"
#include "FormResources.h"
#include "QtBridge.h"
#include "ScopeExit.h"
#include "TApplication.h"
#include "TButton.h"
#include "TMainMenu.h"
#include "TScreen.h"
#include "TWindowAccessible.h"
#include "WindowFrame.h"

#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QMargins>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include <algorithm>


// The nested loop of one ShowModal. The form may be destroyed while it runs (from a handler,
// a timer or a language change): its destructor then ends the loop and leaves the result
// here, and ShowModal returns it without touching the form again.
struct TModalLoop
{
    QEventLoop Loop;
    bool FormGone = false;
    TModalResult Result = mrNone;
};

struct TFormImpl
{
    QPointer<QWidget> Client;
    QPointer<QMenuBar> MenuBar;
    // The window manager's decoration around the client area of the normal (not maximised)
    // window, once seen; a frame placed before that is placed again when it is known.
    QMargins Margins;
    bool MarginsKnown = false;
    // The last two frames the normal window had, and the client area of the last.
    TBounds LastNormal;
    // What a centred frame is centred on.
    TBounds CentreArea;
    // The client area last asked of the window manager while shown, until it shows it there.
    QRect AskedClient;
    // The form this one was centred over while that form's own placement was under way: this
    // one follows it until the window manager has placed it.
    QPointer<QWidget> CentredOver;
    TBounds PreviousNormal;
    QRect LastClient;
};

namespace
{
int ScreenHeight()
{
    return Screen ? Screen->GetHeight() : 768;
}

TBounds ScreenArea()
{
    return TBounds{0, 0, Screen ? Screen->GetWidth() : 1024, ScreenHeight()};
}

// Window decorations around the client widget as far as the toolkit knows them.
QMargins ToolkitMargins(const QWidget* widget)
{
    if (!widget->isVisible())
        return QMargins();
    const QRect frame = widget->frameGeometry();
    const QRect client = widget->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
}

bool FillsWorkArea(const QWidget* widget, const QRect& client, const QMargins& margins)
{
    const QScreen* screen = widget->screen();
    if (!screen || !client.isValid())
        return false;
    const QRect area = screen->availableGeometry();
    return client.width() >= area.width() - margins.left() - margins.right() &&
           client.height() >= area.height() - margins.top() - margins.bottom();
}

// Normal (not maximised, minimised or full screen) for the toolkit and the window manager.
} // namespace

// What still waits for the decoration once the client size is given: the frame's size no more.
TForm::TFramePending TForm::ClientSized(TFramePending pending)
{
    switch (pending)
    {
    case TFramePending::Frame:
        return TFramePending::None;
    case TFramePending::FrameCentre:
        return TFramePending::Centre;
    default:
        return pending;
    }
}

namespace
{
bool IsNormal(const QWidget* widget)
{
    return !(widget->windowState() &
             (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) &&
           !WindowManagerShowsOtherThanNormal(widget);
}

void ApplyTabOrder(TControl* container)
{
    std::vector<TControl*> children;
    for (int i = 0; i < container->ControlCount(); ++i)
        children.push_back(container->Controls(i));
    std::stable_sort(children.begin(), children.end(),
                     [](TControl* a, TControl* b)
                     {
                         const unsigned ta = static_cast<unsigned>(a->GetTabOrder());
                         const unsigned tb = static_cast<unsigned>(b->GetTabOrder());
                         return ta < tb;
                     });
    for (size_t i = 1; i < children.size(); ++i)
        QWidget::setTabOrder(children[i - 1]->Widget(), children[i]->Widget());
    for (TControl* child : children)
        ApplyTabOrder(child);
}
} // namespace

TForm::TForm(TComponent* AOwner) : TControl(AOwner), FFormImpl(std::make_unique<TFormImpl>())
{
    InstallWindowAccessibility();
    QWidget* window = Widget();
    window->setWindowFlags(Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    FFormImpl->Client = new QWidget(window);
    FFormImpl->Client->setAutoFillBackground(false);
    SetAcceptsChildren(true);
    WatchFrameExtents(
        [](QWidget* frame)
        {
            if (auto* form = dynamic_cast<TForm*>(ControlOfWidget(frame)))
                form->DeliverFrameExtents();
        });
    SetVisible(false);
    ApplyFrameFlags();
    SetWindowPos(0, 0, 320, 240);
}

TForm::~TForm()
{
    if (FModalLoop)
    {
        FModalLoop->FormGone = true;
        FModalLoop->Result = FModalResult == mrNone ? mrCancel : FModalResult;
        FModalLoop->Loop.quit();
    }
}

QWidget* TForm::ClientWidget() const
{
    return FFormImpl->Client.data();
}

void TForm::SetCaption(const std::string& value)
{
    FCaption = value;
    Widget()->setWindowTitle(ToQString(value));
}

void TForm::SetWindowPos(int left, int bottom, int width, int height)
{
    // The rectangle it has already: a frame still waiting for its decoration keeps waiting
    // for what it was given (a centred frame stays centred).
    if (FFramePending != TFramePending::None && TBounds{left, bottom, width, height} == Bounds())
        return;
    // A frame the program gives now replaces a restore frame still waiting to be shown.
    if (FRestoreHold == TRestoreHold::UntilPlaced)
    {
        FRestoreHold = TRestoreHold::None;
        FHasRestoreBounds = false;
    }
    // The frame size counts; until the decoration is known the client size is a guess.
    FFramePending = NoteMargins() ? TFramePending::None : TFramePending::Frame;
    ApplyFrame(left, bottom, width, height);
}

TBounds TForm::Bounds() const
{
    return TBounds{GetLeft(), GetBottom(), GetWidth(), GetHeight()};
}

bool TForm::NoteMargins()
{
    return (FFormImpl->MarginsKnown && WindowManagerAnnouncesFrames()) || LearnMargins();
}

bool TForm::LearnMargins()
{
    const QWidget* window = Widget();
    if (!WindowManagerAnnouncesFrames())
    {
        // Nothing will tell more once it is shown: no frame at all, or the toolkit's idea of it.
        if (!window->isVisible())
            return false;
        FFormImpl->Margins = ToolkitMargins(window);
        FFormImpl->MarginsKnown = true;
        return true;
    }
    // A maximised window's decoration is not the one it is restored with.
    if (!window->isVisible() || !IsNormal(window))
        return false;
    const std::optional<QMargins> extents = WindowManagerFrameExtents(window);
    if (!extents)
        return false;
    FFormImpl->Margins = *extents;
    FFormImpl->MarginsKnown = true;
    return true;
}

QMargins TForm::FrameMargins() const
{
    return FFormImpl->MarginsKnown ? FFormImpl->Margins : QMargins();
}

void TForm::ApplyFrame(int left, int bottom, int width, int height)
{
    QWidget* window = Widget();
    const QMargins margins = FrameMargins();
    const int decorationWidth = margins.left() + margins.right();
    const int decorationHeight = margins.top() + margins.bottom();
    const int clientWidth = std::max(0, width - decorationWidth);
    const int clientHeight = std::max(0, height - decorationHeight);
    const int top = ScreenHeight() - bottom - height;
    TControl::SetWindowPos(left, bottom, width, height);
    // Shown but not framed yet: the frame is placed once the window manager has framed it;
    // a request now could be answered after that one.
    if (window->isVisible() && !FFormImpl->MarginsKnown &&
        (FFramePending == TFramePending::Frame || FFramePending == TFramePending::FrameCentre))
        return;
    if (FBorderStyle == TBorderStyle::Sizeable)
    {
        window->setMinimumSize(0, 0);
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    else
        window->setFixedSize(clientWidth, clientHeight);
    if (window->testAttribute(Qt::WA_WState_Created) && FFormImpl->MarginsKnown)
    {
        // Placed by its client area, which does not depend on what the toolkit has learnt
        // of the frame so far.
        const QRect client(left + margins.left(), top + margins.top(), clientWidth, clientHeight);
        FFormImpl->AskedClient =
            window->isVisible() && window->geometry() != client ? client : QRect();
        window->setGeometry(client);
    }
    else
    {
        // Not framed yet: the window manager puts the frame's corner where it is asked to.
        window->move(left, top);
        window->resize(clientWidth, clientHeight);
    }
    if (FBorderStyle == TBorderStyle::Sizeable)
        window->setMinimumSize(std::max(0, FMinTrackWidth - decorationWidth),
                               std::max(0, FMinTrackHeight - decorationHeight));
    LayoutClient();
}

void TForm::PlaceWidget()
{
    // A form's frame is placed by SetWindowPos itself.
}

int TForm::GetClientWidth() const
{
    return Widget()->width();
}

int TForm::GetClientHeight() const
{
    const int menuHeight = FFormImpl->MenuBar ? FFormImpl->MenuBar->sizeHint().height() : 0;
    return std::max(0, Widget()->height() - menuHeight);
}

void TForm::SetClientWidth(int value)
{
    // The client size counts: the frame grows around it once its decoration is known.
    NoteMargins();
    const QMargins margins = FrameMargins();
    FFramePending = ClientSized(FFramePending);
    ApplyFrame(GetLeft(), GetBottom(), value + margins.left() + margins.right(), GetHeight());
}

void TForm::SetClientHeight(int value)
{
    NoteMargins();
    const QMargins margins = FrameMargins();
    const int menuHeight = FFormImpl->MenuBar ? FFormImpl->MenuBar->sizeHint().height() : 0;
    // Keep the top edge where it is: the frame grows or shrinks at the bottom.
    const int height = value + menuHeight + margins.top() + margins.bottom();
    FFramePending = ClientSized(FFramePending);
    ApplyFrame(GetLeft(), GetBottom() + GetHeight() - height, GetWidth(), height);
}

void TForm::LayoutClient()
{
    QWidget* window = Widget();
    int menuHeight = 0;
    if (FFormImpl->MenuBar)
    {
        menuHeight = FFormImpl->MenuBar->sizeHint().height();
        FFormImpl->MenuBar->setGeometry(0, 0, window->width(), menuHeight);
    }
    FFormImpl->Client->setGeometry(0, menuHeight, window->width(),
                                   std::max(0, window->height() - menuHeight));
    PlaceChildren();
}

bool TForm::SettleFrame()
{
    if (FFramePending == TFramePending::None || !IsNormal(Widget()) || !NoteMargins())
        return false;
    const TFramePending pending = FFramePending;
    FFramePending = TFramePending::None;
    if (pending == TFramePending::Centre)
    {
        // The client keeps its size; the frame around it is centred.
        const QMargins margins = FrameMargins();
        const QWidget* window = Widget();
        SetWindowPosQuiet(GetLeft(), GetBottom(),
                          window->width() + margins.left() + margins.right(),
                          window->height() + margins.top() + margins.bottom());
        CentreFrame();
    }
    else if (pending == TFramePending::FrameCentre)
        CentreFrame();
    else
        // Now that the decoration is known, the frame takes the geometry it was given.
        ApplyFrame(GetLeft(), GetBottom(), GetWidth(), GetHeight());
    RunDeferredState();
    return true;
}

void TForm::RunDeferredState()
{
    if (!FStateDeferred)
        return;
    // Maximised only now, so that the window manager keeps the right frame to restore.
    FStateDeferred = false;
    SetWindowState(FPendingWindowState);
}

void TForm::DeliverMove()
{
    QWidget* window = Widget();
    if (!window->isVisible())
        return;
    if (window->geometry() == FFormImpl->AskedClient)
        FFormImpl->AskedClient = QRect();
    RecentreFormsOverThis();
    if (SettleFrame())
        return;
    // A geometry asked for waits for the decoration; a maximised or minimised window keeps
    // the rectangle it returns to.
    if (FFramePending != TFramePending::None || FStateRequested || !IsNormal(window) ||
        !NoteMargins())
        return;
    if (FRestoreHold == TRestoreHold::UntilPlaced)
    {
        if (!ShowsHeldFrame())
            return;
        FRestoreHold = TRestoreHold::None;
        FHasRestoreBounds = false;
    }
    const QRect client = window->geometry();
    const QRect frame = client.marginsAdded(FrameMargins());
    SetWindowPosQuiet(frame.x(), ScreenHeight() - frame.y() - frame.height(), frame.width(),
                      frame.height());
    // The window manager may report a maximised size a moment before the maximised state:
    // the frame before the last one is kept for that case.
    if (FFormImpl->LastClient != client)
    {
        FFormImpl->PreviousNormal = FFormImpl->LastNormal;
        FFormImpl->LastNormal = Bounds();
        FFormImpl->LastClient = client;
    }
}

void TForm::DeliverFrameExtents()
{
    if (!Widget()->isVisible())
        return;
    const bool known = FFormImpl->MarginsKnown;
    const QMargins before = FFormImpl->Margins;
    // The window manager's announcement is the authority on the normal window's decoration.
    if (!LearnMargins())
        return;
    if (SettleFrame())
        return;
    if (known && before != FFormImpl->Margins && FFramePending == TFramePending::None)
        ApplyFrame(GetLeft(), GetBottom(), GetWidth(), GetHeight());
    else
        DeliverMove();
}

void TForm::DeliverResize()
{
    DeliverMove();
    LayoutClient();
    TControl::DeliverResize();
}

void TForm::SetBorderStyle(TBorderStyle value)
{
    FBorderStyle = value;
    ApplyFrameFlags();
    ApplyFrame(GetLeft(), GetBottom(), GetWidth(), GetHeight());
}

void TForm::SetBorderIcons(TBorderIcons value)
{
    FBorderIcons = value;
    ApplyFrameFlags();
}

void TForm::ApplyFrameFlags()
{
    QWidget* window = Widget();
    const bool wasVisible = window->isVisible();
    Qt::WindowFlags flags = (FBorderStyle == TBorderStyle::Dialog) ? Qt::Dialog : Qt::Window;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (FBorderIcons & biSystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (FBorderIcons & biMinimize)
        flags |= Qt::WindowMinimizeButtonHint;
    if ((FBorderIcons & biMaximize) && FBorderStyle == TBorderStyle::Sizeable)
        flags |= Qt::WindowMaximizeButtonHint;
    if (FBorderStyle == TBorderStyle::None)
        flags = Qt::Window | Qt::FramelessWindowHint;
    window->setWindowFlags(flags);
    if (wasVisible)
        window->show();
}

TWindowState TForm::GetWindowState() const
{
    if (!Widget()->isVisible() || FStateDeferred)
        return FPendingWindowState;
    const Qt::WindowStates states = Widget()->windowState();
    if (states & Qt::WindowMinimized)
        return TWindowState::Minimized;
    if (states & Qt::WindowMaximized)
        return TWindowState::Maximized;
    return TWindowState::Normal;
}

void TForm::SetWindowState(TWindowState value)
{
    FPendingWindowState = value;
    FStateDeferred = false;
    if (!Widget()->isVisible())
        return;
    if (value != TWindowState::Normal && IsNormal(Widget()))
    {
        // The frame given is the one it returns to, whatever the window manager reports
        // meanwhile (it may still be answering older requests): restored, it is placed there.
        ReturnToGivenFrame();
        // Asked of the window manager once it has framed the window and been asked for that
        // frame, so that its own restore rectangle is the same one.
        if (FFramePending != TFramePending::None)
        {
            FStateDeferred = true;
            return;
        }
        // Until the window manager has done it, a normal state reported meanwhile is an old one.
        FStateRequested = WindowManagerAnnouncesFrames();
    }
    switch (value)
    {
    case TWindowState::Maximized:
        Widget()->setWindowState(Qt::WindowMaximized);
        break;
    case TWindowState::Minimized:
        Widget()->setWindowState(Qt::WindowMinimized);
        break;
    default:
        Widget()->setWindowState(Qt::WindowNoState);
        break;
    }
}

TBounds TForm::GetRestoreBounds() const
{
    if (FHasRestoreBounds)
        return FRestoreBounds;
    // The form's rectangle is not followed while it is maximised or minimised: it is the
    // frame it had when it was last normal.
    return Bounds();
}

void TForm::SetRestoreBounds(int left, int bottom, int width, int height)
{
    const TWindowState state = GetWindowState();
    if (state == TWindowState::Normal)
    {
        FHasRestoreBounds = false;
        FRestoreHold = TRestoreHold::None;
        SetWindowPos(left, bottom, width, height);
        return;
    }
    FRestoreBounds = TBounds{left, bottom, width, height};
    FHasRestoreBounds = true;
    FRestoreHold = TRestoreHold::UntilRestored;
}

void TForm::ReturnToGivenFrame()
{
    if (FHasRestoreBounds)
        return;
    FRestoreBounds = Bounds();
    FHasRestoreBounds = true;
    FRestoreHold = TRestoreHold::UntilRestored;
}

void TForm::KeepRestoreBounds()
{
    if (FHasRestoreBounds)
        return;
    FRestoreBounds = Bounds();
    // Some window managers report the maximised size a moment before the maximised state:
    // a frame that filled the work area just before is not the one to return to.
    if (FillsWorkArea(Widget(), FFormImpl->LastClient, FrameMargins()) &&
        FFormImpl->PreviousNormal.Width > 0)
        FRestoreBounds = FFormImpl->PreviousNormal;
    FHasRestoreBounds = true;
    SetWindowPosQuiet(FRestoreBounds.Left, FRestoreBounds.Bottom, FRestoreBounds.Width,
                      FRestoreBounds.Height);
}

void TForm::DeliverWindowStateChange()
{
    if (!IsNormal(Widget()))
        FStateRequested = false;
    if (GetWindowState() != TWindowState::Normal || !IsNormal(Widget()))
    {
        // The window manager answered with another state: no normal frame is to come.
        FFormImpl->AskedClient = QRect();
        KeepRestoreBounds();
        // Maximised again before the held frame was shown: it is placed at the next restore.
        if (FRestoreHold == TRestoreHold::UntilPlaced)
            FRestoreHold = TRestoreHold::UntilRestored;
        return;
    }
    if (FStateRequested || FRestoreHold == TRestoreHold::UntilPlaced)
        return;
    if (FRestoreHold == TRestoreHold::UntilRestored)
    {
        // Restored to whatever frame the window manager kept: placed where it was given, once
        // the window manager has restored it.
        FRestoreHold = TRestoreHold::UntilPlaced;
        SetWindowPosQuiet(FRestoreBounds.Left, FRestoreBounds.Bottom, FRestoreBounds.Width,
                          FRestoreBounds.Height);
        FFramePending = TFramePending::Frame;
        SettleFrame();
        return;
    }
    FHasRestoreBounds = false;
}

bool TForm::ShowsHeldFrame() const
{
    // Where it was asked for: a report of the same size elsewhere can be an older one. The
    // window manager keeps it no smaller than the form allows.
    const QMargins margins = FrameMargins();
    const QWidget* window = Widget();
    const TBounds& held = FRestoreBounds;
    const QRect client(held.Left + margins.left(),
                       ScreenHeight() - held.Bottom - held.Height + margins.top(),
                       held.Width - margins.left() - margins.right(),
                       held.Height - margins.top() - margins.bottom());
    return window->geometry() ==
           QRect(client.topLeft(), client.size().expandedTo(window->minimumSize()));
}

void TForm::SetMinTrackWidth(int value)
{
    FMinTrackWidth = value;
    ApplyFrame(GetLeft(), GetBottom(), GetWidth(), GetHeight());
}

void TForm::SetMinTrackHeight(int value)
{
    FMinTrackHeight = value;
    ApplyFrame(GetLeft(), GetBottom(), GetWidth(), GetHeight());
}

void TForm::SetMenu(TMainMenu* menu)
{
    // The menu bar takes its room above the client area, which keeps its size.
    const int clientHeight = GetClientHeight();
    if (FFormImpl->MenuBar)
        FFormImpl->MenuBar->setParent(nullptr);
    if (FMenu)
        RemoveFreeNotification(FMenu);
    FMenu = menu;
    if (menu)
        FreeNotification(menu);
    if (!menu)
        FMenuComponent = nullptr;
    FFormImpl->MenuBar = menu ? MenuBarOf(menu) : nullptr;
    if (FFormImpl->MenuBar)
    {
        FFormImpl->MenuBar->setParent(Widget());
        FFormImpl->MenuBar->show();
    }
    const TFramePending pending = FFramePending;
    SetClientHeight(clientHeight);
    FFramePending = pending;
}

void TForm::Notification(TComponent* AComponent, TOperation Operation)
{
    TControl::Notification(AComponent, Operation);
    if (Operation == TOperation::Remove && AComponent == FMenu)
    {
        FMenu = nullptr;
        FMenuComponent = nullptr;
        FFormImpl->MenuBar = nullptr;
        LayoutClient();
    }
}

void TForm::SetIconData(const std::string& bytes)
{
    FIconData = bytes;
}

void TForm::SetDefaultButton(TControl* button)
{
    if (button == FDefaultButton)
        return;
    // The default frame follows the role, whoever assigns it.
    if (auto* previous = dynamic_cast<TButton*>(FDefaultButton))
        previous->ShowAsDefault(false);
    FDefaultButton = button;
    if (auto* next = dynamic_cast<TButton*>(button))
        next->ShowAsDefault(true);
}

void TForm::SetCancelButton(TControl* button)
{
    FCancelButton = button;
}

TControl* TForm::GetActiveControl() const
{
    if (Widget()->isVisible())
        if (TControl* control = ControlOfWidget(QApplication::focusWidget()))
            if (control->ParentForm() == this)
                return control;
    return FActiveControl;
}

void TForm::SetActiveControl(TControl* control)
{
    FActiveControl = control;
    if (control && Widget()->isVisible())
        control->Widget()->setFocus(Qt::OtherFocusReason);
}

void TForm::CentreFrame()
{
    const TBounds& area = FFormImpl->CentreArea;
    const int width = GetWidth();
    const int height = GetHeight();
    int left = area.Left + (area.Width - width) / 2;
    int bottom = area.Bottom + (area.Height - height) / 2;
    // Over a window near the screen's edge the frame stays on the screen.
    const int screenWidth = Screen ? Screen->GetWidth() : 1024;
    left = std::max(0, std::min(left, screenWidth - width));
    bottom = std::max(0, std::min(bottom, ScreenHeight() - height));
    ApplyFrame(left, bottom, width, height);
}

void TForm::CentreOver(const TBounds& area)
{
    FFormImpl->CentreArea = area;
    CentreFrame();
    if (!NoteMargins())
        FFramePending = FFramePending == TFramePending::Frame ? TFramePending::FrameCentre
                                                             : TFramePending::Centre;
}

const TForm* TForm::FormInUse() const
{
    // The active window when it is one of the program's forms, else the main form.
    const auto formOf = [this](QWidget* window) -> const TForm*
    {
        if (!window || window == Widget() || !window->isVisible())
            return nullptr;
        return dynamic_cast<TForm*>(ControlOfWidget(window));
    };
    const TForm* form = formOf(QApplication::activeWindow());
    if (!form && Application && Application->GetMainForm())
        form = formOf(Application->GetMainForm()->Widget());
    return form;
}

TBounds TForm::FrameOnScreen() const
{
    const QWidget* window = Widget();
    QRect frame = window->geometry();
    if (IsNormal(window))
        frame = frame.marginsAdded(FrameMargins());
    return TBounds{frame.x(), ScreenHeight() - frame.y() - frame.height(), frame.width(),
                   frame.height()};
}

bool TForm::PlacementSettled() const
{
    return FFramePending == TFramePending::None && !FStateDeferred && !FStateRequested &&
           !FFormImpl->AskedClient.isValid() &&
           (FFormImpl->MarginsKnown || !WindowManagerAnnouncesFrames());
}

void TForm::RecentreFormsOverThis()
{
    const bool settled = PlacementSettled();
    for (QWidget* window : QApplication::topLevelWidgets())
    {
        auto* form = dynamic_cast<TForm*>(ControlOfWidget(window));
        if (!form || form == this || form->FFormImpl->CentredOver != Widget())
            continue;
        if (window->isVisible())
            form->CentreOver(FrameOnScreen());
        if (settled || !window->isVisible())
            form->FFormImpl->CentredOver = nullptr;
    }
}

void TForm::PrepareFirstShow()
{
    if (FSetUp)
        return;
    CreateWnd();
    const std::string& iconBytes =
        (Application && !Application->GetProgramIcon().empty()) ? Application->GetProgramIcon()
                                                                : FIconData;
    if (!iconBytes.empty())
    {
        QPixmap pixmap;
        if (pixmap.loadFromData(reinterpret_cast<const uchar*>(iconBytes.data()),
                                static_cast<uint>(iconBytes.size())))
            Widget()->setWindowIcon(QIcon(pixmap));
    }
    SetupShow();
    if (FPosition == TPosition::ScreenCenter)
        CentreOver(ScreenArea());
    ApplyTabOrder(this);
    FSetUp = true;
}

void TForm::SetupShow()
{
    TControl::SetupShow();
    if (OnSetupShow)
        OnSetupShow(this);
}

void TForm::SetVisible(bool value)
{
    QWidget* window = Widget();
    if (value)
    {
        PrepareFirstShow();
        // The platform's own placement: over the window the user works in, each time; over
        // where the window manager puts it, when it has not placed it yet (a box at start-up).
        if (FPosition == TPosition::Default && !window->isVisible())
        {
            const TForm* over = FormInUse();
            CentreOver(over ? over->FrameOnScreen() : ScreenArea());
            FFormImpl->CentredOver = over && !over->PlacementSettled() ? over->Widget() : nullptr;
        }
        TControl::SetVisible(true);
        if (FPendingWindowState != TWindowState::Normal && !window->isVisible())
            ReturnToGivenFrame();
        if (FPendingWindowState == TWindowState::Maximized)
            window->showMaximized();
        else if (FPendingWindowState == TWindowState::Minimized)
            window->showMinimized();
        else
            window->show();
        SettleFrame();
        window->raise();
        window->activateWindow();
        if (FActiveControl)
            FActiveControl->Widget()->setFocus(Qt::OtherFocusReason);
        if (OnShow)
            OnShow(this);
    }
    else
    {
        TControl::SetVisible(false);
        if (window->isVisible())
        {
            window->hide();
            if (OnHide)
                OnHide(this);
        }
    }
}

void TForm::Activate()
{
    Widget()->raise();
    Widget()->activateWindow();
}

bool TForm::IsActive() const
{
    return Widget()->isActiveWindow();
}

bool TForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::Close()
{
    if (FClosing)
        return;
    FClosing = true;
    const TScopeExit reset([this] { FClosing = false; });

    if (!CloseQuery())
        return;
    TCloseAction action = TCloseAction::Hide;
    if (OnClose)
        OnClose(this, action);
    if (action == TCloseAction::None)
        return;
    if (FModalLoop)
    {
        if (FModalResult == mrNone)
            FModalResult = mrCancel;
        FModalLoop->Loop.quit();
        return;
    }
    if (action == TCloseAction::Minimize)
    {
        SetWindowState(TWindowState::Minimized);
        return;
    }
    SetVisible(false);
    if (Application && Application->GetMainForm() == this)
        Application->Terminate();
}

void TForm::DeliverCloseRequest(bool& accept)
{
    Close();
    accept = false;
}

void TForm::DeliverActivate()
{
    if (OnActivate)
        OnActivate(this);
}

void TForm::DeliverDeactivate()
{
    if (OnDeactivate)
        OnDeactivate(this);
}

bool TForm::DeliverKey(int key, TShiftState shift)
{
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(shift & (ssCtrl | ssAlt)))
    {
        if (auto* button = qobject_cast<QPushButton*>(Widget()->focusWidget()))
            if (button->isVisible() && button->isEnabled())
            {
                button->click();
                return true;
            }
        if (FDefaultButton && FDefaultButton->GetEnabled() && FDefaultButton->Showing())
        {
            FDefaultButton->Click();
            return true;
        }
        return false;
    }
    if (key == Qt::Key_Escape && shift == 0)
    {
        if (FCancelButton && FCancelButton->GetEnabled() && FCancelButton->Showing())
        {
            FCancelButton->Click();
            return true;
        }
        return false;
    }
    if (key == Qt::Key_F1 && shift == 0 && Application)
    {
        if (FHelpContext != 0)
            Application->HelpContext(FHelpContext);
        else
            Application->HelpContents();
        return true;
    }
    return false;
}

TModalResult TForm::ShowModal()
{
    if (FModalLoop)
        throw Exception("Cannot make a visible window modal");
    FModalResult = mrNone;
    QWidget* window = Widget();
    // The window the user came from gets the focus back when the dialog ends.
    QPointer<QWidget> previous = QApplication::activeWindow();
    const bool wasVisible = window->isVisible();
    if (wasVisible)
        window->hide();
    window->setWindowModality(Qt::ApplicationModal);
    TModalLoop modal;
    FModalLoop = &modal;
    if (Application)
        Application->EnterModal();
    const TScopeExit leave(
        [this, &modal]
        {
            if (!modal.FormGone)
                FModalLoop = nullptr;
            if (Application)
                Application->LeaveModal();
        });
    SetVisible(true);
    if (!modal.FormGone && FModalResult == mrNone)
        modal.Loop.exec(QEventLoop::DialogExec);
    if (modal.FormGone)
        return modal.Result;
    SetVisible(false);
    window->setWindowModality(Qt::NonModal);
    if (previous && previous != window && previous->isVisible())
        previous->activateWindow();
    return FModalResult;
}

void TForm::SetModalResult(TModalResult value)
{
    FModalResult = value;
    if (value != mrNone && FModalLoop)
        FModalLoop->Loop.quit();
}

void TForm::LoadAndCreate(const std::string& resourceName)
{
    LoadFormResource(*this, resourceName);
    if (OnCreate)
        OnCreate(this);
}

void TForm::OwnFrame(TForm* other)
{
    QWidget* window = other->Widget();
    const bool wasVisible = window->isVisible();
    window->setParent(Widget(), window->windowFlags() | Qt::Window);
    if (wasVisible)
        window->show();
}

TDialog::TDialog(TComponent* AOwner) : TForm(AOwner)
{
    SetPosition(TPosition::Default);
    SetBorderStyle(TBorderStyle::Dialog);
    SetBorderIcons(biSystemMenu);
    SetColor(clDlgWindow);
}

bool TDialog::Execute()
{
    const TModalResult result = ShowModal();
    return result == mrOK || result == mrYes;
}

const TClassInfo& TForm::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TForm>("TForm", &TControl::ClassInfo())
            .Property("Caption", &TForm::GetCaption, &TForm::SetCaption)
            .Property("ClientWidth", &TForm::GetClientWidth, &TForm::SetClientWidth)
            .Property("ClientHeight", &TForm::GetClientHeight, &TForm::SetClientHeight)
            .EnumProperty("BorderStyle", &TForm::GetBorderStyle, &TForm::SetBorderStyle,
                          {{"bsNone", TBorderStyle::None},
                           {"bsSingle", TBorderStyle::Single},
                           {"bsSizeable", TBorderStyle::Sizeable},
                           {"bsDialog", TBorderStyle::Dialog}})
            .CustomProperty(
                "BorderIcons",
                [](TComponent* c, const TResourceValue& v, TResourceContext&)
                {
                    if (v.Kind != TResourceValue::TKind::List)
                        throw Exception("Expected a list such as ('biSystemMenu')");
                    TBorderIcons icons = 0;
                    for (const std::string& name : v.List)
                    {
                        if (name == "biSystemMenu")
                            icons |= biSystemMenu;
                        else if (name == "biMinimize")
                            icons |= biMinimize;
                        else if (name == "biMaximize")
                            icons |= biMaximize;
                        else
                            throw Exception("Unknown border icon " + name);
                    }
                    static_cast<TForm*>(c)->SetBorderIcons(icons);
                },
                [](TComponent* c) -> std::optional<TResourceValue>
                {
                    const TBorderIcons icons = static_cast<TForm*>(c)->GetBorderIcons();
                    std::vector<std::string> names;
                    if (icons & biSystemMenu)
                        names.push_back("biSystemMenu");
                    if (icons & biMinimize)
                        names.push_back("biMinimize");
                    if (icons & biMaximize)
                        names.push_back("biMaximize");
                    return TResourceValue::OfList(names);
                })
            .EnumProperty("Position", &TForm::GetPosition, &TForm::SetPosition,
                          {{"poDesigned", TPosition::Designed},
                           {"poDefault", TPosition::Default},
                           {"poScreenCenter", TPosition::ScreenCenter}})
            .EnumProperty("WindowState", &TForm::GetWindowState, &TForm::SetWindowState,
                          {{"wsNormal", TWindowState::Normal},
                           {"wsMinimized", TWindowState::Minimized},
                           {"wsMaximized", TWindowState::Maximized}})
            .Property("MinTrackWidth", &TForm::GetMinTrackWidth, &TForm::SetMinTrackWidth)
            .Property("MinTrackHeight", &TForm::GetMinTrackHeight, &TForm::SetMinTrackHeight)
            .Property("HelpContext", &TForm::GetHelpContext, &TForm::SetHelpContext)
            .ReferenceProperty("Menu", &TForm::GetMenuComponent, &TForm::SetMenuComponent)
            .CustomProperty(
                "Icon",
                [](TComponent* c, const TResourceValue& v, TResourceContext&)
                {
                    if (v.Kind != TResourceValue::TKind::Binary)
                        throw Exception("Expected image data in braces");
                    static_cast<TForm*>(c)->SetIconData(v.Text);
                },
                [](TComponent* c) -> std::optional<TResourceValue>
                {
                    const std::string& bytes = static_cast<TForm*>(c)->GetIconData();
                    if (bytes.empty())
                        return std::nullopt;
                    return TResourceValue::OfBinary(bytes);
                })
            .Event("OnCreate", &TForm::OnCreate)
            .Event("OnSetupShow", &TForm::OnSetupShow)
            .Event("OnShow", &TForm::OnShow)
            .Event("OnHide", &TForm::OnHide)
            .Event("OnActivate", &TForm::OnActivate)
            .Event("OnDeactivate", &TForm::OnDeactivate)
            .Event("OnCloseQuery", &TForm::OnCloseQuery)
            .Event("OnClose", &TForm::OnClose);
    return info;
}

const TClassInfo& TDialog::ClassInfo()
{
    static const TClassInfo info = TClassInfo::Describe<TDialog>("TDialog", &TForm::ClassInfo());
    return info;
}

TComponent* TForm::GetMenuComponent() const
{
    return FMenuComponent;
}

void TForm::SetMenuComponent(TComponent* menu)
{
    TMainMenu* mainMenu = menu ? MainMenuOf(menu) : nullptr;
    if (menu && !mainMenu)
        throw Exception(menu->GetName() + " is not a main menu");
    FMenuComponent = menu;
    SetMenu(mainMenu);
}
