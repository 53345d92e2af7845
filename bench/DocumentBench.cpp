// The document road, measured against its goals: opening, typing, saving and Change All in
// the real editor, offscreen.
//
// Without --case the program is the driver: it makes the data in a temporary directory and
// runs every case several times, each run in a child process of its own (this program again,
// with --case), so that the peak memory of a run is that run's alone. It prints one line per
// figure with its goal, and a final "N of M goals met". It never fails: a case whose code is
// not there yet says so instead of giving a figure.
//
// "Idle" is the state in which the event queue holds nothing but the editing control's own
// timers (its caret): two rounds of event handling in a row that
// delivered nothing else. A keystroke's time runs from the key press to the end of the round
// that repainted the editing control.

#include "BenchSupport.h"
#include "CustomMemo.h"
#include "EditorStartup.h"
#include "MainFormUnit.h"
#include "ReplaceFormUnit.h"
#include "Runtime.h"
#include "TApplication.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TDocumentFile.h"
#include "TEdit.h"

#include "memo/TextStore.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// Sizes given as MB in the case titles are multiples of this binary unit, so "100 MB" is
// 104,857,600 bytes, and the printed memory figures divide kilobytes by 1024 to match.
constexpr size_t MiB = 1024 * 1024;

// ---------------------------------------------------------------------------------------
// Data

// Filler words: none of them contains the search text of Change All or its replacement.
const char* const AsciiWords[] = {
    "the",    "quick",  "brown",   "fox",    "jumps",  "over",    "lazy",   "dog",
    "editor", "text",   "window",  "line",   "file",   "open",    "save",   "change",
    "all",    "of",     "and",     "to",     "in",     "is",      "a",      "with",
    "for",    "on",     "that",    "by",     "this",   "from",    "at",     "or",
    "plain",  "desktop", "linux",  "cursor", "page",   "column",  "status", "menu",
    "value",  "number", "string",  "buffer", "memory", "paper",   "river",  "stone",
    "garden", "winter", "summer",  "coffee", "letter", "morning", "yellow", "silver",
};
// The words mix characters of one to four UTF-8 bytes, so that piece boundaries and size cuts
// regularly fall inside a character. MakeLine reads the byte lengths from the lead bytes, so an
// entry added here has to be valid UTF-8.
const char* const Utf8Words[] = {
    "Grüße",  "Straße", "naïve",   "café",    "Ελληνικά", "γλώσσα",  "русский", "язык",
    "日本語", "中文",   "한국어",  "français", "Übung",   "smørrebrød", "čeština", "ąę",
    "ÆØÅ",    "€100",   "½",       "→",       "✓",        "😀",      "𝄞",       "text",
    "and",    "the",    "line",    "ẞ",       "ﬁ",        "עברית",   "العربية", "हिन्दी",
};

// One line of exactly `characters` characters from the word list, without its line end.
template <size_t N>
std::string MakeLine(TRandom& random, const char* const (&words)[N], size_t characters)
{
    // N is deduced from the array, so a word list can grow without a length to maintain. A
    // character here is one code point: the four-byte clef counts as one, and so does each
    // combining vowel sign of the Hindi word.
    std::string line;
    size_t count = 0;
    while (count < characters)
    {
        if (count > 0)
        {
            // The space between words counts towards the line too. With 79 of 80 characters
            // placed, the space is the 80th and the line ends there, before another word is drawn
            // from the generator.
            line += ' ';
            ++count;
            if (count == characters)
                break;
        }
        const char* word = words[random.Next() % N];
        // The count is tested again before every character, so the last word is cut short once the
        // line is full: with 78 characters placed, a space and one letter of the next word
        // complete 80.
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(word);
             *p && count < characters;)
        {
            // The lead byte tells how many bytes the character takes: below 0xC0 one, from 0xC0
            // two, from 0xE0 three, from 0xF0 four. Copying them together keeps a cut word from
            // ending in half a character.
            size_t length = 1;
            if (*p >= 0xF0)
                length = 4;
            else if (*p >= 0xE0)
                length = 3;
            else if (*p >= 0xC0)
                length = 2;
            line.append(reinterpret_cast<const char*>(p), length);
            p += length;
            ++count;
        }
    }
    return line;
}

enum class TLineEnd
{
    LF,
    CRLF
};

// Lines of 80 characters up to `bytes` bytes (the last line is cut short to fit).
std::string MakeLines(size_t bytes, TLineEnd end, bool utf8)
{
    // A generator fresh from its fixed state for each call makes a file's bytes the same on every
    // run, so figures from different runs are taken on identical data.
    TRandom random;
    std::string text;
    // The loop may go past the target by almost a whole line, at worst 80 characters of four bytes
    // and a two-byte line end. The extra 400 bytes cover that, so the string is not reallocated
    // while it grows.
    text.reserve(bytes + 400);
    const char* eol = end == TLineEnd::CRLF ? "\r\n" : "\n";
    while (text.size() < bytes)
    {
        text += utf8 ? MakeLine(random, Utf8Words, 80) : MakeLine(random, AsciiWords, 80);
        text += eol;
    }
    // Each ASCII character is one byte, so the text can be cut at any size. For 100 MB of CR LF
    // text, with 82 bytes to a line, the cut leaves 18 characters of a last line that has no line
    // end.
    if (!utf8)
        text.resize(bytes);
    else
    {
        // Cut at a character boundary before the size.
        size_t cut = bytes;
        // Bytes of the form 10xxxxxx continue a character. Stepping back while the first byte to
        // be dropped is one of them drops the whole character, so the UTF-8 file may be up to
        // three bytes smaller than asked for.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
    }
    return text;
}

// Builds the text without any line end, which makes the whole file one line. The words are ASCII,
// so cutting to the exact size cannot split a character.
std::string MakeSingleLine(size_t bytes)
{
    TRandom random;
    std::string text;
    text.reserve(bytes + 100);
    while (text.size() < bytes)
    {
        text += AsciiWords[random.Next() % std::size(AsciiWords)];
        text += ' ';
    }
    text.resize(bytes);
    return text;
}

// Both texts have six letters, so Change All leaves the length of the document unchanged. Neither
// occurs in AsciiWords, which is what lets ChangeAllCase count the replacements simply by
// searching the result.
const std::string SearchText = "needle";
const std::string ReplacementText = "thread";
constexpr size_t ChangeAllMatches = 100000;

// 10 MiB of 80-character LF lines; exactly ChangeAllMatches of them start with the search
// text, spread evenly.
std::string MakeChangeAllText()
{
    const size_t bytes = 10 * MiB;
    // 80 characters and the LF make 81 bytes, so 10 MiB gives 129,453 lines. That has to stay at
    // or above ChangeAllMatches, because a line receives at most one match.
    const size_t lines = bytes / 81;
    TRandom random;
    std::string text;
    text.reserve(bytes + 100);
    for (size_t i = 0; i < lines; ++i)
    {
        std::string line = MakeLine(random, AsciiWords, 80);
        if ((i + 1) * ChangeAllMatches / lines > i * ChangeAllMatches / lines)
            line.replace(0, SearchText.size() + 1, SearchText + " ");
        text += line;
        text += '\n';
    }
    return text;
}

