#pragma once
// A CUPS scheduler of a test's own: started from a configuration in a fresh temporary
// directory, listening only on a local socket there, with browsing and sharing off, and ended
// by its process id. Its queues print through the cups-pdf backend, which writes each job as
// a PDF file into the spool directory of the user who printed it.
//
// Every print test of a process talks to CUPS through the one socket path chosen when the
// process starts (CUPS_SERVER), whether a scheduler runs there or not: without one, the
// system has no printer at all; the real user's printers are never seen.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace cups_test
{
inline std::string ProcessDirectory()
{
    return "/tmp/qe-cups-" + std::to_string(getpid());
}

inline std::string SocketPath()
{
    return ProcessDirectory() + "/cups.sock";
}

// Set before anything in the process asks CUPS for its printers.
inline const bool ServerChosen = []
{
    setenv("CUPS_SERVER", SocketPath().c_str(), 1);
    return true;
}();

// Runs a program (searched on PATH) with the process's environment; its exit code, or -1.
// What it prints goes to outputFile when one is given, else nowhere.
inline int RunProgram(const std::vector<std::string>& argv, const std::string& outputFile = "")
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string sink = outputFile.empty() ? "/dev/null" : outputFile;
    posix_spawn_file_actions_addopen(&actions, 1, sink.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool CanConnect(const std::string& socketPath)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    const bool connected =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}
} // namespace cups_test

class TCupsTestServer
{
  public:
    TCupsTestServer() = default;
    TCupsTestServer(const TCupsTestServer&) = delete;
    TCupsTestServer& operator=(const TCupsTestServer&) = delete;
    ~TCupsTestServer() { Stop(); }

    // Starts the scheduler; false, with the reason, when this machine cannot run one.
    bool Start(std::string& reason)
    {
        namespace fs = std::filesystem;
        (void)cups_test::ServerChosen;
        if (geteuid() != 0)
            return Fail(reason, "the scheduler's filters and backends need root");
        for (const char* needed : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/bin/lpstat",
                                   "/usr/lib/cups/backend/cups-pdf", PpdFile})
            if (!fs::exists(needed))
                return Fail(reason, std::string(needed) + " is not installed");

        // Print tests of parallel processes share cups-pdf's spool directory: one at a time.
        FLock = open("/tmp/qe-cups-tests.lock", O_RDWR | O_CREAT, 0666);
        if (FLock < 0 || flock(FLock, LOCK_EX) != 0)
            return Fail(reason, "the lock of the print tests cannot be taken");

        FDirectory = cups_test::ProcessDirectory();
        std::error_code ignored;
        fs::remove_all(FDirectory, ignored);
        for (const char* sub : {"etc", "spool", "cache", "state", "log"})
            fs::create_directories(FDirectory + "/" + sub);
        fs::create_directories(FDirectory + "/tmp");
        // The filters run as the scheduler's own user and write their temporary files here.
        fs::permissions(FDirectory + "/tmp", fs::perms::all | fs::perms::sticky_bit);

        const std::string d = FDirectory;
        std::ofstream(d + "/etc/cupsd.conf") << "Listen " << cups_test::SocketPath() << "\n"
                                             << "Browsing No\n"
                                                "BrowseLocalProtocols none\n"
                                                "WebInterface No\n"
                                                "LogLevel info\n"
                                                "DefaultAuthType None\n"
                                                "<Location />\n"
                                                "  Order allow,deny\n"
                                                "  Allow all\n"
                                                "</Location>\n"
                                                "<Policy default>\n"
                                                "  <Limit All>\n"
                                                "    Order deny,allow\n"
                                                "  </Limit>\n"
                                                "</Policy>\n";
        std::ofstream(d + "/etc/cups-files.conf") << "ServerRoot " << d << "/etc\n"
                                                  << "RequestRoot " << d << "/spool\n"
                                                  << "TempDir " << d << "/tmp\n"
                                                  << "CacheDir " << d << "/cache\n"
                                                  << "StateDir " << d << "/state\n"
                                                  << "ErrorLog " << d << "/log/error_log\n"
                                                  << "AccessLog " << d << "/log/access_log\n"
                                                  << "PageLog " << d << "/log/page_log\n"
                                                  << "Printcap " << d << "/state/printcap\n"
                                                  << "SystemGroup root\n";

