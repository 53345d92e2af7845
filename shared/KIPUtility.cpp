/*
 * Locates the user's and the program's directories, reads settings from the user's profile file,
 * and frees lists together with their objects. A profile lookup builds the file name from the
 * configuration directory, which falls back on the home directory, then probes the file and reads
 * it through TAsciiIniFile. Nothing is cached, so a lookup sees the environment and the file as
 * they are at that moment.
 */
#include "KIPUtility.h"

#include "Exception.h"
#include "KIPFileUtility.h"
#include "SysUtils.h"
#include "TAsciiIniFile.h"
#include "TList.h"
#include "TObject.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace
{
constexpr size_t MaxProfileValue = 255;

std::string Short(const std::string& text)
{
    return text.size() > MaxProfileValue ? text.substr(0, MaxProfileValue) : text;
}

} // namespace

std::string HomeDirectory()
{
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset. The fallback is the password entry of the real user ID, and
    // without one the result is empty.
    if (home && *home)
        return home;
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? std::string(entry->pw_dir) : std::string();
}

std::string GetApplicationFilename()
{
    std::string buffer(4096, '\0');
    for (;;)
    {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return std::string();
        // readlink cuts a long path silently and adds no terminator, so a completely filled buffer
        // may hold a truncated path. A result of exactly 4096 bytes is therefore read again with
        // 8192.
        if (static_cast<size_t>(length) < buffer.size())
        {
            buffer.resize(static_cast<size_t>(length));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string GetApplicationDir()
{
    return ExtractFilePath(GetApplicationFilename());
}

std::string GetUserConfigDir()
{
    // Only an absolute XDG_CONFIG_HOME counts; a relative one is to be ignored.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return AddTrailingSlash(config);
    return AddTrailingSlash(HomeDirectory()) + ".config/";
}

std::string GetUserProfileFileName()
{
    return GetUserConfigDir() + "user-profile.ini";
}

namespace
{
std::string ReadUserProfile(const std::string& applicationName, const std::string& keyName,
                            const std::string& defaultValue, size_t lineLimit)
{
    const std::string fileName = GetUserProfileFileName();
    // The ini class treats every unopenable file as empty, which would give the default;
    // a profile that exists but cannot be read gives the empty text instead.
    const int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // errno has to be examined before another call can change it. Both codes mean that no such
    // file exists, which yields the default; other failures yield the empty text.
    if (fd < 0)
        return (errno == ENOENT || errno == ENOTDIR) ? defaultValue : std::string();
    // The descriptor served only as a probe; the ini class gets the file by name.
    close(fd);
    try
    {
        const TAsciiIniFile profile(fileName, lineLimit);
        return profile.ReadString(applicationName, keyName, defaultValue);
    }
    catch (const Exception&)
    {
        // A failure while loading or reading counts as an unreadable profile, so the answer is
        // again empty rather than the default.
        return std::string();
    }
}
} // namespace

std::string GetUserProfileString(const std::string& applicationName, const std::string& keyName,
                                 const std::string& defaultValue)
{
    // The cut to 255 bytes applies to whatever comes back, a long default value included.
    return Short(ReadUserProfile(applicationName, keyName, defaultValue,
                                 TAsciiIniFile::ShortLineLength));
}

std::string GetUserProfileName(const std::string& applicationName, const std::string& keyName,
                               const std::string& defaultValue)
{
    // Passes npos as the line limit and leaves the result uncut, so long names come back whole.
    return ReadUserProfile(applicationName, keyName, defaultValue, std::string::npos);
}

void FreeListObjects(TList& list)
{
    // The slots stay in the list as nulls and its length is not reduced here. An object may stand
    // in the list only once, since just the current slot is cleared before the delete.
    for (int i = 0; i < list.Count(); ++i)
    {
        TObject* object = list.Items(i);
        if (!object)
            continue;
        // Cleared first, so a destructor that looks at the list sees no dead entry.
        list.SetItem(i, nullptr);
        delete object;
    }
}

void DestroyListAndObjects(TList*& list)
{
    if (!list)
        return;
    // The objects go while the caller's pointer still leads to the list; the pointer is then
    // cleared before the list itself is deleted, so it never refers to a dead list. A second call
    // finds null and does nothing.
    FreeListObjects(*list);
    TList* dying = list;
    list = nullptr;
    delete dying;
}
