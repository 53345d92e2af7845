#pragma once
// The combination box: an entry field with a list of texts, in three styles. Simple shows
// the list always, below the entry field; drop-down shows it on request; a drop-down list
// cannot be typed in, its text is the selected entry's.

#include "TControl.h"
#include "TStringList.h"

#include <memory>
#include <string>

struct TComboBoxImpl;

enum class TComboBoxStyle
{
    DropDown,
    Simple,
    DropDownList
};

class TComboBox : public TControl
{
public:
    explicit TComboBox(TComponent* AOwner);
    ~TComboBox() override;
    static const class TClassInfo& ClassInfo();

    TStrings& Items();
    bool GetSorted() const;
    void SetSorted(bool value);

    TComboBoxStyle GetStyle() const { return FStyle; }
    void SetStyle(TComboBoxStyle value);
    // Rows of the dropped-down list.
    int GetDropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int value);

    std::string GetText() const;
    // Fires OnChange (also when the text stays the same). In a drop-down list it selects
    // the entry with exactly that text, or none.
    void SetText(const std::string& value);

    // The selected entry, -1 for none; like a list box, setting it fires OnItemFocus
    // before returning once the window exists, else when the window is set up.
    int GetItemIndex() const;
    void SetItemIndex(int value);

    void BeginUpdate();
    void EndUpdate();

    void SetupShow() override;

    // The text changed: typed, chosen from the list, or set from code.
    TNotifyEvent OnChange;
    // An entry became the selected one (by the user, or from code).
    TItemEvent OnItemFocus;
    // The user chose an entry (picked from the dropped-down list, Enter, a double click).
    TItemEvent OnItemSelect;

private:
    friend struct TComboBoxImpl;
    std::unique_ptr<TComboBoxImpl> FComboImpl;
    TComboBoxStyle FStyle = TComboBoxStyle::DropDown;
    int FDropDownCount = 8;
};
