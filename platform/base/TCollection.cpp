/*
 * Keeps a collection's list and its items' back pointers in step: an item's constructor and
 * destructor call InsertItem and RemoveItem, so creating or deleting an item is what changes the
 * list. Changes pass through Changed, which calls Update at once or, while FUpdateCount is above
 * zero, leaves the report to the outermost EndUpdate.
 */
#include "TCollection.h"

#include "ClassRegistry.h"

#include <algorithm>
#include <string>
#include <utility>

TCollectionItem::TCollectionItem(TCollection* collection)
{
    if (collection)
        collection->InsertItem(this);
}

TCollectionItem::~TCollectionItem()
{
    if (FCollection)
        FCollection->RemoveItem(this);
}

int TCollectionItem::GetIndex() const
{
    if (!FCollection)
        return -1;
    const auto& items = FCollection->FItems;
    const auto found = std::find(items.begin(), items.end(), this);
    return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

void TCollectionItem::Assign(TCollectionItem*) {}

void TCollectionItem::Changed(bool allItems)
{
    if (FCollection)
        FCollection->Changed(allItems ? nullptr : this);
}

TCollection::TCollection(TComponent* AOwner) : TComponent(AOwner) {}

TCollection::~TCollection()
{
    // Set before the items go: RemoveItem then skips ItemRemoving and Changed, whose overrides in
    // derived classes can no longer be reached from this destructor.
    FDestroying = true;
    while (!FItems.empty())
        delete FItems.back();
}

const TClassInfo& TCollection::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TCollection>("TCollection", &ComponentClassInfo());
    return info;
}

TCollectionItem* TCollection::Add()
{
    return FItemClass(this);
}

TCollectionItem* TCollection::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return FItems[static_cast<size_t>(index)];
}

void TCollection::Clear()
{
    if (FItems.empty())
        return;
    BeginUpdate();
    // Each delete takes the item out of FItems through its destructor, which is what ends the
    // loop.
    while (!FItems.empty())
        delete FItems.back();
    EndUpdate();
}

void TCollection::Exchange(int index1, int index2)
{
    // Called only for the bounds checks, so a bad index throws before anything is swapped.
    GetItem(index1);
    GetItem(index2);
    std::swap(FItems[static_cast<size_t>(index1)], FItems[static_cast<size_t>(index2)]);
    Changed(nullptr);
}

void TCollection::Assign(TCollection* source)
{
    // Clear would otherwise delete the very items that are to be copied.
    if (source == this)
        return;
    WithinUpdate(
        [&]
        {
            Clear();
            // Walks a copy of the list, so the loop's iterators stay valid if the source's list
            // changes meanwhile.
            if (source)
                for (TCollectionItem* item : std::vector<TCollectionItem*>(source->FItems))
                    Add()->Assign(item);
        });
}

void TCollection::WithinUpdate(const std::function<void()>& change)
{
    BeginUpdate();
    try
    {
        change();
    }
    catch (...)
    {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCollection::BeginUpdate()
{
    ++FUpdateCount;
}

void TCollection::EndUpdate()
{
    // Blocks nest: in Assign the count goes 1, 2 (inside Clear), 1, 0, and Update runs once, at 0.
    // A call without an open block does nothing.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Update(nullptr);
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::ItemRemoving(TCollectionItem*) {}

void TCollection::InsertItem(TCollectionItem* item)
{
    item->FCollection = this;
    FItems.push_back(item);
    // Runs inside the item's base constructor, so an Update override called from here meets an
    // item whose derived part is not yet built.
    Changed(nullptr);
}

void TCollection::RemoveItem(TCollectionItem* item)
{
    if (!FDestroying)
        ItemRemoving(item);
    std::erase(FItems, item);
    item->FCollection = nullptr;
    if (!FDestroying)
        Changed(nullptr);
}

void TCollection::Changed(TCollectionItem* item)
{
    if (FUpdateCount == 0)
        Update(item);
}
