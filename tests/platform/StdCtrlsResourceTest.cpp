// The standard controls in form resources: read, bound, nested and written back.

#include "ClassRegistry.h"
#include "FormResources.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TEdit.h"
#include "TFileDialogs.h"
#include "TForm.h"
#include "TLabel.h"
#include "TListBox.h"
#include "TMainMenu.h"
#include "TMenuItem.h"
#include "TPopupMenu.h"
#include "TRadioButton.h"
#include "TStatusBar.h"
#include "TStringList.h"
#include "TTimer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The form the resource is read into. A handler or component name in the resource reaches this
// class only through the names published in the constructor, so a new event in the resource text
// needs its method published here too.
class TSampleWindow : public TForm
{
public:
    explicit TSampleWindow(TComponent* owner) : TForm(owner)
    {
        // Publishing happens in the constructor because the resource is read into a finished
        // object, and the names must be known by then.
        PublishMethod("FileNewMIOnClick", &TSampleWindow::FileNewMIOnClick);
        PublishMethod("FontListOnItemFocus", &TSampleWindow::FontListOnItemFocus);
        PublishMethod("AutosaveTimerOnTimer", &TSampleWindow::AutosaveTimerOnTimer);
        // The published name must equal the object's name in the resource. Components without a
        // field, such as FileMenu or HelpButton, are still created and are reached through their
        // parents.
        PublishField("MainMenu", MainMenu);
        PublishField("FileNewMI", FileNewMI);
        PublishField("OKButton", OKButton);
        PublishField("FindLabel", FindLabel);
        PublishField("FindEdit", FindEdit);
        PublishField("FontList", FontList);
        PublishField("StatusBar", StatusBar);
        PublishField("OpenDialog", OpenDialog);
        PublishField("AutosaveTimer", AutosaveTimer);
    }
    static const TClassInfo& ClassInfo()
    {
        // A function-local static is built on the first call and keeps one address, so the
        // registry and derived classes can hold a pointer to it. The parent's description is
        // passed in to link the two.
        static const TClassInfo info =
            TClassInfo::Describe<TSampleWindow>("TSampleWindow", &TForm::ClassInfo());
        return info;
    }
    void FileNewMIOnClick(TObject*) { ++NewClicks; }
    void FontListOnItemFocus(TObject*, int index) { FocusedIndex = index; }
    void AutosaveTimerOnTimer(TObject*) {}

    // These stay null until a resource is read, which is how the first test tells that each one
    // was bound. The form does not delete them through these pointers.
    TMainMenu* MainMenu = nullptr;
    TMenuItem* FileNewMI = nullptr;
    TButton* OKButton = nullptr;
    TLabel* FindLabel = nullptr;
    TEdit* FindEdit = nullptr;
    TListBox* FontList = nullptr;
    TStatusBar* StatusBar = nullptr;
    TSystemOpenDialog* OpenDialog = nullptr;
    TTimer* AutosaveTimer = nullptr;
    int NewClicks = 0;
    // Starts at -1 so that an event for the first item, index 0, could be told from no event at
    // all.
    int FocusedIndex = -1;
};

// Each test calls this first, so within one run the same descriptions are registered several
// times. The list has to contain each class the resources below name, or reading them could not
// create the objects.
void RegisterSampleClasses()
{
    RegisterClasses({&TSampleWindow::ClassInfo(), &TMainMenu::ClassInfo(), &TMenuItem::ClassInfo(),
                     &TPopupMenu::ClassInfo(), &TButton::ClassInfo(), &TBitBtn::ClassInfo(),
                     &TLabel::ClassInfo(), &TEdit::ClassInfo(), &TCheckBox::ClassInfo(),
                     &TRadioButton::ClassInfo(), &TListBox::ClassInfo(), &TComboBox::ClassInfo(),
                     &TStatusBar::ClassInfo(), &TSystemOpenDialog::ClassInfo(),
                     &TSystemSaveDialog::ClassInfo(), &TTimer::ClassInfo()});
}

