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
// What the window, its options and the settings file were once the program had started;
// every test starts from it, whatever the tests before it changed.
struct TStartState
{
    TBounds Bounds;
    TWindowState WindowState = TWindowState::Normal;
    PFont EditorFont;
    TColor TextColor = 0;
    TColor BackgroundColor = 0;
    bool WordWrap = false;
    bool F3Exits = false;
    std::string LastDirectory;
    std::string FindText;
    bool FindCaseSensitive = false;
    bool FindFromTop = false;
    std::string ReplaceText;
    bool PrintHeader = false;
    std::int32_t AutosaveType = 0;
    std::int32_t AutosaveMinutes = 0;
    std::int32_t AutosaveChanges = 0;
    bool RequireManualSave = false;
    bool WarnLargeFiles = false;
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
    StartState = {{w.GetLeft(), w.GetBottom(), w.GetWidth(), w.GetHeight()},
                  w.GetWindowState(),
                  w.EditorFont ? w.EditorFont->Copy() : nullptr,
                  w.TextColor,
                  w.BackgroundColor,
                  w.WordWrap,
                  w.F3Exits,
                  w.LastDirectory,
                  w.FindText,
                  w.FindCaseSensitive,
                  w.FindFromTop,
                  w.ReplaceText,
                  w.PrintHeader,
                  w.AutosaveType,
                  w.AutosaveMinutes,
                  w.AutosaveChanges,
                  w.RequireManualSave,
                  w.WarnLargeFiles,
                  GetSettingsFilePath("qe.ini"),
                  std::nullopt};
    StartState.Settings = FileBytes(StartState.SettingsFile);
}

void RestoreStartState()
{
    const TStartState& s = StartState;
    TMainForm& w = *MainForm;
    for (TForm* form : {static_cast<TForm*>(FindForm), static_cast<TForm*>(ReplaceForm)})
        if (form && form->Showing())
            form->Hide();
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

    w.LastDirectory = s.LastDirectory;
    w.FindText = s.FindText;
    w.FindCaseSensitive = s.FindCaseSensitive;
    w.FindFromTop = s.FindFromTop;
    w.ReplaceText = s.ReplaceText;
    w.PrintHeader = s.PrintHeader;
    w.AutosaveType = s.AutosaveType;
    w.AutosaveMinutes = s.AutosaveMinutes;
    w.AutosaveChanges = s.AutosaveChanges;
    w.RequireManualSave = s.RequireManualSave;
    w.WarnLargeFiles = s.WarnLargeFiles;
    w.SetF3Exits(s.F3Exits);
    // The editing control carries the font and colours; a new one takes them from it.
    w.TextColor = s.TextColor;
    w.BackgroundColor = s.BackgroundColor;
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
