// Settings and translation files: loading a qe.ini of many sections (and writing it back, as
// the exit does) and loading a large translation file, each at 10 MB and at 100 MB. Two
// goals for each case:
// - linear time: ten times the bytes may take at most twenty times as long (a load that
//   compares every new section with the earlier ones takes a hundred times as long; the
//   memory of a hundred megabytes of names is slower to reach than that of ten);
// - about the time it takes to read the file: at 100 MB at most three times a plain read of
//   the same bytes into one buffer (for the exit's pass, a plain read plus a safe write of
//   the same bytes), measured in the same runs.
//
// Prints one line per figure (median of the runs, the goal, met or MISSED) and a final
// "N of M goals met". Each load's line also says how much memory it touched for the first
// time (its page faults, in MB). Never fails.
//
// Usage: SettingsBench [--runs N] [--only TEXT]   (--only: just the cases whose name holds
// TEXT; the data goes to a temporary directory under $QE_BENCH_TMP, default /var/tmp, and is
// removed afterwards)

#include "BenchSupport.h"
#include "Exception.h"
#include "KIPLanguageUnit.h"
#include "MyIniFile.h"
#include "SafeFileWrite.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr size_t MiB = 1024 * 1024;
// Ten times the bytes may take at most this many times as long.
constexpr double GoalFactor = 20;
// A load may take at most this many times as long as the plain read (and write).
constexpr double PlainFactor = 3;

// The page faults of this process so far: each is a page of memory touched for the first time.
double PageFaults()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_minflt + usage.ru_majflt);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void WriteFile(const std::string& name, const std::string& bytes)
{
    FILE* file = std::fopen(name.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
    {
        std::fprintf(stderr, "cannot write %s\n", name.c_str());
        std::exit(0);
    }
    std::fclose(file);
}

// The bytes read into one buffer of the file's size, as any reader of the whole file must at
// least do, without looking at them.
std::string ReadPlain(const std::string& name)
{
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    std::string all(static_cast<size_t>(std::filesystem::file_size(name)), '\0');
    size_t done = 0;
    for (ssize_t n; done < all.size() && (n = read(fd, all.data() + done, all.size() - done)) > 0;)
        done += static_cast<size_t>(n);
    close(fd);
    return all;
}

// Distinct section headers only, size bytes of them.
std::string SectionHeaders(size_t size)
{
    std::string text;
    text.reserve(size + 64);
    for (int i = 0; text.size() < size; ++i)
        text += "[Section " + std::to_string(i) + "]\r\n";
    return text;
}

// Distinct sections of a few keys each, as a large qe.ini of many programs might hold.
std::string SectionsWithKeys(size_t size)
{
    std::string text;
    text.reserve(size + 256);
    for (int i = 0; text.size() < size; ++i)
    {
        text += "[Program " + std::to_string(i) + "]\r\n";
        for (int k = 0; k < 4; ++k)
            text += "Key" + std::to_string(k) + "=value " + std::to_string(i * 4 + k) + "\r\n";
        text += "\r\n";
    }
    return text;
}

// Distinct item lines of a translation file.
std::string TranslationItems(size_t size)
{
    std::string text;
    text.reserve(size + 256);
    for (int i = 0; text.size() < size; ++i)
        text += "Form" + std::to_string(i % 1000) + ".Item" + std::to_string(i) +
                ".Caption \"Translated text number " + std::to_string(i) + "\" \r\n";
    return text;
}

struct TCase
{
    const char* Name;
    std::function<std::string(size_t)> Make;
    std::function<void(const std::string& file)> Run;
    // The pass writes the file back: its plain counterpart writes the bytes read.
    bool Writes = false;
};

// The sections the editor reads when it starts; none of them is in the bench's files, as in
// a qe.ini that other programs have filled.
const char* const StartSections[] = {"General", "Font", "Color", "AutoSave", "MainForm", "qe"};

// The start's pass: load and read a value of each of the editor's sections.
void LoadSettings(const std::string& file)
{
    const TMyIniFile ini(file);
    for (const char* section : StartSections)
        (void)ini.ReadString(section, "Setting", "");
}

// The exit's pass: load, read as the start does, change a few keys, write the whole file back.
void LoadAndWriteSettings(const std::string& file)
{
    TMyIniFile ini(file);
    for (const char* section : StartSections)
        (void)ini.ReadString(section, "Setting", "");
    ini.WriteString("General", "FindText", "text");
    ini.WriteInteger("MainForm", "Width", 640);
}

void LoadTranslation(const std::string& file)
{
    const TLanguageFile language(file);
    (void)language.Items.Count();
}
} // namespace

