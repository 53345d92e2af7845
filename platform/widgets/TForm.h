#pragma once
// Forms: top-level windows with a frame, an optional main menu and a client area, shown
// modeless or modal. Designed forms are loaded from their form resource by
// TApplication::CreateForm (or TForm::Load) after construction, then OnCreate fires.

#include "TControl.h"

#include <string>

class TMainMenu;
class QMargins;
struct TFormImpl;
struct TModalLoop;

class TForm : public TControl
{
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    static const class TClassInfo& ClassInfo();

    const std::string& GetCaption() const { return FCaption; }
    void SetCaption(const std::string& value);

    // Outer (frame) size and position, from the screen's lower-left corner; the client
    // area (below the menu bar) lies inside.
    void SetWindowPos(int left, int bottom, int width, int height) override;
    int GetClientWidth() const override;
    int GetClientHeight() const override;
    void SetClientWidth(int value) override;
    void SetClientHeight(int value) override;

    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    TBorderIcons GetBorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons value);
    TPosition GetPosition() const { return FPosition; }
    void SetPosition(TPosition value) { FPosition = value; }
    TWindowState GetWindowState() const;
    void SetWindowState(TWindowState value);
    // The rectangle a minimised or maximised form returns to when restored (the window
    // system's normal-state geometry); the form's own while it is normal.
    TBounds GetRestoreBounds() const;
    // Sets it: applied at once to a normal form, and when a maximised or minimised one is
    // restored.
    void SetRestoreBounds(int left, int bottom, int width, int height);
    int GetMinTrackWidth() const { return FMinTrackWidth; }
    void SetMinTrackWidth(int value);
    int GetMinTrackHeight() const { return FMinTrackHeight; }
    void SetMinTrackHeight(int value);
    int GetHelpContext() const { return FHelpContext; }
    void SetHelpContext(int value) { FHelpContext = value; }

    TMainMenu* GetMenu() const { return FMenu; }
    void SetMenu(TMainMenu* menu);
    // The same, for the form reader (a main menu or nothing).
    TComponent* GetMenuComponent() const;
    void SetMenuComponent(TComponent* menu);

    // The form's own icon, as image file bytes (PNG, ICO, ...).
    const std::string& GetIconData() const { return FIconData; }
    void SetIconData(const std::string& bytes);

    // Enter presses the default button; Esc the cancel button.
    TControl* GetDefaultButton() const { return FDefaultButton; }
    void SetDefaultButton(TControl* button);
    TControl* GetCancelButton() const { return FCancelButton; }
    void SetCancelButton(TControl* button);

    // The control that has (or gets, when the form is next shown) the focus.
    TControl* GetActiveControl() const;
    void SetActiveControl(TControl* control);

    // Shows the form without a nested loop.
    void SetVisible(bool value) override;
    // Brings the form forward and gives it the input focus.
    void Activate();
    bool IsActive() const;
    // Every close request: OnCloseQuery (CanClose true on entry), then OnClose. A modal
    // form ends its loop with mrCancel unless a result was set; the main form ends the
    // application's loop; any other form is hidden.
    void Close();

    // Shows the form modal, runs a nested loop, hides it and answers the result.
    virtual TModalResult ShowModal();
    TModalResult GetModalResult() const { return FModalResult; }
    // Setting a result other than mrNone ends a running modal loop.
    void SetModalResult(TModalResult value);
    bool InModalLoop() const { return FModalLoop != nullptr; }

    // Loads the designed resource of this form (by the form's name, else its class name
    // without the leading T) and fires OnCreate.
    void LoadAndCreate(const std::string& resourceName);

    // Makes another form's frame owned by this one's: it stays above and hides with it.
    void OwnFrame(TForm* other);

    TNotifyEvent OnCreate;
    TNotifyEvent OnSetupShow;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseQueryEvent OnCloseQuery;
    TCloseEvent OnClose;

    QWidget* ClientWidget() const override;
    void PlaceWidget() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void SetupShow() override;

    // Entry points for the platform's event filter.
    void DeliverResize() override;
    void DeliverMove();
    // The window manager announced the frame's decoration.
    void DeliverFrameExtents();
    void DeliverCloseRequest(bool& accept);
    void DeliverActivate();
    void DeliverWindowStateChange();
    void DeliverDeactivate();
    bool DeliverKey(int key, TShiftState shift);
    // The client area's size changed.
    void LayoutClient();

