// Printing: the page layout on its own, the print dialog, and File > Print through the real
// window into a PDF file (and a real CUPS queue) that is read back.

#include "CupsTestServer.h"
#include "DocumentTestSupport.h"
#include "FormTestSupport.h"
#include "MainFormFixture.h"
#include "MainFormPrint.h"
#include "PdfText.h"

#include "CustomMemo.h"
#include "KIPLanguageUnit.h"
#include "KIPMessageForm.h"
#include "QEPrintDialogUnit.h"
#include "TApplication.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TLabel.h"
#include "TMenuItem.h"
#include "TPrinter.h"
#include "TRadioButton.h"
#include "TScreen.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------
// The layout on its own.

namespace
{
// Every byte 10 units wide, except those given.
std::array<int, 256> Widths(std::initializer_list<std::pair<unsigned char, int>> special = {})
{
    // The fill comes first because a local std::array starts with indeterminate values. The
    // special entries then overwrite single bytes, so if a byte is listed twice the later width
    // wins.
    std::array<int, 256> table;
    table.fill(10);
    for (const auto& [byte, width] : special)
        table[byte] = width;
    return table;
}

// The lines NextPrintLine breaks the text into between 0 and rightEdge.
std::vector<std::string> Lines(const std::string& text, int rightEdge, TPrintCharWidths& widths)
{
    // Feeds each line's Next back in as the start of the following call, so the loop ends only
    // because every call moves forward. Empty text gives no lines at all.
    std::vector<std::string> lines;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end)
    {
        const TPrintLine line = NextPrintLine(p, end, 0, rightEdge, widths);
        // Start and End bound what is printed, while Next is where reading goes on, and the bytes
        // between End and Next are lost to the output. For "hello world" at a right edge of 50 the
        // first line is "hello" and Next already stands on the "w", past the blank.
        lines.emplace_back(line.Start, line.End);
        p = line.Next;
    }
    return lines;
}

// One row of the table below: Text is the input and Lines the exact pieces expected back. Name
// only labels a failure, so it states the rule the row stands for.
struct TBreakCase
{
    const char* Name;
    std::string Text;
    std::vector<std::string> Lines;
};

