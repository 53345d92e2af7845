#include "MainFormFixture.h"

#include "CustomMemo.h"
#include "EditorStartup.h"
#include "FindFormUnit.h"
#include "ReplaceFormUnit.h"
#include "TApplication.h"
#include "TStatusBar.h"
#include "TestSupport.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <optional>
#include <string>
#include <unistd.h>

namespace
{
// The window's options that a test may change and that hold no control of their own: the
// same names on the window and on its copy below, so that one list copies both ways.
template <class To, class From> void CopyPlainOptions(To& to, const From& from)
{
    to.LastDirectory = from.LastDirectory;
    to.FindText = from.FindText;
    to.FindCaseSensitive = from.FindCaseSensitive;
    to.FindFromTop = from.FindFromTop;
    to.ReplaceText = from.ReplaceText;
    to.PrintHeader = from.PrintHeader;
    to.AutosaveType = from.AutosaveType;
    to.AutosaveMinutes = from.AutosaveMinutes;
    to.AutosaveChanges = from.AutosaveChanges;
    to.RequireManualSave = from.RequireManualSave;
    to.WarnLargeFiles = from.WarnLargeFiles;
    to.TextColor = from.TextColor;
    to.BackgroundColor = from.BackgroundColor;
}

// What the window, its options and the settings file were once the program had started;
// every test starts from it, whatever the tests before it changed.
struct TStartState
{
    TBounds Bounds;
    TWindowState WindowState = TWindowState::Normal;
    PFont EditorFont;
    bool WordWrap = false;
    bool F3Exits = false;
    std::string LastDirectory, FindText, ReplaceText;
    bool FindCaseSensitive = false, FindFromTop = false, PrintHeader = false;
    std::int32_t AutosaveType = 0, AutosaveMinutes = 0, AutosaveChanges = 0;
    bool RequireManualSave = false, WarnLargeFiles = false;
    TColor TextColor = 0, BackgroundColor = 0;
    std::string SettingsFile;
    std::optional<std::string> Settings;
};
TStartState StartState;

std::optional<std::string> FileBytes(const std::string& path)
{
    if (access(path.c_str(), F_OK) != 0)
        return std::nullopt;
    return ReadFileBytes(path);
}

void TakeStartState()
{
    TMainForm& w = *MainForm;
    StartState.Bounds = {w.GetLeft(), w.GetBottom(), w.GetWidth(), w.GetHeight()};
    StartState.WindowState = w.GetWindowState();
    StartState.EditorFont = w.EditorFont ? w.EditorFont->Copy() : nullptr;
    StartState.WordWrap = w.WordWrap;
    StartState.F3Exits = w.F3Exits;
    CopyPlainOptions(StartState, w);
    StartState.SettingsFile = GetSettingsFilePath("qe.ini");
    StartState.Settings = FileBytes(StartState.SettingsFile);
}

void RestoreStartState()
{
    const TStartState& s = StartState;
    TMainForm& w = *MainForm;
    for (TForm* form : {static_cast<TForm*>(FindForm), static_cast<TForm*>(ReplaceForm)})
        if (form && form->Showing())
            form->Hide();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QStringLiteral("qeHelpWindow"))
            window->hide();
    // A closed dialog keeps the control that last had the focus, and takes it again at its
    // next show (Enter then presses a focused Cancel); each test opens the dialogs afresh.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (!window->isVisible())
            if (QWidget* focus = window->focusWidget())
                focus->clearFocus();

    if (s.Settings)
        WriteFileBytes(s.SettingsFile, *s.Settings);
    else
        std::remove(s.SettingsFile.c_str());

    if (w.GetWindowState() != s.WindowState)
        w.SetWindowState(s.WindowState);
    if (TBounds{w.GetLeft(), w.GetBottom(), w.GetWidth(), w.GetHeight()} != s.Bounds)
        w.SetWindowPos(s.Bounds.Left, s.Bounds.Bottom, s.Bounds.Width, s.Bounds.Height);

    CopyPlainOptions(w, s);
    w.SetF3Exits(s.F3Exits);
    // The editing control carries the font and colours; a new one takes them from it.
    if (w.Editor)
    {
        if (s.EditorFont)
            w.Editor->SetFont(s.EditorFont->Copy());
        w.Editor->SetPenColor(s.TextColor);
        w.Editor->SetColor(s.BackgroundColor);
    }
    w.EditorFont = s.EditorFont ? s.EditorFont->Copy() : nullptr;
    w.SetWordWrap(s.WordWrap);
}

class TEditorEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterEditorForms();
        InitializeEditorUnits();
        Application->CreateMainForm();
        // The help the built program finds beside itself; the tests do not run from there.
        Application->SetHelpFile(QE_BINARY_DIR "/editor/qe.hlp");
        Application->CreateForms();
        Application->ShowMainForm();
        ProcessPendingEvents();
        TakeStartState();
    }
};

const auto* const Environment = ::testing::AddGlobalTestEnvironment(new TEditorEnvironment);
} // namespace

void MainFormFixture::SetUp()
{
    ASSERT_NE(MainForm, nullptr);
    if (!MainForm->Showing())
        MainForm->Show();
    MainForm->Activate();
    MainForm->SetModified(false);
    RestoreStartState();
    MainForm->NewDocument();
    MainForm->SetReadOnly(false);
    ProcessPendingEvents();
}

void MainFormFixture::TearDown()
{
    while (TForm* form = ActiveModalForm())
        form->Close();
    if (MainForm)
    {
        MainForm->SetModified(false);
        MainForm->SetReadOnly(false);
        MainForm->SetWordWrap(true);
        MainForm->SetF3Exits(true);
        MainForm->NewDocument();
    }
    ProcessPendingEvents();
}

std::string MainFormFixture::Panel(int index) const
{
    return MainForm->StatusBar->Panels(index)->GetText();
}

void MainFormFixture::PutText(const std::string& bytes)
{
    MainForm->DetectLineEnd(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    MainForm->SetEditorText(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    MainForm->SetModified(false);
    ProcessPendingEvents();
}

void MainFormFixture::Type(const std::string& keys)
{
    MainForm->Editor->SetFocus();
    for (char c : keys)
        SendKey(MainForm->Editor, std::string(1, c));
    ProcessPendingEvents();
}
