#pragma once
// The main window: its documents, the editing control, the status bar, the menus' commands,
// find and replace, printing, automatic saving and the settings.
//
// The class is implemented in several files, one for each of its concerns:
//   MainFormUnit.cpp       start-up and shutdown, the window, its texts, the status bar
//   MainFormEditor.cpp     the editing control: making it, its flags, keys, commands
//   MainFormTransfer.cpp   text into and out of the editing control
//   MainFormDocuments.cpp  new, open, save, save as, drop
//   MainFormSettings.cpp   qe.ini
//   MainFormCommandLine.cpp the command line
//   MainFormFind.cpp       find and replace
//   MainFormPrint.cpp      printing

#include "TDocumentFile.h"
#include "TForm.h"
#include "TMemo.h"

#include <cstdint>
#include <string>

class TCustomFontDialog;
class TCustomMemo;
class TLanguageFile;
class TMainMenu;
class TMenuItem;
class TMyIniFile;
class TPopupMenu;
class TStatusBar;
class TSystemOpenDialog;
class TSystemSaveDialog;
class TTimer;

// The private messages through which the window does work after the current event.
constexpr std::uint32_t WM_UPDATECURSOR = WM_USER + 100;
constexpr std::uint32_t WM_FOCUSEDITOR = WM_USER + 101;
constexpr std::uint32_t WM_TEXTCHANGED = WM_USER + 102;
constexpr std::uint32_t WM_OPENDROPPEDFILE = WM_USER + 103;
constexpr std::uint32_t WM_AFTERSHOW = WM_USER + 104;

// Line-end styles of a document.
constexpr std::int32_t LineEndCRLF = 0;
constexpr std::int32_t LineEndLF = 1;

// Automatic-save types.
constexpr std::int32_t AutosaveNone = 0;
constexpr std::int32_t AutosaveTimed = 1;
constexpr std::int32_t AutosaveChangesType = 2;

// The outcome of loading a file.
enum class TLoadOutcome
{
    Loaded,
    DoesNotExist,
    NotLoaded
};

// The exchange format of a line-end style: CFText for CR LF, NoTrans for any other.
TMemoFormat ImportExportFormat(std::int32_t Style);

// The settings file's full name: the directory of USER_INI, else the per-user
// configuration directory, then fileName.
std::string GetSettingsFilePath(const std::string& FileName);

class TMainForm : public TForm
{
public:
    explicit TMainForm(TComponent* AOwner);
    ~TMainForm() override;
    static const TClassInfo& ClassInfo();

    // Components of the form resource.
    TMainMenu* MainMenu = nullptr;
    TMenuItem* FileMenu = nullptr;
    TMenuItem* FileNewMI = nullptr;
    TMenuItem* FileOpenMI = nullptr;
    TMenuItem* FileSaveMI = nullptr;
    TMenuItem* FileSaveAsMI = nullptr;
    TMenuItem* FileAutosaveMI = nullptr;
    TMenuItem* FilePrintMI = nullptr;
    TMenuItem* FileExitMI = nullptr;
    TMenuItem* EditMenu = nullptr;
    TMenuItem* EditUndoMI = nullptr;
    TMenuItem* EditCutMI = nullptr;
    TMenuItem* EditCopyMI = nullptr;
    TMenuItem* EditPasteMI = nullptr;
    TMenuItem* EditSelectAllMI = nullptr;
    TMenuItem* EditFindMI = nullptr;
    TMenuItem* EditFindAgainMI = nullptr;
    TMenuItem* EditReplaceMI = nullptr;
    TMenuItem* OptionsMenu = nullptr;
    TMenuItem* OptionsWrapMI = nullptr;
    TMenuItem* OptionsReadOnlyMI = nullptr;
    TMenuItem* OptionsFontMI = nullptr;
    TMenuItem* OptionsColorsMI = nullptr;
    TMenuItem* OptionsF3KeyActionMI = nullptr;
    TMenuItem* OptionsF3ExitMI = nullptr;
    TMenuItem* OptionsF3FindAgainMI = nullptr;
    TMenuItem* SaveLanguageMI = nullptr;
    TMenuItem* HelpMenu = nullptr;
    TMenuItem* HelpContentsMI = nullptr;
    TMenuItem* HelpKeysMI = nullptr;
    TMenuItem* HelpProductInformationMI = nullptr;
    TStatusBar* StatusBar = nullptr;
    TSystemOpenDialog* OpenDialog = nullptr;
    TSystemSaveDialog* SaveDialog = nullptr;
    TTimer* AutosaveTimer = nullptr;
    TPopupMenu* EditPopupMenu = nullptr;
    TMenuItem* EditCutPMI = nullptr;
    TMenuItem* EditCopyPMI = nullptr;
    TMenuItem* EditPastePMI = nullptr;
    TMenuItem* EditSelectAllPMI = nullptr;
    TCustomFontDialog* FontDialog = nullptr;

