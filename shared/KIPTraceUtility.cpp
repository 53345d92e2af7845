#include "KIPTraceUtility.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace
{
// Nothing turns the trace on; a developer who needs it flips this switch and rebuilds.
constexpr bool TraceSwitch = false;
constexpr const char* TraceFileName = "qe-trace.log";

std::uint32_t TraceStart = 0;
std::uint32_t PreviousEvent = 0;
bool TraceStarted = false;
} // namespace

std::uint32_t ReadMillisecondClock()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const std::uint64_t milliseconds =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u +
        static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(milliseconds);
}

void TraceEvent(const std::string& text)
{
    if constexpr (!TraceSwitch)
    {
        (void)text;
        return;
    }
    const std::uint32_t now = ReadMillisecondClock();
    if (!TraceStarted)
    {
        TraceStart = now;
        PreviousEvent = now;
        TraceStarted = true;
    }
    const std::string line = ", Used: " + std::to_string(now - PreviousEvent) + "\r\n" + text +
                             ": " + std::to_string(now - TraceStart);
    PreviousEvent = now;
    const int fd = open(TraceFileName, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    // A trace that cannot be written is no reason to disturb the program.
    (void)!write(fd, line.data(), line.size());
    close(fd);
}
