// The main window: start-up and shutdown, its layout, title, texts and status bar.

#include "MainFormUnit.h"

#include "ClassRegistry.h"
#include "CustomFontDialog.h"
#include "CustomMemo.h"
#include "KIPFileUtility.h"
#include "KIPFormUtility.h"
#include "KIPLanguageUnit.h"
#include "ProductInformationFormUnit.h"
#include "TApplication.h"
#include "TCanvas.h"
#include "TEdit.h"
#include "TFileDialogs.h"
#include "TMainMenu.h"
#include "TMenuItem.h"
#include "TPopupMenu.h"
#include "TScreen.h"
#include "TStatusBar.h"
#include "TTimer.h"

// Builds the main window, connects it to the application and keeps its title, status bar and
// layout up to date. The constructor publishes fields and handlers by name; MainFormOnCreate then
// loads the language texts and hooks the application's events, and MainFormOnShow reads the
// settings and opens the first document. Work that should wait until the current event is over is
// posted as a window message and comes back through the WM handlers. Closing runs through
// NewDocument and then WriteSettings, and the destructor unhooks the application events again.
TMainForm* MainForm = nullptr;

namespace
{
// The program's icon: a page of text.
const char* const ProgramIcon = R"(/* XPM */
static const char* const program_icon[] = {
"32 32 4 1",
"  c None",
". c #202020",
"X c #FFFFFF",
"b c #3060C0",
"                                ",
"                                ",
"      ..............            ",
"      .XXXXXXXXXXXXX.           ",
"      .XXXXXXXXXXXXXX.          ",
"      .XXXXXXXXXXXXXXX.         ",
"      .XXbbbbbbbbbbbXXX.        ",
"      .XXXXXXXXXXXXXXXXX.       ",
"      .XXXXXXXXXXXXXXXXXX.      ",
"      .XXbbbbbbbbbbbbbbXX.      ",
"      .XXXXXXXXXXXXXXXXXX.      ",
"      .XXXXXXXXXXXXXXXXXX.      ",
"      .XXbbbbbbbbbbbXXXXX.      ",
"      .XXXXXXXXXXXXXXXXXX.      ",
"      .XXXXXXXXXXXXXXXXXX.      ",
"      .XXbbbbbbbbbbbbbbXX.      ",
"      .XXXXXXXXXXXXXXXXXX.      ",
"      .XXXXXXXXXXXXXXXXXX.      ",
"      .XXbbbbbbbbbbbXXXXX.      ",
"      .XXXXXXXXXXXXXXXXXX.      ",
"      .XXXXXXXXXXXXXXXXXX.      ",
"      .XXbbbbbbbbbbbbbbXX.      ",
"      .XXXXXXXXXXXXXXXXXX.      ",
"      .XXXXXXXXXXXXXXXXXX.      ",
"      .XXbbbbbbbbbbbXXXXX.      ",
"      .XXXXXXXXXXXXXXXXXX.      ",
"      .XXXXXXXXXXXXXXXXXX.      ",
"      .XXXXXXXXXXXXXXXXXX.      ",
"      .XXXXXXXXXXXXXXXXXX.      ",
"      ....................      ",
"                                ",
"                                "};
)";

// A handler the application keeps that calls into one main window: recognisable, so that
// the window takes back only its own when it goes.
struct TMainFormHandler
{
    // Not owned: the window outlives its handlers because its destructor removes them from the
    // application.
    TMainForm* Form;
    // A plain function pointer rather than a lambda type gives both hooks the same handler type,
    // which is what lets IsHandlerOf recognise either of them.
    void (*Call)(TMainForm& form, TObject* sender);
    void operator()(TObject* sender) const { Call(*Form, sender); }
};

bool IsHandlerOf(const TNotifyEvent& event, const TMainForm* form)
{
    // target gives null when the event is empty or holds some other kind of callable, so a handler
    // set by other code is not mistaken for this window's.
    const auto* handler = event.target<TMainFormHandler>();
    return handler && handler->Form == form;
}
} // namespace

