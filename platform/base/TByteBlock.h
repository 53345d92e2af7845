#pragma once
// A block of bytes with one owner at a time, passed on whole: a document read into one
// becomes the editing control's text where it lies, so that a load holds the text once.
// Its room is not filled before it is written.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

class TByteBlock
{
public:
    TByteBlock() = default;
    explicit TByteBlock(size_t capacity)
        : FData(capacity ? new char[capacity] : nullptr), FCapacity(capacity)
    {
    }
    TByteBlock(TByteBlock&& other) noexcept { *this = std::move(other); }
    TByteBlock& operator=(TByteBlock&& other) noexcept
    {
        FData = std::move(other.FData);
        FSize = std::exchange(other.FSize, 0);
        FCapacity = std::exchange(other.FCapacity, 0);
        return *this;
    }

    char* Data() { return FData.get(); }
    const char* Data() const { return FData.get(); }
    size_t Size() const { return FSize; }
    size_t Capacity() const { return FCapacity; }
    // Never a null pointer, also for an empty block, so that it can go to memchr and the like.
    std::string_view View() const { return FData ? std::string_view(FData.get(), FSize) : ""; }

    // The bytes in use: the first size of the room (at most Capacity()).
    void SetSize(size_t size) { FSize = std::min(size, FCapacity); }
    // Room for at least capacity bytes, the bytes in use kept.
    void Grow(size_t capacity)
    {
        if (capacity <= FCapacity)
            return;
        std::unique_ptr<char[]> larger(new char[capacity]);
        if (FSize)
            std::memcpy(larger.get(), FData.get(), FSize);
        FData = std::move(larger);
        FCapacity = capacity;
    }
    // Hands the room over (Capacity() bytes); the block is empty afterwards.
    std::unique_ptr<char[]> Release()
    {
        FSize = FCapacity = 0;
        return std::move(FData);
    }

private:
    std::unique_ptr<char[]> FData;
    size_t FSize = 0;
    size_t FCapacity = 0;
};
