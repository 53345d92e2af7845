// The memo's text store on its own, measured against the goals of the whole editor: what
// the store costs of each goal (import of a file, export for a save, a keystroke, Change
// All and its undo), and position lookups in large texts. In process, no window. Prints
// one line per figure (median of the runs) and a final "N of M goals met". Never fails.
//
// Usage: TextStoreBench [--runs N]

#include "BenchSupport.h"
#include "memo/TextStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// Data sizes are built from this binary megabyte, so "100 MB" in the labels means 104,857,600
// bytes.
constexpr size_t MiB = 1024 * 1024;
// The editor reads and writes a document in pieces of this size.
constexpr size_t Piece = 65280;

// Lines of words, each line ending in CR LF (when crlf) or LF, about lineBytes long.
std::string Lines(size_t bytes, size_t lineBytes, bool utf8, bool crlf)
{
    static const char* const ascii[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot",
                                        "golf", "hotel", "india", "juliet", "kilo", "lima"};
    // Words made of two-, three- and four-byte UTF-8 characters, one of them mixed with ASCII. The
    // string holding "e" is split because a hex escape takes every hex digit that follows it, and
    // the letter would otherwise become part of \x9F. The lengths of the two tables, 12 and 5, are
    // repeated as the divisors where a word is picked.
    static const char* const wide[] = {"\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
                                       "\xE4\xB8\x96\xE7\x95\x8C\xE4\xBD\xA0\xE5\xA5\xBD",
                                       "\xCE\xBA\xCF\x8C\xCF\x83\xCE\xBC\xCE\xBF\xCF\x82",
                                       "gr\xC3\xBC\xC3\x9F" "e",
                                       "\xF0\x9F\x98\x80\xF0\x9F\x8C\x8D"};
    TRandom random;
    std::string text;
    // The text stops growing at the first word that reaches bytes, so it can run over by that word
    // and a line end. The extra 128 bytes keep that from causing a reallocation.
    text.reserve(bytes + 128);
    size_t line = 0;
    while (text.size() < bytes)
    {
        const char* word = utf8 ? wide[random.Next() % 5] : ascii[random.Next() % 12];
        text += word;
        // Counts bytes, not characters, and one more for the separator. With lineBytes 80, a count
        // of 76 plus "delta" gives 82 and ends the line, which then holds 81 bytes before its line
        // end. With SIZE_MAX the limit is never reached, so the whole text is one line without a
        // line end.
        line += std::strlen(word) + 1;
        if (line >= lineBytes)
        {
            text += crlf ? "\r\n" : "\n";
            line = 0;
        }
        else
            text += ' ';
    }
    return text;
}

// Feeds the text in the editor's piece size, so the timing includes the cost of many calls. The
// place for the next piece is what Import returned, not p, because the stored text need not be as
// long as the input once the format is applied. A CR LF pair may be split between two pieces.
void Load(TTextStore& store, const std::string& bytes, TTextFormat format)
{
    store.Reserve(bytes.size());
    size_t at = 0;
    for (size_t p = 0; p < bytes.size(); p += Piece)
        at = store.Import(at, bytes.data() + p, std::min(Piece, bytes.size() - p), format);
}

// The second number in statm counts resident pages, so it is scaled by the page size: with
// 4096-byte pages, 1000 pages are 4000 KB. The result is 0 if the file cannot be opened or parsed.
long ResidentKilobytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// One row of the report. The work is held as a function so that main can repeat it and take the
// median; setup inside it stays out of the figure because the function does its own timing.
struct TFigure
{
    std::string Label;
    double Goal = 0;   // seconds; 0: for information
    bool PerOperation = false;
    std::function<double()> Measure; // one run's seconds
};