    // State.
    std::string FileName;
    std::int32_t LineEndStyle = LineEndCRLF;
    bool Loading = false;
    TCustomMemo* Editor = nullptr;
    PFont EditorFont;
    TColor TextColor = 0;
    TColor BackgroundColor = 0;
    bool WordWrap = false;
    bool ReadOnly = false;
    bool F3Exits = false;
    bool ShowUsage = false;
    std::string LastDirectory;
    std::string FindText;
    bool FindCaseSensitive = false;
    bool FindFromTop = false;
    std::string ReplaceText;
    bool PrintHeader = false;
    std::int32_t AutosaveType = AutosaveNone;
    std::int32_t AutosaveMinutes = 0;
    std::int32_t AutosaveChanges = 0;
    bool RequireManualSave = false;
    std::int32_t ChangeCount = 0;
    // An automatic save fell due while a modal dialog was open; it runs once the last one
    // has closed, unless a reset comes first.
    bool AutosavePending = false;
    bool WarnLargeFiles = false;
    std::string TranslationTitle;

    // The window's message texts, translatable ("MainForm." items).
    std::string SaveLanguageError;
    std::string SavedMsg;
    std::string AutosaveDoneMsg;
    std::string PrintTitle;
    std::string NoPrinterError;
    std::string PrintDoneMsg1;
    std::string PrintDoneMsg2;
    std::string HelpTitle;
    std::string ReplaceDoneMsg1;
    std::string ReplaceDoneMsg2;
    std::string NoReplacementsMsg;
    std::string MatchMsg;
    std::string NoMatchMsg;
    std::string ReadOnlyStatus;
    std::string ModifiedStatus;
    std::string NewStatus;
    std::string UntitledTitle;
    std::string AppTitle;
    std::string InsertStatus;
    std::string OverwriteStatus;
    std::string SaveTitle;
    std::string SaveReadonlyError;
    std::string SaveAccessDeniedError;
    std::string FileInUseError;
    std::string FileDoesNotExistError;
    std::string OpenAccessDeniedError;
    std::string OpenFileInUseError;
    std::string SaveError;
    std::string ReplacePrompt;
    std::string NewFileMsg;
    std::string OpenTitle;
    std::string OpenError;
    std::string OpenedMsg;
    std::string Usage;
    std::string Usage1;
    std::string Usage2;
    std::string Usage3;
    std::string PrintingPageMsg;

    // Start-up and shutdown.
    void MainFormOnCreate(TObject* Sender);
    void MainFormOnShow(TObject* Sender);
    void MainFormOnSetupShow(TObject* Sender);
    void MainFormOnCloseQuery(TObject* Sender, bool& CanClose);
    void MainFormOnClose(TObject* Sender, TCloseAction& Action);
    void MainFormOnActivate(TObject* Sender);
    void MainFormOnResize(TObject* Sender);
    virtual void WMUpdateCursor(TMessage& Msg);
    virtual void WMTextChanged(TMessage& Msg);
    virtual void WMFocusEditor(TMessage& Msg);
    virtual void WMOpenDroppedFile(TMessage& Msg);
    virtual void WMAfterShow(TMessage& Msg);

    // The window.
    void OnLanguageEvent(TLanguageFile* Language, bool Apply);
    void UpdateTitle();
    // Assistive tools read the editing control by the document's name.
    void NameEditor();
    void SetStatusMessage(const std::string& Text);
    void ApplicationOnHint(TObject* Sender);
    void UpdateInsertStatus();
    void EditorOnMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void PostCursorUpdate();
    void HelpContentsMIOnClick(TObject* Sender);
    void HelpKeysMIOnClick(TObject* Sender);
    void HelpProductInformationMIOnClick(TObject* Sender);

