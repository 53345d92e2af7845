// The printer object: its printers, jobs printed into a PDF file and read back, the canvas's
// measuring, the printer's own settings dialog, and a real CUPS queue.

#include "CupsTestServer.h"
#include "PdfText.h"
#include "ScopeExit.h"
#include "TPrinter.h"
#include "TestSupport.h"

#include "Exception.h"

#include <QApplication>
#include <QDialog>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
PFont SansFont(int points)
{
    return std::make_shared<TFont>("DejaVu Sans", "DejaVu Sans", points, true);
}

// Runs the action on the toolkit's modal dialog once one is up; gives up after ten seconds.
void WhenToolkitDialogShows(std::function<void(QDialog*)> action)
{
    // The caller goes on to open a dialog that blocks it, so the action has to come from a timer
    // running in the dialog's own loop.
    auto* timer = new QTimer(qApp);
    // Shared through a pointer because a lambda's own captured copy is constant and could not be
    // counted up.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, tries, action]
                     {
                         auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                         // Only ticks without a dialog are counted: 500 of them at 20 ms make the
                         // ten seconds. After the last one the timer stops and the action is not
                         // run.
                         if (!dialog && ++*tries < 500)
                             return;
                         // Stopped before the action, which may close the dialog or run further
                         // events; another tick must not start the action twice.
                         timer->stop();
                         timer->deleteLater();
                         if (dialog)
                             action(dialog);
                     });
    timer->start(20);
}

// There is one printer object for the whole program, so its state is put back both before and
// after each test, and no test depends on the one that ran earlier.
class PrinterTest : public ::testing::Test
{
  protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset()
    {
        // A job left open by a failed test is dropped first, so the settings below change with no
        // job running.
        if (Printer()->Printing())
            Printer()->Abort();
        Printer()->SetOutputFileName("");
        Printer()->SetPrinterIndex(-1);
        Printer()->SetTitle("");
        Printer()->Canvas()->SetFont(SansFont(12));
    }

    // Points on the PDF page for device units of a job at the printer's resolution.
    static double Points(int deviceUnits)
    {
        // The resolution is in dots per metre, and 0.0254 makes it dots per inch. At 47244 that is
        // about 1200, so 600 units come to 36 points.
        return deviceUnits * 72.0 / (Printer()->Canvas()->GetVerticalResolution() * 0.0254);
    }

    TTemporaryDirectory Directory;
};

// Returns the first match, or null when the page lacks the word. The pointer leads into the page's
// own list, so the page must outlive it.
const TPdfWord* FindWord(const TPdfPage& page, const std::string& text)
{
    for (const TPdfWord& word : page.Words)
        if (word.Text == text)
            return &word;
    return nullptr;
}
} // namespace

TEST(PrintCharacterLength, TakesWholeUtf8SequencesAndSingleBytesOtherwise)
{
    struct TCase
    {
        std::string Bytes;
        size_t Length;
    };
    // Bytes that form no valid character give 1, so a caller stepping through text by this length
    // always moves on. Valid encodings are checked by value too: C0 AF would decode to a slash,
    // which one byte can already express, and F4 90 80 80 to U+110000.
    const std::vector<TCase> cases = {
        {"a", 1},
        {"\t", 1},
        {"\xC3\xA9x", 2},        // é
        {"\xE2\x82\xAC", 3},     // €
        {"\xF0\x9F\x98\x80", 4}, // an emoji
        {"\xC3", 1},             // cut short
        {"\xE2\x82", 1},         // cut short
        {"\x80\x80", 1},         // a trail byte alone
        {"\xC0\xAF", 1},         // overlong
        {"\xE0\x80\xAF", 1},     // overlong
        {"\xED\xA0\x80", 1},     // a surrogate half
        {"\xF4\x90\x80\x80", 1}, // beyond U+10FFFF
        {"\xFF", 1},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PrintCharacterLength(c.Bytes.data(), c.Bytes.data() + c.Bytes.size()), c.Length)
            << "bytes of " << c.Bytes.size();
    const std::string euro = "\xE2\x82\xAC";
    // Only two of the three bytes are within the range, so the sequence counts as cut short
    // although the third does follow in memory.
    EXPECT_EQ(PrintCharacterLength(euro.data(), euro.data() + 2), 1u) << "the end cuts it";
    // An empty range gives 0, the one result that does not move a caller on; a loop has to test
    // for the end itself.
    EXPECT_EQ(PrintCharacterLength(euro.data(), euro.data()), 0u);
}