// The search resumes one byte after each hit, so overlapping hits would be counted as well. The
// two texts counted here cannot overlap themselves, so the result is the number of separate words.
size_t CountOccurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
    {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(2);
    }
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Compares two files through mappings: no copies of 100 MB in the measured process.
bool SameContent(const std::string& a, const std::string& b)
{
    // The sizes are compared first, which settles a difference in length without mapping anything.
    // An error in reading either size counts as different.
    std::error_code error;
    const auto size = std::filesystem::file_size(a, error);
    if (error || size != std::filesystem::file_size(b, error) || error)
        return false;
    // Two empty files are equal, and they are answered here because mmap refuses a length of zero.
    if (size == 0)
        return true;
    const int fa = ::open(a.c_str(), O_RDONLY);
    const int fb = ::open(b.c_str(), O_RDONLY);
    // A file that could not be opened is given the same MAP_FAILED as a failed mapping, so one
    // test covers both, and the clean-up below releases just what was obtained. Any failure gives
    // the answer "different".
    void* ma = fa >= 0 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fa, 0) : MAP_FAILED;
    void* mb = fb >= 0 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fb, 0) : MAP_FAILED;
    const bool same = ma != MAP_FAILED && mb != MAP_FAILED && std::memcmp(ma, mb, size) == 0;
    if (ma != MAP_FAILED)
        munmap(ma, size);
    if (mb != MAP_FAILED)
        munmap(mb, size);
    if (fa >= 0)
        close(fa);
    if (fb >= 0)
        close(fb);
    return same;
}

// Make is a function and not the text itself, so that the text of a file is built only when
// EnsureDataFile finds that file missing.
struct TDataFile
{
    const char* Name;
    std::function<std::string()> Make;
};

const TDataFile DataFiles[] = {
    {"lf-10.txt", [] { return MakeLines(10 * MiB, TLineEnd::LF, false); }},
    {"lf-100.txt", [] { return MakeLines(100 * MiB, TLineEnd::LF, false); }},
    {"crlf-100.txt", [] { return MakeLines(100 * MiB, TLineEnd::CRLF, false); }},
    {"utf8-100.txt", [] { return MakeLines(100 * MiB, TLineEnd::LF, true); }},
    {"oneline-10.txt", [] { return MakeSingleLine(10 * MiB); }},
    {"changeall-10.txt", [] { return MakeChangeAllText(); }},
};

// An existing file is taken as it is, so several runs and cases share one copy and a directory
// given with --dir keeps its data from one session to the next. After a change to a generator, the
// old file has to be deleted for the change to show. A name that is not in DataFiles ends the
// program with code 2.
void EnsureDataFile(const std::string& directory, const std::string& name)
{
    const std::string path = directory + "/" + name;
    if (std::filesystem::exists(path))
        return;
    for (const TDataFile& file : DataFiles)
        if (name == file.Name)
        {
            WriteFile(path, file.Make());
            return;
        }
    std::fprintf(stderr, "no data file %s\n", name.c_str());
    std::exit(2);
}

// ---------------------------------------------------------------------------------------
// The child: one run of one case in the real editor.

void Result(const std::string& metric, double value)
{
    // The child reports to the driver through lines on its standard output, a tag followed by the
    // metric and the value, which RunChild takes apart at the blanks. A metric name must therefore
    // contain no blank. Flushing each line keeps the figures already taken if the run is ended by
    // a signal later.
    std::printf("RESULT %s %.6f\n", metric.c_str(), value);
    std::fflush(stdout);
}

// The driver reads a SAMPLE line just as it reads a RESULT. The difference is that this one is not
// flushed, so nothing is written to the pipe between two timed keystrokes; TypeAt flushes after
// its last key.
void Sample(const std::string& metric, double value)
{
    std::printf("SAMPLE %s %.6f\n", metric.c_str(), value);
}

[[noreturn]] void Unavailable(const std::string& what)
{
    // Ends the child with code 0, so the driver takes it for a missing feature and not for a
    // crash. On this line the driver stops the case's remaining runs and drops the figures this
    // run had already sent. The flush is needed because _Exit does not write out the stdio
    // buffers.
    std::printf("UNAVAILABLE %s\n", what.c_str());
    std::fflush(stdout);
    std::_Exit(0);
}

void Note(const std::string& text)
{
    std::printf("NOTE %s\n", text.c_str());
    std::fflush(stdout);
}

// The key has to include the colon, since the number is read right after it: for "VmRSS:" strtol
// skips the blanks and stops at the unit, leaving kilobytes. A key that is not found gives 0.
long StatusKilobytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
    return 0;
}

// Starts a new peak of the resident memory (VmHWM) from the present size.
void ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// Looked up afresh at each use, because switching word wrap or calling CreateEditor puts another
// control in MainForm->Editor and a pointer kept from before would go stale. It is null until the
// main window and its editor exist, and the event watch, installed earlier than that, relies on
// this.
QWidget* EditorWidget()
{
    return MainForm && MainForm->Editor ? MainForm->Editor->Widget() : nullptr;
}

// Watches every event the application delivers: whether a round of event handling did any
// work beyond the editing control's own timers, and when the editing control was painted.
class TEventWatch : public QObject
{
public:
    // Round clears Busy at its start. EditorPainted is cleared by whoever wants to wait for the
    // next paint, before the action that causes it. AnythingPainted is not cleared, so
    // FirstAnyPaint keeps the time of the process's first paint.
    bool Busy = false;
    bool EditorPainted = false;
    bool AnythingPainted = false;
    double FirstAnyPaint = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QWidget* editor = EditorWidget();
        // Events of child widgets count as the editor's own, since a scroll area paints its text
        // in a viewport that is a child of it.
        const bool inEditor = editor && IsWithin(watched, editor);
        if (event->type() == QEvent::Paint)
        {
            if (!AnythingPainted)
                FirstAnyPaint = Now();
            AnythingPainted = true;
            if (inEditor)
                EditorPainted = true;
        }
        // A timer event inside the editor is the one thing that does not count as work. Without
        // this exception the blinking caret would keep setting Busy and could hold off the idle
        // state.
        if (!(event->type() == QEvent::Timer && inEditor))
            Busy = true;
        // Returning false passes the event on to its receiver; true would swallow it and the
        // editor would stop working.
        return false;
    }

private:
    static bool IsWithin(QObject* object, QObject* ancestor)
    {
        for (; object; object = object->parent())
            if (object == ancestor)
                return true;
        return false;
    }
};

// Set by StartEditor and dereferenced without a test by Round and the waits, so none of them may
// run before it.
TEventWatch* Watch = nullptr;

// One round of event handling; true when it did work.
bool Round()
{
    // Busy is set by the event filter while the two calls below deliver events. Neither call waits
    // for new events, so a round with nothing to do returns at once, and the loops built on it
    // poll instead of sleeping.
    Watch->Busy = false;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return Watch->Busy;
}

// Handles events until idle; answers the time at which the last working round ended, or
// nothing when the limit passed first.
std::optional<double> RunUntilIdle(double limitSeconds)
{
    // The answer is when work last ended, not when idleness was recognised, so the quiet rounds at
    // the end do not add to a figure. If nothing happens at all, it is the time of the call. One
    // quiet round is not enough, and any working round starts the count again.
    const double start = Now();
    double lastWork = start;
    int quiet = 0;
    while (quiet < 2)
    {
        if (Round())
        {
            quiet = 0;
            lastWork = Now();
        }
        else
            ++quiet;
        // The limit is tested between rounds, so a single long round can overrun it.
        if (Now() - start > limitSeconds)
            return std::nullopt;
    }
    return lastWork;
}