        const std::string conf = d + "/etc/cupsd.conf";
        const std::string files = d + "/etc/cups-files.conf";
        const std::string log = d + "/log/cupsd.out";
        std::vector<std::string> argv = {"/usr/sbin/cupsd", "-f", "-c", conf, "-s", files};
        std::vector<char*> args;
        for (std::string& arg : argv)
            args.push_back(arg.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int failed = posix_spawn(&FPid, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed)
        {
            FPid = 0;
            return Fail(reason, "cupsd could not be started");
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!cups_test::CanConnect(cups_test::SocketPath()))
        {
            int status = 0;
            if (waitpid(FPid, &status, WNOHANG) == FPid)
            {
                FPid = 0;
                return Fail(reason, "cupsd ended at once: " + cups_test::ReadText(log));
            }
            if (std::chrono::steady_clock::now() > deadline)
                return Fail(reason, "cupsd did not open its socket");
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    // A queue that prints through cups-pdf; false, with the reason, when it cannot be made.
    bool AddPdfQueue(const std::string& name, std::string& reason)
    {
        const std::string output = FDirectory + "/log/lpadmin.out";
        if (cups_test::RunProgram({"lpadmin", "-p", name, "-E", "-v",
                                   "cups-pdf:/qe-test-" + std::to_string(getpid()), "-P", PpdFile,
                                   // Cairo's PostScript keeps the text readable in
                                   // the PDF that cups-pdf writes.
                                   "-o", "pdftops-renderer-default=pdftocairo"},
                                  output) != 0)
            return Fail(reason, "lpadmin could not add the queue: " + cups_test::ReadText(output));
        return true;
    }

    bool RemoveQueue(const std::string& name)
    {
        return cups_test::RunProgram({"lpadmin", "-x", name}) == 0;
    }

    // Where cups-pdf puts the jobs of the user running the tests.
    static std::string PdfDirectory()
    {
        const passwd* user = getpwuid(geteuid());
        return std::string("/var/spool/cups-pdf/") + (user ? user->pw_name : "root");
    }

    // The PDF files in PdfDirectory() now.
    static std::set<std::string> PdfFiles()
    {
        std::set<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(PdfDirectory(), error))
            if (entry.path().extension() == ".pdf")
                names.insert(entry.path().string());
        return names;
    }

    // Waits until the queue has no job left and a PDF file not in before has appeared; that
    // file, or empty after a minute and a half.
    std::string WaitForNewPdf(const std::string& queue, const std::set<std::string>& before)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        const std::string jobs = FDirectory + "/log/lpstat.out";
        while (std::chrono::steady_clock::now() < deadline)
        {
            const bool idle = cups_test::RunProgram({"lpstat", "-o", queue}, jobs) == 0 &&
                              cups_test::ReadText(jobs).empty();
            if (idle)
                for (const std::string& file : PdfFiles())
                    if (!before.count(file))
                    {
                        FCreated.push_back(file);
                        return file;
                    }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return std::string();
    }

    // The scheduler's error log, for a failure message.
    std::string ErrorLog() const { return cups_test::ReadText(FDirectory + "/log/error_log"); }

    void Stop()
    {
        if (FPid > 0)
        {
            kill(FPid, SIGTERM);
            int status = 0;
            while (waitpid(FPid, &status, 0) < 0 && errno == EINTR)
            {
            }
            FPid = 0;
        }
        std::error_code ignored;
        for (const std::string& file : FCreated)
            std::filesystem::remove(file, ignored);
        FCreated.clear();
        if (!FDirectory.empty())
            std::filesystem::remove_all(FDirectory, ignored);
        FDirectory.clear();
        if (FLock >= 0)
        {
            close(FLock);
            FLock = -1;
        }
    }

  private:
    static constexpr const char* PpdFile = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

    bool Fail(std::string& reason, const std::string& why)
    {
        reason = why;
        Stop();
        return false;
    }

    pid_t FPid = 0;
    int FLock = -1;
    std::string FDirectory;
    std::vector<std::string> FCreated;
};
