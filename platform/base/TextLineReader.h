#pragma once
// Text-file lines as the runtime reads them: a line ends at CR LF, LF or CR, and Ctrl-Z ends
// the file. Settings and translation files are both read this way: the whole file at once,
// then its lines as views into those bytes, so that a large file costs one read and a scan.

#include "TByteBlock.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Every byte of fd from where it stands to the end of the file, whatever size the system
// reports for it (files under /proc report 0, and a file may grow while it is read), into
// data. 0, or the errno value: EFBIG for more than limit bytes. fd stays the caller's.
int ReadToEnd(int fd, std::uint64_t limit, TByteBlock& data);

// The same, raising EInOutError with fileName for a read error or a file past the limit.
TByteBlock ReadWholeFile(int fd, const std::string& fileName, size_t limit);

class TTextLines
{
public:
    // The lines of text, which must outlive this object; a Ctrl-Z ends the text there.
    explicit TTextLines(std::string_view text);

    // The next line without its line end; false after the last one. A line end at the very
    // end of the text starts no further line.
    bool Next(std::string_view& line);

private:
    std::string_view FText;
    size_t FPosition = 0;
    // Where the next LF lies (npos: none left), kept so that a text of CR-ended lines
    // does not look for it again on every line.
    size_t FNextLineFeed = 0;
    bool FLineFeedKnown = false;
};
