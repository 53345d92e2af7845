#include "WebBrowserUnit.h"

#include "Exception.h"
#include "KIPDialogs.h"
#include "KIPFileUtility.h"
#include "KIPUtility.h"
#include "RunProgramUnit.h"
#include "SysUtils.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char* const ProfileApplication = "WPURLDEFAULTSETTINGS";
const char* const FallbackBrowser = "xdg-open";
// The launcher's texts are fixed: they are not translated.
const char* const ErrorCaption = "Error";

bool IsExecutableFile(const std::string& name)
{
    struct stat info;
    return stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(name.c_str(), X_OK) == 0;
}

// The first executable regular file of that name in an absolute directory of PATH; empty
// when there is none. Relative entries (the empty one included) would mean the current
// directory, where anybody's download could stand.
std::string FindOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    if (!path)
        return std::string();
    const std::string list = path;
    std::size_t start = 0;
    while (start <= list.size())
    {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string directory = list.substr(start, end - start);
        if (!directory.empty() && directory[0] == '/')
        {
            const std::string candidate = AddTrailingSlash(directory) + name;
            if (IsExecutableFile(candidate))
                return candidate;
        }
        start = end + 1;
    }
    return std::string();
}

// A browser takes a text that begins with "-" for an option, and a control character has
// no place in a URL.
bool IsAcceptableURL(const std::string& URL)
{
    if (URL.empty() || URL[0] == '-')
        return false;
    for (const char c : URL)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}
} // namespace

std::string GetDefaultBrowser()
{
    const std::string configured =
        GetUserProfileName(ProfileApplication, "DefaultBrowserExe", "");
    if (configured.empty())
        return FindOnPath(FallbackBrowser);
    if (configured.find('/') != std::string::npos)
        return configured;
    const std::string found = FindOnPath(configured);
    return found.empty() ? configured : found;
}

std::string GetDefaultBrowserWorkingDir()
{
    const std::string configured =
        GetUserProfileName(ProfileApplication, "DefaultWorkingDir", "");
    if (!configured.empty())
        return configured;
    return ExtractFilePath(GetDefaultBrowser());
}

void LaunchURL(const std::string& URL)
{
    const std::string browser = GetDefaultBrowser();
    const std::string directory = GetDefaultBrowserWorkingDir();
    if (browser.empty())
    {
        ShowErrorMessage(ErrorCaption, "You don't have a default browser configured.");
        return;
    }
    // Only a full name is a name of a file; a relative one would depend on where the editor
    // happens to stand.
    struct stat info;
    if (browser[0] != '/' || stat(browser.c_str(), &info) != 0)
    {
        ShowErrorMessage(ErrorCaption, "Browser program doesn't exist: " + browser);
        return;
    }
    if (!IsAcceptableURL(URL))
    {
        ShowErrorMessage(ErrorCaption, "Not a valid URL: " + URL);
        return;
    }
    const int error = RunProgram(browser, URL, RemoveTrailingSlash(directory));
    if (error != 0)
        ShowErrorMessage(ErrorCaption, "Browser program cannot be started: " + browser + ": " +
                                           SystemErrorText(error));
}

void WebBrowserUnitInitialization() {}