// Handles events until the editing control has been painted; answers when that round ended.
std::optional<double> RunUntilEditorPainted(double limitSeconds)
{
    // EditorPainted must be cleared before the action being timed, not here. If the editor was
    // painted during the action itself, the flag is already set and this returns at once, without
    // waiting for a second paint.
    const double start = Now();
    while (!Watch->EditorPainted)
    {
        Round();
        if (Now() - start > limitSeconds)
            return std::nullopt;
    }
    return Now();
}

// Handles events for this long.
void RunFor(double seconds)
{
    // Used where word wrap is on and background work may go on for a long time: a fixed span gives
    // that work its turn without waiting for an end that could use up the whole limit.
    const double end = Now() + seconds;
    while (Now() < end)
        Round();
}

struct TCaseArgs
{
    // The child fills these from its command line, except ProcessStart, which main takes as its
    // first act so that the start-up figures include the reading of the arguments. The driver uses
    // just Keys and Directory, from --keys and --dir.
    std::string Kind;
    std::string File;
    std::string Directory;
    bool Wrap = false;
    int Keys = 20;
    double ProcessStart = 0;
};

void StartEditor(double processStart)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The runtime sees no parameters: the command line must not open anything.
    static char name[] = "DocumentBench";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    RuntimeStartup(argc, argv);
    // The watch has to be installed before the forms are created and shown, or the first paint
    // would be missed. Neither it nor the application object is deleted, as RunCase ends the
    // process with _Exit.
    Watch = new TEventWatch();
    qApp->installEventFilter(Watch);
    RegisterEditorForms();
    InitializeEditorUnits();
    auto* application = new TApplication();
    application->CreateMainForm();
    application->CreateForms();
    application->ShowMainForm();
    const auto idle = RunUntilIdle(30);
    // Every case starts the editor this way and so sends these two figures, but the driver prints
    // them just for the start-up case, whose list of figures names them.
    if (Watch->AnythingPainted)
        Result("startup_paint", Watch->FirstAnyPaint - processStart);
    if (idle)
        Result("startup_idle", *idle - processStart);
    if (!MainForm)
        Unavailable("the main window");
}

// Opens the file as the user's File > Open would end up doing, with the large-file
// question off; answers the times of the call, of the first paint and of idle.
void OpenDocument(const TCaseArgs& args, bool report)
{
    MainForm->WarnLargeFiles = false;
    MainForm->SetWordWrap(args.Wrap);
    // Changing the wrap setting can leave work in the queue. It is finished here, before the
    // resident size is read and the clock starts, so that it is not charged to the load.
    RunUntilIdle(5);
    const long rssBefore = StatusKilobytes("VmRSS:");
    const std::string path = args.Directory + "/" + args.File;
    // Cleared before the load, so that a paint that happens inside LoadFile already counts as the
    // first paint.
    Watch->EditorPainted = false;
    const double start = Now();
    const TLoadOutcome outcome = MainForm->LoadFile(path, true);
    const double called = Now();
    // A load that reports success but leaves the control empty is treated as unavailable, since
    // the times that follow would describe an empty document.
    if (outcome != TLoadOutcome::Loaded || !MainForm->Editor ||
        MainForm->Editor->QueryTextLength() == 0)
        Unavailable("LoadFile (no text arrived)");
    const auto painted = RunUntilEditorPainted(30);
    // Cases that need just an open document stop here, after the first paint. The editor may still
    // be busy at this point, so they do their own waiting before they measure.
    if (!report)
        return;
    Result("load_call", called - start);
    if (painted)
        Result("open_paint", *painted - start);
    // Wrapping a large text in the background takes long; its end is only information.
    const double limit = args.Wrap ? 10 : 30;
    const auto idle = RunUntilIdle(limit);
    if (idle)
        Result("open_idle", *idle - start);
    else
        Result("open_idle_over", limit);
    Result("rss_before_kb", static_cast<double>(rssBefore));
    Result("file_bytes", static_cast<double>(std::filesystem::file_size(path)));
}

// Types the keys at a position and reports each one's time, from press to repaint.
void TypeAt(const TCaseArgs& args, const std::string& where, int position)
{
    // The control is read once, after the document was opened, and has to stay the same for the
    // whole method; nothing here switches word wrap.
    TCustomMemo* editor = MainForm->Editor;
    QWidget* widget = editor->Widget();
    const double placing = Now();
    editor->SetSel(position, position);
    Watch->EditorPainted = false;
    RunUntilEditorPainted(10);
    // The placing figure runs from setting the selection until the editor is repainted. If no
    // repaint comes, it shows the ten seconds of waiting instead of being left out.
    Result("place_" + where, Now() - placing);
    if (!args.Wrap)
        RunUntilIdle(10);
    else
        RunFor(0.1);
    const int lengthBefore = editor->QueryTextLength();
    for (int i = 0; i < args.Keys; ++i)
    {
        Watch->EditorPainted = false;
        const double start = Now();
        QTest::keyClick(widget, 'x');
        const auto painted = RunUntilEditorPainted(10);
        // A key without a repaint within ten seconds is entered with the time spent waiting, so a
        // stall raises the figures instead of dropping out of them.
        Sample("key_" + where, (painted ? *painted : Now()) - start);
        // A typist's pace: the background work gets its turn between the keys.
        if (!args.Wrap)
            RunUntilIdle(5);
        else
            RunFor(0.05);
    }
    std::fflush(stdout);
    // Each "x" adds one character, so 20 keys must make the text 20 longer. Otherwise some of the
    // samples timed keys that changed nothing, and the note tells the reader so.
    if (editor->QueryTextLength() != lengthBefore + args.Keys)
        Note("the keys did not all arrive at " + where);
}

void TypeCase(const TCaseArgs& args)
{
    OpenDocument(args, false);
    if (!args.Wrap)
        RunUntilIdle(30);
    // Read before the first keys are typed, so "middle" is half of the original length. The end is
    // read again below, because the keys typed at the start and in the middle have moved it.
    const int length = MainForm->Editor->QueryTextLength();
    // Wrapping goes on in the background from here: the keys are typed while it runs.
    TypeAt(args, "start", 0);
    TypeAt(args, "middle", length / 2);
    TypeAt(args, "end", MainForm->Editor->QueryTextLength());
}

void OneLineKeyCase(const TCaseArgs& args)
{
    OpenDocument(args, false);
    if (!args.Wrap)
        RunUntilIdle(30);
    TypeAt(args, "middle", MainForm->Editor->QueryTextLength() / 2);
}

