// Collections: items join when made and leave when destroyed; changes are reported unless
// an update block is open.

#include "ClassRegistry.h"
#include "Exception.h"
#include "TCollection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Assign goes through SetText, so a copied text is reported like a typed one. An item of another
// class is ignored.
class TNamedItem : public TCollectionItem
{
public:
    explicit TNamedItem(TCollection* collection) : TCollectionItem(collection) {}
    void Assign(TCollectionItem* source) override
    {
        if (auto* other = dynamic_cast<TNamedItem*>(source))
            SetText(other->Text);
    }
    void SetText(const std::string& text)
    {
        Text = text;
        Changed(false);
    }
    std::string Text;
};

// Logs each notice as text, in the order they come. A null item stands for a change of the whole
// collection. The casts are unchecked, so it must hold TNamedItem objects only; SetItemClass makes
// Add create them.
class TRecordingCollection : public TCollection
{
public:
    explicit TRecordingCollection(TComponent* owner) : TCollection(owner)
    {
        SetItemClass(&CollectionItemOf<TNamedItem>);
    }
    void Update(TCollectionItem* item) override
    {
        Log.push_back(item ? "update " + static_cast<TNamedItem*>(item)->Text : "update all");
    }
    void ItemRemoving(TCollectionItem* item) override
    {
        // Reads the index during the notice, so the item must still have its place then.
        Log.push_back("removing " + std::to_string(item->GetIndex()));
    }
    TNamedItem* Item(int i) const { return static_cast<TNamedItem*>(GetItem(i)); }
    std::vector<std::string> Log;
};

TEST(TCollection, ItemsJoinLeaveAndReportChanges)
{
    TComponent owner(nullptr);
    auto* collection = new TRecordingCollection(&owner);
    EXPECT_EQ(collection->GetOwner(), &owner);
    auto* a = static_cast<TNamedItem*>(collection->Add());
    auto* b = new TNamedItem(collection);
    EXPECT_EQ(collection->Count(), 2);
    EXPECT_EQ(a->GetIndex(), 0);
    EXPECT_EQ(b->GetIndex(), 1);
    EXPECT_EQ(b->GetCollection(), collection);
    b->SetText("b");
    // Each of the two joins reports the whole collection; the text change reports its item alone.
    EXPECT_EQ(collection->Log,
              (std::vector<std::string>{"update all", "update all", "update b"}));

    collection->Log.clear();
    delete a;
    EXPECT_EQ(collection->Log, (std::vector<std::string>{"removing 0", "update all"}));
    // b moved up from 1 to 0 when a left.
    EXPECT_EQ(b->GetIndex(), 0);
    EXPECT_THROW(collection->GetItem(1), EListError);
    EXPECT_THROW(collection->GetItem(-1), EListError);

    // An item without a collection has index -1, and changing it must work with nobody to tell.
    TNamedItem loose(nullptr);
    EXPECT_EQ(loose.GetIndex(), -1);
    loose.SetText("nobody hears this");
}

TEST(TCollection, UpdateBlocksReportOnceAtTheirEnd)
{
    TRecordingCollection collection(nullptr);
    collection.BeginUpdate();
    collection.BeginUpdate();
    // The join and the text change would make two notices outside a block. The open count goes 2,
    // 1, 0, and the single notice comes at 0.
    auto* a = static_cast<TNamedItem*>(collection.Add());
    a->SetText("a");
    collection.EndUpdate();
    EXPECT_TRUE(collection.Log.empty()) << "still inside the outer block";
    collection.EndUpdate();
    EXPECT_EQ(collection.Log, std::vector<std::string>{"update all"});
    EXPECT_EQ(collection.UpdateCount(), 0);
}

TEST(TCollection, ClearExchangeAndAssign)
{
    TRecordingCollection source(nullptr);
    for (const char* text : {"x", "y", "z"})
        static_cast<TNamedItem*>(source.Add())->SetText(text);
    // x, y, z becomes z, y, x. With three items the highest index is 2, so 3 throws.
    source.Exchange(0, 2);
    EXPECT_EQ(source.Item(0)->Text, "z");
    EXPECT_EQ(source.Item(2)->Text, "x");
    EXPECT_THROW(source.Exchange(0, 3), EListError);

    TRecordingCollection target(nullptr);
    static_cast<TNamedItem*>(target.Add())->SetText("old");
    target.Log.clear();
    target.Assign(&source);
    ASSERT_EQ(target.Count(), 3);
    EXPECT_EQ(target.Item(0)->Text, "z");
    EXPECT_EQ(target.Item(1)->Text, "y");
    EXPECT_NE(target.Item(0), source.Item(0));
    // The old item leaves at index 0; three joins and three texts then share one notice.
    EXPECT_EQ(target.Log, (std::vector<std::string>{"removing 0", "update all"}))
        << "one change for the whole assignment";

    target.Log.clear();
    target.Clear();
    EXPECT_EQ(target.Count(), 0);
    // Items leave from the last to the first, so the indexes logged run 2, 1, 0.
    EXPECT_EQ(target.Log,
              (std::vector<std::string>{"removing 2", "removing 1", "removing 0", "update all"}));
    target.Log.clear();
    target.Clear();
    EXPECT_TRUE(target.Log.empty()) << "nothing to clear";
    // Clearing the target leaves the source whole, as Assign made items of its own.
    EXPECT_EQ(source.Count(), 3);
}

// Raised by each TCountedItem constructor and lowered by its destructor, so 0 means that none
// leaked.
int ItemsAlive = 0;

class TCountedItem : public TCollectionItem
{
public:
    explicit TCountedItem(TCollection* collection) : TCollectionItem(collection) { ++ItemsAlive; }
    ~TCountedItem() override { --ItemsAlive; }
};

// The log belongs to the test and is held by reference, because it is read after the collection is
// deleted.
class TQuietCheck : public TCollection
{
public:
    explicit TQuietCheck(std::vector<std::string>& log) : TCollection(nullptr), FLog(log)
    {
        SetItemClass(&CollectionItemOf<TCountedItem>);
    }
    void Update(TCollectionItem*) override { FLog.push_back("update"); }
    void ItemRemoving(TCollectionItem*) override { FLog.push_back("removing"); }

private:
    std::vector<std::string>& FLog;
};

TEST(TCollection, DestroyingTheCollectionFreesItsItemsQuietly)
{
    std::vector<std::string> log;
    auto* collection = new TQuietCheck(log);
    collection->Add();
    collection->Add();
    EXPECT_EQ(ItemsAlive, 2);
    // Drops the notices of the two Add calls, so that what is found later can come only from the
    // deletion.
    log.clear();
    delete collection;
    EXPECT_EQ(ItemsAlive, 0);
    EXPECT_TRUE(log.empty()) << "no notices from a collection that is going";
}
} // namespace