TEST_F(PrinterTest, WithoutSchedulerThereIsNoPrinterAndAPdfFileBecomesTheCurrentOne)
{
    EXPECT_TRUE(Printer()->Printers().empty());
    EXPECT_EQ(Printer()->GetPrinterIndex(), -1);
    // A refused start must not leave the printer in the state of printing, as the next line
    // checks.
    EXPECT_THROW(Printer()->BeginDoc(), Exception);
    EXPECT_FALSE(Printer()->Printing());

    const std::string file = Directory.File("out.pdf");
    Printer()->SetOutputFileName(file);
    // An output file appears in the list as a printer of its own and becomes the current one
    // without being chosen.
    ASSERT_EQ(Printer()->Printers(), std::vector<std::string>{"PDF file: " + file});
    EXPECT_EQ(Printer()->GetPrinterIndex(), 0);
    EXPECT_EQ(Printer()->GetPrinterName(), "PDF file: " + file);
    // The file is the only entry, so 0 is the last valid index.
    EXPECT_THROW(Printer()->SetPrinterIndex(1), EListError);
    EXPECT_NO_THROW(Printer()->SetPrinterIndex(0));

    // Clearing the name takes the entry away again, and the index falls back to -1 for no printer.
    Printer()->SetOutputFileName("");
    EXPECT_TRUE(Printer()->Printers().empty());
    EXPECT_EQ(Printer()->GetPrinterIndex(), -1);
}

TEST_F(PrinterTest, PagesComeOutInThePdfWhereTheLowerLeftCoordinatesPutThem)
{
    const std::string file = Directory.File("job.pdf");
    Printer()->SetOutputFileName(file);
    Printer()->SetTitle("two pages");
    Printer()->BeginDoc();
    EXPECT_TRUE(Printer()->Printing());
    EXPECT_EQ(Printer()->GetPageNumber(), 1);
    TPrinterCanvas* canvas = Printer()->Canvas();
    // The PDF device prints at 1200 dots per inch.
    EXPECT_EQ(canvas->GetVerticalResolution(), 47244);
    const int width = Printer()->GetPageWidth();
    const int height = Printer()->GetPageHeight();
    // At 1200 dots per inch this asks for a page wider than eight inches; the next line makes sure
    // that it stands upright.
    ASSERT_GT(width, 8 * 1200);
    ASSERT_GT(height, width);

    // Heights count upwards from the foot of the page, so this baseline lies 900 units, or three
    // quarters of an inch, below the upper edge.
    canvas->TextOut(600, height - 900, "Top");
    // Writing moves the pen to the end of the text and leaves it on the baseline, so another piece
    // could follow on directly.
    EXPECT_EQ(canvas->GetPenPos().X, 600 + canvas->TextWidth("Top"));
    EXPECT_EQ(canvas->GetPenPos().Y, height - 900);
    canvas->TextOut(width / 2, 600, "Bottom");
    EXPECT_FALSE(std::filesystem::exists(file)) << "the pages wait for the end of the job";
    Printer()->NewPage();
    EXPECT_EQ(Printer()->GetPageNumber(), 2);
    canvas->TextOut(600, height / 2, "Second");
    Printer()->EndDoc();
    EXPECT_FALSE(Printer()->Printing());

    ASSERT_EQ(PdfPageCount(file), 2);
    const std::vector<TPdfPage> pages = PdfPages(file);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NEAR(pages[0].Width, Points(width), 1.0);
    EXPECT_NEAR(pages[0].Height, Points(height), 1.0);

    struct TExpected
    {
        int Page;
        std::string Text;
        int X;
        int Baseline;
    };
    // Page is an index into the list and starts at 0, unlike GetPageNumber, which starts at 1.
    for (const TExpected& e : std::vector<TExpected>{{0, "Top", 600, height - 900},
                                                     {0, "Bottom", width / 2, 600},
                                                     {1, "Second", 600, height / 2}})
    {
        const TPdfWord* word = FindWord(pages[e.Page], e.Text);
        ASSERT_NE(word, nullptr) << e.Text;
        EXPECT_NEAR(word->XMin, Points(e.X), 1.5) << e.Text;
        // The baseline from the top of the page lies inside the word's box, near its foot.
        const double baselineFromTop = pages[e.Page].Height - Points(e.Baseline);
        // Word boxes are measured down from the top of the page, so the baseline is turned round
        // first: for "Top" it is the 900 units from the upper edge, about 54 points.
        EXPECT_LT(word->YMin, baselineFromTop) << e.Text;
        EXPECT_GT(word->YMax, baselineFromTop) << e.Text;
        // The baseline must lie in the lower half of the box. Text placed by its top edge instead
        // of its baseline would fail here.
        EXPECT_LT(word->YMax - baselineFromTop, (word->YMax - word->YMin) / 2) << e.Text;
    }
    // The second page starts empty and does not repeat the first.
    EXPECT_EQ(FindWord(pages[1], "Top"), nullptr);
}