    // The editing control.
    void CreateEditor();
    bool IsModified();
    void SetModified(bool Value);
    void SetReadOnly(bool Value);
    void UpdateReadOnlyMenus();
    void SetWordWrap(bool Value);
    void UpdateCursorPosition();
    void UpdateDocumentStatus();
    void EditorOnChange(TObject* Sender);
    void EditorOnScan(TObject* Sender, TKeyCode& KeyCode);
    void EditorOnFontChange(TObject* Sender);
    void EditUndoMIOnClick(TObject* Sender);
    void EditCutMIOnClick(TObject* Sender);
    void EditCopyMIOnClick(TObject* Sender);
    void EditPasteMIOnClick(TObject* Sender);
    void EditSelectAllMIOnClick(TObject* Sender);
    void EditCutPMIOnClick(TObject* Sender);
    void EditCopyPMIOnClick(TObject* Sender);
    void EditPastePMIOnClick(TObject* Sender);
    void EditSelectAllPMIOnClick(TObject* Sender);
    void OptionsWrapMIOnClick(TObject* Sender);
    void OptionsReadOnlyMIOnClick(TObject* Sender);

    // Text transfer.
    void DetectLineEnd(const char* Buffer, std::uint32_t Size);
    void SetEditorText(const char* Buffer, std::uint32_t Length);
    // The same with the block's bytes, handed over to the control, which keeps them as its
    // text instead of a copy.
    void SetEditorText(TByteBlock Block);
    // The whole text, or the selection, in the document's line-end style.
    std::string GetEditorText(bool SelectionOnly);
    void ReloadEditorText();

    // Documents.
    bool NewDocument();
    TLoadOutcome LoadFile(const std::string& Name, bool ReportMissing);
    bool SaveFile();
    bool SaveAs();
    bool SaveToFile(const std::string& Name);
    void FileNewMIOnClick(TObject* Sender);
    void FileOpenMIOnClick(TObject* Sender);
    void FileSaveMIOnClick(TObject* Sender);
    void FileSaveAsMIOnClick(TObject* Sender);
    void FileExitMIOnClick(TObject* Sender);
    void EditorOnDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State,
                          bool& Accept);
    void EditorOnDragDrop(TObject* Sender, TObject* Source, int X, int Y);

    // Settings and command line.
    void ReadSettings();
    void WriteSettings();
    void HandleCommandLine();
    void ShowUsageBox();

    // Find and replace.
    bool HasSelection();
    void DeselectText();
    void FindNext();
    void OnFindAction(TObject* Sender);
    void OnReplaceAction(TObject* Sender, std::int32_t Action);
    void EditFindMIOnClick(TObject* Sender);
    void EditFindAgainMIOnClick(TObject* Sender);
    void EditReplaceMIOnClick(TObject* Sender);

    // Printing.
    void FilePrintMIOnClick(TObject* Sender);
    void PrintPageHeader(int X, int Y, int W);

    // Automatic save.
    void ResetAutosave();
    void DoAutosave();
    // One change of the text for automatic saving.
    void AutosaveTextChanged();
    void AutosaveTimerOnTimer(TObject* Sender);
    void AutosaveAfterModal();
    void FileAutosaveMIOnClick(TObject* Sender);

    // Colours, font, the F3 action and the translation update.
    void OptionsColorsMIOnClick(TObject* Sender);
    void OptionsFontMIOnClick(TObject* Sender);
    void SetF3Exits(bool Value);
    void OptionsF3ExitMIOnClick(TObject* Sender);
    void OptionsF3FindAgainMIOnClick(TObject* Sender);
    void OptionsExitOnF3MIOnClick(TObject* Sender);
    void SaveLanguageMIOnClick(TObject* Sender);

private:
    // The import of SetEditorText; Block, when there is one, holds the bytes and is taken
    // over by the control.
    void ImportEditorText(const char* Buffer, std::uint32_t Length, TByteBlock* Block);
};

// The whole text of an editing control in a line-end style, exported piece by piece straight
// into the file that a save writes, so that a save holds no second copy of the text. A
// failure to take the text from the control ends the source early, with its message in
// Failure().
class TEditorTextSource : public TTextSource
{
public:
    // Fails (Exception) when the control's text is too long to be exported at all.
    TEditorTextSource(TMemo& Editor, std::int32_t Style);
    size_t Size() const override { return FSize; }
    void Restart() override;
    size_t Next(char* Buffer, size_t Room) override;
    const std::string& Failure() const { return FFailure; }

private:
    TMemo& FEditor;
    TMemoFormat FFormat;
    int FCount = 0;
    size_t FSize = 0;
    int FInsertionPoint = 0;
    size_t FDone = 0;
    std::string FFailure;
};

extern TMainForm* MainForm;
// The file last dropped onto the editing control, until the posted message loads it.
extern std::string DroppedFileName;

// Registers the classes the main window's form resource names.
void MainFormUnitInitialization();
