/*
 * Implements string lists in two layers. The base class builds its operations from a few virtual
 * primitives, so a derived list need only supply those and may override the rest for speed. The
 * in-memory list keeps each entry as a pointer and length into shared character blocks: Store
 * copies a text in, and Drop counts the bytes that went and compacts the blocks once they outweigh
 * the live ones. Text pointers therefore hold only until the next Drop or Clear. While the list is
 * sorted, additions find their place by binary search, and inserting or replacing by index is
 * refused.
 */
#include "TStringList.h"

#include "Exception.h"

#include <algorithm>
#include <cstring>

// TStrings

void TStrings::CheckIndex(int index, int limit)
{
    if (index < 0 || index >= limit)
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

int TStrings::Add(const std::string& text)
{
    return AddObject(text, nullptr);
}

int TStrings::AddObject(const std::string& text, TObject* object)
{
    // The count before the insertion is the index of the appended entry.
    const int index = Count();
    InsertObject(index, text, object);
    return index;
}

void TStrings::InsertObject(int index, const std::string& text, TObject* object)
{
    // The text goes first, because PutObject needs an entry to exist at index.
    Insert(index, text);
    PutObject(index, object);
}

int TStrings::IndexOf(const std::string& text) const
{
    const int count = Count();
    for (int i = 0; i < count; ++i)
        if (Get(i) == text)
            return i;
    return -1;
}

int TStrings::IndexOfObject(const TObject* object) const
{
    const int count = Count();
    for (int i = 0; i < count; ++i)
        if (GetObject(i) == object)
            return i;
    return -1;
}

void TStrings::Assign(const TStrings& source)
{
    // Without this test Clear would empty the source before it is copied.
    if (&source == this)
        return;
    BeginUpdate();
    try
    {
        Clear();
        AddStrings(source);
    }
    catch (...)
    {
        // The count must come down on failure too, or the outermost EndUpdate would never reach
        // zero and SetUpdateState(false) would not be called.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::AddStrings(const TStrings& source)
{
    // The count is read once, so a list added to itself does not chase its own growing end.
    const int count = source.Count();
    for (int i = 0; i < count; ++i)
        AddObject(source.Strings(i), source.Objects(i));
}

std::string TStrings::Text() const
{
    std::string result;
    const int count = Count();
    for (int i = 0; i < count; ++i)
    {
        result += Get(i);
        result += '\n';
    }
    return result;
}

void TStrings::SetText(const std::string& text)
{
    BeginUpdate();
    try
    {
        Clear();
        size_t start = 0;
        while (start < text.size())
        {
            size_t end = text.find_first_of("\r\n", start);
            if (end == std::string::npos)
            {
                Add(text.substr(start));
                break;
            }
            Add(text.substr(start, end - start));
            // CR LF is skipped as a pair: in "a\r\nb" the CR is at 1 and the next line starts at
            // 3. Two line ends in a row, as in "a\n\nb", give an empty entry between them.
            start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
                               ? 2
                               : 1);
        }
    }
    catch (...)
    {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::BeginUpdate()
{
    if (FUpdateCount++ == 0)
        SetUpdateState(true);
}

void TStrings::EndUpdate()
{
    // A surplus EndUpdate is ignored, so the count cannot go below zero and upset the next
    // BeginUpdate.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        SetUpdateState(false);
}

void TStrings::Put(int index, const std::string& text)
{
    // Fetched before Delete, which takes the object pointer away with the entry.
    TObject* object = GetObject(index);
    Delete(index);
    InsertObject(index, text, object);
}

TObject* TStrings::GetObject(int) const
{
    return nullptr;
}

void TStrings::PutObject(int, TObject*) {}

void TStrings::SetUpdateState(bool) {}

// TStringList

namespace
{
// Blocks grow from small (most lists hold a few short texts) to this size; a longer text
// gets a block of its own.
constexpr size_t FirstBlockSize = 256;
constexpr size_t LargestBlockSize = 8 << 20;
// Dropped bytes below this are not worth moving the texts for.
constexpr size_t DroppedBytesKept = 4096;
} // namespace

int TStringList::CompareStrings(std::string_view a, std::string_view b)
{
    // An empty view may have a null data pointer, so memcmp is skipped when nothing is common. For
    // "ab" and "abc" the 2 common bytes are equal, and the shorter length then gives -1.
    const size_t common = std::min(a.size(), b.size());
    // memcmp compares as unsigned char, which is the order wanted.
    const int c = common ? std::memcmp(a.data(), b.data(), common) : 0;
    if (c != 0)
        return c < 0 ? -1 : 1;
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

const char* TStringList::Store(std::string_view text)
{
    // An empty text takes no room: its entry has a null pointer and length 0, which the copying in
    // Drop passes over.
    if (text.empty())
        return nullptr;
    if (text.size() > FFreeLength)
    {
        // Blocks double from 256 to 512 and so on up to 8 MiB, unless the text needs more. A first
        // text of 1000 bytes gets a block of 1000, and the next block then has at least 2000. Room
        // left in the previous block is given up.
        const size_t size = std::max(
            text.size(), std::min(std::max(FLastBlockSize * 2, FirstBlockSize), LargestBlockSize));
        // The text may lie in a block of this list: the new block comes first.
        FBlocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        FFree = FBlocks.back().get();
        FFreeLength = size;
        FLastBlockSize = size;
    }
    char* const stored = FFree;
    std::memcpy(stored, text.data(), text.size());
    FFree += text.size();
    FFreeLength -= text.size();
    FLiveBytes += text.size();
    return stored;
}

void TStringList::Drop(size_t length)
{
    // The caller must first have removed the entry from FItems or given it its new text, because
    // the compaction below copies the text of each remaining item into a block of exactly
    // FLiveBytes.
    FLiveBytes -= length;
    FDroppedBytes += length;
    // Both limits must be passed: 5000 dropped bytes are left alone beside 6000 live ones, but
    // beside 4000 live ones they cause a move.
    if (FDroppedBytes <= DroppedBytesKept || FDroppedBytes <= FLiveBytes)
        return;
    auto block = std::make_unique_for_overwrite<char[]>(std::max<size_t>(FLiveBytes, 1));
    char* to = block.get();
    for (TItem& item : FItems)
    {
        if (item.Length == 0)
            continue;
        std::memcpy(to, item.Text, item.Length);
        item.Text = to;
        to += item.Length;
    }
    // The old blocks may go only now that the texts are copied out. The new block is full, so the
    // free room is set to none and the next non-empty text opens another block, sized from the
    // live bytes.
    FBlocks.clear();
    FBlocks.push_back(std::move(block));
    FFree = nullptr;
    FFreeLength = 0;
    FLastBlockSize = FLiveBytes;
    FDroppedBytes = 0;
}

bool TStringList::Find(const std::string& text, int& index) const
{
    return FindText(text, index);
}

bool TStringList::FindText(std::string_view text, int& index) const
{
    // Lower bound: with duplicates the first of the equal entries is found.
    int low = 0;
    int high = Count();
    while (low < high)
    {
        const int middle = low + (high - low) / 2;
        if (CompareStrings(TextOf(FItems[static_cast<size_t>(middle)]), text) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    // For "b" in a list of "a" and "c" this is 1 with a false result; for a text after all the
    // others it is Count, which is why the next line checks the range before reading the entry.
    index = low;
    return low < Count() && TextOf(FItems[static_cast<size_t>(low)]) == text;
}

int TStringList::AddObject(std::string&& text, TObject* object)
{
    return AddObject(text.data(), text.size(), object);
}

int TStringList::AddObject(const std::string& text, TObject* object)
{
    return AddObject(text.data(), text.size(), object);
}

int TStringList::AddObject(const char* text, size_t length, TObject* object)
{
    const std::string_view view(text, length);
    if (FSorted)
        return AddSorted(view, object);
    FItems.push_back({Store(view), length, object});
    return Count() - 1;
}

int TStringList::AddSorted(std::string_view text, TObject* object)
{
    // A text after the last one (a list filled in order) needs no search.
    const int last = CompareStrings(FItems.empty() ? std::string_view() : TextOf(FItems.back()), text);
    // An equal last entry qualifies only when duplicates are accepted, since the new one then
    // belongs right behind it. Otherwise the search below must find it and apply FDuplicates.
    if (FItems.empty() || last < 0 || (last == 0 && FDuplicates == TDuplicates::dupAccept))
    {
        FItems.push_back({Store(text), text.size(), object});
        return Count() - 1;
    }
    int index = 0;
    if (FindText(text, index))
    {
        switch (FDuplicates)
        {
        // The object passed in is not stored either; the existing entry keeps its own.
        case TDuplicates::dupIgnore:
            return index;
        case TDuplicates::dupError:
            throw EListError("String list does not allow duplicates");
        case TDuplicates::dupAccept:
            // After the equal ones, so equal texts stay in the order they were added.
            while (index < Count() && TextOf(FItems[static_cast<size_t>(index)]) == text)
                ++index;
            break;
        }
    }
    // Here index is the place FindText gave for an absent text, or the one past the equal entries.
    FItems.insert(FItems.begin() + index, TItem{Store(text), text.size(), object});
    return index;
}

void TStringList::Insert(int index, const std::string& text)
{
    if (FSorted)
        throw EListError("Operation not allowed on sorted string list");
    // Index Count is allowed and appends. The new entry starts with a null object, which
    // InsertObject fills in afterwards.
    CheckIndex(index, Count() + 1);
    FItems.insert(FItems.begin() + index, TItem{Store(text), text.size(), nullptr});
}

void TStringList::Delete(int index)
{
    CheckIndex(index, Count());
    // Read before the erase, because Drop needs the length after the entry is gone.
    const size_t length = FItems[static_cast<size_t>(index)].Length;
    FItems.erase(FItems.begin() + index);
    Drop(length);
}

void TStringList::Clear()
{
    FItems.clear();
    FBlocks.clear();
    FFree = nullptr;
    FFreeLength = 0;
    FLastBlockSize = 0;
    FLiveBytes = 0;
    FDroppedBytes = 0;
}

int TStringList::IndexOf(const std::string& text) const
{
    // The binary search relies on the entries being in CompareStrings order; an unsorted list is
    // scanned from the front.
    if (FSorted)
    {
        int index = 0;
        return Find(text, index) ? index : -1;
    }
    for (size_t i = 0; i < FItems.size(); ++i)
        if (TextOf(FItems[i]) == text)
            return static_cast<int>(i);
    return -1;
}

void TStringList::Exchange(int index1, int index2)
{
    CheckIndex(index1, Count());
    CheckIndex(index2, Count());
    std::swap(FItems[static_cast<size_t>(index1)], FItems[static_cast<size_t>(index2)]);
}

void TStringList::SetSorted(bool value)
{
    // Sorting removes nothing: equal entries already present stay whatever FDuplicates says, as
    // that setting is applied only when adding. Switching the flag off leaves the order as it is.
    if (value && !FSorted)
        Sort();
    FSorted = value;
}

void TStringList::SetCapacity(int capacity)
{
    if (capacity > 0)
        FItems.reserve(static_cast<size_t>(capacity));
}

void TStringList::Sort()
{
    const auto before = [](const TItem& a, const TItem& b)
    { return CompareStrings(TextOf(a), TextOf(b)) < 0; };
    // A list filled in order (a loaded file) needs one pass, not a sort.
    if (std::is_sorted(FItems.begin(), FItems.end(), before))
        return;
    // Only the item records move; the texts stay where they are in the blocks.
    std::stable_sort(FItems.begin(), FItems.end(), before);
}

std::string TStringList::Get(int index) const
{
    CheckIndex(index, Count());
    // The caller gets a copy, which outlives any later compaction of the blocks.
    return std::string(TextOf(FItems[static_cast<size_t>(index)]));
}

void TStringList::Put(int index, const std::string& text)
{
    if (FSorted)
        throw EListError("Operation not allowed on sorted string list");
    CheckIndex(index, Count());
    TItem& item = FItems[static_cast<size_t>(index)];
    // The old length is kept before it is overwritten, and Drop runs last, so that a compaction
    // copies the new text and not the replaced one.
    const size_t length = item.Length;
    item.Text = Store(text);
    item.Length = text.size();
    Drop(length);
}

TObject* TStringList::GetObject(int index) const
{
    CheckIndex(index, Count());
    return FItems[static_cast<size_t>(index)].Object;
}

void TStringList::PutObject(int index, TObject* object)
{
    CheckIndex(index, Count());
    FItems[static_cast<size_t>(index)].Object = object;
}
