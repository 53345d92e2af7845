// The main window's documents: new, open, save, save under a new name, and a file dropped
// onto the editing control.

#include "MainFormUnit.h"

#include "CustomMemo.h"
#include "KIPDialogs.h"
#include "KIPFileUtility.h"
#include "LargeFileWarningFormUnit.h"
#include "SaveQueryFormUnit.h"
#include "SysUtils.h"
#include "TCheckBox.h"
#include "TDocumentFile.h"
#include "TDragDrop.h"
#include "TFileDialogs.h"
#include "TScreen.h"

#include <cerrno>
#include <optional>

std::string DroppedFileName;

namespace
{
// Larger files are loaded only after a warning (while the warning is on).
constexpr std::uint64_t LargeFileSize = 1000000;
} // namespace

bool TMainForm::NewDocument()
{
    if (Editor && IsModified())
    {
        const TModalResult answer = SaveQueryForm->ShowModal();
        if (answer == mrSave)
        {
            if (!SaveFile())
                return false;
        }
        else if (answer == mrCancel)
            return false;
    }
    CreateEditor();
    SetModified(false);
    SetReadOnly(false);
    LineEndStyle = LineEndCRLF;
    UpdateDocumentStatus();
    UpdateReadOnlyMenus();
    FileName.clear();
    UpdateTitle();
    SetStatusMessage(NewFileMsg);
    PostMsg(WM_FOCUSEDITOR);
    return true;
}

TLoadOutcome TMainForm::LoadFile(const std::string& Name, bool ReportMissing)
{
    if (!NewDocument())
        return TLoadOutcome::NotLoaded;
    TBusyPointer busy;

    TDocumentReader file;
    const TFileError openError = file.Open(Name);
    if (openError.Failed())
    {
        busy.Hide();
        switch (openError.Kind)
        {
        case TFileErrorKind::NotFound:
            if (ReportMissing)
                ShowErrorMessage(OpenTitle, FileDoesNotExistError + Name);
            return TLoadOutcome::DoesNotExist;
        case TFileErrorKind::AccessDenied:
            ShowErrorMessage(OpenTitle, OpenAccessDeniedError + Name);
            break;
        case TFileErrorKind::InUse:
            ShowErrorMessage(OpenTitle, OpenFileInUseError + Name);
            break;
        default:
            ShowErrorMessage(OpenTitle, OpenError + Name + " " + openError.Text);
            break;
        }
        return TLoadOutcome::NotLoaded;
    }

    std::uint64_t size = 0;
    const TFileError sizeError = file.QuerySize(size);
    if (sizeError.Failed())
    {
        busy.Hide();
        file.Close();
        ShowErrorMessage(OpenTitle, OpenError + sizeError.Text);
        return TLoadOutcome::NotLoaded;
    }
    // A longer text would not fit the editing control's positions: it would be scrambled
    // there and saved back short.
    if (size > TMemo::TextLimit())
    {
        busy.Hide();
        file.Close();
        ShowErrorMessage(OpenTitle, OpenError + Name + " " + TFileError::FromErrno(EFBIG).Text);
        return TLoadOutcome::NotLoaded;
    }

    if (WarnLargeFiles && size > LargeFileSize)
    {
        busy.Hide();
        LargeFileWarningForm->NotAgainCheckBox->SetChecked(false);
        const TModalResult answer = LargeFileWarningForm->ShowModal();
        WarnLargeFiles = !LargeFileWarningForm->NotAgainCheckBox->GetChecked();
        if (answer != mrOK)
            return TLoadOutcome::NotLoaded;
        busy.Show();
    }

    TByteBlock data;
    const TFileError readError = file.Read(TMemo::TextLimit(), data);
    file.Close();
    if (readError.Failed())
    {
        busy.Hide();
        // A file that grew past the limit, or one that reported no size, is refused as one
        // that reported too large a size.
        ShowErrorMessage(OpenTitle, readError.Code == EFBIG
                                        ? OpenError + Name + " " + readError.Text
                                        : OpenError + readError.Text);
        return TLoadOutcome::NotLoaded;
    }

    DetectLineEnd(data.Data(), static_cast<std::uint32_t>(data.Size()));
    // The control takes the block over as its text: the load holds the text once.
    SetEditorText(std::move(data));
    UpdateCursorPosition();

    FileName = Name;
    LastDirectory = ExtractFilePath(FileName);
    UpdateTitle();
    SetModified(false);
    Editor->ResetUndo();
    if (FileIsReadOnly(Name))
        SetReadOnly(true);
    SetStatusMessage(OpenedMsg + Name);
    return TLoadOutcome::Loaded;
}

