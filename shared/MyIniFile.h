#pragma once
// The settings file: a text INI file loaded whole when the object is made and written back
// whole when it is destroyed, if anything was written or deleted.
//
// Destroying it may raise EInOutError (the write failed; the file is then as it was). So
// hold it as a local object or delete it yourself, never in a smart pointer, whose
// destruction must not raise. When the object is destroyed because an exception is leaving
// its scope, the pass was cut short and the file is not written.

#include "TAsciiIniFile.h"

#include <string>

class TMyIniFile : public TAsciiIniFile
{
public:
    explicit TMyIniFile(const std::string& fileName);
    // The same as the constructor, for code that creates through a named function.
    static TMyIniFile* CreateMe(const std::string& fileName);
    ~TMyIniFile() noexcept(false) override;

private:
    int FUncaughtExceptions;
};
