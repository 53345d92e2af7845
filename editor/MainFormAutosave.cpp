// The main window's automatic saving: the change count, the timer and the save step.

#include "MainFormUnit.h"

#include "TApplication.h"
#include "TTimer.h"

#include <ctime>

namespace
{
// While a modal dialog of the program is open (the unsaved-changes question, say), a due
// save waits: the timer looks again this often.
constexpr int ModalRetryInterval = 1000;

// The national long time: hours, minutes and seconds.
std::string LongTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    if (std::strftime(text, sizeof text, "%X", &local) == 0)
        return std::string();
    return text;
}
} // namespace

void TMainForm::ResetAutosave()
{
    ChangeCount = 0;
    if (!AutosaveTimer)
        return;
    AutosaveTimer->SetEnabled(false);
    AutosaveTimer->SetInterval(AutosaveMinutes * 60 * 1000);
}

void TMainForm::AutosaveTextChanged()
{
    if (AutosaveType == AutosaveChangesType)
    {
        ++ChangeCount;
        if (ChangeCount > AutosaveChanges)
            DoAutosave();
    }
    else if (AutosaveType == AutosaveTimed && AutosaveTimer && !AutosaveTimer->GetEnabled())
        AutosaveTimer->SetEnabled(true);
}

void TMainForm::AutosaveTimerOnTimer(TObject*)
{
    if (AutosaveType != AutosaveTimed)
    {
        AutosaveTimer->SetEnabled(false);
        return;
    }
    if (Application->ModalLevel() > 0)
    {
        // Saving now could write a document whose fate the open question is about to
        // decide; the save waits until the dialog has closed, and happens only if still due.
        AutosaveTimer->SetInterval(ModalRetryInterval);
        return;
    }
    DoAutosave();
}

void TMainForm::DoAutosave()
{
    ResetAutosave();
    if (RequireManualSave && FileName.empty())
        return;
    if (!SaveFile())
        return;
    SetStatusMessage(AutosaveDoneMsg + FileName + " (" + LongTime() + ")");
}
