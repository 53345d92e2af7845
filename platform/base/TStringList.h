#pragma once
// String lists: texts with an object pointer each. TStrings is the interface that controls'
// item lists also implement; TStringList is the list held in memory, optionally kept sorted.

#include "TObject.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TStrings : public TObject
{
public:
    TStrings() = default;

    virtual int Count() const = 0;

    // Index outside 0..Count-1: EListError.
    std::string Strings(int index) const { return Get(index); }
    void SetString(int index, const std::string& text) { Put(index, text); }
    TObject* Objects(int index) const { return GetObject(index); }
    void SetObject(int index, TObject* object) { PutObject(index, object); }

    // Both answer the index the text went to.
    virtual int Add(const std::string& text);
    virtual int AddObject(const std::string& text, TObject* object);
    virtual void Insert(int index, const std::string& text) = 0;
    void InsertObject(int index, const std::string& text, TObject* object);
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    // The first entry that equals the text exactly (byte for byte), or -1.
    virtual int IndexOf(const std::string& text) const;
    int IndexOfObject(const TObject* object) const;

    // Replaces the content by the source's texts with their objects (the objects are shared,
    // not copied).
    virtual void Assign(const TStrings& source);
    void AddStrings(const TStrings& source);

    // Every entry followed by a line end (LF).
    std::string Text() const;
    // One entry per line; lines end at CR LF, LF or CR; a line end at the very end adds no
    // empty entry.
    void SetText(const std::string& text);

    // Bracket a run of changes; SetUpdateState hears only the outermost pair.
    void BeginUpdate();
    void EndUpdate();

protected:
    virtual std::string Get(int index) const = 0;
    // Default: replaces the entry, keeping its object.
    virtual void Put(int index, const std::string& text);
    virtual TObject* GetObject(int index) const;
    virtual void PutObject(int index, TObject* object);
    virtual void SetUpdateState(bool updating);

    // "List index out of bounds (i)" unless 0 <= index < limit.
    static void CheckIndex(int index, int limit);

private:
    int FUpdateCount = 0;
};

// What a sorted list does with a text that it already holds.
enum class TDuplicates
{
    dupIgnore, // the text is not added again; Add answers the existing entry's index
    dupAccept, // added after the equal entries already there
    dupError   // EListError
};

class TStringList : public TStrings
{
public:
    TStringList() = default;

    int Count() const override { return static_cast<int>(FItems.size()); }

    int AddObject(const std::string& text, TObject* object) override;
    // The same, for callers that hand the text over (the list keeps a copy either way).
    int AddObject(std::string&& text, TObject* object);
    // The same for length bytes at text, which need not be a std::string.
    int AddObject(const char* text, size_t length, TObject* object);
    // Not allowed on a sorted list (EListError): the place is the order's to choose.
    void Insert(int index, const std::string& text) override;
    void Delete(int index) override;
    void Clear() override;
    int IndexOf(const std::string& text) const override;
    void Exchange(int index1, int index2);

    // Binary search of a sorted list: true when the text is present, with index at its first
    // occurrence; false with index where it would be inserted. Only meaningful when Sorted.
    bool Find(const std::string& text, int& index) const;

    bool GetSorted() const { return FSorted; }
    // Switching it on sorts the entries (stable: equal texts keep their order).
    void SetSorted(bool value);
    TDuplicates GetDuplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates value) { FDuplicates = value; }

    void Sort();
    // Room for that many entries in all, so that filling the list up to there moves none.
    void SetCapacity(int capacity);

    // The order of a sorted list: bytes compared as unsigned, case counts, and a text comes
    // before a longer one that begins with it. Negative, zero or positive.
    static int CompareStrings(std::string_view a, std::string_view b);

protected:
    std::string Get(int index) const override;
    void Put(int index, const std::string& text) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;

private:
    // An entry's text lies in the list's own blocks: adding an entry allocates nothing of
    // its own (a block holds many texts), moving one moves a pointer, and dropping the list
    // frees a few blocks.
    struct TItem
    {
        const char* Text;
        size_t Length;
        TObject* Object;
    };
    static std::string_view TextOf(const TItem& item) { return {item.Text, item.Length}; }
    bool FindText(std::string_view text, int& index) const;
    int AddSorted(std::string_view text, TObject* object);
    // A copy of the text in the blocks.
    const char* Store(std::string_view text);
    // The text of an entry that went or was replaced: its bytes stay in their block until
    // such bytes outweigh the live ones, when the live texts move to one new block.
    void Drop(size_t length);

    std::vector<TItem> FItems;
    std::vector<std::unique_ptr<char[]>> FBlocks;
    // The room left at the end of the last block.
    char* FFree = nullptr;
    size_t FFreeLength = 0;
    size_t FLastBlockSize = 0;
    size_t FLiveBytes = 0;
    size_t FDroppedBytes = 0;
    bool FSorted = false;
    TDuplicates FDuplicates = TDuplicates::dupIgnore;
};
