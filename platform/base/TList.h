#pragma once
// A list of object pointers. Entries may be null; the list never owns what it points to.

#include <vector>

class TObject;

class TList
{
public:
    TList() = default;
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    // Index outside 0..Count-1: EListError.
    TObject* Items(int index) const;
    void SetItem(int index, TObject* item);

    int Add(TObject* item);
    void Insert(int index, TObject* item);
    void Delete(int index);
    // Removes the first entry that is the item and answers its index, or -1.
    int Remove(const TObject* item);
    void Clear() { FItems.clear(); }

    // The first entry that is this very object, or -1.
    int IndexOf(const TObject* item) const;

private:
    std::vector<TObject*> FItems;
};
