#pragma once
// What the benchmarks share: a clock and the generator their data comes from.

#include <chrono>
#include <cstdint>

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
