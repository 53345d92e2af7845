#pragma once
// The application object: creates the registered forms, runs the message loop until the
// main form has closed, reports exceptions that reach the loop, and holds the current
// hint and the help connection.

#include "TComponent.h"
#include "TForm.h"

#include <functional>
#include <string>
#include <vector>

class THelpWindow;

class TApplication : public TComponent
{
public:
    TApplication();
    ~TApplication() override;

    // Creates the main form (its OnCreate runs at the end of its creation).
    void CreateMainForm();
    // Creates the other registered forms in registration order, connects help when a
    // help file is set, shows the main form and handles messages until it has closed.
    void Run();
    // The steps of Run before its loop: the other forms, help, the main form shown.
    void CreateForms();
    void ShowMainForm();
    // Ends the message loop.
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Handles every pending event, then returns.
    void ProcessMessages();
    // Runs the call after the current event has been handled completely (and after what was
    // posted before it), reporting any exception that escapes it.
    void QueueAsyncCall(std::function<void()> call);

    TForm* GetMainForm() const { return FMainForm; }
    void SetMainForm(TForm* form) { FMainForm = form; }

    // An exception that reached the loop: shown in an error box, and the loop goes on.
    void HandleException(const std::exception& error);
    // Runs a handler, reporting any exception that escapes it, of whatever type.
    void SafeCall(const std::function<void()>& handler);

    // The current hint (of the highlighted menu item); OnHint fires when it changes.
    const std::string& GetHint() const { return FHint; }
    void SetHint(const std::string& value);
    TNotifyEvent OnHint;

    // Help: a file of HTML whose panels are anchors named by their context number.
    const std::string& GetHelpFile() const { return FHelpFile; }
    void SetHelpFile(const std::string& value) { FHelpFile = value; }
    const std::string& GetHelpTitle() const { return FHelpTitle; }
    void SetHelpTitle(const std::string& value) { FHelpTitle = value; }
    // Without a connected help file these do nothing.
    void HelpContents();
    void HelpContext(int context);
    bool HelpConnected() const { return FHelpWindow != nullptr; }

    const std::string& GetTitle() const { return FTitle; }
    void SetTitle(const std::string& value) { FTitle = value; }

    // The picture every frame of the program shows (image file bytes); empty: each form's
    // own.
    const std::string& GetProgramIcon() const { return FProgramIcon; }
    void SetProgramIcon(const std::string& bytes) { FProgramIcon = bytes; }

    // A modal form is running its loop (a modal form of the program is open).
    int ModalLevel() const { return FModalLevel; }
    void EnterModal() { ++FModalLevel; }
    void LeaveModal();
    // Fires after the event in which the last open modal dialog closed, unless another one
    // has opened by then.
    TNotifyEvent OnModalEnd;

    // Opens the help file set; says so in a box when it cannot be read.
    void ConnectHelp();

private:
    void ShowNoHelp();

    TForm* FMainForm = nullptr;
    bool FTerminated = false;
    std::string FHint;
    std::string FHelpFile;
    std::string FHelpTitle;
    THelpWindow* FHelpWindow = nullptr;
    std::string FTitle;
    std::string FProgramIcon;
    int FModalLevel = 0;
    void* FLoop = nullptr;
};

// The designed forms registered for automatic creation, in registration order.
struct TAutoCreateForm
{
    std::function<TForm*(TComponent* owner)> Create;
    bool IsMainForm;
};
std::vector<TAutoCreateForm>& AutoCreateForms();

// Registers a designed form for automatic creation into its form variable. The main form is
// named here: the application creates it first, the others when it runs.
template <class T>
void AutoCreateForm(T*& variable, const std::string& resourceName, bool isMainForm = false)
{
    AutoCreateForms().push_back(TAutoCreateForm{
        [&variable, resourceName](TComponent* owner) -> TForm*
        {
            T* form = new T(owner);
            variable = form;
            form->LoadAndCreate(resourceName);
            return form;
        },
        isMainForm});
}

// The one application object (created by the main program after every unit's set-up).
extern TApplication* Application;

// Runs an event handler under the application's SafeCall, so that an exception escaping it is
// shown and the loop goes on; before the application exists, runs it plainly.
void Guarded(const std::function<void()>& handler);
