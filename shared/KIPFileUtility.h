#pragma once
// Directory names, the read-only test, the search along a directory list held in an
// environment variable, and the search for the help file of the user's language.
// Directories are separated by "/"; directory lists in the environment by ":".

#include <string>

// The name with a "/" appended unless it ends with one; an empty name gives "/".
std::string AddTrailingSlash(const std::string& directory);
// The name without one trailing "/". The root "/" stays as it is: it has no shorter name.
std::string RemoveTrailingSlash(const std::string& directory);

// True when the file's mode grants no write permission to anyone. False when the file's
// attributes cannot be read.
bool FileIsReadOnly(const std::string& fileName);

// Looks for the file in the current directory, then in each directory listed in the
// environment variable (which may be unset or empty). True with the absolute name of the
// first match, or false with fullName empty. Directories do not match.
bool SearchEnvironmentPath(const std::string& variableName, const std::string& fileName,
                           std::string& fullName);

// Linux has no drive letters; the root directory stands for the boot drive, by custom
// drive C.
char GetBootDriveLetter();
// The boot drive's root directory: "/".
std::string GetBootDriveRoot();

// The file on HELP (current directory first), else on BOOKSHELF (current directory first),
// else, when searchProgramDirectory, in the program's directory.
bool FindHelpFile(const std::string& fileName, std::string& fullName,
                  bool searchProgramDirectory);

// The help file for the language in LANG ("EN_US" when unset): applicationName + "_" +
// major + "_" + minor + ".hlp", then applicationName + "_" + major + ".hlp", then
// applicationName + ".hlp", each looked for by FindHelpFile with the program directory.
// The codeset and modifier of a POSIX locale name ("de_CH.UTF-8@euro") are not part of
// the language. Empty when none is found.
std::string FindDefaultLanguageHelpFile(const std::string& applicationName);
