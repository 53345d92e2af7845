#include "DetachedProcess.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// What the child reports on the error pipe before it gives up.
struct TChildReport
{
    TStartFailure Failure;
    int ErrorCode;
};

// Between fork and exec only async-signal-safe calls: the caller may have other threads,
// whose locks the child inherits held.
[[noreturn]] void Report(int pipe, TStartFailure failure)
{
    const TChildReport report{failure, errno};
    ssize_t written;
    do
        written = write(pipe, &report, sizeof report);
    while (written < 0 && errno == EINTR);
    _exit(127);
}

void CloseFrom(int first, int last, int openMax)
{
    if (first > last)
        return;
#ifdef SYS_close_range
    if (syscall(SYS_close_range, static_cast<unsigned>(first), static_cast<unsigned>(last), 0) == 0)
        return;
#endif
    for (int fd = first; fd <= last && fd < openMax; ++fd)
        close(fd);
}

[[noreturn]] void ExecuteProgram(int pipe, const char* program, char* const* argv,
                                 const char* workingDirectory, int openMax)
{
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal)
        sigaction(signal, &standard, nullptr);

    if (setsid() < 0)
        Report(pipe, TStartFailure::Execute);
    const int input = open("/dev/null", O_RDONLY);
    if (input < 0)
        Report(pipe, TStartFailure::Execute);
    if (input != STDIN_FILENO)
    {
        if (dup2(input, STDIN_FILENO) < 0)
            Report(pipe, TStartFailure::Execute);
        close(input);
    }
    // Every descriptor above standard error goes, whether or not it was marked
    // close-on-exec; the error pipe closes itself at the exec.
    CloseFrom(STDERR_FILENO + 1, pipe - 1, openMax);
    CloseFrom(pipe + 1, INT_MAX, openMax);

    if (*workingDirectory && chdir(workingDirectory) != 0)
        Report(pipe, TStartFailure::WorkingDirectory);
    execve(program, argv, environ);
    Report(pipe, TStartFailure::Execute);
}
} // namespace

TStartResult StartDetachedProcess(const std::string& program,
                                  const std::vector<std::string>& arguments,
                                  const std::string& workingDirectory)
{
    // Everything the children need is made here: they may not allocate.
    std::vector<std::string> words;
    words.reserve(arguments.size() + 1);
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const long openMaxValue = sysconf(_SC_OPEN_MAX);
    const int openMax =
        openMaxValue > 0 && openMaxValue < INT_MAX ? static_cast<int>(openMaxValue) : 65536;

    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) != 0)
        return {TStartFailure::Fork, errno};

    const pid_t intermediate = fork();
    if (intermediate < 0)
    {
        const int error = errno;
        close(errorPipe[0]);
        close(errorPipe[1]);
        return {TStartFailure::Fork, error};
    }
    if (intermediate == 0)
    {
        close(errorPipe[0]);
        const pid_t program = fork();
        if (program < 0)
            Report(errorPipe[1], TStartFailure::Fork);
        if (program == 0)
            ExecuteProgram(errorPipe[1], argv[0], argv.data(), workingDirectory.c_str(), openMax);
        _exit(0);
    }

    close(errorPipe[1]);
    int status = 0;
    while (waitpid(intermediate, &status, 0) < 0 && errno == EINTR)
    {
    }
    // The pipe reaches its end when the program has been executed (close-on-exec) or when
    // the child has given up after its report.
    TChildReport report{TStartFailure::None, 0};
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&report);
    while (got < sizeof report)
    {
        const ssize_t n = read(errorPipe[0], bytes + got, sizeof report - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    close(errorPipe[0]);
    if (got == sizeof report)
        return {report.Failure, report.ErrorCode};
    // No report, yet the intermediate child did not end as it does after starting it.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {TStartFailure::Fork, ECHILD};
    return {};
}