// Ties names to members so that they can be found by text; the strings must match the names used
// in the form's design, and renaming a member means keeping both in step. The fields get no value
// here, yet MainFormOnCreate already uses StatusBar, so they must be filled in between.
TMainForm::TMainForm(TComponent* AOwner) : TForm(AOwner)
{
    PublishField("MainMenu", MainMenu);
    PublishField("FileMenu", FileMenu);
    PublishField("FileNewMI", FileNewMI);
    PublishField("FileOpenMI", FileOpenMI);
    PublishField("FileSaveMI", FileSaveMI);
    PublishField("FileSaveAsMI", FileSaveAsMI);
    PublishField("FileAutosaveMI", FileAutosaveMI);
    PublishField("FilePrintMI", FilePrintMI);
    PublishField("FileExitMI", FileExitMI);
    PublishField("EditMenu", EditMenu);
    PublishField("EditUndoMI", EditUndoMI);
    PublishField("EditCutMI", EditCutMI);
    PublishField("EditCopyMI", EditCopyMI);
    PublishField("EditPasteMI", EditPasteMI);
    PublishField("EditSelectAllMI", EditSelectAllMI);
    PublishField("EditFindMI", EditFindMI);
    PublishField("EditFindAgainMI", EditFindAgainMI);
    PublishField("EditReplaceMI", EditReplaceMI);
    PublishField("OptionsMenu", OptionsMenu);
    PublishField("OptionsWrapMI", OptionsWrapMI);
    PublishField("OptionsReadOnlyMI", OptionsReadOnlyMI);
    PublishField("OptionsFontMI", OptionsFontMI);
    PublishField("OptionsColorsMI", OptionsColorsMI);
    PublishField("OptionsF3KeyActionMI", OptionsF3KeyActionMI);
    PublishField("OptionsF3ExitMI", OptionsF3ExitMI);
    PublishField("OptionsF3FindAgainMI", OptionsF3FindAgainMI);
    PublishField("SaveLanguageMI", SaveLanguageMI);
    PublishField("HelpMenu", HelpMenu);
    PublishField("HelpContentsMI", HelpContentsMI);
    PublishField("HelpKeysMI", HelpKeysMI);
    PublishField("HelpProductInformationMI", HelpProductInformationMI);
    PublishField("StatusBar", StatusBar);
    PublishField("OpenDialog", OpenDialog);
    PublishField("SaveDialog", SaveDialog);
    PublishField("AutosaveTimer", AutosaveTimer);
    PublishField("EditPopupMenu", EditPopupMenu);
    PublishField("EditCutPMI", EditCutPMI);
    PublishField("EditCopyPMI", EditCopyPMI);
    PublishField("EditPastePMI", EditPastePMI);
    PublishField("EditSelectAllPMI", EditSelectAllPMI);
    PublishField("FontDialog", FontDialog);

    PublishMethod("MainFormOnCreate", &TMainForm::MainFormOnCreate);
    PublishMethod("MainFormOnShow", &TMainForm::MainFormOnShow);
    PublishMethod("MainFormOnSetupShow", &TMainForm::MainFormOnSetupShow);
    PublishMethod("MainFormOnCloseQuery", &TMainForm::MainFormOnCloseQuery);
    PublishMethod("MainFormOnClose", &TMainForm::MainFormOnClose);
    PublishMethod("MainFormOnActivate", &TMainForm::MainFormOnActivate);
    PublishMethod("MainFormOnResize", &TMainForm::MainFormOnResize);
    PublishMethod("HelpContentsMIOnClick", &TMainForm::HelpContentsMIOnClick);
    PublishMethod("HelpKeysMIOnClick", &TMainForm::HelpKeysMIOnClick);
    PublishMethod("HelpProductInformationMIOnClick", &TMainForm::HelpProductInformationMIOnClick);
    PublishMethod("EditUndoMIOnClick", &TMainForm::EditUndoMIOnClick);
    PublishMethod("EditCutMIOnClick", &TMainForm::EditCutMIOnClick);
    PublishMethod("EditCopyMIOnClick", &TMainForm::EditCopyMIOnClick);
    PublishMethod("EditPasteMIOnClick", &TMainForm::EditPasteMIOnClick);
    PublishMethod("EditSelectAllMIOnClick", &TMainForm::EditSelectAllMIOnClick);
    PublishMethod("EditCutPMIOnClick", &TMainForm::EditCutPMIOnClick);
    PublishMethod("EditCopyPMIOnClick", &TMainForm::EditCopyPMIOnClick);
    PublishMethod("EditPastePMIOnClick", &TMainForm::EditPastePMIOnClick);
    PublishMethod("EditSelectAllPMIOnClick", &TMainForm::EditSelectAllPMIOnClick);
    PublishMethod("OptionsWrapMIOnClick", &TMainForm::OptionsWrapMIOnClick);
    PublishMethod("OptionsReadOnlyMIOnClick", &TMainForm::OptionsReadOnlyMIOnClick);
    PublishMethod("FileNewMIOnClick", &TMainForm::FileNewMIOnClick);
    PublishMethod("FileOpenMIOnClick", &TMainForm::FileOpenMIOnClick);
    PublishMethod("FileSaveMIOnClick", &TMainForm::FileSaveMIOnClick);
    PublishMethod("FileSaveAsMIOnClick", &TMainForm::FileSaveAsMIOnClick);
    PublishMethod("FileExitMIOnClick", &TMainForm::FileExitMIOnClick);
    PublishMethod("EditFindMIOnClick", &TMainForm::EditFindMIOnClick);
    PublishMethod("EditFindAgainMIOnClick", &TMainForm::EditFindAgainMIOnClick);
    PublishMethod("EditReplaceMIOnClick", &TMainForm::EditReplaceMIOnClick);
    PublishMethod("FilePrintMIOnClick", &TMainForm::FilePrintMIOnClick);
    PublishMethod("AutosaveTimerOnTimer", &TMainForm::AutosaveTimerOnTimer);
    PublishMethod("OptionsColorsMIOnClick", &TMainForm::OptionsColorsMIOnClick);
    PublishMethod("FileAutosaveMIOnClick", &TMainForm::FileAutosaveMIOnClick);
    PublishMethod("OptionsF3ExitMIOnClick", &TMainForm::OptionsF3ExitMIOnClick);
    PublishMethod("OptionsF3FindAgainMIOnClick", &TMainForm::OptionsF3FindAgainMIOnClick);
    PublishMethod("OptionsExitOnF3MIOnClick", &TMainForm::OptionsExitOnF3MIOnClick);
    PublishMethod("SaveLanguageMIOnClick", &TMainForm::SaveLanguageMIOnClick);
    PublishMethod("OptionsFontMIOnClick", &TMainForm::OptionsFontMIOnClick);

    // These messages are the window's own posted work: NewDocument posts WM_FOCUSEDITOR,
    // PostCursorUpdate posts WM_UPDATECURSOR, and MainFormOnShow posts WM_AFTERSHOW. Without an
    // entry here a posted message would not reach its method.
    MessageHandler(WM_UPDATECURSOR, &TMainForm::WMUpdateCursor);
    MessageHandler(WM_TEXTCHANGED, &TMainForm::WMTextChanged);
    MessageHandler(WM_FOCUSEDITOR, &TMainForm::WMFocusEditor);
    MessageHandler(WM_OPENDROPPEDFILE, &TMainForm::WMOpenDroppedFile);
    MessageHandler(WM_AFTERSHOW, &TMainForm::WMAfterShow);
}