// Five characters of 10 fit between 0 and 50.
const std::vector<TBreakCase> BreakCases = {
    {"each line end ends a line once", "abc\r\ndef\nghi\rjkl", {"abc", "def", "ghi", "jkl"}},
    {"an empty line stays", "a\r\n\r\nb\n\nc", {"a", "", "b", "", "c"}},
    {"a line that fits is one line", "abcde", {"abcde"}},
    {"the blank that does not fit breaks", "hello world", {"hello", "world"}},
    {"the last blank that fits breaks", "ab cd efgh", {"ab cd", "efgh"}},
    {"blanks after the break are skipped", "abcde    fg", {"abcde", "fg"}},
    {"blanks before the break stay", "ab   cdefgh", {"ab  ", "cdefg", "h"}},
    {"a tab breaks and is not printed, a tab after it stays", "abcde\t\tfg", {"abcde", "\tfg"}},
    {"a word without blanks is cut where it no longer fits",
     "abcdefghijk",
     {"abcde", "fghij", "k"}},
    {"a character too wide for any line is dropped", "aWb", {"a", "", "b"}},
    {"a line end right after a full line", "abcde\nf", {"abcde", "f"}},
    {"UTF-8 characters are broken whole",
     "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
     {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9"}},
    {"a wide UTF-8 character counts its own width",
     "ab\xE2\x82\xAC\xE2\x82\xAC",
     {"ab\xE2\x82\xAC", "\xE2\x82\xAC"}},
};
} // namespace

TEST(PrintLayout, LinesBreakAtLineEndsBlanksAndTabsAndNeverInsideACharacter)
{
    for (const TBreakCase& c : BreakCases)
    {
        // Built anew for each case, so no width remembered from one case reaches the next. W is 60
        // wide and cannot fit even on an empty line of 50. Three-byte characters count 20: "ab"
        // and one of them make 10 + 10 + 20 = 40, and a second would make 60, so it moves to the
        // next line.
        TPrintCharWidths widths(Widths({{'W', 60}}), [](std::string_view character)
                                { return character.size() == 3 ? 20 : 10; });
        EXPECT_EQ(Lines(c.Text, 50, widths), c.Lines) << c.Name;
    }
}

TEST(PrintLayout, ACharacterOfSeveralBytesIsMeasuredOncePerJob)
{
    // Records each call of the measuring function in order, so the comparison at the end checks
    // both how often a character was measured and when it first came up.
    std::vector<std::string> measured;
    TPrintCharWidths widths(Widths(),
                            [&measured](std::string_view character)
                            {
                                measured.emplace_back(character);
                                return 10;
                            });
    // The edge of 1000 keeps everything on one line, and the lines themselves do not matter here.
    // The first two characters recur, three times and twice, yet each may be measured only once.
    // The plain "t" and the blanks must not reach the function, as their widths come from the
    // table.
    Lines("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\xC3\xA9\xE2\x82\xAC \xF0\x9F\x98\x80", 1000, widths);
    EXPECT_EQ(measured, (std::vector<std::string>{"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}));
}

TEST(PrintLayout, BytesThatStartNoCharacterAreMeasuredFromTheTable)
{
    // The function would return 1, far from the table's 30 and 40, so a wrong source for the width
    // would show in the line break below as well as in this counter.
    int measureCalls = 0;
    TPrintCharWidths widths(Widths({{0xC3, 30}, {0x80, 40}}),
                            [&measureCalls](std::string_view)
                            {
                                ++measureCalls;
                                return 1;
                            });
    // A lead byte without its trail, and a trail byte alone.
    EXPECT_EQ(Lines("\xC3x\x80", 1000, widths), std::vector<std::string>{"\xC3x\x80"});
    EXPECT_EQ(measureCalls, 0);
    // The table widths are 30 + 10 + 40 = 80, which passes 75, so the last byte moves to a line of
    // its own. The first two take 40 and stay together.
    EXPECT_EQ(Lines("\xC3x\x80", 75, widths), (std::vector<std::string>{"\xC3x", "\x80"}));
}

TEST(PrintLayout, MarginIsTwelveAndAHalfMillimetresRounded)
{
    // Resolution is in dots per metre, so the margin is Resolution * 0.0125, rounded to the
    // nearest whole unit. 47244 gives 590.55 and so 591, and 23622 gives 295.275 and so 295. The
    // row with 40 gives exactly 0.5 and pins down that a half goes up.
    struct TCase
    {
        int Resolution;
        int Margin;
    };
    for (const TCase& c :
         std::vector<TCase>{{47244, 591}, {11811, 148}, {23622, 295}, {0, 0}, {40, 1}})
        EXPECT_EQ(PrintMargin(c.Resolution), c.Margin) << c.Resolution;
}

TEST(PrintLayout, DateIsCentredOnTheBandAndLeftOutWhenItWouldMeetTheName)
{
    // The band starts at 100 and is 1000 wide, and the date is 200 wide, so its left edge is 100 +
    // (1000 - 200) / 2 = 500. A name ending at 499 leaves room. One ending at 500 touches the
    // date, and the date is refused.
    int dateX = 0;
    EXPECT_TRUE(HeaderDatePosition(100, 1000, 200, 499, dateX));
    EXPECT_EQ(dateX, 500);
    EXPECT_FALSE(HeaderDatePosition(100, 1000, 200, 500, dateX));
    // Integer halves.
    EXPECT_TRUE(HeaderDatePosition(0, 1001, 201, 0, dateX));
    // (1001 - 201) / 2 is 400, and halving each width first gives 500 - 100 = 400 too, so the odd
    // widths cost no unit.
    EXPECT_EQ(dateX, 400);
}

TEST(PrintLayout, HeaderShowsTheFileNameWithoutItsDirectory)
{
    EXPECT_EQ(PrintFileNamePart("/home/user/notes.txt"), "notes.txt");
    EXPECT_EQ(PrintFileNamePart("notes.txt"), "notes.txt");
    EXPECT_EQ(PrintFileNamePart(""), "");
    EXPECT_EQ(PrintFileNamePart("/dir/"), "");
}

TEST(PrintLayout, DateIsTheShortDateAndTheTimeWithoutSeconds)
{
    // Copied into a string because a later setlocale call may overwrite the buffer behind the
    // returned pointer.
    const std::string oldLocale = std::setlocale(LC_TIME, nullptr);
    // The short date follows the locale. In the "C" locale it is month/day/two-digit year, which
    // the expected text relies on.
    std::setlocale(LC_TIME, "C");
    {
        const TEnvironmentVariable zone("TZ", "UTC0");
        // The C library keeps its own copy of the time zone, so a changed TZ has to be read in
        // before a local time is formatted.
        tzset();
        // 2 January 1970, 03:04:05.
        EXPECT_EQ(PrintHeaderDate(86400 + 3 * 3600 + 4 * 60 + 5), "01/02/70 03:04");
    }
    std::setlocale(LC_TIME, oldLocale.c_str());
    // Runs after the block has ended and the zone object is gone, so that the library reads TZ
    // again and later tests do not go on with the zone set here.
    tzset();
}

// ---------------------------------------------------------------------------------------
// Through the window.

namespace
{
// What the print dialog showed when it came up.
struct TDialogSeen
{
    bool Shown = false;
    std::vector<std::string> Printers;
    // Starts at -2 so that a dialog that was never recorded differs both from -1 and from any
    // position in the list.
    int PrinterIndex = -2;
    bool All = false;
    bool Selection = false;
    bool Header = false;
};

// Answers the next print dialog: records it, lets change act on it, then presses the button.
void AnswerPrintDialog(TDialogSeen& seen, const std::string& button,
                       std::function<void(TQEPrintDialog*)> change = {})
{
    // Must be called before the dialog is opened, because the handler runs while the dialog is up
    // and the opening call is still waiting. The handler writes into seen by reference, so seen
    // has to live until then, while button and change are copied into it.
    WhenFormShows("QEPrintDialog",
                  [&seen, button, change](TForm* form)
                  {
                      auto* dialog = static_cast<TQEPrintDialog*>(form);
                      // Everything is recorded before change runs, so seen holds what the dialog
                      // preset by itself and not what the test did to it.
                      seen.Shown = true;
                      TStrings& items = dialog->PrinterComboBox->Items();
                      for (int i = 0; i < items.Count(); ++i)
                          seen.Printers.push_back(items.Strings(i));
                      seen.PrinterIndex = dialog->PrinterComboBox->GetItemIndex();
                      seen.All = dialog->AllRadioButton->GetChecked();
                      seen.Selection = dialog->SelectionRadioButton->GetChecked();
                      seen.Header = dialog->HeaderCheckBox->GetChecked();
                      if (change)
                          change(dialog);
                      // Looks the button up by its component name, such as "OKButton" or
                      // "CancelButton". The cast is unchecked, so the name must belong to a
                      // TButton on the dialog. The click is what ends the dialog and lets the
                      // waiting File > Print go on.
                      static_cast<TButton*>(dialog->FindComponent(button))->Click();
                  });
}

// Ticks (or for a check box, toggles) the control as a user does: the space bar on it.
void Tick(TControl* control)
{
    SendKey(control, "Space");
}

std::string Numbered(int count, const std::string& prefix = "Line ")
{
    std::string text;
    for (int i = 1; i <= count; ++i)
    {
        char number[16];
        std::snprintf(number, sizeof number, "%03d", i);
        text += prefix + number + "\r\n";
    }
    return text;
}

// The words of a page from the top down, one text line each.
std::vector<std::string> PageLines(const TPdfPage& page)
{
    // Holds pointers into page.Words, which is not changed here, so sorting moves no words and the
    // caller's page keeps its order.
    std::vector<const TPdfWord*> words;
    for (const TPdfWord& word : page.Words)
        words.push_back(&word);
    // YMax grows downwards. Words whose feet lie within half a point count as level, and the
    // stable sort leaves them in the order they have in page.Words, which becomes their order
    // within the line.
    std::stable_sort(words.begin(), words.end(),
                     [](const TPdfWord* a, const TPdfWord* b) { return a->YMax < b->YMax - 0.5; });
    std::vector<std::string> lines;
    // Lies far from any foot on a page, so the first word opens a line and lines.back() is not
    // reached while lines is still empty.
    double lineFoot = -1000;
    for (const TPdfWord* word : words)
    {
        // Compares with the foot of the word that opened the line, not with the previous word, so
        // small differences cannot add up along a line.
        if (std::abs(word->YMax - lineFoot) > 0.5)
        {
            lines.emplace_back();
            lineFoot = word->YMax;
        }
        else
            lines.back() += ' ';
        lines.back() += word->Text;
    }
    return lines;
}

// Matches a whole word exactly and gives the first hit in the order of page.Words, or nullptr if
// there is none. The pointer aims into page, so page must outlive it.
const TPdfWord* FindWord(const TPdfPage& page, const std::string& text)
{
    for (const TPdfWord& word : page.Words)
        if (word.Text == text)
            return &word;
    return nullptr;
}
} // namespace

// Sends every print job to a PDF file in a temporary directory unless a test clears the output
// file name. Print() arms the answer to the dialog and then runs the menu command, and the tests
// read the finished file back with the PdfText helpers. Lengths measured on the printer's canvas
// go through Points() before they are compared with positions in the PDF.
class Printing : public MainFormFixture
{
  protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        ASSERT_NE(QEPrintDialog, nullptr) << "the program creates the print dialog at start-up";
        Output = Directory.File("printed.pdf");
        // An output file name puts a "PDF file: ..." entry into the printer list, so most tests
        // have a printer without any scheduler running.
        Printer()->SetOutputFileName(Output);
        // A fixed starting value matters because the tests toggle the dialog's check box, and a
        // toggle only has a known result from a known state.
        Window().PrintHeader = true;
        // An outline font prints as it is.
        Window().EditorFont =
            std::make_shared<TFont>("DejaVu Sans Mono", "DejaVu Sans Mono", 10, true, true);
    }

    void TearDown() override
    {
        // Output name, chosen printer and header setting are put back, so a queue picked or a
        // header switched off in one test does not reach the next. The base class comes last
        // because Window() is still used before it.
        Printer()->SetOutputFileName("");
        Printer()->SetPrinterIndex(-1);
        Window().PrintHeader = true;
        MainFormFixture::TearDown();
    }

    // File > Print, run as the menu runs it: what escapes goes to the application's report.
    void ChooseFilePrint()
    {
        Application->SafeCall([this] { Window().FilePrintMIOnClick(Window().FilePrintMI); });
        // Lets events still waiting be handled before the caller looks at the status panel, the
        // boxes or the file.
        ProcessPendingEvents();
    }

    // File > Print with the dialog answered by button.
    TDialogSeen Print(const std::string& button = "OKButton",
                      std::function<void(TQEPrintDialog*)> change = {})
    {
        // The order counts: the answer is armed first, then the command runs and blocks until the
        // dialog has closed. By the return, seen is filled in. If no dialog came up, Shown is
        // still false.
        TDialogSeen seen;
        AnswerPrintDialog(seen, button, std::move(change));
        ChooseFilePrint();
        return seen;
    }

    // Turns printer units into PDF points. The resolution is per metre, times 0.0254 gives units
    // per inch, and an inch has 72 points. At 47244 per metre, about 1200 per inch, the margin of
    // 591 units is about 35.5 points. Horizontal distances use the vertical resolution as well.
    static double Points(int deviceUnits)
    {
        return deviceUnits * 72.0 / (Printer()->Canvas()->GetVerticalResolution() * 0.0254);
    }

    TTemporaryDirectory Directory;
    std::string Output;
};

TEST_F(Printing, WithoutAPrinterOnlyTheErrorBoxComes)
{
    // Takes away the PDF entry that SetUp added, so the list is empty unless a scheduler offers a
    // queue, which the next check rules out.
    Printer()->SetOutputFileName("");
    ASSERT_TRUE(Printer()->Printers().empty()) << "no scheduler runs for this process";
    TMessageBoxSeen box;
    // Armed before the command, because the box is modal and the command does not return until it
    // is answered.
    AnswerMessageBox(box);
    ChooseFilePrint();
    ASSERT_TRUE(box.Shown);
    EXPECT_EQ(box.Caption, "Print");
    EXPECT_EQ(box.Text, "You don't have a printer configured.");
    EXPECT_EQ(box.IconKind, 2);
    EXPECT_EQ(ActiveModalForm(), nullptr);
}

TEST_F(Printing, DialogShowsThePrintersAndPresetsFromTheSelectionAndTheHeaderSetting)
{
    PutText("one two three\r\n");
    // Set against the usual value, so that an unticked box can only come from this setting.
    Window().PrintHeader = false;
    TDialogSeen seen = Print("CancelButton");
    ASSERT_TRUE(seen.Shown);
    EXPECT_EQ(seen.Printers, std::vector<std::string>{"PDF file: " + Output});
    EXPECT_EQ(seen.PrinterIndex, 0);
    EXPECT_TRUE(seen.All);
    EXPECT_FALSE(seen.Selection);
    EXPECT_FALSE(seen.Header);

    Window().PrintHeader = true;
    // Positions count from 0 and the end is not included: 4 to 7 is "two". A selection that is not
    // empty is what moves the preset from All to Selection.
    Window().Editor->SetSel(4, 7);
    seen = Print("CancelButton");
    EXPECT_FALSE(seen.All);
    EXPECT_TRUE(seen.Selection);
    EXPECT_TRUE(seen.Header);
    EXPECT_FALSE(std::filesystem::exists(Output)) << "Cancel prints nothing";
}

TEST_F(Printing, ExactlyOneOfAllAndSelectionIsTickedAndCancelKeepsTheHeaderSetting)
{
    PutText("text\r\n");
    // One pair per step, the All state first and the Selection state second.
    std::vector<std::pair<bool, bool>> states;
    Print("CancelButton",
          [&states](TQEPrintDialog* dialog)
          {
              auto record = [&]
              {
                  states.emplace_back(dialog->AllRadioButton->GetChecked(),
                                      dialog->SelectionRadioButton->GetChecked());
              };
              // Nothing is selected in the editor, so All is the preset. Ticking Selection first
              // therefore changes both buttons, and ticking All changes both back.
              Tick(dialog->SelectionRadioButton);
              record();
              Tick(dialog->AllRadioButton);
              record();
              // Switches the header off in the dialog only. Cancel must drop this, which the check
              // of PrintHeader after the dialog verifies.
              Tick(dialog->HeaderCheckBox);
          });
    EXPECT_EQ(states, (std::vector<std::pair<bool, bool>>{{false, true}, {true, false}}));
    EXPECT_TRUE(Window().PrintHeader) << "the header choice counts only with OK";
}

TEST_F(Printing, PagesCarryTheHeaderAndTheTextInOrderAndTheStatusCountsThem)
{
    // Enough lines to need several pages, so that page numbers and the joins between pages are
    // tested as well.
    PutText(Numbered(150));
    Window().FileName = Directory.File("report.txt");
    Print();
    ASSERT_TRUE(std::filesystem::exists(Output));
    const int pages = PdfPageCount(Output);
    ASSERT_GE(pages, 2);
    EXPECT_EQ(Panel(0), "Printing complete (" + std::to_string(pages) + " pages)");
    EXPECT_EQ(Screen->GetCursor(), crDefault);

    const std::vector<TPdfPage> pdf = PdfPages(Output);
    ASSERT_EQ(static_cast<int>(pdf.size()), pages);
    const int margin = PrintMargin(Printer()->Canvas()->GetVerticalResolution());
    // Taken after the job, when the printer's canvas still has the font the job printed with, so
    // it is the line height of the printed text.
    const int lineHeight = Printer()->Canvas()->TextHeight("m");
    std::vector<std::string> printed;
    for (int i = 0; i < pages; ++i)
    {
        const std::vector<std::string> lines = PageLines(pdf[i]);
        // Below, lines[0] is used as the header and the rest as text, so each page must have at
        // least one of both.
        ASSERT_GE(lines.size(), 2u);
        // The header: the name at the left margin, the date in the middle, the number at the
        // right margin.
        const TPdfWord* name = FindWord(pdf[i], "report.txt");
        ASSERT_NE(name, nullptr) << "page " << i + 1;
        EXPECT_NEAR(name->XMin, Points(margin), 1.5);
        // Collects the words that stand level with the file name. Sorted from left to right they
        // are the name, the words of the date and the page number.
        std::vector<const TPdfWord*> header;
        for (const TPdfWord& word : pdf[i].Words)
            if (std::abs(word.YMax - name->YMax) < 0.5)
                header.push_back(&word);
        std::sort(header.begin(), header.end(),
                  [](const TPdfWord* a, const TPdfWord* b) { return a->XMin < b->XMin; });
        ASSERT_GE(header.size(), 3u);
        const TPdfWord* number = header.back();
        EXPECT_EQ(number->Text, std::to_string(i + 1));
        EXPECT_NEAR(number->XMax, pdf[i].Width - Points(margin), 1.5);
        // The date may be one word or several, so its middle is taken from the left edge of the
        // word after the name to the right edge of the word before the number.
        const double dateMiddle = (header[1]->XMin + header[header.size() - 2]->XMax) / 2;
        EXPECT_NEAR(dateMiddle, pdf[i].Width / 2, 2.0);
        EXPECT_NE(lines[0].find(':'), std::string::npos) << "the time: " << lines[0];
        // rfind with position 0 tests for a prefix. The blank after the name shows that something
        // follows it on the same line.
        EXPECT_EQ(lines[0].rfind("report.txt ", 0), 0u) << lines[0];
        // The first text line stands two line heights below the header.
        const TPdfWord* first = nullptr;
        // Looks for the topmost "Line" on the page by the smallest YMax instead of trusting the
        // order of the words.
        for (const TPdfWord& word : pdf[i].Words)
            if (word.Text == "Line" && (!first || word.YMax < first->YMax))
                first = &word;
        ASSERT_NE(first, nullptr);
        EXPECT_NEAR(first->YMax - name->YMax, Points(2 * lineHeight), 1.0);
        // Leaves the header out and joins the text of all pages. The comparison with 1 to 150 at
        // the end then catches any line lost, repeated or swapped at a page break.
        printed.insert(printed.end(), lines.begin() + 1, lines.end());
    }
    std::vector<std::string> expected;
    for (int i = 1; i <= 150; ++i)
    {
        char line[16];
        std::snprintf(line, sizeof line, "Line %03d", i);
        expected.push_back(line);
    }
    EXPECT_EQ(printed, expected);
}

TEST_F(Printing, TextThatExactlyFillsAPageNeedsNoSecondPage)
{
    // Prints more than a page holds, only to count how many lines a full page takes. The number
    // depends on font and paper, so it is read from the result.
    PutText(Numbered(200));
    Print();
    const std::vector<TPdfPage> pdf = PdfPages(Output);
    ASSERT_GE(pdf.size(), 2u);
    // The header's line and the text lines of a full first page.
    const int perPage = static_cast<int>(PageLines(pdf[0]).size()) - 1;
    ASSERT_GT(perPage, 10);

    // Without the old file, the page count below can only come from the new job. The same is done
    // before each further print.
    std::filesystem::remove(Output);
    PutText(Numbered(perPage));
    Print();
    EXPECT_EQ(PdfPageCount(Output), 1);
    // The status text says "pages" for a single page too.
    EXPECT_EQ(Panel(0), "Printing complete (1 pages)");

    std::filesystem::remove(Output);
    // One line more than fits must open a second page, which then holds just its header and that
    // line.
    PutText(Numbered(perPage + 1));
    Print();
    EXPECT_EQ(PdfPageCount(Output), 2);
    const std::vector<TPdfPage> two = PdfPages(Output);
    ASSERT_EQ(two.size(), 2u);
    const std::vector<std::string> second = PageLines(two[1]);
    ASSERT_EQ(second.size(), 2u);
    char last[16];
    std::snprintf(last, sizeof last, "Line %03d", perPage + 1);
    EXPECT_EQ(second[1], last);
}

TEST_F(Printing, WithoutHeaderTheTextStartsAtTheTopAndAnUntitledHeaderHasNoName)
{
    PutText("First line\r\nSecond line\r\n");
    // SetUp leaves the header on, so one toggle switches it off, and OK stores that in
    // PrintHeader.
    Print("OKButton", [](TQEPrintDialog* dialog) { Tick(dialog->HeaderCheckBox); });
    EXPECT_FALSE(Window().PrintHeader) << "OK keeps the header choice";
    std::vector<TPdfPage> pdf = PdfPages(Output);
    ASSERT_EQ(pdf.size(), 1u);
    EXPECT_EQ(PageLines(pdf[0]), (std::vector<std::string>{"First line", "Second line"}));
    const int margin = PrintMargin(Printer()->Canvas()->GetVerticalResolution());
    const int lineHeight = Printer()->Canvas()->TextHeight("m");
    const TPdfWord* first = FindWord(pdf[0], "First");
    ASSERT_NE(first, nullptr);
    // Kept to compare with the second print: the header may move the text down but not sideways.
    const double firstX = first->XMin;
    // The baseline of the first line: a line height below the top margin.
    const double baseline = Points(margin + lineHeight);
    // The box of a word reaches from above the baseline to below it, so the expected baseline has
    // to lie between YMin and YMax.
    EXPECT_LT(first->YMin, baseline);
    EXPECT_GT(first->YMax, baseline);

    std::filesystem::remove(Output);
    // The dialog now presets the box from the stored false, so the same toggle switches the header
    // on again.
    Print("OKButton", [](TQEPrintDialog* dialog) { Tick(dialog->HeaderCheckBox); });
    EXPECT_TRUE(Window().PrintHeader);
    pdf = PdfPages(Output);
    ASSERT_EQ(pdf.size(), 1u);
    const std::vector<std::string> lines = PageLines(pdf[0]);
    ASSERT_EQ(lines.size(), 3u);
    // No name: the header is the date and the page number.
    EXPECT_NE(lines[0].find(':'), std::string::npos) << lines[0];
    // The page number stands last, as a word of its own after the date.
    EXPECT_EQ(lines[0].substr(lines[0].size() - 2), " 1") << lines[0];
    ASSERT_NE(FindWord(pdf[0], "First"), nullptr);
    EXPECT_EQ(FindWord(pdf[0], "First")->XMin, firstX);
}

TEST_F(Printing, LongLinesBreakAtBlanksWithinTheMarginsAndWordsAreCut)
{
    // Three kinds of text: words with blanks to break at, 400 letters without a blank, which have
    // to be cut, and 150 two-byte characters, which may be cut only between characters.
    std::string paragraph;
    for (int i = 0; i < 60; ++i)
        paragraph += "word" + std::to_string(i) + " ";
    const std::string longWord(400, 'x');
    std::string e;
    for (int i = 0; i < 150; ++i)
        e += "\xC3\xA9";
    PutText(paragraph + "\r\n" + longWord + "\r\n" + e + "\r\n");
    // With the header off, each word on the page belongs to the text, so the sorting by first
    // letter below meets nothing else.
    Print("OKButton", [](TQEPrintDialog* dialog) { Tick(dialog->HeaderCheckBox); });
    const std::vector<TPdfPage> pdf = PdfPages(Output);
    ASSERT_EQ(pdf.size(), 1u);
    const int margin = PrintMargin(Printer()->Canvas()->GetVerticalResolution());
    const double right = pdf[0].Width - Points(margin);
    for (const TPdfWord& word : pdf[0].Words)
    {
        // The 1.5 points leave room for the difference between the edges of a word's box in the
        // PDF and the position where it was printed.
        EXPECT_GE(word.XMin, Points(margin) - 1.5) << word.Text;
        EXPECT_LE(word.XMax, right + 1.5) << word.Text;
    }
    const std::vector<std::string> lines = PageLines(pdf[0]);
    std::string words;
    size_t xs = 0;
    std::string accented;
    int paragraphLines = 0;
    for (const std::string& line : lines)
    {
        if (line.rfind("word", 0) == 0)
        {
            ++paragraphLines;
            // Puts back the one blank that was dropped at each break. The sum then equals the
            // paragraph, including the blank after its last word, only if no word was cut or lost.
            words += line + " ";
            EXPECT_NE(line.back(), ' ');
        }
        else if (line[0] == 'x')
        {
            EXPECT_EQ(line.find_first_not_of('x'), std::string::npos) << line;
            xs += line.size();
        }
        else
            accented += line;
    }
    // More than one line proves that the paragraph really was broken, without which the checks on
    // whole words would show nothing.
    EXPECT_GT(paragraphLines, 1);
    EXPECT_EQ(words, paragraph) << "every word whole, in order";
    EXPECT_EQ(xs, longWord.size()) << "the cut word loses nothing";
    EXPECT_EQ(accented, e) << "no character split";
}

TEST_F(Printing, SelectionPrintsOnlyTheSelectionAndAnEmptyOneGivesOneBlankPage)
{
    PutText("alpha beta gamma\r\ndelta\r\n");
    // "alpha " takes positions 0 to 5, so 6 to 10 is "beta". The dialog presets Selection by
    // itself here, and the test only switches the header off.
    Window().Editor->SetSel(6, 10);
    Print("OKButton", [](TQEPrintDialog* dialog) { Tick(dialog->HeaderCheckBox); });
    std::vector<TPdfPage> pdf = PdfPages(Output);
    ASSERT_EQ(pdf.size(), 1u);
    EXPECT_EQ(PageLines(pdf[0]), std::vector<std::string>{"beta"});

    std::filesystem::remove(Output);
    // An empty selection presets All, so the test has to tick Selection itself. The header is
    // still off from the OK of the first job, which is why the page can be quite blank.
    Window().Editor->SetSel(3, 3);
    // Clears the message of the first job. Both jobs have one page and the same text, so otherwise
    // the last check could pass on the old message.
    Window().SetStatusMessage("");
    Print("OKButton", [](TQEPrintDialog* dialog) { Tick(dialog->SelectionRadioButton); });
    EXPECT_EQ(PdfPageCount(Output), 1);
    pdf = PdfPages(Output);
    ASSERT_EQ(pdf.size(), 1u);
    EXPECT_TRUE(pdf[0].Words.empty());
    EXPECT_EQ(Panel(0), "Printing complete (1 pages)");
}

TEST_F(Printing, ABitmapEditorFontPrintsInAnOutlineFaceOfTheSameSize)
{
    PutText("MMMMMMMMMM\r\n");
    Window().EditorFont = std::make_shared<TFont>("System VIO", "System VIO", 14, false, true);
    Print("OKButton", [](TQEPrintDialog* dialog) { Tick(dialog->HeaderCheckBox); });
    const std::vector<TPdfPage> pdf = PdfPages(Output);
    ASSERT_EQ(pdf.size(), 1u);
    const TPdfWord* word = FindWord(pdf[0], "MMMMMMMMMM");
    ASSERT_NE(word, nullptr);
    // Asks the screen for the font in the same way instead of naming a face, so the test also
    // holds where another face stands in for "Courier New".
    PFont expected = Screen->GetFontFromPointSize("Courier New", 14);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(Printer()->Canvas()->GetFont()->GetFaceName(), expected->GetFaceName());
    EXPECT_EQ(Printer()->Canvas()->GetFont()->GetPointSize(), 14);
    // Checks the face actually used on paper: the printed width must match the width the canvas
    // gives for this font, not just the name set on it.
    EXPECT_NEAR(word->XMax - word->XMin, Points(Printer()->Canvas()->TextWidth("MMMMMMMMMM")), 1.5);
}

TEST_F(Printing, AFailedJobReportsTheErrorRestoresThePointerAndLeavesNoJobBehind)
{
    // The directory "missing" is never created, so the output file cannot be opened and the job
    // has to fail.
    Printer()->SetOutputFileName(Directory.File("missing/printed.pdf"));
    PutText("lost\r\n");
    bool reported = false;
    std::string report;
    TDialogSeen seen;
    // Two windows follow each other within one command, first the dialog and then the error
    // report, so both answers must be in place before it starts.
    AnswerPrintDialog(seen, "OKButton");
    AnswerExceptionBox(reported, report);
    ChooseFilePrint();
    ASSERT_TRUE(seen.Shown);
    ASSERT_TRUE(reported);
    EXPECT_NE(report.find(Directory.File("missing/printed.pdf")), std::string::npos) << report;
    EXPECT_EQ(Screen->GetCursor(), crDefault);
    // A job left open would keep the printer busy. The normal print that follows shows that it can
    // start again.
    EXPECT_FALSE(Printer()->Printing());

    // The next job runs normally.
    Printer()->SetOutputFileName(Output);
    Print();
    EXPECT_EQ(PdfPageCount(Output), 1);
}

TEST_F(Printing, PrinterPickedInTheDialogStaysCurrentAfterCancel)
{
    TCupsTestServer server;
    std::string reason;
    // Without a scheduler the test cannot say anything, so it is skipped and not failed, with the
    // reason in the log.
    if (!server.Start(reason))
        GTEST_SKIP() << "no CUPS scheduler of our own: " << reason;
    if (!server.AddPdfQueue("QE_Test_PDF", reason))
        GTEST_SKIP() << reason;
    ASSERT_EQ(Printer()->Printers(),
              (std::vector<std::string>{"QE_Test_PDF", "PDF file: " + Output}));
    // The queue comes first in the list, which moves the PDF entry from 0 to 1, and that entry is
    // the current one as long as an output file is set.
    EXPECT_EQ(Printer()->GetPrinterIndex(), 1);

    PutText("Some text\r\n");
    TDialogSeen seen = Print("CancelButton",
                             [](TQEPrintDialog* dialog)
                             {
                                 // Setting the index and calling the handler together stand for a
                                 // user's pick. The handler is called directly, so the test does
                                 // not depend on whether setting the index raises the event.
                                 dialog->PrinterComboBox->SetItemIndex(0);
                                 dialog->PrinterComboBox->OnItemSelect(dialog->PrinterComboBox, 0);
                             });
    // Recorded before the pick, so it is still the PDF entry. The printer itself has moved to 0,
    // and unlike the header setting this survives Cancel.
    EXPECT_EQ(seen.PrinterIndex, 1);
    EXPECT_EQ(Printer()->GetPrinterIndex(), 0);
    seen = Print("CancelButton");
    EXPECT_EQ(seen.PrinterIndex, 0) << "the dialog opens on the printer picked";
}

TEST_F(Printing, EndToEndThroughARealCupsQueue)
{
    TCupsTestServer server;
    std::string reason;
    if (!server.Start(reason))
        GTEST_SKIP() << "no CUPS scheduler of our own: " << reason;
    const std::string queue = "QE_Test_PDF";
    if (!server.AddPdfQueue(queue, reason))
        GTEST_SKIP() << reason;
    // With no output file the PDF entry is gone, the queue is the only printer, and the job really
    // goes through the scheduler.
    Printer()->SetOutputFileName("");
    ASSERT_EQ(Printer()->Printers(), std::vector<std::string>{queue});

    PutText(Numbered(120, "Spooled "));
    Window().FileName = Directory.File("spooled.txt");
    // Taken before printing, so that the new PDF can be told apart from files that were already
    // there.
    const std::set<std::string> before = TCupsTestServer::PdfFiles();
    const TDialogSeen seen = Print();
    ASSERT_TRUE(seen.Shown);
    EXPECT_EQ(seen.Printers, std::vector<std::string>{queue});
    const std::string status = Panel(0);
    ASSERT_EQ(status.rfind("Printing complete (", 0), 0u) << status;
    // The check above makes sure of the prefix. atoi starts right after the bracket and stops at
    // the blank, so "Printing complete (3 pages)" gives 3.
    const int pages = std::atoi(status.c_str() + std::string("Printing complete (").size());
    EXPECT_GE(pages, 2);

    // The scheduler works on the job after File > Print has returned, so the file has to be waited
    // for. An empty name means none came, and the server's log goes into the failure message.
    const std::string printed = server.WaitForNewPdf(queue, before);
    ASSERT_FALSE(printed.empty()) << server.ErrorLog();
    EXPECT_EQ(PdfPageCount(printed), pages);
    const std::string text = PdfPageText(printed, 1);
    EXPECT_NE(text.find("Spooled 001"), std::string::npos) << text;
    EXPECT_NE(text.find("spooled.txt"), std::string::npos) << text;
}

// ---------------------------------------------------------------------------------------
// The print dialog itself.

TEST_F(Printing, DialogIsLaidOutAsDesigned)
{
    // A new dialog of its own, not the one the program created at start-up, so the checks see the
    // designed values and not what other tests left there.
    const auto dialog = FreshForm<TQEPrintDialog>("QEPrintDialog");
    EXPECT_EQ(dialog->GetName(), "QEPrintDialog");
    EXPECT_EQ(dialog->GetCaption(), "Print");
    EXPECT_EQ(dialog->GetClientWidth(), 292);
    EXPECT_EQ(dialog->GetClientHeight(), 186);
    EXPECT_EQ(dialog->GetHelpContext(), 5);
    EXPECT_EQ(dialog->GetBorderStyle(), TBorderStyle::Dialog);
    EXPECT_EQ(dialog->GetBorderIcons(), biSystemMenu);
    EXPECT_EQ(dialog->GetPosition(), TPosition::ScreenCenter);
    EXPECT_EQ(dialog->GetFont()->GetPointSize(), 8);
    // The size the screen really gives for this font request. It must be the dialog's 8 points,
    // and each control is compared with it below.
    const int size = Screen->GetFontFromPointSize("Helv", 8)->GetPointSize();
    EXPECT_EQ(dialog->GetFont()->GetPointSize(), size);

    struct TPart
    {
        TControl* Control;
        std::string Caption;
        TGeometry Geometry;
        // -1 marks a part whose tab order is not checked, here the label.
        int TabOrder;
    };
    const TGeometry button{0, 0, 80, 30};
    // Takes the geometry by value, so button and small keep their sizes for the next use. Bottom
    // is measured from the lower edge of the dialog: the label at 160 with a height of 20 ends at
    // 180, close under the top at 186.
    auto at = [](TGeometry g, int left, int bottom)
    {
        g.Left = left;
        g.Bottom = bottom;
        return g;
    };
    const TGeometry small{0, 0, 100, 20};
    const std::vector<TPart> parts = {
        {dialog->PrinterLabel, dialog->PrinterLabel->GetCaption(), at(small, 5, 160), -1},
        {dialog->PrinterComboBox, "", {5, 138, 281, 19}, 0},
        {dialog->SetupPrinterButton, dialog->SetupPrinterButton->GetCaption(), at(button, 205, 100),
         1},
        {dialog->AllRadioButton, dialog->AllRadioButton->GetCaption(), at(small, 10, 105), 2},
        {dialog->SelectionRadioButton, dialog->SelectionRadioButton->GetCaption(),
         at(small, 10, 80), 3},
        {dialog->HeaderCheckBox, dialog->HeaderCheckBox->GetCaption(), at(small, 10, 50), 4},
        {dialog->OKButton, dialog->OKButton->GetCaption(), at(button, 5, 5), 5},
        {dialog->CancelButton, dialog->CancelButton->GetCaption(), at(button, 90, 5), 6},
        {dialog->HelpButton, dialog->HelpButton->GetCaption(), at(button, 175, 5), 7},
    };
    for (const TPart& part : parts)
    {
        ASSERT_NE(part.Control, nullptr);
        EXPECT_EQ(GeometryOf(part.Control), part.Geometry) << part.Control->GetName();
        if (part.TabOrder >= 0)
        {
            EXPECT_EQ(part.Control->GetTabOrder(), part.TabOrder) << part.Control->GetName();
        }
        EXPECT_EQ(part.Control->GetFont()->GetPointSize(), size) << part.Control->GetName();
    }
    EXPECT_EQ(dialog->PrinterLabel->GetCaption(), "~Printer:");
    EXPECT_EQ(dialog->PrinterLabel->GetFocusControl(), dialog->PrinterComboBox);
    EXPECT_EQ(dialog->SetupPrinterButton->GetCaption(), "~Setup...");
    EXPECT_EQ(dialog->AllRadioButton->GetCaption(), "All");
    EXPECT_EQ(dialog->SelectionRadioButton->GetCaption(), "Selection");
    EXPECT_EQ(dialog->HeaderCheckBox->GetCaption(), "~Header");
    EXPECT_TRUE(dialog->HeaderCheckBox->GetChecked());
    EXPECT_EQ(dialog->OKButton->GetCaption(), "~OK");
    EXPECT_EQ(dialog->CancelButton->GetCaption(), "Cancel");
    EXPECT_EQ(dialog->HelpButton->GetCaption(), "~Help");
    for (TControl* control :
         std::vector<TControl*>{dialog->PrinterLabel, dialog->AllRadioButton,
                                dialog->SelectionRadioButton, dialog->HeaderCheckBox})
        EXPECT_EQ(control->GetColor(), clDlgWindow) << control->GetName();
    EXPECT_EQ(dialog->PrinterComboBox->GetStyle(), TComboBoxStyle::DropDownList);
    EXPECT_EQ(dialog->PrinterComboBox->GetDropDownCount(), 4);
    // The list is empty until the dialog is shown, so the printers are looked up on opening and
    // not at creation.
    EXPECT_EQ(dialog->PrinterComboBox->Items().Count(), 0);
    EXPECT_EQ(dialog->GetDefaultButton(), dialog->OKButton);
    EXPECT_EQ(dialog->GetCancelButton(), dialog->CancelButton);
    EXPECT_EQ(dialog->OKButton->GetModalResult(), mrOK);
    EXPECT_EQ(dialog->CancelButton->GetModalResult(), mrCancel);
    EXPECT_EQ(dialog->HelpButton->GetModalResult(), cmHelp);
    // These two are the caption of the box that a failing setup shows and the start of its text.
    EXPECT_EQ(dialog->PrinterSetupTitle, "Setup Printer");
    EXPECT_EQ(dialog->PrinterSetupError, "Error displaying printer options: ");
}

TEST_F(Printing, DialogTextsComeFromTheTranslation)
{
    const auto dialog = FreshForm<TQEPrintDialog>("QEPrintDialog");
    const std::string file = Directory.File("qe_XX.lng");
    // Names only three of the texts, the third with its key in small letters. It must still reach
    // PrinterSetupTitle, so keys are matched without regard to case.
    WriteFileBytes(file, "QEPrintDialog.Caption \"Drucken\"\r\n"
                         "QEPrintDialog.SetupPrinterButton.Caption \"~Einrichten...\"\r\n"
                         "qeprintdialog.printersetuptitle \"Drucker einrichten\"\r\n");
    TLanguageFile language(file);
    dialog->OnLanguageEvent(&language, true);
    EXPECT_EQ(dialog->GetCaption(), "Drucken");
    EXPECT_EQ(dialog->SetupPrinterButton->GetCaption(), "~Einrichten...");
    EXPECT_EQ(dialog->PrinterSetupTitle, "Drucker einrichten");
    // A text missing from the language file keeps its built-in wording.
    EXPECT_EQ(dialog->PrinterSetupError, "Error displaying printer options: ");
    EXPECT_EQ(dialog->HeaderCheckBox->GetCaption(), "~Header");
}

TEST_F(Printing, SetupOpensThePrintersOwnSettingsAndTheDialogStaysOpen)
{
    PutText("text\r\n");
    bool settingsShown = false;
    bool stillOpen = false;
    Print("CancelButton",
          [&settingsShown, &stillOpen](TQEPrintDialog* dialog)
          {
              // The click below opens a modal dialog and returns only when that has closed. A
              // timer is used because it still fires inside the nested event loop and can close
              // the dialog from there.
              auto* poll = new QTimer(qApp);
              // Shared, because the counter has to live on in the timer's handler after this
              // function's own copy is gone.
              auto tries = std::make_shared<int>(0);
              QObject::connect(poll, &QTimer::timeout, qApp,
                               [poll, tries, &settingsShown]
                               {
                                   QWidget* modal = QApplication::activeModalWidget();
                                   auto* settings = qobject_cast<QDialog*>(modal);
                                   const bool up = settings && modal->inherits("QPageSetupDialog");
                                   // Waits for the settings dialog, but not for ever: 5000 ticks
                                   // of 2 ms are about ten seconds. After that it goes on with up
                                   // still false, so the test fails instead of hanging.
                                   if (!up && ++*tries < 5000)
                                       return;
                                   poll->stop();
                                   poll->deleteLater();
                                   settingsShown = up;
                                   // Closes whichever Qt dialog is on top, even after giving up,
                                   // so that the waiting click can return.
                                   if (settings)
                                       settings->reject();
                               });
              poll->start(2);
              dialog->SetupPrinterButton->Click();
              // Read after the settings have closed and before Cancel is pressed, so it shows that
              // Setup itself did not end the print dialog.
              stillOpen = dialog->InModalLoop();
          });
    EXPECT_TRUE(settingsShown);
    EXPECT_TRUE(stillOpen);
}

TEST_F(Printing, AFailingSetupShowsItsBoxAndTheDialogStaysUsable)
{
    TCupsTestServer server;
    std::string reason;
    if (!server.Start(reason))
        GTEST_SKIP() << "no CUPS scheduler of our own: " << reason;
    if (!server.AddPdfQueue("QE_Test_PDF", reason))
        GTEST_SKIP() << reason;
    // Leaves the queue as the only printer, so it is the one Setup works on.
    Printer()->SetOutputFileName("");
    PutText("text\r\n");
    TMessageBoxSeen box;
    bool stillOpen = false;
    // A failed ASSERT in this function leaves only the function itself. The Cancel button is still
    // pressed afterwards, so the dialog does not stay open.
    const TDialogSeen seen = Print("CancelButton",
                                   [&server, &box, &stillOpen](TQEPrintDialog* dialog)
                                   {
                                       // The printer goes away while the dialog is open.
                                       ASSERT_TRUE(server.RemoveQueue("QE_Test_PDF"));
                                       // Comes after the queue is removed and before the click,
                                       // because the click does not return until the box has been
                                       // answered.
                                       AnswerMessageBox(box);
                                       dialog->SetupPrinterButton->Click();
                                       stillOpen = dialog->InModalLoop();
                                   });
    EXPECT_EQ(seen.Printers, std::vector<std::string>{"QE_Test_PDF"});
    ASSERT_TRUE(box.Shown);
    EXPECT_EQ(box.Caption, "Setup Printer");
    EXPECT_EQ(box.Text.rfind("Error displaying printer options: ", 0), 0u) << box.Text;
    // There must be more than the fixed beginning: the reason for the failure has to follow it.
    EXPECT_GT(box.Text.size(), std::string("Error displaying printer options: ").size());
    EXPECT_TRUE(stillOpen);
}
