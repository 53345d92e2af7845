// The main window's printing: the print command and the header line of each page.

#include "MainFormPrint.h"

#include "Exception.h"
#include "KIPDialogs.h"
#include "MainFormUnit.h"
#include "QEPrintDialogUnit.h"
#include "SysUtils.h"
#include "TCheckBox.h"
#include "TPrinter.h"
#include "TRadioButton.h"
#include "TScreen.h"

#include <cmath>
#include <cstdlib>
#include <langinfo.h>

namespace
{
// Prints the editor's text through the printer canvas, wrapping it to the page and optionally
// putting a header line on each page. FilePrintMIOnClick drives it: the dialog settles the
// options, the whole text is fetched as one string, and NextPrintLine cuts it line by line, each
// returned Next being the start of the following call. Widths come from one TPrintCharWidths that
// lives as long as the job and remembers what it measured. PrintPageHeader draws on the same
// canvas, so it works only between BeginDoc and EndDoc.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The locale's time format without its seconds.
std::string ShortTimeFormat()
{
    // The composite codes are spelled out first, as the seconds can only be found as a literal %S.
    // "%r" may become "%I:%M:%S %p", which ends as "%I:%M %p".
    std::string format = nl_langinfo(T_FMT);
    ReplaceAll(format, "%r", nl_langinfo(T_FMT_AMPM));
    ReplaceAll(format, "%T", "%H:%M:%S");
    const size_t seconds = format.find("%S");
    if (seconds != std::string::npos)
    {
        // A separator before the seconds goes with them, or else a unit after them.
        size_t from = seconds;
        // With "%H:%M:%S" the code sits at 6; from steps back to 5 and three characters go,
        // leaving "%H:%M". Without a separator in front, to runs on over a unit text up to the
        // next % or blank.
        size_t to = seconds + 2;
        if (from > 0 && (format[from - 1] == ':' || format[from - 1] == '.'))
            --from;
        else
            while (to < format.size() && format[to] != '%' && format[to] != ' ')
                ++to;
        format.erase(from, to - from);
    }
    // A locale format without a literal %M, an empty one included, gives way to plain hours and
    // minutes.
    return format.find("%M") == std::string::npos ? std::string("%H:%M") : format;
}

// The font the printer canvas takes for the editor's font: an outline font itself, a bitmap
// font's nearest outline face at the same size.
PFont PrintFont(const PFont& editorFont)
{
    if (!editorFont || editorFont->GetOutline())
        return editorFont;
    PFont font = Screen->GetFontFromPointSize(
        editorFont->GetFixedPitch() ? "Courier New" : "Helvetica", editorFont->GetPointSize());
    // If no outline face is found, the editor's own font is still used.
    return font ? font : editorFont;
}
} // namespace

TPrintCharWidths::TPrintCharWidths(const std::array<int, 256>& table, TMeasure measure)
    : FTable(table), FMeasure(std::move(measure))
{
}

int TPrintCharWidths::Width(const char* p, std::size_t length)
{
    // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
    if (length <= 1)
        return FTable[static_cast<unsigned char>(*p)];
    // Up to four bytes, and their lead byte tells how many: the bytes themselves are the key.
    std::uint32_t key = 0;
    // The first byte lands in the lowest bits: C3 A9 gives the key 0xA9C3.
    for (std::size_t i = 0; i < length && i < 4; ++i)
        key |= static_cast<std::uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    const auto found = FMeasured.find(key);
    if (found != FMeasured.end())
        return found->second;
    const int width = FMeasure(std::string_view(p, length));
    FMeasured.emplace(key, width);
    return width;
}

// Walks the text once, adding widths to x and remembering the last possible break. With left 0,
// rightEdge 50 and every character 10 wide, "abc defg" reaches 60 at the e; the line is then "abc"
// and Next points to the d.
TPrintLine NextPrintLine(const char* p, const char* end, int left, int rightEdge,
                         TPrintCharWidths& widths)
{
    const char* const start = p;
    const char* breakPoint = nullptr;
    int x = left;
    while (p < end)
    {
        const char c = *p;
        if (c == '\r')
        {
            const char* next = p + 1;
            if (next < end && *next == '\n')
                ++next;
            return TPrintLine{start, p, next};
        }
        if (c == '\n')
            return TPrintLine{start, p, p + 1};
        // The blank is noted before its own width is added, so a blank that itself crosses the
        // edge still serves as the break.
        if (c == ' ' || c == '\t')
            breakPoint = p;
        const std::size_t length = PrintCharacterLength(p, end);
        x += widths.Width(p, length);
        if (x > rightEdge)
        {
            if (breakPoint)
            {
                const char* next = breakPoint + 1;
                while (next < end && *next == ' ')
                    ++next;
                return TPrintLine{start, breakPoint, next};
            }
            // Next has to move past the character here, or the caller would get the same empty
            // line for ever.
            if (p == start)
                return TPrintLine{start, start, p + length};
            return TPrintLine{start, p, p};
        }
        p += length;
    }
    return TPrintLine{start, p, p};
}