TMainForm::~TMainForm()
{
    // The global is cleared only if it still points to this window, so destroying another instance
    // leaves it alone.
    if (MainForm == this)
        MainForm = nullptr;
    // A box shown after the window has gone (while the program ends) must not call into it.
    if (Application)
    {
        // Each event is tested separately, since other code may have replaced one of them and not
        // the other.
        if (IsHandlerOf(Application->OnHint, this))
            Application->OnHint = nullptr;
        if (IsHandlerOf(Application->OnModalEnd, this))
            Application->OnModalEnd = nullptr;
    }
}

void TMainForm::MainFormOnCreate(TObject*)
{
    // The registration comes before the load, so that OnLanguageEvent is in place to fill the
    // message texts; HelpTitle is used a few lines further on.
    RegisterLanguageEvent(this, &TMainForm::OnLanguageEvent);
    LoadDefaultLanguage("qe");
    // The designed panel texts are placeholders; none may show behind a box at start-up.
    for (int i : {0, 2, 3})
        StatusBar->Panels(i)->SetText("");
    SetFont(ChooseDefaultFont());
    // This is the default that ReadSettings falls back on when the file has no PrintHeader key.
    PrintHeader = true;
    // Every frame of the program shows the program's icon from its next set-up on.
    Application->SetProgramIcon(ProgramIcon);
    Application->SetHelpFile(FindDefaultLanguageHelpFile("qe"));
    Application->SetHelpTitle(HelpTitle);
    Application->OnHint = TMainFormHandler{this, [](TMainForm& form, TObject* sender)
                                           { form.ApplicationOnHint(sender); }};
    // The sender is dropped here, as AutosaveAfterModal takes none; the hook runs it when a modal
    // box ends.
    Application->OnModalEnd =
        TMainFormHandler{this, [](TMainForm& form, TObject*) { form.AutosaveAfterModal(); }};
}

