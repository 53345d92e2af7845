#include "TextLineReader.h"

#include "Exception.h"

#include <cerrno>
#include <unistd.h>

namespace
{
constexpr char CtrlZ = '\x1A';
} // namespace

TTextLineReader::TTextLineReader(int fd, std::string fileName)
    : FFd(fd), FFileName(std::move(fileName))
{
}

bool TTextLineReader::ReadLine(std::string& line, size_t keep)
{
    line.clear();
    int c = Next();
    if (c < 0)
        return false;
    while (c >= 0 && c != '\r' && c != '\n')
    {
        if (line.size() < keep)
            line.push_back(static_cast<char>(c));
        c = Next();
    }
    if (c == '\r')
    {
        const int following = Next();
        if (following >= 0 && following != '\n')
            --FPosition;
    }
    return true;
}

int TTextLineReader::Next()
{
    if (FPosition == FLength)
    {
        if (FEnded)
            return -1;
        Fill();
        if (FEnded)
            return -1;
    }
    const char c = FBuffer[FPosition++];
    if (c == CtrlZ)
    {
        FEnded = true;
        FPosition = FLength;
        return -1;
    }
    return static_cast<unsigned char>(c);
}

void TTextLineReader::Fill()
{
    for (;;)
    {
        const ssize_t got = read(FFd, FBuffer, sizeof FBuffer);
        if (got > 0)
        {
            FPosition = 0;
            FLength = static_cast<size_t>(got);
            return;
        }
        if (got == 0)
        {
            FEnded = true;
            return;
        }
        if (errno != EINTR)
            throw EInOutError::FromErrno("Error reading file", FFileName, errno);
    }
}
