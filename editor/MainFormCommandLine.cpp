// The command line: qe [/read] [<filename>], and the usage box.

#include "MainFormUnit.h"

#include "KIPDialogs.h"
#include "KIPStringUtility.h"
#include "Runtime.h"

#include <filesystem>
#include <system_error>

void TMainForm::HandleCommandLine()
{
    std::string name;
    bool haveName = false;
    bool readOnlyRequested = false;
    for (int i = 1; i <= ParamCount(); ++i)
    {
        const std::string word = ParamStr(i);
        // "--help", as Linux programs are asked for their usage, counts as the HELP switch.
        if (IsCommandLineSwitch(word, "?") || IsCommandLineSwitch(word, "H") ||
            IsCommandLineSwitch(word, "HELP") || StrEqualIgnoringCase(word, "--help"))
            ShowUsage = true;
        else if (IsCommandLineSwitch(word, "READ"))
            readOnlyRequested = true;
        else if (!haveName)
        {
            // Any other word is the name, also one that looks like an unknown switch.
            name = word;
            haveName = true;
        }
        else
            ShowUsage = true;
    }
    if (!haveName)
        return;

    // A relative name is taken against the directory the program was started in, so the
    // document keeps naming the same file and the Open dialog starts beside it.
    std::error_code error;
    if (const std::filesystem::path absolute = std::filesystem::absolute(name, error); !error)
        name = absolute.string();
    if (LoadFile(name, false) == TLoadOutcome::DoesNotExist)
        // A name for a file that does not exist yet: its first save creates it.
        FileName = name;
    if (readOnlyRequested)
        SetReadOnly(true);
    UpdateTitle();
}

void TMainForm::ShowUsageBox()
{
    ShowInfoMessage(Usage, Usage1 + "\r\n" + Usage2 + "\r\n\r\n" + Usage3);
}
