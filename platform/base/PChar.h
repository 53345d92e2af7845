#pragma once
// Zero-terminated texts on the heap: StrAlloc makes one, StrDispose releases it.

#include <cstddef>

// A buffer of size bytes, the first of them zero.
inline char* StrAlloc(std::size_t size)
{
    char* text = new char[size > 0 ? size : 1];
    text[0] = '\0';
    return text;
}

// Releases a buffer made by StrAlloc; null is allowed.
inline void StrDispose(char* text)
{
    delete[] text;
}