// Brings the window to its working state, and the order matters. The font is chosen before
// ReadSettings, which uses it as a fallback; the settings are read before NewDocument and
// SetWordWrap, which need them; the command line comes after NewDocument, so that what it asks for
// is not wiped by the empty document.
void TMainForm::MainFormOnShow(TObject*)
{
    MainMenu->SetFont(Screen->MenuFont());

    // Each later font is tried only if the one before is not available; the last resort is the
    // screen's default font.
    EditorFont = Screen->GetFontFromPointSize("System VIO", 10);
    if (!EditorFont)
        EditorFont = Screen->GetFontFromPointSize("Courier", 10);
    if (!EditorFont)
        EditorFont = Screen->DefaultFont();

    ReadSettings();
    NewDocument();
    UpdateInsertStatus();
    // The argument is the value ReadSettings has just put into the field.
    SetWordWrap(WordWrap);
    HandleCommandLine();
    UpdateCursorPosition();
    // Posted rather than called, so that the usage box and the focus change happen after this show
    // event has returned.
    PostMsg(WM_AFTERSHOW);
}

void TMainForm::MainFormOnSetupShow(TObject*)
{
    // The main window keeps its designed size: it is not scaled to the font.
}

// CanClose is only ever set to false, so a refusal made earlier is not overturned. Since a
// successful NewDocument has already emptied the editor, nothing of the old document can be read
// after this point.
void TMainForm::MainFormOnCloseQuery(TObject*, bool& CanClose)
{
    // An allowed close always leaves a new, empty document behind; a modified one asks.
    if (!NewDocument())
        CanClose = false;
}

// Saving the settings cannot hold up the close, because WriteSettings catches its own errors.
void TMainForm::MainFormOnClose(TObject*, TCloseAction&)
{
    WriteSettings();
}

void TMainForm::WMAfterShow(TMessage&)
{
    // The usage box comes before the focus call, so the editor has the focus once the box is gone.
    if (ShowUsage)
        ShowUsageBox();
    if (Editor)
        Editor->SetFocus();
    UpdateDocumentStatus();
}

void TMainForm::WMFocusEditor(TMessage&)
{
    // The message is posted, so the editor may not exist by the time it arrives.
    if (Editor)
        Editor->SetFocus();
}

void TMainForm::WMUpdateCursor(TMessage&)
{
    UpdateCursorPosition();
}

