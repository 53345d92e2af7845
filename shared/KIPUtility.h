#pragma once
// The running program's place, the user's configuration directory and profile, and the
// freeing of lists of owned objects. The settings file class belongs to this unit too.

#include "MyIniFile.h"

#include <string>

class TList;

// The resolved path of the running executable.
std::string GetApplicationFilename();
// GetApplicationFilename up to and including its last "/".
std::string GetApplicationDir();

// The user's home directory ($HOME, else the password entry's); empty when neither names one.
std::string HomeDirectory();
// The per-user configuration directory ($XDG_CONFIG_HOME, else ~/.config), ending with "/".
std::string GetUserConfigDir();
// The user profile: an INI file in the configuration directory that programs of this
// platform share for per-user values such as the default web browser.
std::string GetUserProfileFileName();
// The value of the key in the section named applicationName of the user profile, cut at
// 255 characters; the default (also cut) when the profile or the key is absent; empty when
// the profile exists but cannot be read.
std::string GetUserProfileString(const std::string& applicationName, const std::string& keyName,
                                 const std::string& defaultValue);
// The same for a value that names a file or directory: never cut, since a cut name names
// another file.
std::string GetUserProfileName(const std::string& applicationName, const std::string& keyName,
                               const std::string& defaultValue);

// Destroys every object the list holds and sets those entries to null; the count stays.
void FreeListObjects(TList& list);
// FreeListObjects, then destroys the list and sets the variable to null; null: nothing.
void DestroyListAndObjects(TList*& list);
