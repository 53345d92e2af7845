#include "TextLineReader.h"

#include "Exception.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr char CtrlZ = '\x1A';
constexpr size_t FirstChunk = 65536;
} // namespace

std::string ReadWholeFile(int fd, const std::string& fileName, size_t limit)
{
    const auto tooLarge = [&] { return EInOutError::FromErrno("Error reading file", fileName, EFBIG); };
    // The reported size is only a hint: files under /proc report 0, and a file may grow
    // while it is read. One byte more than the size shows the end without a second pass.
    struct stat info;
    size_t capacity = FirstChunk;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
    {
        if (static_cast<std::uint64_t>(info.st_size) > limit)
            throw tooLarge();
        capacity = static_cast<size_t>(info.st_size) + 1;
    }
    std::string bytes;
    bytes.resize(capacity);
    size_t length = 0;
    for (;;)
    {
        if (length > limit)
            throw tooLarge();
        if (length == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t got = read(fd, bytes.data() + length, bytes.size() - length);
        if (got > 0)
        {
            length += static_cast<size_t>(got);
            continue;
        }
        if (got == 0)
            break;
        if (errno != EINTR)
            throw EInOutError::FromErrno("Error reading file", fileName, errno);
    }
    bytes.resize(length);
    return bytes;
}

TTextLines::TTextLines(std::string_view text) : FText(text)
{
    if (const void* end = std::memchr(text.data(), CtrlZ, text.size()))
        FText = text.substr(0, static_cast<size_t>(static_cast<const char*>(end) - text.data()));
}

bool TTextLines::Next(std::string_view& line)
{
    const size_t size = FText.size();
    if (FPosition >= size)
        return false;
    const char* data = FText.data();
    if (!FLineFeedKnown || (FNextLineFeed != std::string_view::npos && FNextLineFeed < FPosition))
    {
        const void* found = std::memchr(data + FPosition, '\n', size - FPosition);
        FNextLineFeed = found ? static_cast<size_t>(static_cast<const char*>(found) - data)
                              : std::string_view::npos;
        FLineFeedKnown = true;
    }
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
    FPosition = limit + 1;
    return true;
}