void SaveCase(const TCaseArgs& args)
{
    const std::string target = args.Directory + "/save-target.txt";
    const std::string source = args.Directory + "/" + args.File;
    // The document's own file is saved over: copy the data there first.
    if (!std::filesystem::exists(target))
        std::filesystem::copy_file(source, target);
    TCaseArgs open = args;
    open.File = "save-target.txt";
    OpenDocument(open, false);
    // The load has to come to rest before the peak is reset, otherwise memory still used by the
    // load would count as the save's peak.
    RunUntilIdle(30);
    ResetPeak();
    const long rssBefore = StatusKilobytes("VmRSS:");
    const double start = Now();
    const bool saved = MainForm->SaveToFile(target);
    const double done = Now();
    if (!saved)
        Unavailable("SaveToFile (nothing saved)");
    // Read straight after the save and before the events are handled, so that the peak belongs to
    // SaveToFile alone and not to the repaint or other work that follows.
    const long savePeak = StatusKilobytes("VmHWM:");
    const auto idle = RunUntilIdle(30);
    Result("save_call", done - start);
    if (idle)
        Result("save_idle", *idle - start);
    Result("save_rss_before_kb", static_cast<double>(rssBefore));
    Result("save_peak_kb", static_cast<double>(savePeak));
    Result("save_same", SameContent(target, source) ? 1 : 0);

    // Beside it, after the save (so that it does not warm anything up for it): the export
    // into one block that printing uses, and the write of that block with a flush.
    ResetPeak();
    const double exportStart = Now();
    std::string text = MainForm->GetEditorText(false);
    Result("export_call", Now() - exportStart);
    Result("export_peak_kb", static_cast<double>(StatusKilobytes("VmHWM:")));
    const std::string copy = args.Directory + "/save-copy.txt";
    const double writeStart = Now();
    const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The conditions run in order and stop at the first failure: opening the file, writing the
    // whole block in one call, then forcing it to the disk. The figure is reported only when all
    // three succeed, since a partial write would look fast.
    const bool written = fd >= 0 &&
                         write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                         fsync(fd) == 0;
    if (fd >= 0)
        close(fd);
    if (written)
        Result("write_fsync", Now() - writeStart);
    std::filesystem::remove(copy);
}

// Word wrap switched after an open: the text moves into a fresh control.
void WrapCase(const TCaseArgs& args)
{
    // The document opens with the case's wrap setting and the timed call switches to the opposite
    // one. The driver's case passes wrap off, so switching it on is what gets measured.
    OpenDocument(args, false);
    RunUntilIdle(30);
    ResetPeak();
    const double start = Now();
    MainForm->SetWordWrap(!args.Wrap);
    Result("wrap_call", Now() - start);
    Result("wrap_peak_kb", static_cast<double>(StatusKilobytes("VmHWM:")));
    const auto idle = RunUntilIdle(30);
    if (idle)
        Result("wrap_idle", *idle - start);
}

// The Replace dialog as the program creates it at start-up; made here if the start-up does
// not make it (yet).
TReplaceForm* ReplaceDialog()
{
    // The form is entered in ReplaceForm before LoadAndCreate runs, and a second call finds it
    // there and makes no other.
    if (!ReplaceForm)
    {
        ReplaceFormUnitInitialization();
        auto* form = new TReplaceForm(Application);
        ReplaceForm = form;
        form->LoadAndCreate("ReplaceForm");
        Note("the start-up made no Replace dialog: the benchmark made it");
    }
    return ReplaceForm;
}

void ChangeAllCase(const TCaseArgs& args)
{
    OpenDocument(args, false);
    // With wrap on, the wait is kept to five seconds, because wrapping 10 MB may go on in the
    // background and the case does not need its end.
    RunUntilIdle(args.Wrap ? 5 : 30);
    // Kept until the end of the case, so that the text after Undo can be compared with it as a
    // whole.
    const std::string original = MainForm->GetEditorText(false);
    TReplaceForm* dialog = ReplaceDialog();
    if (!dialog || !dialog->TextToFindEdit || !dialog->ChangeAllButton)
        Unavailable("the Replace dialog");
    MainForm->FindText = SearchText;
    MainForm->ReplaceText = ReplacementText;
    MainForm->FindCaseSensitive = false;
    MainForm->EditReplaceMIOnClick(nullptr);
    RunUntilIdle(5);
    auto* findEdit = dialog->TextToFindEdit;
    auto* replaceEdit = dialog->ReplaceTextEdit;
    auto* fromTop = dialog->FromTopCheckBox;
    auto* changeAll = dialog->ChangeAllButton;
    // What a user types into the dialog before pressing Change All.
    findEdit->SetText(SearchText);
    replaceEdit->SetText(ReplacementText);
    fromTop->SetChecked(true);
    RunUntilIdle(5);

    Watch->EditorPainted = false;
    const double start = Now();
    changeAll->Click();
    const double called = Now();
    const auto painted = RunUntilEditorPainted(30);
    // The same limit serves Change All and the Undo below. It is longer with wrap on, as the
    // changed text may have to be wrapped again.
    const double limit = args.Wrap ? 60 : 30;
    const auto idle = RunUntilIdle(limit);
    // The text is fetched and searched after the last clock reading, so none of this counts in the
    // times. A full success gives 100,000 replaced and 0 left, as the data holds the replacement
    // nowhere before the change.
    const std::string changed = MainForm->GetEditorText(false);
    const size_t left = CountOccurrences(changed, SearchText);
    const size_t replaced = CountOccurrences(changed, ReplacementText);
    if (replaced == 0)
        Unavailable("Change All (nothing replaced)");
    Result("changeall_call", called - start);
    if (painted)
        Result("changeall_paint", *painted - start);
    if (idle)
        Result("changeall_idle", *idle - start);
    else
        Result("changeall_idle_over", limit);
    Result("changeall_replaced", static_cast<double>(replaced));
    Result("changeall_left", static_cast<double>(left));

    Watch->EditorPainted = false;
    const double undoStart = Now();
    MainForm->EditUndoMIOnClick(nullptr);
    const double undoCalled = Now();
    const auto undoPainted = RunUntilEditorPainted(30);
    const auto undoIdle = RunUntilIdle(limit);
    const std::string undone = MainForm->GetEditorText(false);
    Result("undo_call", undoCalled - undoStart);
    if (undoPainted)
        Result("undo_paint", *undoPainted - undoStart);
    if (undoIdle)
        Result("undo_idle", *undoIdle - undoStart);
    else
        Result("undo_idle_over", limit);
    // Counting the search text shows how much one Undo brought back, and the comparison below
    // shows whether everything else is as before too. A count of 100,000 with undo_whole at 0
    // means that the matches returned but other text differs.
    Result("undo_restored", static_cast<double>(CountOccurrences(undone, SearchText)));
    Result("undo_whole", undone == original ? 1 : 0);
}

// The text store alone, without the program around it: the file in one import, and in the
// pieces the editor imports. What the program cannot go below.
void StoreFloorCase(const TCaseArgs& args)
{
    // The file is in memory before either clock starts, so reading it is in neither figure. Each
    // block has its own store, so the second begins empty and the first is released before it.
    const std::string text = ReadFile(args.Directory + "/" + args.File);
    {
        TTextStore store;
        const double start = Now();
        store.Import(0, text.data(), text.size(), TTextFormat::NoTrans);
        Result("store_whole", Now() - start);
    }
    {
        TTextStore store;
        const double start = Now();
        store.Reserve(text.size());
        size_t at = 0;
        // The 100 MB file goes in as 1,607 pieces, the last one shorter; Import's return value is
        // where the next piece goes. The pieces are cut at fixed offsets, which cannot split a
        // character because the case uses the ASCII file.
        for (size_t p = 0; p < text.size(); p += 65280)
            at = store.Import(at, text.data() + p, std::min<size_t>(65280, text.size() - p),
                              TTextFormat::NoTrans);
        Result("store_pieces", Now() - start);
    }
}

