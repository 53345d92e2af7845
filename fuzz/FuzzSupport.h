#pragma once
// Helpers shared by the fuzz targets.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

// The readers open files by name; a memory file keeps the disk out of the loop.
class TMemoryFile
{
public:
    explicit TMemoryFile(const char* name)
        : FFd(memfd_create(name, 0)), FName("/proc/self/fd/" + std::to_string(FFd))
    {
        if (FFd < 0)
            std::abort();
    }
    const std::string& Name() const { return FName; }
    void SetContent(const std::string& bytes)
    {
        if (ftruncate(FFd, 0) != 0 ||
            pwrite(FFd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
            std::abort();
    }

private:
    int FFd;
    std::string FName;
};

// A failed check is a finding: the fuzzer keeps the input that caused it.
inline void Check(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}
