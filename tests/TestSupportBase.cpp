/*
 * Gives tests throwaway surroundings: scratch directories, a private home, changed environment
 * variables, another current directory and a file lock held by a second process. The objects for
 * variables and for the current directory save the old state in the constructor and put it back in
 * the destructor, so nested ones must end in reverse order. TTestHome removes its directory but
 * does not restore the environment, and so suits a whole test run.
 */
#include "TestSupport.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

std::string Escaped(const std::string& text)
{
    static const char* digits = "0123456789ABCDEF";
    std::string result = "\"";
    // The bytes must be unsigned, or 0xFF would be negative and index outside digits. A line feed,
    // 0x0A, gives digits[0] and digits[10], so \x0A.
    for (unsigned char c : text)
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\')
            result += std::string("\\x") + digits[c >> 4] + digits[c & 15];
        else
            result += static_cast<char>(c);
    return result + "\"";
}

std::string MakeTemporaryDirectory(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    // mkdtemp writes the chosen name over the six X, so it needs a writable, terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("mkdtemp failed for " + pattern);
    return std::string(buffer.data());
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Catches a failed open as well, since that leaves the stream in a failed state.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

bool HardLinksWork(const std::string& directory)
{
    const std::string probe = directory + "/probe";
    const std::string second = directory + "/probe-link";
    WriteFileBytes(probe, "");
    // Tries a real link; both probe names are removed afterwards, so the directory must not hold
    // files of these names.
    const bool works = link(probe.c_str(), second.c_str()) == 0;
    unlink(second.c_str());
    unlink(probe.c_str());
    return works;
}

TEnvironmentVariable::TEnvironmentVariable(std::string name,
                                           const std::optional<std::string>& value)
    : FName(std::move(name))
{
    // Copied before the change, which may invalidate the pointer. No value in FOld means the
    // variable was unset, which differs from empty.
    if (const char* old = std::getenv(FName.c_str()))
        FOld = old;
    if (value)
        setenv(FName.c_str(), value->c_str(), 1);
    else
        unsetenv(FName.c_str());
}

TEnvironmentVariable::~TEnvironmentVariable()
{
    if (FOld)
        setenv(FName.c_str(), FOld->c_str(), 1);
    else
        unsetenv(FName.c_str());
}

TTemporaryDirectory::TTemporaryDirectory() : FPath(MakeTemporaryDirectory("qe-test-")) {}

TTemporaryDirectory::~TTemporaryDirectory()
{
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
}

TTestHome::TTestHome() : FPath(MakeTemporaryDirectory("qe-test-home-"))
{
    setenv("HOME", FPath.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (FPath + "/.config").c_str(), 1);
    std::filesystem::create_directories(FPath + "/.config");
    std::filesystem::create_directories(FPath + "/.runtime");
    // The XDG base directory specification wants the runtime directory open to its owner alone.
    std::filesystem::permissions(FPath + "/.runtime", std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (FPath + "/.runtime").c_str(), 1);
    FEntered = chdir(FPath.c_str()) == 0;
    for (const char* name : {"USER_INI", "LANG", "OSDIR", "ULSPATH", "HELP", "BOOKSHELF",
                             "KIP_OVERRIDE_FONT_NAME", "KIP_OVERRIDE_FONT_SIZE"})
        unsetenv(name);
}

TTestHome::~TTestHome()
{
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
}

TCurrentDirectory::TCurrentDirectory(const std::string& path)
{
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer))
        FOld = buffer;
    if (chdir(path.c_str()) != 0)
        ADD_FAILURE() << "cannot change to " << path;
}

TCurrentDirectory::~TCurrentDirectory()
{
    if (!FOld.empty() && chdir(FOld.c_str()) != 0)
        ADD_FAILURE() << "cannot change back to " << FOld;
}

TLockHolder::TLockHolder(const std::string& fileName)
{
    // The child answers through ready, and the parent lets it go by closing its end of FRelease.
    // The constructor waits for the answer, so Locked() is settled once it returns.
    int ready[2];
    if (pipe(ready) != 0 || pipe(FRelease) != 0)
        return;
    FChild = fork();
    if (FChild == 0)
    {
        // Only the test's end of the release pipe may keep it open; and should the test
        // never let go, the holder gives up by itself.
        close(FRelease[1]);
        close(ready[0]);
        alarm(60);
        const int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
        const char answer = fd >= 0 && flock(fd, LOCK_EX) == 0 ? '1' : '0';
        (void)write(ready[1], &answer, 1);
        char ignored;
        (void)read(FRelease[0], &ignored, 1);
        // Skips the exit handlers and buffered output the child inherited from the test process.
        _exit(0);
    }
    // Without this the read below would not see the end of the pipe if the child died before
    // answering.
    close(ready[1]);
    close(FRelease[0]);
    char answer = '0';
    if (read(ready[0], &answer, 1) == 1 && answer == '1')
        FLocked = true;
    close(ready[0]);
}

TLockHolder::~TLockHolder()
{
    if (FChild > 0)
    {
        // The child's read meets the end of the pipe and it exits. Waiting for it means the lock
        // is gone when the destructor returns.
        close(FRelease[1]);
        int status = 0;
        waitpid(FChild, &status, 0);
    }
}
