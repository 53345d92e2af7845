#pragma once
// Collections: a component that owns a list of items of one class. An item joins its
// collection when it is made and leaves it when it is destroyed; the collection reports every
// change to its Update, unless it is inside an update block.

#include "TComponent.h"

#include <functional>
#include <vector>

class TCollection;

class TCollectionItem : public TObject
{
public:
    // Joins the collection (at its end), if one is given.
    explicit TCollectionItem(TCollection* collection);
    // Leaves the collection.
    ~TCollectionItem() override;

    TCollection* GetCollection() const { return FCollection; }
    // The item's place in its collection, or -1 without one.
    int GetIndex() const;

    // Takes the settings of another item; the base takes nothing.
    virtual void Assign(TCollectionItem* source);

protected:
    // Reports a change to the collection: of this item only, or of all items (the others
    // move, say).
    void Changed(bool allItems);

private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
};

// Makes a new item of a collection's item class; the item joins the collection itself.
using TCollectionItemClass = TCollectionItem* (*)(TCollection* collection);

template <class T> TCollectionItem* CollectionItemOf(TCollection* collection)
{
    return new T(collection);
}

class TCollection : public TComponent
{
public:
    explicit TCollection(TComponent* AOwner);
    // Frees every item (without reporting changes).
    ~TCollection() override;
    static const class TClassInfo& ClassInfo();

    TCollectionItemClass GetItemClass() const { return FItemClass; }
    void SetItemClass(TCollectionItemClass itemClass) { FItemClass = itemClass; }

    // Appends a new item of the item class.
    TCollectionItem* Add();
    // Index outside 0..Count-1: EListError.
    TCollectionItem* GetItem(int index) const;
    int Count() const { return static_cast<int>(FItems.size()); }
    // Frees every item.
    void Clear();
    // Swaps two items' places (EListError for an index outside the list).
    void Exchange(int index1, int index2);
    // Clears, then adds one item per item of the source, each assigned from its source item,
    // all in one update block.
    virtual void Assign(TCollection* source);

    // Changes are reported once the last block ends: EndUpdate reports a change of all.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    // Runs change inside an update block, which ends also when change throws.
    void WithinUpdate(const std::function<void()>& change);

    // A change: of one item, or of all items (nullptr). The base does nothing.
    virtual void Update(TCollectionItem* item);

protected:
    // The item is about to leave the collection (it is still in it, and may be in the middle
    // of its destruction: only its identity is to be relied on).
    virtual void ItemRemoving(TCollectionItem* item);

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* item);
    void RemoveItem(TCollectionItem* item);
    void Changed(TCollectionItem* item);

    std::vector<TCollectionItem*> FItems;
    TCollectionItemClass FItemClass = &CollectionItemOf<TCollectionItem>;
    int FUpdateCount = 0;
    bool FDestroying = false;
};
