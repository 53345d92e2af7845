#include "MyIniFile.h"

#include <exception>

TMyIniFile::TMyIniFile(const std::string& fileName)
    : TAsciiIniFile(fileName), FUncaughtExceptions(std::uncaught_exceptions())
{
}

TMyIniFile* TMyIniFile::CreateMe(const std::string& fileName)
{
    return new TMyIniFile(fileName);
}

TMyIniFile::~TMyIniFile() noexcept(false)
{
    // Raising here while another exception unwinds would end the program; and a pass that
    // failed half-way must leave the file as it was.
    if (std::uncaught_exceptions() > FUncaughtExceptions)
        return;
    UpdateFile();
}