int main(int argc, char** argv)
{
    // Blocks of a megabyte and more come fresh from the system and go back when freed, as in
    // a program that loads its files once: otherwise the 10 MB runs reuse memory that earlier
    // runs touched, and comparing them with the 100 MB runs (which cannot) would measure that
    // rather than the load.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    const int runs = RunsOption(argc, argv);
    const char* only = nullptr;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--only") == 0)
            only = argv[i + 1];
    const char* tmp = std::getenv("QE_BENCH_TMP");
    std::string directory = std::string(tmp && *tmp ? tmp : "/var/tmp") + "/qe-settings-XXXXXX";
    if (!mkdtemp(directory.data()))
    {
        std::printf("settings bench: cannot make a temporary directory\n0 of 0 goals met\n");
        return 0;
    }

    const std::vector<TCase> cases = {
        {"qe.ini of section headers only: load", SectionHeaders, LoadSettings},
        {"qe.ini of section headers only: load and write (exit)", SectionHeaders,
         LoadAndWriteSettings, true},
        {"qe.ini of sections with keys: load", SectionsWithKeys, LoadSettings},
        {"qe.ini of sections with keys: load and write (exit)", SectionsWithKeys,
         LoadAndWriteSettings, true},
        {"translation file of items: load", TranslationItems, LoadTranslation},
    };

    int met = 0;
    int goals = 0;
    for (const TCase& c : cases)
    {
        if (only && !std::strstr(c.Name, only))
            continue;
        double took[2] = {0, 0};
        double plainTook = 0;
        bool failed = false;
        for (int i = 0; i < 2 && !failed; ++i)
        {
            const size_t size = (i == 0 ? 10 : 100) * MiB;
            const std::string file = directory + "/data";
            WriteFile(file, c.Make(size));
            std::vector<double> plain;
            std::vector<double> load;
            std::vector<double> faults;
            for (int run = 0; run < runs && !failed; ++run)
            {
                double start = Now();
                const std::string bytes = ReadPlain(file);
                if (c.Writes)
                    WriteFileSafely(file, bytes);
                plain.push_back(Now() - start);
                const double faultsBefore = PageFaults();
                start = Now();
                try
                {
                    c.Run(file);
                }
                catch (const Exception& error)
                {
                    std::printf("%-56s failed: %s\n", c.Name, error.Message().c_str());
                    failed = true;
                }
                load.push_back(Now() - start);
                faults.push_back(PageFaults() - faultsBefore);
            }
            std::filesystem::remove(file);
            if (failed)
                break;
            took[i] = Median(load);
            plainTook = Median(plain);
            std::printf("%-56s %4zu MB %7.3f s  %6.1f MB/s  %6.1f MB faulted in  (plain %s %.3f s)\n",
                        c.Name, size / MiB, took[i], static_cast<double>(size / MiB) / took[i],
                        Median(faults) * static_cast<double>(sysconf(_SC_PAGESIZE)) / MiB,
                        c.Writes ? "read and write" : "read", plainTook);
            std::fflush(stdout);
        }
        goals += 2;
        if (failed)
            continue;
        const double factor = took[1] / std::max(took[0], 1e-6);
        const bool ok = factor <= GoalFactor;
        met += ok ? 1 : 0;
        std::printf("%-56s 10x the bytes: %.1fx the time (goal <= %.0fx)  %s\n", c.Name, factor,
                    GoalFactor, ok ? "met" : "MISSED");
        const double plainRatio = took[1] / std::max(plainTook, 1e-6);
        const bool near = plainRatio <= PlainFactor;
        met += near ? 1 : 0;
        std::printf("%-56s 100 MB: %.1fx the plain %s (goal <= %.0fx)  %s\n", c.Name, plainRatio,
                    c.Writes ? "read and write" : "read", PlainFactor, near ? "met" : "MISSED");
    }
    std::filesystem::remove_all(directory);
    std::printf("%d of %d goals met\n", met, goals);
    return 0;
}