// The processor time the editor takes while the user does nothing, caret blinking
// included: five seconds of waiting in the event loop after the open came to rest.
void IdleCase(const TCaseArgs& args)
{
    OpenDocument(args, false);
    RunUntilIdle(30);
    MainForm->Editor->SetFocus();
    RunUntilIdle(5);
    // User and system time of this process are added up, so time in which it sleeps does not
    // count.
    auto cpu = []
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    constexpr double Seconds = 5;
    const double before = cpu();
    // A real event loop sleeps until the next event, as the editor does in use. RunFor would not
    // do here: it polls without a pause, and its own processor time would swamp the editor's.
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(Seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    // A share of one core: 0.05 seconds used in the five gives 0.01. The driver prints it with the
    // formatter for times, so 0.01 appears as "10.0 ms", which can be read as milliseconds of
    // processor time per second.
    Result("idle_cpu", (cpu() - before) / Seconds);
}

// The steps of a load one by one, as LoadFile takes them, and beside them two other ways of
// putting the same text into the editing control: its pieces cut without looking at every
// byte, and the whole text in one import.
void LoadStepsCase(const TCaseArgs& args)
{
    MainForm->WarnLargeFiles = false;
    MainForm->SetWordWrap(args.Wrap);
    RunUntilIdle(5);
    const std::string path = args.Directory + "/" + args.File;

    double t = Now();
    // Each lap begins where the one before ended, so the steps leave no gaps and add up to the
    // whole time. A statement put between two laps is charged to the later one.
    auto lap = [&t](const std::string& name)
    {
        const double now = Now();
        Result(name, now - t);
        t = now;
    };
    TDocumentReader file;
    std::uint64_t size = 0;
    TByteBlock data;
    // The three calls depend on one another: the size found by the second tells the third how much
    // to read. The chain stops at the first that fails.
    if (file.Open(path).Failed() || file.QuerySize(size).Failed() || file.Read(size, data).Failed())
        Unavailable("TDocumentReader");
    file.Close();
    lap("step_read");
    MainForm->DetectLineEnd(data.Data(), static_cast<std::uint32_t>(data.Size()));
    lap("step_detect");
    MainForm->SetEditorText(std::move(data));
    lap("step_settext");
    MainForm->UpdateCursorPosition();
    lap("step_cursor");
    // The control has taken the block over: nothing is left to release.
    data = TByteBlock();
    lap("step_release");
    MainForm->FileName = path;
    MainForm->UpdateTitle();
    MainForm->SetModified(false);
    MainForm->Editor->ResetUndo();
    MainForm->SetStatusMessage(MainForm->OpenedMsg + path);
    lap("step_rest");
    RunUntilIdle(30);
    lap("step_idle");

    // The same text through the same imports, with each piece's end found by stepping back
    // from the piece size to the start of a character and off a CR LF, not by walking every
    // byte.
    const std::string text = ReadFile(path);
    const TMemoFormat format = ImportExportFormat(MainForm->LineEndStyle);
    struct TWay
    {
        const char* Name;
        bool Whole;
    };
    // Both ways fill a control made for them by CreateEditor, so neither profits from what the
    // other left behind. The control is read from MainForm after that call, because the call
    // replaces it.
    for (const TWay way : {TWay{"alt_pieces", false}, TWay{"alt_whole", true}})
    {
        const bool whole = way.Whole;
        MainForm->CreateEditor();
        TCustomMemo* memo = MainForm->Editor;
        RunUntilIdle(5);
        // The clock starts after the new control has come to rest, so creating it is not part of
        // the figure. Everything from BeginUpdate to EndUpdate is, including work the control may
        // put off until the end of the update.
        const double start = Now();
        memo->BeginUpdate();
        memo->SetFormat(format);
        memo->ReserveText(text.size());
        const auto* p = reinterpret_cast<const unsigned char*>(text.data());
        const unsigned char* end = p + text.size();
        int insertionPoint = 0;
        while (p < end)
        {
            // For the whole text q is already the end, and the two corrections below do nothing.
            // Otherwise q is the first byte of the next piece, 65,280 bytes further on or at the
            // end of the text.
            const unsigned char* q = whole ? end : p + std::min<size_t>(65280, end - p);
            // If q points into a character, it moves back to that character's lead byte. When the
            // second byte of a three-byte character lies at the cut, for example, the piece
            // becomes 65,279 bytes long and the character goes whole into the next one.
            while (q < end && q > p && (*q & 0xC0) == 0x80)
                --q;
            // A cut between CR and LF moves back by one, so the pair arrives in one import and
            // cannot be taken for two line ends.
            if (q < end && q > p && q[-1] == '\r' && *q == '\n')
                --q;
            // Stepping back may reach the start of the piece, for instance with a long row of
            // continuation bytes. Taking all the rest then guarantees progress; an empty piece
            // would make the loop run for ever.
            if (q == p)
                q = end;
            memo->Import(reinterpret_cast<const char*>(p), static_cast<size_t>(q - p),
                         insertionPoint);
            p = q;
        }
        memo->EndUpdate();
        Result(way.Name, Now() - start);
        // Compared after the time is reported. It confirms that the cuts lost nothing, as a fast
        // import of a different text would be no fair comparison.
        if (MainForm->GetEditorText(false) != text)
            Note("the other way of importing gave a different text");
    }
}

// Runs in the child and does not return to main, since it ends in _Exit. The case names are the
// Kind strings from Cases; an unknown one sends a note, so the driver prints "no figure" for its
// metrics. When the alarm fires, its signal ends the process and the driver reports the signal's
// number.
int RunCase(const TCaseArgs& args)
{
    // Limits every run, so that a hang shows as a missing figure, not a stuck harness.
    alarm(600);
    StartEditor(args.ProcessStart);
    if (args.Kind == "startup")
        ;
    else if (args.Kind == "open")
        OpenDocument(args, true);
    else if (args.Kind == "store")
        StoreFloorCase(args);
    else if (args.Kind == "idle")
        IdleCase(args);
    else if (args.Kind == "loadsteps")
        LoadStepsCase(args);
    else if (args.Kind == "type")
        TypeCase(args);
    else if (args.Kind == "onelinekey")
        OneLineKeyCase(args);
    else if (args.Kind == "save")
        SaveCase(args);
    else if (args.Kind == "wrap")
        WrapCase(args);
    else if (args.Kind == "changeall")
        ChangeAllCase(args);
    else
        Note("unknown case " + args.Kind);
    // _Exit leaves the stdio buffers unwritten, so anything not flushed by now would be missing
    // from the driver's figures.
    std::fflush(stdout);
    // The process ends here: tearing the editor down is not what is measured.
    std::_Exit(0);
}

// ---------------------------------------------------------------------------------------
// The driver.

enum class TGoalKind
{
    // Goal is an upper limit in seconds for the median of all values. RssFactor instead limits the
    // largest peak to Goal times the size of the file, and Info prints the figure without counting
    // it among the goals.
    AtMostSeconds,
    RssFactor,
    Info
};

struct TFigure
{
    // The name has to match the one the child sends exactly, or the figure is shown as missing. It
    // also selects the unit: "rss" and names ending in "_peak_kb" are kilobytes, all others are
    // formatted as seconds.
    std::string Metric; // from the child; "rss" is the run's peak resident memory
    std::string Label;
    TGoalKind Kind;
    double Goal = 0;
};

struct TCase
{
    std::string Kind;
    std::string File;
    bool Wrap;
    std::string Title;
    std::vector<TFigure> Figures;
    bool Long = false; // typing cases: fewer runs, each with many keys
    int Keys = 0;      // keys per position; 0: the driver's number
};

std::vector<TCase> Cases()
{
    using K = TGoalKind;
    // The order here is the order in which the cases run and are printed. --only looks for its
    // text in the Title, and Kind and File go to the child as they stand, so each Kind needs a
    // branch in RunCase and each non-empty File an entry in DataFiles.
    std::vector<TCase> cases;
    cases.push_back({"startup", "", true, "start-up, no file (in process)",
                     {{"startup_paint", "to first paint", K::Info},
                      {"startup_idle", "to idle", K::Info}}});
    auto open = [&](const std::string& file, bool wrap, const std::string& title, bool goals)
    {
        TCase c{"open", file, wrap, title, {}};
        c.Figures.push_back({"load_call", "LoadFile returns", K::Info});
        // Nothing is wrapped beyond what is shown: with wrap on or off the open comes to
        // rest as soon.
        c.Figures.push_back({"open_paint", "to first paint", K::Info});
        // UTF-8 files are recognised by the start of their name and get 0.6 seconds where the
        // others get 0.4, so renaming the data file would change its goal too.
        c.Figures.push_back({"open_idle", "to idle", goals ? K::AtMostSeconds : K::Info,
                             file.rfind("utf8", 0) == 0 ? 0.6 : 0.4});
        c.Figures.push_back({"rss", "peak RSS", goals ? K::RssFactor : K::Info, 2.0});
        cases.push_back(c);
    };
    open("lf-10.txt", false, "open 10 MB LF, wrap off", false);
    open("lf-100.txt", false, "open 100 MB LF, wrap off", true);
    open("crlf-100.txt", false, "open 100 MB CR LF, wrap off", true);
    open("utf8-100.txt", false, "open 100 MB UTF-8, wrap off", true);
    open("lf-100.txt", true, "open 100 MB LF, wrap on", true);
    for (const char* file : {"lf-100.txt", "crlf-100.txt", "utf8-100.txt"})
        cases.push_back({"loadsteps", file, false,
                         std::string("where a load of ") + file + " goes, wrap off",
                         {{"step_read", "read the file", K::Info},
                          {"step_detect", "DetectLineEnd", K::Info},
                          {"step_settext", "SetEditorText", K::Info},
                          {"step_cursor", "UpdateCursorPosition", K::Info},
                          {"step_release", "release the block", K::Info},
                          {"step_rest", "title, flags, undo, message", K::Info},
                          {"step_idle", "then to idle", K::Info},
                          {"alt_pieces", "other way: imports cut in O(1)", K::Info},
                          {"alt_whole", "... the text in one import", K::Info}}});
    cases.push_back({"store", "lf-100.txt", false, "text store alone: 100 MB LF",
                     {{"store_whole", "one import", K::Info},
                      {"store_pieces", "imports of 64 KB", K::Info}}});

    for (bool wrap : {false, true})
    {
        TCase c{"open", "oneline-10.txt", wrap,
                std::string("open 10 MB single line, wrap ") + (wrap ? "on" : "off"),
                {}};
        c.Figures.push_back({"load_call", "LoadFile returns", K::Info});
        c.Figures.push_back({"open_paint", "to first paint", K::Info});
        c.Figures.push_back({"open_idle", "to idle", K::AtMostSeconds, 0.3});
        c.Figures.push_back({"rss", "peak RSS", K::Info});
        cases.push_back(c);
        TCase key{"onelinekey", "oneline-10.txt", wrap,
                  std::string("keystroke in 10 MB single line, wrap ") + (wrap ? "on" : "off"),
                  {{"place_middle", "cursor to the middle", K::AtMostSeconds, 0.016},
                   {"key_middle", "keystroke (median)", K::AtMostSeconds, 0.016}},
                  true};
        cases.push_back(key);
        cases.push_back({"idle", "oneline-10.txt", wrap,
                         std::string("at rest after opening 10 MB single line, wrap ") +
                             (wrap ? "on" : "off"),
                         {{"idle_cpu", "processor time over 5 idle seconds (share of a core)",
                           K::AtMostSeconds, 0.01}}});
    }
    cases.push_back({"idle", "lf-100.txt", true, "at rest after opening 100 MB LF, wrap on",
                     {{"idle_cpu", "processor time over 5 idle seconds (share of a core)",
                       K::AtMostSeconds, 0.01}}});

    auto typing = [&](const std::string& file, bool wrap, const std::string& title)
    {
        // The last value marks the case as Long. With the default of five runs it runs three
        // times, and at 20 keys each that gives 60 samples for every position.
        TCase c{"type", file, wrap, title, {}, true};
        for (const char* where : {"start", "middle", "end"})
            c.Figures.push_back({std::string("key_") + where,
                                 std::string("keystroke at ") + where + " (median)",
                                 K::AtMostSeconds, 0.005});
        cases.push_back(c);
    };
    typing("lf-100.txt", false, "typing in 100 MB LF, wrap off");
    typing("lf-100.txt", true, "typing in 100 MB LF, wrap on");
    typing("utf8-100.txt", false, "typing in 100 MB UTF-8, wrap off");

    // The save streams the text from the control into the file: its peak is the loaded
    // text and the program, with no second copy of the text.
    cases.push_back({"save", "crlf-100.txt", false, "save 100 MB CR LF (with fsync)",
                     {{"save_call", "SaveToFile", K::AtMostSeconds, 0.3},
                      {"save_idle", "to idle", K::Info},
                      {"save_peak_kb", "peak RSS during the save", K::RssFactor, 2.0},
                      {"export_call", "beside: GetEditorText, one copy", K::Info},
                      {"write_fsync", "beside: write + fsync of it", K::Info}}});
    // The text moves from the old control into the new one without a copy.
    cases.push_back({"wrap", "lf-100.txt", false, "word wrap switched on, 100 MB LF",
                     {{"wrap_call", "SetWordWrap returns", K::Info},
                      {"wrap_idle", "to idle", K::Info},
                      {"wrap_peak_kb", "peak RSS while switching", K::RssFactor, 2.0}}});
    for (bool wrap : {false, true})
        cases.push_back(
            {"changeall", "changeall-10.txt", wrap,
             std::string("Change All 100,000 in 10 MB, wrap ") + (wrap ? "on" : "off"),
             {{"changeall_call", "Change All: the button press returns", K::Info},
              {"changeall_paint", "Change All: to first paint", K::Info},
              {"changeall_idle", "Change All: to idle", K::AtMostSeconds, 0.2},
              {"undo_call", "Undo: the command returns", K::Info},
              {"undo_paint", "Undo: to first paint", K::Info},
              {"undo_idle", "Undo: to idle", K::AtMostSeconds, 0.1}}});
    return cases;
}

struct TRun
{
    // A metric sent once per run has one value here, and a sampled one has a value per keystroke.
    // Drive joins the lists of all the runs and treats both alike.
    std::map<std::string, std::vector<double>> Values;
    std::vector<std::string> Notes;
    // Holds the reason the child gave; empty means that the case could run. It is kept apart from
    // Crashed because such a child ends with code 0.
    std::string Unavailable;
    bool Crashed = false;
    std::string Failure;
};

TRun RunChild(const std::string& self, const TCase& c, const std::string& directory, int keys)
{
    TRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
    {
        run.Crashed = true;
        run.Failure = "no pipe";
        return run;
    }
    const std::string wrap = c.Wrap ? "1" : "0";
    const std::string keyCount = std::to_string(keys);
    const std::string errors = directory + "/children.log";
    const pid_t child = fork();
    if (child == 0)
    {
        // The toolkit's chatter goes to a log, not among the figures.
        const int log = open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (log >= 0)
            dup2(log, 2);
        // The child's standard output becomes the pipe, which is how Result, Sample and Note reach
        // the driver. The original pipe descriptors are closed after that, as the new program has
        // no use for them.
        dup2(pipeEnds[1], 1);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execl(self.c_str(), self.c_str(), "--case", c.Kind.c_str(), "--file", c.File.c_str(),
              "--dir", directory.c_str(), "--wrap", wrap.c_str(), "--keys", keyCount.c_str(),
              static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit ends the forked copy without writing out stdio
        // buffers inherited from the driver, which would print the driver's text twice; the driver
        // then reports exit code 127.
        _exit(127);
    }
    // The driver must close its own writing end before it reads. While any writing end is open,
    // read waits for more instead of reporting the end, and the loop below would hang after the
    // child has gone.
    close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    // The child is waited for after its output has been read to the end; the other way round, a
    // child that filled the pipe would block while the driver waited for it. wait4 also gives the
    // resource use of this one child, and its peak, in kilobytes on Linux, becomes the "rss"
    // metric.
    wait4(child, &status, 0, &usage);
    run.Values["rss"].push_back(static_cast<double>(usage.ru_maxrss));
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        if (tag == "RESULT" || tag == "SAMPLE")
        {
            std::string metric;
            double value = 0;
            words >> metric >> value;
            run.Values[metric].push_back(value);
        }
        else if (tag == "UNAVAILABLE")
            run.Unavailable = line.substr(12);
        else if (tag == "NOTE")
            run.Notes.push_back(line.substr(5));
    }
    // A crash does not discard what was read: the figures sent before it stay in Values, and the
    // reason is shown beside those that are missing.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        run.Crashed = true;
        run.Failure = WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                          : "exit code " + std::to_string(WEXITSTATUS(status));
    }
    return run;
}