bool TMainForm::SaveFile()
{
    if (FileName.empty())
        return SaveAs();
    return SaveToFile(FileName);
}

bool TMainForm::SaveAs()
{
    SaveDialog->SetTitle(SaveTitle);
    SaveDialog->SetFileName(FileName);
    if (!SaveDialog->Execute())
        return false;
    const std::string name = SaveDialog->GetFileName();
    if (PathExists(name) && !AskOKCancel(SaveTitle, ReplacePrompt + "\r\n" + name))
        return false;
    if (!SaveToFile(name))
        return false;
    FileName = name;
    LastDirectory = ExtractFilePath(FileName);
    UpdateTitle();
    return true;
}

bool TMainForm::SaveToFile(const std::string& Name)
{
    // The text goes from the control to the file piece by piece, never whole in between.
    // A text too long to come out at all is found before the file is opened; one that
    // stops coming out half-way fails the replacement, which then leaves the old file.
    std::optional<TEditorTextSource> text;
    try
    {
        text.emplace(*Editor, LineEndStyle);
    }
    catch (const Exception& error)
    {
        ShowErrorMessage(SaveTitle, SaveError + Name + " " + error.Message());
        return false;
    }

    TDocumentWriter file;
    const TFileError openError = file.Open(Name);
    if (openError.Failed())
    {
        switch (openError.Kind)
        {
        case TFileErrorKind::AccessDenied:
            ShowErrorMessage(SaveTitle, (FileIsReadOnly(Name) ? SaveReadonlyError
                                                              : SaveAccessDeniedError) +
                                            Name);
            break;
        case TFileErrorKind::InUse:
            ShowErrorMessage(SaveTitle, FileInUseError + Name);
            break;
        default:
            ShowErrorMessage(SaveTitle, SaveError + Name + " " + openError.Text);
            break;
        }
        return false;
    }

    const TFileError writeError = file.Replace(*text);
    file.Close();
    if (writeError.Failed())
    {
        ShowErrorMessage(SaveTitle, SaveError + Name + " " +
                                        (text->Failure().empty() ? writeError.Text
                                                                 : text->Failure()));
        return false;
    }
    SetStatusMessage(SavedMsg + Name);
    SetModified(false);
    return true;
}

void TMainForm::FileNewMIOnClick(TObject*)
{
    NewDocument();
}

void TMainForm::FileOpenMIOnClick(TObject*)
{
    OpenDialog->SetFileName(AddTrailingSlash(LastDirectory) + "*.*");
    if (OpenDialog->Execute())
        LoadFile(OpenDialog->GetFileName(), true);
}

void TMainForm::FileSaveMIOnClick(TObject*)
{
    SaveFile();
}

void TMainForm::FileSaveAsMIOnClick(TObject*)
{
    SaveAs();
}

void TMainForm::FileExitMIOnClick(TObject*)
{
    Close();
}

void TMainForm::EditorOnDragOver(TObject*, TObject* Source, int, int, TDragState, bool& Accept)
{
    Accept = dynamic_cast<TExternalDragDropObject*>(Source) != nullptr;
}

void TMainForm::EditorOnDragDrop(TObject*, TObject* Source, int, int)
{
    auto* dropped = dynamic_cast<TExternalDragDropObject*>(Source);
    if (!dropped)
        return;
    DroppedFileName = AddTrailingSlash(dropped->GetContainerName()) + dropped->GetFileName();
    // The load may ask questions; the drop must have ended before it does.
    PostMsg(WM_OPENDROPPEDFILE);
}

void TMainForm::WMOpenDroppedFile(TMessage&)
{
    LoadFile(DroppedFileName, true);
}