// Picks the unit by size so that short and long figures stay readable: 0.00025 gives "250.0 us",
// 0.005 gives "5.0 ms" and 1.5 gives "1.50 s".
std::string Seconds(double s)
{
    char text[32];
    if (s < 1e-3)
        std::snprintf(text, sizeof text, "%.1f us", s * 1e6);
    else if (s < 1)
        std::snprintf(text, sizeof text, "%.1f ms", s * 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f s", s);
    return text;
}

// The store's memory for an import of 100 MB, measured in a child of its own so that
// nothing else the bench holds counts: resident growth over the text's size. With adopt,
// the bytes are first copied into a block of their own, as a file is read, and the store
// takes that block over: the growth then holds the text's one copy and the store's indexes.
double ImportMemoryFactor(const std::string& data, bool adopt)
{
    // The child hands its result back through this pipe, as its variables are lost to the parent
    // when it ends. A pipe that cannot be made gives 0, which the caller counts as a missed goal.
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return 0;
    const pid_t child = fork();
    if (child == 0)
    {
        // The child starts with the parent's memory, source text included, so the baseline is
        // taken here, before the store exists, and only what comes later counts as growth.
        const long before = ResidentKilobytes();
        TTextStore store;
        if (adopt)
        {
            TByteBlock block(data.size());
            std::memcpy(block.Data(), data.data(), data.size());
            block.SetSize(data.size());
            // The address is taken before the move, because block no longer owns the bytes
            // afterwards. The imports below then read from memory that the store itself holds.
            const char* bytes = block.Data();
            store.Adopt(std::move(block));
            size_t at = 0;
            for (size_t p = 0; p < data.size(); p += Piece)
                at = store.Import(at, bytes + p, std::min(Piece, data.size() - p),
                                  TTextFormat::CFText);
        }
        else
            Load(store, data, TTextFormat::CFText);
        // ru_maxrss is the peak, in kilobytes on Linux, so memory that the import used for a while
        // and gave back counts too.
        struct rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const double grown = static_cast<double>(usage.ru_maxrss - before) * 1024;
        // Divides by the bytes stored, not the bytes fed in. A growth of 150 MB for 100 MB of
        // stored text gives 1.5.
        const double factor = grown / static_cast<double>(store.Bytes());
        if (write(pipeFds[1], &factor, sizeof factor) != sizeof factor)
            _exit(1);
        // Leaves without running destructors or flushing the stdio buffers copied from the parent,
        // which could print the same output twice.
        _exit(0);
    }
    // The parent must give up its own write end: otherwise the read below would wait forever if
    // the child ended without writing. With it closed, such a child gives end of file and the
    // factor becomes 0.
    close(pipeFds[1]);
    double factor = 0;
    if (read(pipeFds[0], &factor, sizeof factor) != sizeof factor)
        factor = 0;
    close(pipeFds[0]);
    int status = 0;
    // Collects the ended child so that it does not stay behind as a zombie while the bench runs
    // on.
    waitpid(child, &status, 0);
    return factor;
}
} // namespace