// Runs through every translatable text of the window, passing Apply on unchanged so that one list
// serves each direction the language file works in. Each entry names the field, its key in the
// file and the English text. A new message needs a line here, or its field stays empty.
void TMainForm::OnLanguageEvent(TLanguageFile* Language, bool Apply)
{
    Language->TranslateComponent(this, Apply);
    Language->LoadString(Apply, SaveLanguageError, "SaveLanguageError",
                         "Error saving language file ");
    // Texts that end in a blank or a colon and a blank are put in front of a value, so the blank
    // belongs to the text and has to survive translation.
    Language->LoadString(Apply, SavedMsg, "SavedMsg", "Saved: ");
    Language->LoadString(Apply, AutosaveDoneMsg, "AutosaveDoneMsg", "Auto-saved ");
    Language->LoadString(Apply, PrintTitle, "PrintTitle", "Print");
    Language->LoadString(Apply, NoPrinterError, "NoPrinterError",
                         "You don't have a printer configured.");
    // FilePrintMIOnClick puts the page count between this text and the next: with 3 pages the
    // status bar shows "Printing complete (3 pages)".
    Language->LoadString(Apply, PrintDoneMsg1, "PrintDoneMsg1", "Printing complete (");
    Language->LoadString(Apply, PrintDoneMsg2, "PrintDoneMsg2", " pages)");
    Language->LoadString(Apply, HelpTitle, "HelpTitle", "Text Editor Help");
    // These two are also halves of one sentence with a count to go between them.
    Language->LoadString(Apply, ReplaceDoneMsg1, "ReplaceDoneMsg1", "Replaced ");
    Language->LoadString(Apply, ReplaceDoneMsg2, "ReplaceDoneMsg2", " occurrence(s)");
    Language->LoadString(Apply, NoReplacementsMsg, "NoReplacementsMsg", "No replacements made");
    Language->LoadString(Apply, MatchMsg, "MatchMsg", "Found");
    Language->LoadString(Apply, NoMatchMsg, "NoMatchMsg", "No match found");
    Language->LoadString(Apply, ReadOnlyStatus, "ReadOnlyStatus", "Read-only");
    Language->LoadString(Apply, ModifiedStatus, "ModifiedStatus", "Modified");
    Language->LoadString(Apply, NewStatus, "NewStatus", "New");
    Language->LoadString(Apply, UntitledTitle, "UntitledTitle", "(Untitled)");
    Language->LoadString(Apply, AppTitle, "AppTitle", "Text Editor");
    Language->LoadString(Apply, InsertStatus, "InsertStatus", "INS");
    Language->LoadString(Apply, OverwriteStatus, "OverwriteStatus", "OVR");
    Language->LoadString(Apply, SaveTitle, "SaveTitle", "Save File");
    Language->LoadString(Apply, SaveReadonlyError, "SaveReadonlyError",
                         "Cannot save to read-only file: ");
    Language->LoadString(Apply, SaveAccessDeniedError, "SaveAccessDeniedError",
                         "Access denied saving file: ");
    Language->LoadString(Apply, FileInUseError, "FileInUseError",
                         "File in use by another program: ");
    Language->LoadString(Apply, FileDoesNotExistError, "FileDoesNotExistError",
                         "File does not exist: ");
    Language->LoadString(Apply, OpenAccessDeniedError, "OpenAccessDeniedError",
                         "Access denied: ");
    Language->LoadString(Apply, OpenFileInUseError, "OpenFileInUseError",
                         "File in use by another program: ");
    Language->LoadString(Apply, SaveError, "SaveError", "Error saving file: ");
    Language->LoadString(Apply, ReplacePrompt, "ReplacePrompt",
                         "Are you sure you want to replace this file?");
    Language->LoadString(Apply, NewFileMsg, "NewFileMsg", "New file");
    Language->LoadString(Apply, OpenTitle, "OpenTitle", "Open File");
    Language->LoadString(Apply, OpenError, "OpenError", "Error opening file: ");
    Language->LoadString(Apply, OpenedMsg, "OpenedMsg", "Opened: ");
    Language->LoadString(Apply, Usage, "Usage", "Usage");
    Language->LoadString(Apply, Usage1, "Usage1", "Usage: qe [/read] [<filename>]");
    Language->LoadString(Apply, Usage2, "Usage2", "  /read: set read-only");
    Language->LoadString(Apply, Usage3, "Usage3", "Displays or edits text files");
    // Shown while printing with the page number added, as in "Printing: page 2".
    Language->LoadString(Apply, PrintingPageMsg, "PrintingPageMsg", "Printing: page ");
}

void TMainForm::UpdateTitle()
{
    // An untitled document gives "Text Editor-(Untitled)" with the English texts. FileName has to
    // be up to date before the call, as both the caption and the editor's name are taken from it.
    SetCaption(AppTitle + "-" + (FileName.empty() ? UntitledTitle : FileName));
    NameEditor();
}

void TMainForm::NameEditor()
{
    // The accessible name is what screen readers announce for the control; an untitled document is
    // called "Text". There may be no editor yet, and then nothing is named.
    if (Editor)
        Editor->SetAccessibleName(FileName.empty() ? "Text" : FileName);
}

// The first panel is shared by results, printing progress and menu hints, so the latest text
// replaces whatever stood there.
void TMainForm::SetStatusMessage(const std::string& Text)
{
    StatusBar->Panels(0)->SetText(Text);
}

