/*
 * Finds files by trying candidate names with stat, first in the current directory and then along a
 * list from the environment. FindHelpFile runs that search for two variables and may add the
 * program's directory; FindDefaultLanguageHelpFile calls it with ever less specific names. The
 * full name is handed back through an output parameter that is empty after a failure.
 */
#include "KIPFileUtility.h"

#include "KIPStringUtility.h"
#include "KIPUtility.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool IsFile(const std::string& path)
{
    struct stat info;
    // stat follows symbolic links, so a link to a directory is refused like the directory itself.
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string CurrentDirectory()
{
    std::string buffer(4096, '\0');
    while (getcwd(buffer.data(), buffer.size()) == nullptr)
    {
        // ERANGE only means that the buffer is too small, so it doubles, from 4096 to 8192 and on.
        // Any other error gives an empty name, and the search then skips the current directory.
        if (errno != ERANGE)
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return buffer;
}

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}
} // namespace

std::string AddTrailingSlash(const std::string& directory)
{
    if (!directory.empty() && directory.back() == '/')
        return directory;
    return directory + "/";
}

std::string RemoveTrailingSlash(const std::string& directory)
{
    if (directory.size() > 1 && directory.back() == '/')
        return directory.substr(0, directory.size() - 1);
    return directory;
}

bool FileIsReadOnly(const std::string& fileName)
{
    struct stat info;
    if (stat(fileName.c_str(), &info) != 0)
        return false;
    // Looks at the mode bits alone, not at the caller's rights: 0444 is read-only, 0644 is not.
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool SearchEnvironmentPath(const std::string& variableName, const std::string& fileName,
                           std::string& fullName)
{
    fullName.clear();
    if (fileName.empty())
        return false;
    if (fileName[0] == '/')
    {
        if (!IsFile(fileName))
            return false;
        fullName = fileName;
        return true;
    }

    const std::string current = CurrentDirectory();
    auto tryDirectory = [&](const std::string& directory) {
        std::string absolute = directory;
        // A relative entry counts from the current directory: with /home/u, the entry "help"
        // becomes /home/u/help.
        if (absolute.empty() || absolute[0] != '/')
            absolute = AddTrailingSlash(current) + absolute;
        const std::string candidate = AddTrailingSlash(absolute) + fileName;
        if (!IsFile(candidate))
            return false;
        fullName = candidate;
        return true;
    };

    if (!current.empty() && tryDirectory(current))
        return true;
    std::string list = Environment(variableName.c_str());
    while (!list.empty())
    {
        // An empty entry would name the current directory, searched already.
        const std::string directory = SplitOffItem(list, ":");
        if (!directory.empty() && tryDirectory(directory))
            return true;
    }
    return false;
}

char GetBootDriveLetter()
{
    return 'C';
}

std::string GetBootDriveRoot()
{
    return "/";
}

bool FindHelpFile(const std::string& fileName, std::string& fullName,
                  bool searchProgramDirectory)
{
    if (SearchEnvironmentPath("HELP", fileName, fullName))
        return true;
    if (SearchEnvironmentPath("BOOKSHELF", fileName, fullName))
        return true;
    if (searchProgramDirectory)
    {
        fullName = AddTrailingSlash(GetApplicationDir()) + fileName;
        if (IsFile(fullName))
            return true;
    }
    // The last attempt leaves its candidate in fullName even when no such file exists.
    fullName.clear();
    return false;
}

std::string FindDefaultLanguageHelpFile(const std::string& applicationName)
{
    std::string language = Environment("LANG");
    language = language.substr(0, language.find_first_of(".@"));
    if (language.empty())
        language = "EN_US";
    const std::string major = SplitOffTrimmedItem(language, "_");
    const std::string minor = SplitOffTrimmedItem(language, "_");

    std::string fullName;
    // A LANG of "fr" has no minor part; without this test the first name tried would end in
    // "_fr_.hlp".
    if (!minor.empty() &&
        FindHelpFile(applicationName + "_" + major + "_" + minor + ".hlp", fullName, true))
        return fullName;
    if (FindHelpFile(applicationName + "_" + major + ".hlp", fullName, true))
        return fullName;
    if (FindHelpFile(applicationName + ".hlp", fullName, true))
        return fullName;
    return std::string();
}
