#pragma once
// The layout of printed pages, apart from any printer: where the text's lines break, and
// where the parts of the header line go. The print command (TMainForm::FilePrintMIOnClick)
// measures with the printer's canvas and lays out with these.

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

// The advance widths of the print font, fetched once per job: the table of the 256 byte
// values, each taken as a character of its own, and the characters of several bytes (UTF-8),
// each measured once, when first met.
class TPrintCharWidths
{
  public:
    using TMeasure = std::function<int(std::string_view character)>;
    TPrintCharWidths(const std::array<int, 256>& table, TMeasure measure);

    // The width of the character of length bytes at p.
    int Width(const char* p, std::size_t length);

  private:
    std::array<int, 256> FTable;
    TMeasure FMeasure;
    std::unordered_map<std::uint32_t, int> FMeasured;
};

// One printed line: its bytes run from Start up to End; the next line starts at Next.
struct TPrintLine
{
    const char* Start;
    const char* End;
    const char* Next;
};

// The next line of the text from p (before end). It ends at a line end (CR LF, LF or CR, which
// Next passes), or where a character would reach past rightEdge with the line starting at x =
// left: before the last blank or tab met so far, which is not printed (nor any blanks right
// after it); without one, before that character; a character that does not fit even at the
// start of a line is dropped. A UTF-8 character is measured and broken as one.
TPrintLine NextPrintLine(const char* p, const char* end, int left, int rightEdge,
                         TPrintCharWidths& widths);

// The margin on every side: 12.5 mm at the vertical resolution (pels per metre), rounded.
int PrintMargin(int verticalResolution);

// The header's date text at the time given: the national short date, a blank, and the
// national short time of hours and minutes.
std::string PrintHeaderDate(std::time_t time);

// Where the date of a header band from X, W wide, goes: centred on the band; false when it
// would not start to the right of fileNameEnd (where the file name's text ended), and the
// date is then left out.
bool HeaderDatePosition(int X, int W, int dateWidth, int fileNameEnd, int& dateX);

// The file name without its directory; empty for an untitled document.
std::string PrintFileNamePart(const std::string& fileName);