protected:
    virtual bool CloseQuery();
    // True once the form has been set up for showing.
    bool SetUp() const { return FSetUp; }

private:
    friend struct TFormImpl;
    void ApplyFrameFlags();
    void ApplyFrame(int left, int bottom, int width, int height);
    // Re-applies a frame geometry given before the decoration was known; true when it did.
    bool SettleFrame();
    // True when the window manager's decoration of the normal window is known, learning it
    // now if it was not; LearnMargins reads it again.
    bool NoteMargins();
    bool LearnMargins();
    QMargins FrameMargins() const;
    TBounds Bounds() const;
    // Carries out a maximise or minimise that waited for the frame.
    void RunDeferredState();
    // Keeps the normal frame as the rectangle a maximised or minimised form returns to.
    void KeepRestoreBounds();
    // The same for a frame the program gave: placed there again once restored, wherever the
    // window manager puts it.
    void ReturnToGivenFrame();
    // True when the window manager shows the normal window at the held restore frame.
    bool ShowsHeldFrame() const;
    void PrepareFirstShow();
    // Centres the frame over an area of the screen, again once the decoration is known.
    void CentreOver(const TBounds& area);
    void CentreFrame();
    // The program's form the user works in, if any.
    const TForm* FormInUse() const;
    // The frame where the window system shows it, from the screen's lower-left corner.
    TBounds FrameOnScreen() const;
    // True when the window manager has placed the form as it was last asked to.
    bool PlacementSettled() const;
    // Centres again the forms centred over this one before its placement had settled.
    void RecentreFormsOverThis();

    std::string FCaption;
    TBorderStyle FBorderStyle = TBorderStyle::Sizeable;
    TBorderIcons FBorderIcons = biSystemMenu | biMinimize | biMaximize;
    TPosition FPosition = TPosition::Designed;
    TWindowState FPendingWindowState = TWindowState::Normal;
    int FMinTrackWidth = 0;
    int FMinTrackHeight = 0;
    int FHelpContext = 0;
    TMainMenu* FMenu = nullptr;
    TComponent* FMenuComponent = nullptr;
    std::string FIconData;
    TControl* FDefaultButton = nullptr;
    TControl* FCancelButton = nullptr;
    TControl* FActiveControl = nullptr;
    TModalResult FModalResult = mrNone;
    // The loop of a ShowModal under way, told when the form goes before it ends.
    TModalLoop* FModalLoop = nullptr;
    bool FSetUp = false;
    bool FHasRestoreBounds = false;
    // A restore rectangle the program gave, which the window manager may not know of: held
    // until the window is restored, then until the window manager shows it there (reports of
    // other frames meanwhile answer older requests, or a restore of its own that it undoes).
    enum class TRestoreHold
    {
        None,
        UntilRestored,
        UntilPlaced
    };
    TRestoreHold FRestoreHold = TRestoreHold::None;
    // A maximise or minimise waits for the frame to be placed; one is asked of the window
    // manager and not done yet.
    bool FStateDeferred = false;
    bool FStateRequested = false;
    // What waits for the window manager's decoration to be known: the frame rectangle
    // given, the centring of the frame around the client area, or the centring of the frame
    // whose size was given.
    enum class TFramePending
    {
        None,
        Frame,
        Centre,
        FrameCentre
    };
    static TFramePending ClientSized(TFramePending pending);
    TFramePending FFramePending = TFramePending::None;
    TBounds FRestoreBounds;
    bool FClosing = false;
    std::unique_ptr<TFormImpl> FFormImpl;
};

// A form with a dialog frame, a system menu only and the dialog background colour.
class TDialog : public TForm
{
public:
    explicit TDialog(TComponent* AOwner);
    static const class TClassInfo& ClassInfo();
    // Shows it modal: true for OK or Yes.
    bool Execute();
};
