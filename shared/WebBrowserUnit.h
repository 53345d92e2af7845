#pragma once
// The user's default web browser, and opening a URL with it.
//
// The browser is the user profile's [WPURLDEFAULTSETTINGS] DefaultBrowserExe, else
// xdg-open, which hands the URL to the desktop's handler for its scheme. Programs are
// looked up only in the absolute directories of PATH, never in the current directory.

#include <string>

// The browser's full name; empty when none is configured and xdg-open is not on PATH. A
// profile name without "/" is looked up on PATH (and given back as it is when not found);
// any other name is given back as it is.
std::string GetDefaultBrowser();
// The profile's DefaultWorkingDir, else the browser's name up to and including its last "/".
std::string GetDefaultBrowserWorkingDir();
// Opens URL with the default browser, or says in an error box why it cannot. A working
// directory that cannot be entered raises EInOutError.
void LaunchURL(const std::string& URL);

// Nothing to set up; kept so that every unit has its initialisation.
void WebBrowserUnitInitialization();
