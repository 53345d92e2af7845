// The main window's automatic saving: the change count, the timer, the save step and the
// settings dialog.

#include "MainFormUnit.h"

#include "AutoSaveFormUnit.h"
#include "TApplication.h"
#include "TCheckBox.h"
#include "TTimer.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

namespace
{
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

// The timer's interval for a number of minutes as the settings file gives it: no fewer than
// the dialog's least value of one minute, and no more than the timer can run.
int AutosaveInterval(std::int32_t minutes)
{
    const std::int64_t milliseconds = std::int64_t{std::max<std::int32_t>(minutes, 1)} * 60 * 1000;
    return static_cast<int>(std::min<std::int64_t>(milliseconds, TTimer::MaxInterval));
}
} // namespace

void TMainForm::ResetAutosave()
{
    ChangeCount = 0;
    AutosavePending = false;
    if (!AutosaveTimer)
        return;
    AutosaveTimer->SetEnabled(false);
    AutosaveTimer->SetInterval(AutosaveInterval(AutosaveMinutes));
}

void TMainForm::AutosaveTextChanged()
{
    if (AutosaveType == AutosaveChangesType)
    {
        ++ChangeCount;
        if (ChangeCount > AutosaveChanges && !AutosavePending)
        {
            // A text change can be handled inside an open box's loop: the unsaved-changes
            // question may be about to decide this document's fate.
            if (Application->ModalLevel() > 0)
                AutosavePending = true;
            else
                DoAutosave();
        }
    }
    else if (AutosaveType == AutosaveTimed && !AutosavePending && AutosaveTimer &&
             !AutosaveTimer->GetEnabled())
        AutosaveTimer->SetEnabled(true);
}

void TMainForm::AutosaveTimerOnTimer(TObject*)
{
    AutosaveTimer->SetEnabled(false);
    if (AutosaveType != AutosaveTimed)
        return;
    if (Application->ModalLevel() > 0)
    {
        // Saving now could write a document whose fate the open dialog is about to decide.
        AutosavePending = true;
        return;
    }
    DoAutosave();
}

void TMainForm::AutosaveAfterModal()
{
    if (AutosavePending)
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

void TMainForm::FileAutosaveMIOnClick(TObject*)
{
    AutosaveForm->AutosaveType = AutosaveType;
    AutosaveForm->Minutes = AutosaveMinutes;
    AutosaveForm->Changes = AutosaveChanges;
    AutosaveForm->RequireManualSaveCheckBox->SetChecked(RequireManualSave);
    if (AutosaveForm->ShowModal() != mrOK)
        return;
    AutosaveType = AutosaveForm->AutosaveType;
    AutosaveMinutes = AutosaveForm->Minutes;
    AutosaveChanges = AutosaveForm->Changes;
    RequireManualSave = AutosaveForm->RequireManualSaveCheckBox->GetChecked();
    ResetAutosave();
}
