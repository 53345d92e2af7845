#pragma once
// The printer object, one per process: the system's print queues (and a PDF file where one is
// asked for), the current printer, and print jobs drawn on a canvas in the printer's device
// units with the origin at the lower-left corner of the page, y upwards.
//
// A job's pages are kept by the printer object until the document ends and only then go to
// the printer (or the file), so that an abandoned job leaves nothing printed and nothing
// written.

#include "TFont.h"
#include "TObject.h"
#include "Types.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TPrinterImpl;

// Why the last canvas query failed (TPrinterCanvas::GetLastError).
constexpr int PrinterErrorNone = 0;
constexpr int PrinterErrorNotPrinting = 1;

// The bytes of the character that starts at p, as the printer canvas takes it: a whole UTF-8
// sequence, else a single byte. Never reads at or past end; 0 when p is at end.
std::size_t PrintCharacterLength(const char* p, const char* end);

// The canvas of the printer: text in the print font, measured and drawn in device units.
// Text is UTF-8. Control characters advance and print like a blank (the toolkit draws no
// glyph for them), and a byte that starts no UTF-8 character prints as the replacement mark.
class TPrinterCanvas : public TObject
{
  public:
    // Without a font of its own: the desktop's general font.
    PFont GetFont() const { return FFont; }
    void SetFont(const PFont& font);

    // Draws the text with its baseline at y and its left edge at x; the pen moves to the
    // text's right end on the baseline. Raises Exception outside a job.
    void TextOut(int x, int y, const std::string& text);
    int TextWidth(const std::string& text) const;
    // The height of a line of the font (ascent and descent); the same for every text.
    int TextHeight(const std::string& text) const;
    TPoint GetPenPos() const { return FPenPos; }

    // Pels per metre, vertically.
    int GetVerticalResolution() const;

    // The advance widths of the count byte values from first on, each taken as a character of
    // its own. False (GetLastError says why) when no document is being printed.
    bool QueryWidthTable(int first, int count, int* widths);
    // The advance width of one character of several bytes (see PrintCharacterLength).
    int CharacterWidth(std::string_view character) const;
    // Draws the bytes of one line with its baseline at (x, y), every character at its own
    // advance; nothing is expanded. The pen moves to the line's end. Raises Exception outside
    // a job.
    void CharStringAt(int x, int y, const char* bytes, std::size_t length);

    int GetLastError() const { return FLastError; }

  private:
    friend class TPrinter;
    explicit TPrinterCanvas(TPrinterImpl* printer) : FPrinter(printer) {}

    TPrinterImpl* FPrinter;
    PFont FFont;
    TPoint FPenPos;
    int FLastError = PrinterErrorNone;
};

class TPrinter : public TObject
{
  public:
    TPrinter();
    ~TPrinter() override;

    // The system's print queues, in the system's order, read anew on every call; then, while
    // an output file name is set, the PDF file.
    std::vector<std::string> Printers();
    // The current printer's place in Printers(): the one chosen last while it is still there,
    // else the system's default queue, else the first; -1 when there is no printer.
    int GetPrinterIndex();
    // -1 goes back to the default. Raises EListError for an index outside the list and
    // Exception while a job runs.
    void SetPrinterIndex(int value);
    // The current printer's entry in Printers(), empty when there is none.
    std::string GetPrinterName();

    // A PDF file as one more printer: with a name, the file becomes a printer of its own and
    // the current one; an empty name removes it.
    const std::string& GetOutputFileName() const { return FOutputFileName; }
    void SetOutputFileName(const std::string& value);

    // The job's name in the print queue.
    const std::string& GetTitle() const { return FTitle; }
    void SetTitle(const std::string& value) { FTitle = value; }

    // Starts a job on the current printer with page 1; raises Exception when there is no
    // printer, the printer is not available or a job runs already.
    void BeginDoc();
    // Ends the page: the page number goes up by one.
    void NewPage();
    // Sends the job's pages to the printer (or writes the file); Exception when that fails,
    // and the job is over either way.
    void EndDoc();
    // Drops the job: nothing is printed.
    void Abort();
    bool Printing() const { return FPrinting; }
    bool Aborted() const { return FAborted; }
    int GetPageNumber() const { return FPageNumber; }

    // The page, in device units, of the current printer's paper as the job (or the last one)
    // uses it.
    int GetPageWidth() const;
    int GetPageHeight() const;

    TPrinterCanvas* Canvas() { return FCanvas.get(); }

    // The current printer's own settings for its jobs (paper, orientation, margins), in the
    // toolkit's dialog; what is chosen there stays with the printer object. Raises Exception
    // when there is no printer or it is not available, or while a job runs.
    void ShowJobProperties();

  private:
    int IndexIn(const std::vector<std::string>& names) const;
    bool IsFileEntry(const std::vector<std::string>& names, int index) const;
    std::string FileEntryName() const;
    // Points the device at the current printer.
    void SelectDevice();

    std::unique_ptr<TPrinterImpl> FImpl;
    std::unique_ptr<TPrinterCanvas> FCanvas;
    std::string FOutputFileName;
    std::string FTitle;
    // The printer chosen last: a queue by name, or the PDF file.
    bool FChosen = false;
    bool FChosenFile = false;
    std::string FChosenName;
    bool FPrinting = false;
    bool FAborted = false;
    int FPageNumber = 0;
};

// The process's printer object, made on first use (after the runtime has started).
TPrinter* Printer();