// An empty hint clears the panel, including a message that was shown before it.
void TMainForm::ApplicationOnHint(TObject*)
{
    SetStatusMessage(Application->GetHint());
}

void TMainForm::UpdateInsertStatus()
{
    // The mode is read afresh from the system on each call and not kept in the window, so the
    // panel is right only as of the last update.
    StatusBar->Panels(1)->SetText(SystemInsertMode() ? InsertStatus : OverwriteStatus);
}

void TMainForm::MainFormOnActivate(TObject*)
{
    // The insert mode may have changed while another window was active, so it is looked up again
    // on return.
    UpdateInsertStatus();
}

// A click can move the cursor, so the position panel is refreshed after it.
void TMainForm::EditorOnMouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    PostCursorUpdate();
}

// Posting lets the input message in progress finish first, so that UpdateCursorPosition reads the
// position as it is afterwards.
void TMainForm::PostCursorUpdate()
{
    PostMsg(WM_UPDATECURSOR);
}

// Lays out the status bar, the editor and the panels from the current client size. The fixed
// panels must have their widths before the first panel is given what is left.
void TMainForm::MainFormOnResize(TObject*)
{
    // A resize can arrive before the status bar exists; there is nothing to lay out then.
    if (!StatusBar)
        return;
    TCanvas canvas;
    canvas.SetFont(GetFont());
    const int statusHeight = canvas.TextHeight("S") + 4;
    StatusBar->SetHeight(statusHeight);
    // The editor starts two pels beyond the status bar and takes the rest: with text 16 high the
    // bar is 20, and in a client area 400 high the editor starts at 22 and is 378 high.
    if (Editor)
        Editor->SetWindowPos(0, statusHeight + 2, GetClientWidth(),
                             GetClientHeight() - (statusHeight + 2));
    // The cursor panel holds a seven-digit line and a five-digit column without clipping,
    // in the status bar's own font, beside the panel's inner margins.
    TCanvas panelCanvas;
    // A second canvas is needed because the status bar may have a different font from the window,
    // and the width must be measured in the one that draws the text.
    panelCanvas.SetFont(StatusBar->GetFont());
    StatusBar->Panels(2)->SetWidth(panelCanvas.TextWidth("1234567: 12345") + 8);
    // The first panel gets the remainder. In a client area 600 wide, with panels of 40, 100 and 60
    // and a spacing of 2, it is 600 - 42 - 102 - 62 = 394.
    int width = GetClientWidth();
    for (int i = 1; i < StatusBar->PanelCount(); ++i)
        width -= StatusBar->Panels(i)->GetWidth() + StatusBar->GetSpacing();
    StatusBar->Panels(0)->SetWidth(width);
}

void TMainForm::HelpContentsMIOnClick(TObject*)
{
    Application->HelpContents();
}

void TMainForm::HelpKeysMIOnClick(TObject*)
{
    Application->HelpContext(6);
}

void TMainForm::HelpProductInformationMIOnClick(TObject*)
{
    // The text is set again before each showing, so the version shown is the one written here,
    // whatever the form's design holds.
    ProductInformationForm->NameAndVersionEdit->SetText("QE v1.9.8");
    ProductInformationForm->ShowModal();
}

const TClassInfo& TMainForm::ClassInfo()
{
    // Built on the first call and kept for the whole run, so every caller gets a reference to the
    // same object. It names the parent's class information, which links this class into the chain
    // below TForm.
    static const TClassInfo info =
        TClassInfo::Describe<TMainForm>("TMainForm", &TForm::ClassInfo());
    return info;
}

// Puts the window's class and the component classes listed here into the class registry. It has to
// run before anything looks one of them up there.
void MainFormUnitInitialization()
{
    RegisterClasses({&TMainForm::ClassInfo(), &TMainMenu::ClassInfo(), &TStatusBar::ClassInfo(),
                     &TMenuItem::ClassInfo(), &TSystemOpenDialog::ClassInfo(),
                     &TSystemSaveDialog::ClassInfo(), &TTimer::ClassInfo(),
                     &TPopupMenu::ClassInfo(), &TCustomFontDialog::ClassInfo()});
}