TEST_F(PrinterTest, AnAbandonedJobWritesNothing)
{
    const std::string file = Directory.File("abandoned.pdf");
    Printer()->SetOutputFileName(file);
    Printer()->BeginDoc();
    Printer()->Canvas()->TextOut(600, 6000, "never");
    Printer()->NewPage();
    Printer()->Abort();
    EXPECT_FALSE(Printer()->Printing());
    // Aborted stays set after the job is over, until the next BeginDoc clears it.
    EXPECT_TRUE(Printer()->Aborted());
    EXPECT_FALSE(std::filesystem::exists(file));
    // The canvas accepts text only during a job, and a job that was dropped cannot be ended as
    // well.
    EXPECT_THROW(Printer()->Canvas()->TextOut(600, 6000, "after"), Exception);
    EXPECT_THROW(Printer()->EndDoc(), Exception);

    // The next job starts afresh.
    Printer()->BeginDoc();
    EXPECT_FALSE(Printer()->Aborted());
    EXPECT_EQ(Printer()->GetPageNumber(), 1);
    Printer()->Canvas()->TextOut(600, 6000, "fresh");
    Printer()->EndDoc();
    // The abandoned job had reached a second page; a count of 1 shows that none of its pages were
    // carried over.
    EXPECT_EQ(PdfPageCount(file), 1);
    EXPECT_NE(PdfPageText(file, 1).find("fresh"), std::string::npos);
}

