#pragma once
// The item list of list-like controls (list box, combination box, radio group, tab set,
// notebook pages): a string list with an object per entry, optionally sorted, whose every
// change is passed on to the control's window as it happens.

#include "TStringList.h"
#include "Types.h"

#include <string>

class TControl;

struct TResourceValue;

// A string list as a form resource holds it: a list of texts ('a' 'b' ...).
void StringsFromResource(TStrings& strings, const TResourceValue& value);
TResourceValue StringsToResource(const TStrings& strings);

// An item selected from code: OnItemFocus fires at once when the control's window exists,
// else when the control is set up for showing.
class TItemFocusRequest
{
public:
    void Request(TControl& control, int index, const TItemEvent& onItemFocus);
    // From the control's SetupShow: fires the request still waiting, for the item now
    // selected.
    void Flush(TControl& control, int index, const TItemEvent& onItemFocus);
    void Cancel() { FPending = false; }

private:
    bool FPending = false;
};

class TItemStrings : public TStrings
{
public:
    // What the control does with each change; indexes are those of the list after sorting.
    class TView
    {
    public:
        virtual ~TView() = default;
        virtual void ItemInserted(int index, const std::string& text) = 0;
        virtual void ItemDeleted(int index) = 0;
        virtual void ItemChanged(int index, const std::string& text) = 0;
        virtual void ItemsCleared() = 0;
        // A run of changes begins (true) or ends (false).
        virtual void ItemsUpdating(bool) {}
    };

    explicit TItemStrings(TView& view) : FView(view) {}

    int Count() const override { return FList.Count(); }
    int AddObject(const std::string& text, TObject* object) override;
    void Insert(int index, const std::string& text) override;
    void Delete(int index) override;
    void Clear() override;
    int IndexOf(const std::string& text) const override;

    bool GetSorted() const { return FList.GetSorted(); }
    void SetSorted(bool value);
    TDuplicates GetDuplicates() const { return FList.GetDuplicates(); }
    void SetDuplicates(TDuplicates value) { FList.SetDuplicates(value); }

protected:
    std::string Get(int index) const override { return FList.Strings(index); }
    // Rewriting an entry of a sorted list moves it to its place in the order.
    void Put(int index, const std::string& text) override;
    TObject* GetObject(int index) const override { return FList.Objects(index); }
    void PutObject(int index, TObject* object) override { FList.SetObject(index, object); }
    void SetUpdateState(bool updating) override { FView.ItemsUpdating(updating); }

private:
    TStringList FList;
    TView& FView;
};
