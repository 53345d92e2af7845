// TEMPORARY-LEAD-STUB: weak stand-ins until the documents, settings, command line, find and
// print parts land. Removed before landing.
#include "MainFormUnit.h"
#include "TMenuItem.h"
// Gives the linker a weak body for members of the main window that have no strong definition
// elsewhere. Where another file defines the same function normally, that definition wins and the
// one here is dropped without a duplicate-symbol error. Most bodies do nothing or report failure,
// so menu commands bound to them have no effect; NewDocument is the exception and really resets
// the window to an empty document.
#define WEAK __attribute__((weak))
WEAK std::string DroppedFileName;
WEAK bool TMainForm::NewDocument()
{
    // A modified document is kept and false returned; MainFormOnCloseQuery turns that false into a
    // refused close.
    if (IsModified())
        return false;
    CreateEditor();
    SetModified(false);
    SetReadOnly(false);
    LineEndStyle = LineEndCRLF;
    UpdateDocumentStatus();
    UpdateReadOnlyMenus();
    // The name must be cleared before UpdateTitle, which reads FileName for the caption and the
    // editor's accessible name.
    FileName.clear();
    UpdateTitle();
    SetStatusMessage(NewFileMsg);
    PostMsg(WM_FOCUSEDITOR);
    return true;
}
// NotLoaded tells the caller that the document was not replaced.
WEAK TLoadOutcome TMainForm::LoadFile(const std::string&, bool) { return TLoadOutcome::NotLoaded; }
WEAK bool TMainForm::SaveFile() { return false; }
WEAK bool TMainForm::SaveAs() { return false; }
WEAK bool TMainForm::SaveToFile(const std::string&) { return false; }
WEAK void TMainForm::FileNewMIOnClick(TObject*) { NewDocument(); }
WEAK void TMainForm::FileOpenMIOnClick(TObject*) {}
WEAK void TMainForm::FileSaveMIOnClick(TObject*) {}
WEAK void TMainForm::FileSaveAsMIOnClick(TObject*) {}
WEAK void TMainForm::FileExitMIOnClick(TObject*) { Close(); }
WEAK void TMainForm::EditorOnDragOver(TObject*, TObject*, int, int, TDragState, bool&) {}
WEAK void TMainForm::EditorOnDragDrop(TObject*, TObject*, int, int) {}
WEAK void TMainForm::WMOpenDroppedFile(TMessage&) {}
WEAK void TMainForm::ReadSettings() { WordWrap = true; SetF3Exits(true); WarnLargeFiles = true; TextColor = clWindowText; BackgroundColor = clEntryField; }
WEAK void TMainForm::WriteSettings() {}
WEAK void TMainForm::HandleCommandLine() {}
WEAK void TMainForm::ShowUsageBox() {}
WEAK bool TMainForm::HasSelection() { return false; }
WEAK void TMainForm::DeselectText() {}
WEAK void TMainForm::FindNext() {}
WEAK void TMainForm::OnFindAction(TObject*) {}
WEAK void TMainForm::OnReplaceAction(TObject*, std::int32_t) {}
WEAK void TMainForm::EditFindMIOnClick(TObject*) {}
WEAK void TMainForm::EditFindAgainMIOnClick(TObject*) {}
WEAK void TMainForm::EditReplaceMIOnClick(TObject*) {}
WEAK void TMainForm::FilePrintMIOnClick(TObject*) {}
WEAK void TMainForm::PrintPageHeader(int, int, int) {}
WEAK std::string GetSettingsFilePath(const std::string& FileName) { return FileName; }
