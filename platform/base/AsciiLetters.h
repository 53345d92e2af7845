#pragma once
// The case of the ASCII letters of eight bytes at once, for names compared or sorted without
// regard to case: every other byte (those of 128 and above too) stays as it is.

#include <cstdint>

// The high bit of each byte of bytes that lies from first to last (both below 128).
constexpr std::uint64_t BytesFromTo(std::uint64_t bytes, char first, char last)
{
    constexpr std::uint64_t Ones = 0x0101010101010101u;
    constexpr std::uint64_t High = Ones * 0x80;
    const std::uint64_t low7 = bytes & ~High;
    // A byte's top bit: its low seven bits are at least first, or beyond last; no carry
    // crosses into the next byte.
    const std::uint64_t fromFirst = low7 + Ones * static_cast<std::uint64_t>(0x80 - first);
    const std::uint64_t pastLast = low7 + Ones * static_cast<std::uint64_t>(0x80 - last - 1);
    return fromFirst & ~pastLast & ~bytes & High;
}

// The eight bytes with their letters A to Z made small.
constexpr std::uint64_t LowerCaseLetters(std::uint64_t bytes)
{
    return bytes ^ (BytesFromTo(bytes, 'A', 'Z') >> 2);
}

// The eight bytes with their letters a to z made capitals.
constexpr std::uint64_t UpperCaseLetters(std::uint64_t bytes)
{
    return bytes ^ (BytesFromTo(bytes, 'a', 'z') >> 2);
}

static_assert(LowerCaseLetters(0x5B5A41405B7A6140u) == 0x5B7A61405B7A6140u);
static_assert(UpperCaseLetters(0x7B7A61607B5A4160u) == 0x7B5A41607B5A4160u);
static_assert(LowerCaseLetters(0xC1DAC1DA00000000u) == 0xC1DAC1DA00000000u);