// A raw string, so quotes and #9 (a tab) reach the parser as written. Menu and FocusControl name
// objects that only come later in the text, so such references can be settled only once those
// objects exist. Several values are spelled differently from the way they are written back: the
// list items are out of order, and HelpButton's result is a number.
const char* const SampleResource = R"(object SampleWindow: TSampleWindow
  Caption = 'Sample'
  ClientWidth = 390
  ClientHeight = 251
  Menu = MainMenu
  object MainMenu: TMainMenu
    Font = '9.WarpSans'
    object FileMenu: TMenuItem
      Caption = '~File'
      object FileNewMI: TMenuItem
        Caption = '~New'#9'Ctrl+N'
        ShortCut = 'Ctrl+N'
        Hint = 'Clear the editor ready for a new file'
        HelpContext = 4
        OnClick = FileNewMIOnClick
      end
      object MenuItem1: TMenuItem
        Caption = '-'
      end
      object FileExitMI: TMenuItem
        Caption = 'E~xit'#9'Alt+F4'
        ShortCut = 'Alt+F4'
        Checked = True
      end
    end
  end
  object StatusBar: TStatusBar
    Height = 21
    Spacing = 3
    Panels = ('Message|200' 'INS|50' 'a|b|80')
  end
  object OpenDialog: TSystemOpenDialog
    FileName = '*.*'
    Filter = 'Text Files (*.txt)|*.txt|All Files (*.*)|*.*'
    FilterIndex = 2
    Title = 'Open File'
  end
  object AutosaveTimer: TTimer
    Interval = 1000
    OnTimer = AutosaveTimerOnTimer
  end
  object EditPopupMenu: TPopupMenu
    object EditCutPMI: TMenuItem
      Caption = 'Cu~t'
    end
  end
  object FindLabel: TLabel
    Left = 5
    Bottom = 105
    Caption = 'F~ind:'
    AutoSize = True
    FocusControl = FindEdit
  end
  object FindEdit: TEdit
    Left = 80
    Bottom = 100
    Width = 206
    Height = 22
    TabOrder = 0
  end
  object FontList: TListBox
    Left = 5
    Bottom = 40
    Sorted = True
    Duplicates = dupError
    Items = ('Times' 'Arial')
    OnItemFocus = FontListOnItemFocus
  end
  object OKButton: TButton
    Left = 5
    Bottom = 5
    Caption = '~OK'
    Default = True
    ModalResult = mrOK
  end
  object HelpButton: TButton
    Left = 90
    Bottom = 5
    Caption = '~Help'
    ModalResult = $8034
  end
  object CaseCheckBox: TCheckBox
    Caption = '~Case sensitive'
    Checked = True
  end
end
)";
} // namespace

TEST(StandardControlResources, ReadPropertiesNestingEventsAndReferences)
{
    RegisterSampleClasses();
    TSampleWindow form(nullptr);
    ReadFormResourceText(form, SampleResource, "SampleWindow");

    // The fields are dereferenced from here on, so a missing one ends the test.
    ASSERT_TRUE(form.MainMenu && form.FileNewMI && form.OKButton && form.FindLabel &&
                form.FindEdit && form.FontList && form.StatusBar && form.OpenDialog &&
                form.AutosaveTimer);
    EXPECT_EQ(form.GetMenu(), form.MainMenu);
    ASSERT_EQ(form.MainMenu->Items()->Count(), 1);
    TMenuItem* file = form.MainMenu->Items()->Items(0);
    ASSERT_EQ(file->Count(), 3);
    EXPECT_EQ(file->Items(0), form.FileNewMI);
    EXPECT_TRUE(file->Items(1)->IsSeparator());
    EXPECT_TRUE(file->Items(2)->GetChecked());
    EXPECT_EQ(form.FileNewMI->GetCaption(), "~New\tCtrl+N");
    // Compared through the converter, so the test does not depend on how a shortcut is encoded.
    EXPECT_EQ(form.FileNewMI->GetShortCut(), TextToShortCut("Ctrl+N"));
    EXPECT_EQ(form.FileNewMI->GetHelpContext(), 4);
    // Clicking from code runs the handler named in the resource, which shows that it was bound to
    // this very form and not just stored as a name.
    form.FileNewMI->Click();
    EXPECT_EQ(form.NewClicks, 1);

    EXPECT_EQ(form.OKButton->GetModalResult(), mrOK);
    EXPECT_EQ(form.GetDefaultButton(), form.OKButton);
    EXPECT_EQ(form.FindLabel->GetFocusControl(), form.FindEdit);
    // The resource lists Times before Arial, but Sorted is read first, so Arial ends up at index
    // 0.
    EXPECT_EQ(form.FontList->Items().Strings(0), "Arial");
    EXPECT_EQ(form.FontList->GetDuplicates(), TDuplicates::dupError);
    ASSERT_EQ(form.StatusBar->PanelCount(), 3);
    EXPECT_EQ(form.StatusBar->Panels(0)->GetText(), "Message");
    EXPECT_EQ(form.StatusBar->Panels(0)->GetWidth(), 200);
    // The width is what follows the last bar: 'a|b|80' splits into the text "a|b" and the width
    // 80, so a text may itself contain bars.
    EXPECT_EQ(form.StatusBar->Panels(2)->GetText(), "a|b");
    EXPECT_EQ(form.OpenDialog->GetFilterIndex(), 2);
    EXPECT_EQ(form.AutosaveTimer->GetInterval(), 1000);
    // The handler does nothing, so only the binding is checked here and not a tick.
    EXPECT_TRUE(static_cast<bool>(form.AutosaveTimer->OnTimer));

    // The index is looked at only after both steps, so the test accepts the event whether it comes
    // from selecting the item or from showing the form.
    form.FontList->SetItemIndex(1);
    form.Show();
    EXPECT_EQ(form.FocusedIndex, 1);
    form.Hide();
}

