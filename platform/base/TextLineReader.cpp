/*
 * Reads an open descriptor to its end and splits text into lines without copying them. ReadToEnd
 * does the reading and answers an errno value, which ReadWholeFile turns into an exception.
 * TTextLines works separately on text already in memory and moves a position forward through it,
 * one line for each call of Next. The lines are views, so the caller must keep the bytes alive
 * while using them.
 */
#include "TextLineReader.h"

#include "Exception.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr char CtrlZ = '\x1A';
} // namespace

int ReadToEnd(int fd, std::uint64_t limit, TByteBlock& data)
{
    data = TByteBlock();
    // Keeps limit + 1, used below, from wrapping round and within size_t.
    limit = std::min<std::uint64_t>(limit, std::numeric_limits<size_t>::max() - 1);
    // The size the system reports only makes room.
    struct stat info;
    std::uint64_t expected = 0;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        expected = static_cast<std::uint64_t>(info.st_size);
    if (expected > limit)
        return EFBIG;
    data = TByteBlock(static_cast<size_t>(expected));
    size_t done = 0;
    for (;;)
    {
        char probe[4096];
        // Most files end where their size said; a small read shows whether one goes on.
        const bool full = done == data.Capacity();
        char* into = full ? probe : data.Data() + done;
        // Since done never exceeds limit here, at least one byte is asked for, so a result of 0
        // can only mean the end of the file.
        const size_t room = full ? static_cast<size_t>(std::min<std::uint64_t>(
                                       sizeof probe, limit + 1 - done))
                                 : data.Capacity() - done;
        const ssize_t n = read(fd, into, room);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            // Saved first, because releasing the block could change errno.
            const int code = errno;
            data = TByteBlock();
            return code;
        }
        if (n == 0)
            break;
        // One byte past the limit tells a file that is too long from one that fits exactly.
        if (done + static_cast<size_t>(n) > limit)
        {
            data = TByteBlock();
            return EFBIG;
        }
        if (full)
        {
            // For a file reported as 0 bytes the first probe makes room for 1 MiB; later growth
            // doubles the capacity once that is more than another 1 MiB. The cap of limit + 1
            // leaves room for the byte that proves a file too long.
            const size_t grown = std::max(data.Capacity() * 2, done + (size_t(1) << 20));
            data.SetSize(done);
            data.Grow(static_cast<size_t>(std::min<std::uint64_t>(grown, limit + 1)));
            std::memcpy(data.Data() + done, probe, static_cast<size_t>(n));
        }
        done += static_cast<size_t>(n);
    }
    data.SetSize(done);
    return 0;
}

TByteBlock ReadWholeFile(int fd, const std::string& fileName, size_t limit)
{
    TByteBlock bytes;
    if (const int code = ReadToEnd(fd, limit, bytes))
        throw EInOutError::FromErrno("Error reading file", fileName, code);
    return bytes;
}

TTextLines::TTextLines(std::string_view text) : FText(text)
{
    // The Ctrl-Z itself is cut off too, along with whatever follows it.
    if (const void* end = std::memchr(text.data(), CtrlZ, text.size()))
        FText = text.substr(0, static_cast<size_t>(static_cast<const char*>(end) - text.data()));
}

bool TTextLines::Next(std::string_view& line)
{
    const size_t size = FText.size();
    if (FPosition >= size)
        return false;
    const char* data = FText.data();
    // The search is repeated only once the known LF lies behind the position. In "a\r\nb" the
    // first line ends at the CR and moves the position to 3, past the LF at 2, so the second call
    // looks again and finds none.
    if (!FLineFeedKnown || (FNextLineFeed != std::string_view::npos && FNextLineFeed < FPosition))
    {
        const void* found = std::memchr(data + FPosition, '\n', size - FPosition);
        FNextLineFeed = found ? static_cast<size_t>(static_cast<const char*>(found) - data)
                              : std::string_view::npos;
        FLineFeedKnown = true;
    }
    // A CR is looked for only up to the next LF, since one beyond it belongs to a later line.
    const size_t limit = FNextLineFeed == std::string_view::npos ? size : FNextLineFeed;
    const void* carriageReturn = std::memchr(data + FPosition, '\r', limit - FPosition);
    if (carriageReturn)
    {
        const size_t end = static_cast<size_t>(static_cast<const char*>(carriageReturn) - data);
        line = FText.substr(FPosition, end - FPosition);
        // CR LF is one line end.
        FPosition = end + 1 < size && data[end + 1] == '\n' ? end + 2 : end + 1;
        return true;
    }
    line = FText.substr(FPosition, limit - FPosition);
    // Steps over the LF. Without one the position becomes size + 1, which the test at the top also
    // takes as the end.
    FPosition = limit + 1;
    return true;
}
