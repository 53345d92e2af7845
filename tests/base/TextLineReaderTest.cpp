/*
 * Checks how TTextLines cuts a block of bytes into lines and how ReadWholeFile loads a descriptor
 * under a byte limit. The splitting cases go through LinesOf, which writes the bytes to a
 * temporary file, loads them with ReadWholeFile and pulls lines from the view, so both are
 * exercised together. The other tests call ReadWholeFile alone, on a /proc file, a regular file, a
 * socket and a pipe; a second thread feeds the last two.
 */
#include "TextLineReader.h"

#include "Exception.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <string>
#include <string_view>
#include <thread>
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
    const TByteBlock text = ReadWholeFile(fd, file, SIZE_MAX);
    close(fd);
    // The reader is given a view of the block, so text has to outlive the loop.
    TTextLines reader(text.View());
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.Next(line))
        lines.emplace_back(line.substr(0, keep));
    return lines;
}

struct TLinesCase
{
    const char* Name;
    // Carries its own length, so a case can hold zero bytes.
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

// A file's first read takes 65536 bytes when the system reports no size; lines around that.
const std::string FullBuffer(65535, 'x');

// Traced for EmptyLinesBetweenEnds: the line ends are CR, CR LF, LF, CR and LF, which gives a,
// three empty lines and b. FullBuffer plus a CR is exactly 65536 bytes, so the LF of that pair is
// the first byte after them.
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
        TLinesCase{"CrAloneAtTheEndOfAFill", FullBuffer + "\rnext", 65536, {FullBuffer, "next"}},
        TLinesCase{"LoneLineFeedIsOneEmptyLine", "\n", 10, {""}},
        TLinesCase{"CrAtTheVeryEnd", "a\r", 10, {"a"}},
        TLinesCase{"CrLinesBeforeALaterLf", "a\rb\rc\nd\re\r\nf", 10, {"a", "b", "c", "d", "e", "f"}},
        TLinesCase{"ZeroBytesAreText", std::string("a\0b\n", 4), 10, {std::string("a\0b", 3)}},
        TLinesCase{"VeryLongLineWithoutLineEnd", std::string(300000, 'y'), 300000,
                   {std::string(300000, 'y')}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ReadWholeFile, ReadsAFileThatReportsNoSizeToItsEnd)
{
    const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::string text(ReadWholeFile(fd, "/proc/self/status", SIZE_MAX).View());
    close(fd);
    EXPECT_EQ(text.rfind("Name:", 0), 0u);
    EXPECT_NE(text.find("\nPid:"), std::string::npos);
}

TEST(ReadWholeFile, AFileLongerThanTheLimitIsRefused)
{
    const std::string file = MakeTemporaryDirectory("limit") + "/text";
    WriteFileBytes(file, std::string(100, 'x'));
    // The file has 100 bytes: limit 99 must land in the catch and limit 100 must not, so a size
    // equal to the limit is still allowed.
    for (const size_t limit : {size_t(99), size_t(100)})
    {
        const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        try
        {
            EXPECT_EQ(ReadWholeFile(fd, file, limit).Size(), 100u) << limit;
            EXPECT_EQ(limit, 100u) << "read whole although longer than the limit";
        }
        catch (const EInOutError& e)
        {
            EXPECT_EQ(limit, 99u);
            EXPECT_EQ(e.ErrorCode(), EFBIG);
        }
        close(fd);
    }

    // Without a size to go by, the limit holds while reading. The writer may find the
    // reader gone: a socket tells it so without a signal.
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    std::thread writer([&] {
        const std::string block(200000, 'p');
        (void)!send(ends[1], block.data(), block.size(), MSG_NOSIGNAL);
        close(ends[1]);
    });
    EXPECT_THROW(ReadWholeFile(ends[0], "pipe", 70000), EInOutError);
    // Closed before the join: a writer still blocked in send on a full buffer would otherwise
    // never return.
    close(ends[0]);
    writer.join();
}

TEST(ReadWholeFile, ReadsPastTheFirstChunkWhenNoSizeIsKnown)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::string sent;
    // Counting numbers make a lost, doubled or swapped piece show in the comparison.
    for (int i = 0; sent.size() < 300000; ++i)
        sent += std::to_string(i) + "\n";
    std::thread writer([&] {
        size_t done = 0;
        while (done < sent.size())
        {
            // write may take only a part, so done moves on by what it took.
            const ssize_t n = write(ends[1], sent.data() + done, sent.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        // Closing the write end gives the reader its end of file; without it ReadWholeFile would
        // keep waiting.
        close(ends[1]);
    });
    const std::string text(ReadWholeFile(ends[0], "pipe", SIZE_MAX).View());
    writer.join();
    close(ends[0]);
    EXPECT_EQ(text, sent);
}
} // namespace