int PrintMargin(int verticalResolution)
{
    // At 23622 pels per metre this is 295.275, rounded to 295.
    return static_cast<int>(std::lround(0.0125 * verticalResolution));
}

std::string PrintHeaderDate(std::time_t time)
{
    std::tm local{};
    localtime_r(&time, &local);
    const std::string format = "%x " + ShortTimeFormat();
    char text[256];
    // strftime returns 0 when the text does not fit, which gives an empty date.
    const size_t length = std::strftime(text, sizeof text, format.c_str(), &local);
    return std::string(text, length);
}

bool HeaderDatePosition(int X, int W, int dateWidth, int fileNameEnd, int& dateX)
{
    // For X 100, W 1000 and a date 200 wide, the date starts at 100 + 500 - 100 = 500.
    dateX = X + W / 2 - dateWidth / 2;
    return dateX > fileNameEnd;
}

std::string PrintFileNamePart(const std::string& fileName)
{
    return ExtractFileName(fileName);
}

void TMainForm::FilePrintMIOnClick(TObject*)
{
    TPrinter* printer = Printer();
    if (printer->Printers().empty())
    {
        ShowErrorMessage(PrintTitle, NoPrinterError);
        return;
    }
    QEPrintDialog->HeaderCheckBox->SetChecked(PrintHeader);
    if (HasSelection())
        QEPrintDialog->SelectionRadioButton->SetChecked(true);
    else
        QEPrintDialog->AllRadioButton->SetChecked(true);
    if (QEPrintDialog->ShowModal() != mrOK)
        return;
    // The header choice is taken over only after OK; WriteSettings later saves it.
    PrintHeader = QEPrintDialog->HeaderCheckBox->GetChecked();
    const bool selectionOnly = QEPrintDialog->SelectionRadioButton->GetChecked();

    TBusyPointer busy;
    try
    {
        printer->SetTitle(FileName);
        printer->BeginDoc();
        TPrinterCanvas* canvas = printer->Canvas();
        canvas->SetFont(PrintFont(EditorFont));
        const int margin = PrintMargin(canvas->GetVerticalResolution());
        const int rightEdge = printer->GetPageWidth() - margin;
        // Heights count upwards from the bottom of the page, so lines start near top and y
        // shrinks.
        const int top = printer->GetPageHeight() - margin;
        const int lineHeight = canvas->TextHeight("m");

        const std::string text = GetEditorText(selectionOnly);
        const char* p = text.data();
        const char* const end = p + text.size();

        std::array<int, 256> table{};
        if (!canvas->QueryWidthTable(0, 256, table.data()))
            throw Exception("Error getting character width table: GpiQueryWidthTable error " +
                            IntToStr(canvas->GetLastError()));
        // A negative width would pull x back to the left and keep NextPrintLine from seeing the
        // edge.
        for (int& width : table)
            width = std::abs(width);
        TPrintCharWidths widths(table, [canvas](std::string_view character)
                                { return std::abs(canvas->CharacterWidth(character)); });

        while (p < end)
        {
            SetStatusMessage(PrintingPageMsg + IntToStr(printer->GetPageNumber()));
            int y = top - lineHeight;
            if (PrintHeader)
            {
                PrintPageHeader(margin, y, rightEdge - margin);
                y -= 2 * lineHeight;
            }
            while (p < end)
            {
                const TPrintLine line = NextPrintLine(p, end, margin, rightEdge, widths);
                p = line.Next;
                canvas->CharStringAt(margin, y, line.Start,
                                     static_cast<std::size_t>(line.End - line.Start));
                y -= lineHeight;
                // A new page begins only while text remains, so no blank page trails the job. The
                // page is full once less than a line height lies between the next y and the
                // margin.
                if (p < end && y - lineHeight < margin)
                {
                    printer->NewPage();
                    break;
                }
            }
        }

        const int pages = printer->GetPageNumber();
        printer->EndDoc();
        busy.Hide();
        SetStatusMessage(PrintDoneMsg1 + IntToStr(pages) + PrintDoneMsg2);
    }
    catch (...)
    {
        // Nothing of a failed job is left behind: no pages, and (as busy goes) no busy
        // pointer.
        if (printer->Printing())
            printer->Abort();
        throw;
    }
}

// The file name must be drawn first, as the pen position after it tells HeaderDatePosition where
// the name ended. The page number is set flush with the right end of the band by subtracting its
// own width.
void TMainForm::PrintPageHeader(int X, int Y, int W)
{
    TPrinterCanvas* canvas = Printer()->Canvas();
    canvas->TextOut(X, Y, PrintFileNamePart(FileName));
    const std::string date = PrintHeaderDate(std::time(nullptr));
    int dateX = 0;
    if (HeaderDatePosition(X, W, canvas->TextWidth(date), canvas->GetPenPos().X, dateX))
        canvas->TextOut(dateX, Y, date);
    const std::string page = IntToStr(Printer()->GetPageNumber());
    canvas->TextOut(X + W - canvas->TextWidth(page), Y, page);
}
