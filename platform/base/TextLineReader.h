#pragma once
// Text-file lines as the runtime reads them: a line ends at CR LF, LF or CR, Ctrl-Z ends the
// file, and a line longer than the caller keeps is cut, the rest of it skipped. Settings and
// translation files are both read this way.

#include <cstddef>
#include <string>

class TTextLineReader
{
public:
    // Reads from fd, which stays the caller's to close; fileName names it in errors.
    TTextLineReader(int fd, std::string fileName);
    TTextLineReader(const TTextLineReader&) = delete;
    TTextLineReader& operator=(const TTextLineReader&) = delete;

    // The next line without its line end, at most keep bytes of it; false at the end of the
    // file. A read error raises EInOutError.
    bool ReadLine(std::string& line, size_t keep);

private:
    // The next byte, or -1 at the end of the file.
    int Next();
    void Fill();

    int FFd;
    std::string FFileName;
    char FBuffer[65536];
    size_t FPosition = 0;
    size_t FLength = 0;
    bool FEnded = false;
};
