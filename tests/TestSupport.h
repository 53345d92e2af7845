#pragma once
// Helpers shared by the tests of every library.

#include <optional>
#include <string>
#include <sys/types.h>

// A text as a readable quoted literal for test listings: control and non-ASCII bytes,
// quotes and backslashes as \xNN.
std::string Escaped(const std::string& text);

// A new, empty directory under the system's temporary directory.
std::string MakeTemporaryDirectory(const std::string& prefix);

// The whole content of a file, or throws.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// The file system of directory lets a file have a second name (vfat, for one, does not).
bool HardLinksWork(const std::string& directory);

// Sets (or, with no value, unsets) an environment variable for as long as the object lives,
// then puts back what was there.
class TEnvironmentVariable
{
public:
    TEnvironmentVariable(std::string name, const std::optional<std::string>& value);
    ~TEnvironmentVariable();
    TEnvironmentVariable(const TEnvironmentVariable&) = delete;
    TEnvironmentVariable& operator=(const TEnvironmentVariable&) = delete;

private:
    std::string FName;
    std::optional<std::string> FOld;
};

// A scratch directory for one test, removed when the object goes.
class TTemporaryDirectory
{
public:
    TTemporaryDirectory();
    ~TTemporaryDirectory();
    const std::string& Path() const { return FPath; }
    std::string File(const std::string& name) const { return FPath + "/" + name; }

private:
    std::string FPath;
};

// For the test mains: HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR and the current directory point
// at a fresh temporary directory and the variables the program reads are unset, so that no
// test sees the real user's files; the directory goes with the object.
class TTestHome
{
public:
    TTestHome();
    ~TTestHome();
    TTestHome(const TTestHome&) = delete;
    TTestHome& operator=(const TTestHome&) = delete;
    // False when the directory could not be made the current one.
    bool Entered() const { return FEntered; }

private:
    std::string FPath;
    bool FEntered = false;
};

#include "Types.h"

// Makes a directory the current one while the object lives, then returns to the one before.
class TCurrentDirectory
{
public:
    explicit TCurrentDirectory(const std::string& path);
    ~TCurrentDirectory();
    TCurrentDirectory(const TCurrentDirectory&) = delete;
    TCurrentDirectory& operator=(const TCurrentDirectory&) = delete;

private:
    std::string FOld;
};

#include <functional>

class QTextBrowser;
class TControl;
class TForm;

// A lower limit of the editing control's text while the object lives, so that what happens
// at the limit can be tried with a short text.
class TTextLimitFor
{
public:
    explicit TTextLimitFor(size_t bytes);
    ~TTextLimitFor();
    TTextLimitFor(const TTextLimitFor&) = delete;
    TTextLimitFor& operator=(const TTextLimitFor&) = delete;
};

// Runs action as soon as the running loop (a modal form's, say) gets to it.
void QueueAction(std::function<void()> action);
// Runs action once the loop runs with a modal form up, handing it that form; gives up after
// a few seconds (the test then fails on what it expected).
void WhenModalFormShows(std::function<void(TForm* form)> action);
// The form of the modal window now shown, or nullptr.
TForm* ActiveModalForm();
// A key press and release sent to the control's window, as a user would type it:
// "Esc", "Enter", "Tab", "F1".."F12", "Insert", "Delete", "Backspace", "PageUp", "PageDown",
// "Home", "End", "Left", "Right", "Up", "Down", or a single character; modifiers in front:
// "Ctrl+A", "Shift+Insert", "Alt+F4".
void SendKey(TControl* control, const std::string& key);
// Mouse input at (x, y) in the control's coordinates (from its lower-left corner), sent as the
// window system sends it: to the top-level window, so that capture, enter and leave, and the
// buttons held behave as they do for a user. MouseDoubleClick is a press, a release, a
// double click and a release.
void MousePress(TControl* control, int x, int y, TMouseButton button = TMouseButton::Left,
                TShiftState shift = 0);
void MouseRelease(TControl* control, int x, int y, TMouseButton button = TMouseButton::Left,
                  TShiftState shift = 0);
void MouseMove(TControl* control, int x, int y);
// The pointer leaves the program's windows (a move brings it back in).
void MouseLeaveWindows();
// Asks for the control's hint as the pointer resting over it at (x, y) does; the hint on
// show now, or empty with none.
void RestPointer(TControl* control, int x, int y);
std::string ShownHint();
// A small help file, connected to the application while the object lives, so that a help
// command shows a help window instead of the box that says there is no help.
class TTestHelp
{
public:
    TTestHelp();
    ~TTestHelp();

private:
    TTemporaryDirectory FDirectory;
};
// The first line of text at the top of a text browser's view (the help window's, say),
// without the invisible characters that hold empty anchors.
std::string TopTextLine(QTextBrowser* browser);
void MouseDoubleClick(TControl* control, int x, int y, TMouseButton button = TMouseButton::Left);
// Lets every pending event run.
void ProcessPendingEvents();

// A process of its own that holds an exclusive lock on a file until it is let go.
class TLockHolder
{
public:
    explicit TLockHolder(const std::string& fileName);
    ~TLockHolder();
    TLockHolder(const TLockHolder&) = delete;
    TLockHolder& operator=(const TLockHolder&) = delete;
    bool Locked() const { return FLocked; }

private:
    pid_t FChild = -1;
    int FRelease[2] = {-1, -1};
    bool FLocked = false;
};
