#pragma once
// What the benchmarks share: a clock, the generator their data comes from, and the
// --runs option.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

inline double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A small deterministic generator: the same data on every machine.
struct TRandom
{
    std::uint64_t State = 0x9E3779B97F4A7C15ULL;
    std::uint32_t Next()
    {
        State = State * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(State >> 33);
    }
};

// The runs per figure that "--runs N" asks for (at least one), else fallback.
inline int RunsOption(int argc, char** argv, int fallback = 5)
{
    int runs = fallback;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
    return runs;
}
