/*
 * Keeps object pointers in a vector and checks each index a caller passes before using it, raising
 * EListError for a bad one.
 */
#include "TList.h"

#include "Exception.h"

#include <string>

namespace
{
void CheckListIndex(int index, int limit)
{
    if (index < 0 || index >= limit)
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}
} // namespace

TObject* TList::Items(int index) const
{
    CheckListIndex(index, Count());
    return FItems[static_cast<size_t>(index)];
}

void TList::SetItem(int index, TObject* item)
{
    CheckListIndex(index, Count());
    FItems[static_cast<size_t>(index)] = item;
}

int TList::Add(TObject* item)
{
    FItems.push_back(item);
    return Count() - 1;
}

void TList::Insert(int index, TObject* item)
{
    // One more than Count is the limit, so that inserting at the end is allowed: with 3 entries,
    // index 3 appends and index 4 raises.
    CheckListIndex(index, Count() + 1);
    FItems.insert(FItems.begin() + index, item);
}

void TList::Delete(int index)
{
    CheckListIndex(index, Count());
    // Later entries move down by one, so indexes past this one change.
    FItems.erase(FItems.begin() + index);
}

int TList::Remove(const TObject* item)
{
    const int index = IndexOf(item);
    if (index >= 0)
        Delete(index);
    return index;
}

int TList::IndexOf(const TObject* item) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i] == item)
            return static_cast<int>(i);
    return -1;
}