int main(int argc, char** argv)
{
    const int runs = RunsOption(argc, argv);

    std::printf("TextStoreBench: the memo's text store alone, %d run(s) per figure (medians)\n", runs);
    std::printf("  goals are the whole editor's; the store's share of each must stay well below\n");
    std::fflush(stdout);

    // The inputs are built once, before any clock starts, so making the text is not part of a
    // figure. This one has CR LF line ends and goes with CFText; the others have LF or no line
    // ends and go with NoTrans.
    const std::string lines100 = Lines(100 * MiB, 80, false, true);
    const std::string utf100 = Lines(100 * MiB, 80, true, false);
    const std::string line10 = [] {
        std::string one = Lines(10 * MiB, SIZE_MAX, false, false);
        return one;
    }();
    // 10 MB with 100,000 matches of the search text among words that hold none of it.
    std::string change10 = Lines(10 * MiB, 80, false, false);
    const std::string needle = "needle";
    // The matches are spread evenly by overwriting text in place, so the size stays the same. For
    // a little over 10,485,760 bytes the step is 104, and the last match starts at 99,999 * 104 +
    // 7 = 10,399,903, still inside the text.
    for (size_t i = 0; i < 100000; ++i)
        std::memcpy(change10.data() + i * (change10.size() / 100000) + 7, needle.data(), needle.size());

    // These three stores are shared by the figures below and by all their runs, so a measurement
    // that edits one has to put it back before it returns.
    TTextStore big;
    Load(big, lines100, TTextFormat::CFText);
    TTextStore wide;
    Load(wide, utf100, TTextFormat::NoTrans);
    TTextStore single;
    Load(single, line10, TTextFormat::NoTrans);
    std::vector<char> out(Piece);
    const int lookups = 100000;

    std::vector<TFigure> figures = {
        {"import 100 MB of 80-character lines, CR LF", 0.4, false,
         [&] {
             TTextStore store;
             // The clock starts after the empty store is made. The elapsed time is worked out
             // before the store is destroyed on return, so freeing 100 MB is not counted.
             const double t = Now();
             Load(store, lines100, TTextFormat::CFText);
             return Now() - t;
         }},
        {"import 100 MB of UTF-8-heavy text", 0.6, false,
         [&] {
             TTextStore store;
             const double t = Now();
             Load(store, utf100, TTextFormat::NoTrans);
             return Now() - t;
         }},
        {"import 10 MB on one line", 0.3, false,
         [&] {
             TTextStore store;
             const double t = Now();
             Load(store, line10, TTextFormat::NoTrans);
             return Now() - t;
         }},
        {"export 100 MB with CR LF (no disk)", 0.3, false,
         [&] {
             const double t = Now();
             // Asks for the exported length first, as it can differ from the stored one when line
             // ends are written as CR LF. This call is inside the timed part.
             const size_t length = big.FormatLength(0, big.Bytes(), TTextFormat::CFText);
             size_t at = 0;
             size_t done = 0;
             while (done < length)
             {
                 // The loop never changes at, so it relies on Export to advance it. Each piece
                 // overwrites the last one in out, which leaves only the store's work in the
                 // figure and no growing buffer or disk.
                 const size_t n = big.Export(at, out.data(), std::min(Piece, length - done),
                                             TTextFormat::CFText);
                 // Without this, an export that yields nothing before length is reached would loop
                 // forever.
                 if (n == 0)
                     break;
                 done += n;
             }
             return Now() - t;
         }},
        {"character position to byte, 100 MB UTF-8 (each)", 0, true,
         [&] {
             TRandom random;
             // Read before the clock starts, so that counting the characters is not charged to the
             // lookups.
             const size_t characters = wide.Characters();
             size_t sum = 0;
             const double t = Now();
             for (int i = 0; i < lookups; ++i)
                 sum += wide.ByteOfCharacter(random.Next() % characters);
             const double s = (Now() - t) / lookups;
             // Both arms give the same time; the test is there to give sum, and so the results of
             // the lookups, a use.
             return sum ? s : s;
         }},
        {"byte to character position, 100 MB UTF-8 (each)", 0, true,
         [&] {
             TRandom random;
             size_t sum = 0;
             const double t = Now();
             for (int i = 0; i < lookups; ++i)
                 sum += wide.CharacterOfByte(random.Next() % wide.Bytes());
             const double s = (Now() - t) / lookups;
             return sum ? s : s;
         }},
        {"line start and line of a byte, 100 MB (each pair)", 0, true,
         [&] {
             // Two random draws per round, so the line and the byte are unrelated and the lookups
             // jump about the text. The time is divided by rounds, which makes it the cost of a
             // pair.
             TRandom random;
             size_t sum = 0;
             const double t = Now();
             for (int i = 0; i < lookups; ++i)
                 sum += big.LineStart(random.Next() % big.Lines()) +
                        big.LineOfByte(random.Next() % big.Bytes());
             const double s = (Now() - t) / lookups;
             return sum ? s : s;
         }},
        {"a typed character in the middle of 100 MB (each)", 0.005, true,
         [&] {
             // Starts from a character position, so the insertion falls on a character boundary.
             // Finding it is not timed.
             size_t at = big.ByteOfCharacter(big.Characters() / 2);
             const double t = Now();
             for (int i = 0; i < 1000; ++i)
             {
                 big.Insert(at, "x", TUndoMerge::Typing);
                 ++at;
             }
             const double s = (Now() - t) / 1000;
             // Undoes until nothing is left, after the time is taken. Typed characters may be
             // merged into fewer undo steps than 1000, so the loop goes by the result and not by a
             // count.
             while (big.Undo())
             {
             }
             return s;
         }},
        {"a typed character and its position in the middle of a 10 MB line (each)", 0.016, true,
         [&] {
             size_t at = single.Bytes() / 2;
             const double t = Now();
             for (int i = 0; i < 1000; ++i)
             {
                 single.Insert(at, "x", TUndoMerge::Typing);
                 // Finds the next place through character positions, as a caret would, instead of
                 // adding 1. The text is ASCII, so from byte 500 this gives character 500, then
                 // 501, and byte 501 again; the point is the cost of both conversions in one huge
                 // line just after it changed.
                 at = single.ByteOfCharacter(single.CharacterOfByte(at) + 1);
             }
             const double s = (Now() - t) / 1000;
             while (single.Undo())
             {
             }
             return s;
         }},
    };
    double undoSeconds = 0;
    size_t replaced = 0;
    bool restored = false;
    figures.push_back({"Change All of 100,000 matches in 10 MB", 0.2, false,
                       [&] {
                           TTextStore store;
                           Load(store, change10, TTextFormat::NoTrans);
                           // The import above is setup and is not timed. Each run needs a fresh
                           // store, as the replacement changes the text.
                           double t = Now();
                           replaced = store.ReplaceAll(needle, true, 0, "thread").Count;
                           const double s = Now() - t;
                           t = Now();
                           // One call has to take back the whole replacement; the comparison below
                           // shows whether it did. Both words have six bytes, so equal sizes alone
                           // would prove nothing.
                           store.Undo();
                           undoSeconds = Now() - t;
                           restored = store.Bytes() == change10.size() && store.Text() == change10;
                           return s;
                       }});
    std::vector<double> undoRuns;
    figures.push_back({"its undo", 0.1, false, [&] { return undoRuns.empty() ? 0 : undoRuns.back(); }});

    int met = 0;
    int goals = 0;
    for (size_t f = 0; f < figures.size(); ++f)
    {
        TFigure& figure = figures[f];
        std::vector<double> values;
        for (int i = 0; i < runs; ++i)
        {
            // The undo was timed inside the Change All runs, so its values are taken over as they
            // are. This needs the undo's row to come after the Change All row, and both labels to
            // match the texts tested here.
            if (figure.Label == "its undo")
            {
                values = undoRuns;
                break;
            }
            values.push_back(figure.Measure());
            if (figure.Label.rfind("Change All", 0) == 0)
                undoRuns.push_back(undoSeconds);
        }
        std::sort(values.begin(), values.end());
        // The middle of the sorted values, or the upper of the two middle ones: of 4 values it is
        // the third. There must be at least one run.
        const double median = values[values.size() / 2];
        std::string verdict;
        std::string goal;
        // A figure with goal 0 is printed without a verdict and does not count in the final line.
        if (figure.Goal > 0)
        {
            ++goals;
            const bool ok = median <= figure.Goal;
            met += ok;
            verdict = ok ? "met" : "MISSED";
            goal = "goal <= " + Seconds(figure.Goal);
        }
        std::printf("%-76s %-12s %-18s %s\n", ("store: " + figure.Label).c_str(),
                    Seconds(median).c_str(), goal.c_str(), verdict.c_str());
        if (figure.Label.rfind("Change All", 0) == 0)
            std::printf("    replaced %zu; after the undo the text %s\n", replaced,
                        restored ? "is what it was" : "DIFFERS from what it was");
        std::fflush(stdout);
    }
    struct TMemoryFigure
    {
        const char* Label;
        bool Adopt;
        double Goal;
    };
    for (const TMemoryFigure& figure :
         {TMemoryFigure{"store: memory of the 100 MB import, over the text", false, 2.0},
          TMemoryFigure{"store: ... read into a block and taken over, over the text", true, 1.1}})
    {
        const double factor = ImportMemoryFactor(lines100, figure.Adopt);
        ++goals;
        // A factor of 0 means that the child failed to report. It has to be excluded here, or a
        // failed measurement would pass as the best possible result.
        const bool memoryOk = factor > 0 && factor <= figure.Goal;
        met += memoryOk;
        char goal[32];
        std::snprintf(goal, sizeof goal, "goal <= %.1fx", figure.Goal);
        // Cuts the number to four characters without rounding: 1.057311 is shown as "1.05x".
        std::printf("%-76s %-12s %-18s %s\n", figure.Label,
                    (std::to_string(factor).substr(0, 4) + "x").c_str(), goal,
                    memoryOk ? "met" : "MISSED");
    }
    std::printf("%d of %d goals met\n", met, goals);
    return 0;
}
