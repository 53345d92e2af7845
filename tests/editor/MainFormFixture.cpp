#include "MainFormFixture.h"

#include "CustomMemo.h"
#include "EditorStartup.h"
#include "TApplication.h"
#include "TStatusBar.h"
#include "TestSupport.h"

namespace
{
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