TEST(StandardControlResources, AreWrittenBackAsTheyWereRead)
{
    RegisterSampleClasses();
    TSampleWindow first(nullptr);
    ReadFormResourceText(first, SampleResource, "SampleWindow");
    const std::string written = WriteFormResource(first);
    // The written form is the normal one, not a copy of the input: $8034 comes back as cmHelp and
    // the items in sorted order. Each piece is searched for on its own, so their order in the text
    // is not checked here.
    for (const char* expected :
         {"ShortCut = 'Ctrl+N'", "ModalResult = mrOK", "ModalResult = cmHelp",
          "FocusControl = FindEdit", "Panels = ('Message|200' 'INS|50' 'a|b|80')",
          "Items = ('Arial' 'Times')", "Duplicates = dupError", "OnClick = FileNewMIOnClick",
          "Caption = '~New'#9'Ctrl+N'", "Default = True"})
        EXPECT_NE(written.find(expected), std::string::npos) << expected << "\n" << written;
    // Each level is indented by two more spaces: the menu at two, FileMenu at four, its caption
    // and its child at six.
    EXPECT_NE(written.find("    object FileMenu: TMenuItem\n      Caption = '~File'\n"
                           "      object FileNewMI: TMenuItem"),
              std::string::npos)
        << "menu items nest under their menu and parent item\n"
        << written;

    // The components come back the same; the form's own frame is the form's matter.
    TSampleWindow second(nullptr);
    // Reading the written text and writing it again must give the same components, which catches a
    // value that is written in a form the reader takes differently.
    ReadFormResourceText(second, written, "SampleWindow");
    const std::string again = WriteFormResource(second);
    // The comparison starts at the first nested object, so the form's own properties above it are
    // left out on both sides.
    const auto components = written.find("  object MainMenu");
    ASSERT_NE(components, std::string::npos);
    EXPECT_EQ(again.substr(again.find("  object MainMenu")), written.substr(components));
}

TEST(StandardControlResources, AnInvalidShortCutOrPanelIsALoadError)
{
    RegisterSampleClasses();
    // One failure of each kind: a key name that does not exist, a panel width that is not a
    // number, and a menu item whose parent is not a menu.
    for (const char* resource : {R"(object SampleWindow: TSampleWindow
  object MainMenu: TMainMenu
    object FileNewMI: TMenuItem
      ShortCut = 'Ctrl+Nothing'
    end
  end
end
)",
                                 R"(object SampleWindow: TSampleWindow
  object StatusBar: TStatusBar
    Panels = ('Message|wide')
  end
end
)",
                                 R"(object SampleWindow: TSampleWindow
  object FileNewMI: TMenuItem
    Caption = 'not in a menu'
  end
end
)"})
    {
        // A fresh form for each text, so whatever a failed read left behind cannot affect the next
        // one.
        TSampleWindow form(nullptr);
        EXPECT_THROW(ReadFormResourceText(form, resource, "SampleWindow"), Exception);
    }
}
