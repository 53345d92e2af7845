#pragma once
// Driving the document commands as a user would: the system file dialogs answered by typing
// a name, message boxes read and answered, buttons of the dialogs pressed.

#include <functional>
#include <string>
#include <sys/types.h>

class TForm;

// Brings the main window forward again, as the window system does when a dialog closes,
// so that the next test's keys and shortcuts reach it.
void ReactivateMainWindow();

// Lets the toolkit's worker threads finish and go, so that a child forked next, which has
// none of them, does not wait for one of them forever (the painter hands large fills to
// them). Call right before forking a child that shows windows.
void ReadyForFork();

// What the next file dialog showed.
struct TFileDialogSeen
{
    bool Shown = false;
    std::string Title;
    // The directory it started in, absolute.
    std::string Directory;
    // The text of its name field when it came up.
    std::string ProposedName;
    std::string Filter;
};

// Answers the next system file dialog from inside its loop: records what it shows into
// seen (which must outlive the dialog), then types name and presses Enter; an empty name
// cancels the dialog with Esc.
void AnswerFileDialog(const std::string& name, TFileDialogSeen* seen = nullptr);

// What the next message box showed.
struct TMessageBoxSeen
{
    bool Shown = false;
    std::string Caption;
    std::string Text;
    // 0 information, 1 question, 2 error, 3 warning.
    int IconKind = -1;
};

// Answers the next message box with OK (or Cancel), recording what it showed into seen
// (which must outlive the box).
void AnswerMessageBox(TMessageBoxSeen& seen, bool ok = true);

// Presses the named button of the designed form formName once it is shown modally; an
// empty button name closes the form from its frame instead.
void PressButtonWhenShown(const std::string& formName, const std::string& buttonName);

// Runs action once a modal form of that name is up (a message box is "MessageForm"); fails
// the test and closes whatever is modal when none comes within a few seconds.
void WhenFormShows(const std::string& formName, std::function<void(TForm* form)> action);

// Answers the box in which the application reports an exception that reached it, recording
// its text (both must outlive the box); fails the test when none comes within ten seconds.
void AnswerExceptionBox(bool& shown, std::string& text);