TEST_F(PrinterTest, AFileThatCannotBeWrittenFailsTheEndOfTheJob)
{
    // The directory "missing" is not created. Beginning and drawing still succeed, because the
    // file is written only at the end of the job.
    const std::string file = Directory.File("missing/out.pdf");
    Printer()->SetOutputFileName(file);
    Printer()->BeginDoc();
    Printer()->Canvas()->TextOut(600, 6000, "lost");
    // Written out as try and catch because the message is examined too: it must name the file that
    // could not be written.
    try
    {
        Printer()->EndDoc();
        FAIL() << "the end of the job succeeded";
    }
    catch (const Exception& error)
    {
        EXPECT_NE(error.Message().find(file), std::string::npos) << error.Message();
    }
    // The failure still finishes the job, so the printer is free for another.
    EXPECT_FALSE(Printer()->Printing());
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(PrinterTest, WidthTableMeasuresEachByteAndLinesGoOutAtThoseWidths)
{
    TPrinterCanvas* canvas = Printer()->Canvas();
    std::vector<int> widths(256, -1);
    // Outside a job there is no device to measure with. This call reports that by its result and
    // an error code, whereas TextOut throws.
    EXPECT_FALSE(canvas->QueryWidthTable(0, 256, widths.data()));
    EXPECT_EQ(canvas->GetLastError(), PrinterErrorNotPrinting);

    const std::string file = Directory.File("widths.pdf");
    Printer()->SetOutputFileName(file);
    Printer()->BeginDoc();
    ASSERT_TRUE(canvas->QueryWidthTable(0, 256, widths.data()));
    EXPECT_EQ(canvas->GetLastError(), PrinterErrorNone);
    EXPECT_GT(widths['m'], widths['i']);
    EXPECT_EQ(widths['m'], canvas->TextWidth("m"));
    EXPECT_GT(widths[' '], 0);
    EXPECT_EQ(widths['\t'], widths[' ']) << "a control character advances like a blank";
    EXPECT_EQ(widths[0x01], widths[' ']);
    // On its own E9 is an incomplete sequence, so the table holds the width of U+FFFD for it. The
    // real é takes two bytes and has to be measured by CharacterWidth.
    EXPECT_EQ(widths[0xE9], canvas->CharacterWidth("\xEF\xBF\xBD"))
        << "a byte that starts no character prints as the replacement mark";
    EXPECT_EQ(canvas->CharacterWidth("\xC3\xA9"), widths['e']) << "é is as wide as e";
    EXPECT_GT(canvas->CharacterWidth("\xE2\x80\x94"), widths['-']) << "an em dash";

    // Mixes a tab, single bytes and two-byte characters: 20 bytes but 18 characters, so counting
    // bytes would give a wrong width.
    const std::string line = "Wide\twords \xC3\xA9t\xC3\xA9 MMM";
    int sum = 0;
    int characters = 0;
    for (const char* p = line.data(); p < line.data() + line.size(); ++characters)
    {
        const size_t n = PrintCharacterLength(p, line.data() + line.size());
        // Single bytes come from the table and longer sequences are measured whole. The cast
        // matters where char is signed: a byte of 0x80 or more would be a negative index.
        sum += n == 1 ? widths[static_cast<unsigned char>(*p)] : canvas->CharacterWidth({p, n});
        p += n;
    }
    canvas->CharStringAt(600, 6000, line.data(), line.size());
    // Each width is rounded to a whole unit, so the sum may be off by up to one unit for each
    // character, 18 for this line.
    EXPECT_NEAR(canvas->GetPenPos().X, 600 + sum, characters) << "within rounding";
    Printer()->EndDoc();

    const std::vector<TPdfPage> pages = PdfPages(file);
    ASSERT_EQ(pages.size(), 1u);
    std::vector<std::string> words;
    for (const TPdfWord& word : pages[0].Words)
        words.push_back(word.Text);
    EXPECT_EQ(words, (std::vector<std::string>{"Wide", "words", "\xC3\xA9t\xC3\xA9", "MMM"}));
    const TPdfWord* last = FindWord(pages[0], "MMM");
    ASSERT_NE(last, nullptr);
    EXPECT_NEAR(last->XMax, Points(600 + sum), 1.5) << "the line ends where its widths say";
}

// Chooses the orientation (the dialog's button of that name) in the printer's own dialog.
bool ChooseOrientation(const char* button)
{
    bool chosen = false;
    // Has to be set up before ShowJobProperties, which does not return until its dialog is closed.
    // That also keeps the captured local alive while the action runs.
    WhenToolkitDialogShows(
        [&chosen, button](QDialog* dialog)
        {
            auto* choice = dialog->findChild<QRadioButton*>(QString::fromLatin1(button));
            if (choice)
            {
                choice->click();
                chosen = true;
            }
            // Accepted even when the button was not found, or the dialog would stay open and block
            // the test; the false result then tells of the missing button.
            dialog->accept();
        });
    Printer()->ShowJobProperties();
    return chosen;
}

TEST_F(PrinterTest, SettingsChosenInThePrintersDialogStayForLaterJobs)
{
    const std::string file = Directory.File("landscape.pdf");
    // Needed before the dialog, which throws when there is no printer. The name is still set when
    // the scope guard turns the page upright, as TearDown clears it only after the test body is
    // left.
    Printer()->SetOutputFileName(file);
    ASSERT_TRUE(ChooseOrientation("landscape"));
    // The printer is one for the whole program: the next test finds it upright again.
    const TScopeExit upright([] { ChooseOrientation("portrait"); });

    Printer()->BeginDoc();
    // The orientation chosen outside any job has to carry over into the job begun here.
    EXPECT_GT(Printer()->GetPageWidth(), Printer()->GetPageHeight());
    Printer()->Canvas()->TextOut(600, 600, "across");
    Printer()->EndDoc();
    const std::vector<TPdfPage> pages = PdfPages(file);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_GT(pages[0].Width, pages[0].Height);
}

TEST_F(PrinterTest, RealCupsQueueIsListedAndPrintsThroughTheScheduler)
{
    TCupsTestServer server;
    std::string reason;
    // A machine without a usable scheduler skips the test instead of failing it.
    if (!server.Start(reason))
        GTEST_SKIP() << "no CUPS scheduler of our own: " << reason;
    const std::string queue = "QE_Test_PDF";
    if (!server.AddPdfQueue(queue, reason))
        GTEST_SKIP() << reason;

    ASSERT_EQ(Printer()->Printers(), std::vector<std::string>{queue});
    EXPECT_EQ(Printer()->GetPrinterIndex(), 0);
    const std::string file = Directory.File("beside.pdf");
    Printer()->SetOutputFileName(file);
    EXPECT_EQ(Printer()->Printers(), (std::vector<std::string>{queue, "PDF file: " + file}));
    // The file is listed after the queues, and naming it makes it current even though a queue was
    // current before.
    EXPECT_EQ(Printer()->GetPrinterIndex(), 1);
    // Chooses the queue again while the file name stays set, so the check after the job can show
    // that only the current printer gets the pages.
    Printer()->SetPrinterIndex(0);
    EXPECT_EQ(Printer()->GetPrinterName(), queue);

    // Taken before the job starts, so that the wait below can tell its output from files that were
    // already there.
    const std::set<std::string> before = TCupsTestServer::PdfFiles();
    Printer()->SetTitle("queue job");
    Printer()->BeginDoc();
    const int height = Printer()->GetPageHeight();
    Printer()->Canvas()->TextOut(600, height - 1200, "Spooled");
    Printer()->NewPage();
    Printer()->Canvas()->TextOut(600, height - 1200, "Again");
    Printer()->EndDoc();
    EXPECT_FALSE(std::filesystem::exists(file)) << "the job went to the queue";

    // The scheduler works in its own time after EndDoc returns. An empty result means that no new
    // file came, and the server's log is then shown.
    const std::string printed = server.WaitForNewPdf(queue, before);
    ASSERT_FALSE(printed.empty()) << server.ErrorLog();
    EXPECT_EQ(PdfPageCount(printed), 2);

    ASSERT_TRUE(server.RemoveQueue(queue));
    // The list follows the scheduler, so the removed queue vanishes without any call on the
    // printer object to refresh it.
    EXPECT_EQ(Printer()->Printers(), std::vector<std::string>{"PDF file: " + file});
    // The queue chosen is gone: the file, the only printer left, is current again.
    EXPECT_EQ(Printer()->GetPrinterIndex(), 0);
    Printer()->SetOutputFileName("");
    // With the queue and the file both gone there is nothing to print on, and the settings dialog
    // is refused just as a job is.
    EXPECT_THROW(Printer()->BeginDoc(), Exception);
    EXPECT_THROW(Printer()->ShowJobProperties(), Exception);
}
