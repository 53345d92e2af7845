/*
 * Keeps a list of texts and the view that shows it in step: each change goes to FList first, and
 * FView is then told the index the list really used. The file also converts string lists to and
 * from resource values, and holds back an item focus event until the control has a handle.
 */
#include "TItemStrings.h"

#include "ClassRegistry.h"
#include "TControl.h"

void StringsFromResource(TStrings& strings, const TResourceValue& value)
{
    if (value.Kind != TResourceValue::TKind::List)
        throw Exception("Expected a list of texts such as ('a' 'b')");
    strings.BeginUpdate();
    try
    {
        strings.Clear();
        for (const std::string& text : value.List)
            strings.Add(text);
    }
    catch (...)
    {
        // Ends the update on the failing path too, so that the calls stay paired; texts added
        // before the failure remain.
        strings.EndUpdate();
        throw;
    }
    strings.EndUpdate();
}

TResourceValue StringsToResource(const TStrings& strings)
{
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(strings.Count()));
    for (int i = 0; i < strings.Count(); ++i)
        texts.push_back(strings.Strings(i));
    return TResourceValue::OfList(std::move(texts));
}

int TItemStrings::AddObject(const std::string& text, TObject* object)
{
    const int before = FList.Count();
    const int index = FList.AddObject(text, object);
    // A sorted list that ignores duplicates answers the entry already there.
    if (FList.Count() != before)
        FView.ItemInserted(index, text);
    return index;
}

void TItemStrings::Insert(int index, const std::string& text)
{
    FList.Insert(index, text);
    FView.ItemInserted(index, text);
}

void TItemStrings::Delete(int index)
{
    FList.Delete(index);
    FView.ItemDeleted(index);
}

void TItemStrings::Clear()
{
    FList.Clear();
    FView.ItemsCleared();
}

int TItemStrings::IndexOf(const std::string& text) const
{
    return FList.IndexOf(text);
}

void TItemStrings::SetSorted(bool value)
{
    if (value == FList.GetSorted())
        return;
    FList.SetSorted(value);
    if (!value)
        return;
    // Sorting may move every entry, so the view is emptied and refilled in the new order.
    // Switching sorting off moves nothing and returns above.
    FView.ItemsCleared();
    for (int i = 0; i < FList.Count(); ++i)
        FView.ItemInserted(i, FList.Strings(i));
}

void TItemStrings::Put(int index, const std::string& text)
{
    if (!FList.GetSorted())
    {
        FList.SetString(index, text);
        FView.ItemChanged(index, text);
        return;
    }
    // The object is fetched before Delete removes its entry. Adding again finds the sorted place:
    // in a, c, e, putting d at index 0 gives c, d, e with d at 1.
    TObject* object = FList.Objects(index);
    Delete(index);
    AddObject(text, object);
}

void TItemFocusRequest::Request(TControl& control, int index, const TItemEvent& onItemFocus)
{
    // Set before the handler runs, so a Flush from inside the handler does not fire again. A
    // negative index cancels a waiting request.
    FPending = index >= 0 && !control.HandleAllocated();
    if (index >= 0 && !FPending && onItemFocus)
        onItemFocus(&control, index);
}

void TItemFocusRequest::Flush(TControl& control, int index, const TItemEvent& onItemFocus)
{
    // Reports the index passed now, not the one first requested; without a handle the request goes
    // on waiting.
    if (FPending)
        Request(control, index, onItemFocus);
}
