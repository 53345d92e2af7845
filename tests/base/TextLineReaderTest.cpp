#include "TextLineReader.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::vector<std::string> LinesOf(const std::string& bytes, size_t keep)
{
    const std::string file = MakeTemporaryDirectory("lines") + "/text";
    WriteFileBytes(file, bytes);
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    TTextLineReader reader(fd, file);
    std::vector<std::string> lines;
    std::string line;
    while (reader.ReadLine(line, keep))
        lines.push_back(line);
    close(fd);
    return lines;
}

struct TLinesCase
{
    const char* Name;
    std::string Bytes;
    size_t Keep;
    std::vector<std::string> Lines;
};

class TextLineReader : public ::testing::TestWithParam<TLinesCase>
{
};

TEST_P(TextLineReader, SplitsAsTheRuntimeDoes)
{
    EXPECT_EQ(LinesOf(GetParam().Bytes, GetParam().Keep), GetParam().Lines);
}

// The reader's buffer holds 65536 bytes; a CR LF may straddle two fills.
const std::string FullBuffer(65535, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, TextLineReader,
    ::testing::Values(
        TLinesCase{"Empty", "", 10, {}},
        TLinesCase{"EveryLineEnd", "a\r\nb\nc\rd", 10, {"a", "b", "c", "d"}},
        TLinesCase{"EmptyLinesBetweenEnds", "a\r\r\n\n\rb\n", 10, {"a", "", "", "", "b"}},
        TLinesCase{"CtrlZEndsTheFile", "a\nb\x1A\nc\n", 10, {"a", "b"}},
        TLinesCase{"CtrlZFirst", "\x1A" "a\n", 10, {}},
        TLinesCase{"LongLineCutAndItsRestSkipped", "abcdef\ngh\n", 3, {"abc", "gh"}},
        TLinesCase{"CrLfAcrossTwoFills", FullBuffer + "\r\nnext", 65536, {FullBuffer, "next"}},
        TLinesCase{"CrAloneAtTheEndOfAFill", FullBuffer + "\rnext", 65536, {FullBuffer, "next"}}),
    [](const auto& info) { return std::string(info.param.Name); });
} // namespace