// Takes a copy, because sorting must not disturb the caller's list. The list must not be empty.
// Five values give the third of them, six give the mean of the third and fourth.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    // Takes the nearest value that was really measured, without interpolation: for 60 samples and
    // p = 0.9 it is the 54th in order. With five values it is the fifth, so p90 and max are then
    // the same. The list must not be empty.
    const size_t index =
        std::min(values.size() - 1, static_cast<size_t>(std::ceil(p * values.size())) - 1);
    return values[index];
}

std::string Seconds(double s)
{
    char text[32];
    // The limits lie just below 100 ms and 1 s so that rounding does not spill into the next form:
    // 0.0994 gives "99.4 ms", 0.0996 gives "100 ms" and not "99.6 ms", and 0.9996 gives "1.00 s"
    // and not "1000 ms".
    if (s < 0.0995)
        std::snprintf(text, sizeof text, "%.1f ms", s * 1000);
    else if (s < 0.9995)
        std::snprintf(text, sizeof text, "%.0f ms", s * 1000);
    else
        std::snprintf(text, sizeof text, "%.2f s", s);
    return text;
}

std::string Megabytes(double kilobytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f MB", kilobytes / 1024);
    return text;
}

std::string FileSystemOf(const std::string& path)
{
    struct statfs info{};
    if (statfs(path.c_str(), &info) != 0)
        return "?";
    switch (static_cast<unsigned long>(info.f_type))
    {
    case 0x01021994:
        return "tmpfs (the fsync costs nothing there)";
    case 0xEF53:
        return "ext2/3/4";
    case 0x58465342:
        return "xfs";
    case 0x9123683E:
        return "btrfs";
    case 0x794C7630:
        return "overlayfs";
    default:
        return "other";
    }
}

std::string CpuName()
{
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    while (std::getline(info, line))
        if (line.rfind("model name", 0) == 0)
            return line.substr(line.find(':') + 2);
    return "?";
}

int Drive(const std::string& self, int runs, int keys, std::string directory,
          const std::string& only)
{
    bool ownDirectory = false;
    if (directory.empty())
    {
        const char* base = std::getenv("QE_BENCH_TMP");
        std::string pattern = std::string(base ? base : "/var/tmp") + "/qe-bench-XXXXXX";
        // mkdtemp replaces the six X in the string itself, so afterwards pattern holds the name of
        // the new directory. Only a directory made here is deleted at the end; one given with
        // --dir stays.
        if (!mkdtemp(pattern.data()))
        {
            std::fprintf(stderr, "cannot make a temporary directory under %s\n", pattern.c_str());
            return 0;
        }
        directory = pattern;
        ownDirectory = true;
    }
    // The editor in the children sees none of the user's settings or files.
    const std::string home = directory + "/home";
    std::filesystem::create_directories(home + "/.config");
    std::filesystem::create_directories(home + "/.runtime");
    std::filesystem::permissions(home + "/.runtime", std::filesystem::perms::owner_all);
    // These variables are set in the driver, and each child inherits them through fork and exec.
    // They have to be in place before the first RunChild.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/.runtime").c_str(), 1);
    for (const char* name : {"USER_INI", "LANG", "LANGUAGE", "OSDIR", "ULSPATH", "HELP",
                             "BOOKSHELF", "KIP_OVERRIDE_FONT_NAME", "KIP_OVERRIDE_FONT_SIZE"})
        unsetenv(name);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    std::printf("DocumentBench: the real editor in process, platform %s, %d run(s) per case, "
                "one process per run\n",
                std::getenv("QT_QPA_PLATFORM"), runs);
    std::printf("  %s, %ld CPUs; data in %s (%s)\n", CpuName().c_str(), sysconf(_SC_NPROCESSORS_ONLN),
                directory.c_str(), FileSystemOf(directory).c_str());
    std::printf("  figures are medians; keystrokes are timed from press to repaint; MB is MiB\n");
    std::fflush(stdout);

    int met = 0;
    int goals = 0;
    for (const TCase& c : Cases())
    {
        if (!only.empty() && c.Title.find(only) == std::string::npos)
            continue;
        if (!c.File.empty())
            EnsureDataFile(directory, c.File);
        // Rounded up, so five runs become three and a single run stays one.
        const int caseRuns = c.Long ? std::max(1, (runs + 1) / 2) : runs;
        std::map<std::string, std::vector<double>> values;
        std::string unavailable;
        std::vector<std::string> notes;
        std::string failure;
        for (int i = 0; i < caseRuns; ++i)
        {
            TRun run = RunChild(self, c, directory, c.Keys > 0 ? c.Keys : keys);
            // One child that reports the feature as missing settles the case. The values of that
            // run are not merged, and the goals of the case still count in the total, though not
            // as met.
            if (!run.Unavailable.empty())
            {
                unavailable = run.Unavailable;
                break;
            }
            for (auto& [metric, list] : run.Values)
                values[metric].insert(values[metric].end(), list.begin(), list.end());
            for (const auto& note : run.Notes)
                if (std::find(notes.begin(), notes.end(), note) == notes.end())
                    notes.push_back(note);
            if (run.Crashed)
                failure = run.Failure;
        }
        // The size that memory peaks are compared with: what the child reported, else the data
        // file's own, else 0 for a case without a file. The count comes before the subscript
        // because a subscript on the map would add an empty list.
        const double fileBytes = values.count("file_bytes")
                                     ? values["file_bytes"].front()
                                     : (c.File.empty() ? 0
                                                       : static_cast<double>(std::filesystem::file_size(
                                                             directory + "/" + c.File)));
        for (const TFigure& figure : c.Figures)
        {
            const std::string label = c.Title + ": " + figure.Label;
            const bool isGoal = figure.Kind != TGoalKind::Info;
            if (isGoal)
                ++goals;
            std::string shown;
            std::string goalText;
            std::string verdict;
            if (!unavailable.empty())
            {
                shown = "not available yet";
                verdict = isGoal ? "-" : "";
                goalText = "";
            }
            else if (values.count(figure.Metric + "_over") && !values.count(figure.Metric))
            {
                shown = "> " + Seconds(values[figure.Metric + "_over"].front());
                verdict = isGoal ? "MISSED" : "";
            }
            else if (!values.count(figure.Metric) || values[figure.Metric].empty())
            {
                shown = failure.empty() ? "no figure" : "no figure (" + failure + ")";
                verdict = isGoal ? "MISSED" : "";
            }
            else
            {
                const auto& list = values[figure.Metric];
                // Peaks of the resident memory, in KB: the run's, or one step's.
                if (figure.Metric == "rss" || figure.Metric.ends_with("_peak_kb"))
                {
                    // A peak is judged by the largest of all the runs, while times are judged by
                    // their median.
                    const double peak = *std::max_element(list.begin(), list.end());
                    char text[64];
                    if (fileBytes > 0)
                        std::snprintf(text, sizeof text, "%s (%.2fx)", Megabytes(peak).c_str(),
                                      peak * 1024 / fileBytes);
                    else
                        std::snprintf(text, sizeof text, "%s", Megabytes(peak).c_str());
                    shown = text;
                    if (figure.Kind == TGoalKind::RssFactor)
                    {
                        char goal[32];
                        std::snprintf(goal, sizeof goal, "<= %.1fx", figure.Goal);
                        goalText = goal;
                        // Kilobytes are turned into bytes for the comparison. With a factor of 2.0
                        // and a file of 100 MB, the peak may reach 204,800 KB, shown as 200 MB.
                        const bool ok = peak * 1024 <= figure.Goal * fileBytes;
                        verdict = ok ? "met" : "MISSED";
                        met += ok;
                    }
                }
                else
                {
                    const double median = Median(list);
                    shown = Seconds(median);
                    // With fewer than five values, a 90th percentile would merely repeat the
                    // largest, so the median stands alone.
                    if (list.size() >= 5)
                        shown += " (p90 " + Seconds(Percentile(list, 0.9)) + ", max " +
                                 Seconds(*std::max_element(list.begin(), list.end())) + ")";
                    if (figure.Kind == TGoalKind::AtMostSeconds)
                    {
                        goalText = "<= " + Seconds(figure.Goal);
                        const bool ok = median <= figure.Goal;
                        verdict = ok ? "met" : "MISSED";
                        met += ok;
                    }
                }
            }
            std::printf("%-68s %-36s %-12s %s\n", label.c_str(), shown.c_str(),
                        goalText.empty() ? "" : ("goal " + goalText).c_str(), verdict.c_str());
        }
        if (!unavailable.empty())
            std::printf("    (%s: not available yet)\n", unavailable.c_str());
        // These extra lines tell whether the times above belong to work done correctly. A fast
        // Change All or save means little if matches were left or the saved file differs.
        if (c.Kind == "changeall" && unavailable.empty() && values.count("changeall_replaced"))
        {
            std::printf("    replaced %.0f, left %.0f; one Undo restored %.0f of %zu (%s)\n",
                        Median(values["changeall_replaced"]), Median(values["changeall_left"]),
                        values.count("undo_restored") ? Median(values["undo_restored"]) : 0.0,
                        ChangeAllMatches,
                        values.count("undo_whole") && Median(values["undo_whole"]) == 1
                            ? "the whole text is back"
                            : "the text is not what it was before Change All");
        }
        if (c.Kind == "save" && values.count("save_peak_kb"))
            std::printf("    resident before the save %s, peak during it %s; peak of "
                        "GetEditorText's whole copy %s\n",
                        Megabytes(Median(values["save_rss_before_kb"])).c_str(),
                        Megabytes(Median(values["save_peak_kb"])).c_str(),
                        Megabytes(Median(values["export_peak_kb"])).c_str());
        if (c.Kind == "save" && values.count("save_same"))
            std::printf("    the saved file %s\n", Median(values["save_same"]) == 1
                                                         ? "equals the data byte for byte"
                                                         : "DIFFERS from the data");
        if (c.Kind == "open" && values.count("rss_before_kb"))
            std::printf("    resident before the load: %s\n",
                        Megabytes(Median(values["rss_before_kb"])).c_str());
        for (const auto& note : notes)
            std::printf("    note: %s\n", note.c_str());
        std::fflush(stdout);
    }
    std::printf("%d of %d goals met\n", met, goals);
    if (ownDirectory && !std::getenv("QE_BENCH_KEEP"))
    {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // The first statement of the program, so that a child's start-up figures cover as much of the
    // process's life as it can measure itself.
    const double processStart = Now();
    TCaseArgs args;
    args.ProcessStart = processStart;
    int runs = 5;
    std::string only;
    std::string generate;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read a value as an
        // option. An option at the very end gets an empty string, which --keys and --runs turn
        // into 1.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--case")
            args.Kind = value();
        else if (arg == "--file")
            args.File = value();
        else if (arg == "--dir")
            args.Directory = value();
        else if (arg == "--wrap")
            args.Wrap = value() == "1";
        else if (arg == "--keys")
            args.Keys = std::max(1, std::atoi(value().c_str()));
        else if (arg == "--runs")
            runs = std::max(1, std::atoi(value().c_str()));
        else if (arg == "--only")
            only = value();
        else if (arg == "--generate")
            generate = value();
        else
        {
            std::fprintf(stderr,
                         "usage: DocumentBench [--runs N] [--keys N] [--dir D] [--only TEXT]\n"
                         "       DocumentBench --generate DIR   (writes the data files)\n");
            return 0;
        }
    }
    // --generate is looked at before --case, and writing the data needs no editor. Files already
    // in the directory are left as they are.
    if (!generate.empty())
    {
        std::filesystem::create_directories(generate);
        for (const TDataFile& file : DataFiles)
            EnsureDataFile(generate, file.Name);
        return 0;
    }
    // The presence of --case is what separates the two roles: RunChild passes it and the program
    // becomes a child, while a start by hand without it becomes the driver.
    if (!args.Kind.empty())
        return RunCase(args);
    // The driver starts its children through this link, which names the running program itself, so
    // it works whatever the current directory or the name it was started by.
    return Drive("/proc/self/exe", runs, args.Keys, args.Directory, only);
}
