#pragma once
// A stack of pages of which one is shown; each page holds controls.

#include "TControl.h"

#include <string>

class TPage : public TControl
{
public:
    explicit TPage(TComponent* AOwner);
    static const class TClassInfo& ClassInfo();

    const std::string& GetCaption() const { return FCaption; }
    void SetCaption(const std::string& value) { FCaption = value; }

private:
    std::string FCaption;
};

class TNoteBook : public TControl
{
public:
    explicit TNoteBook(TComponent* AOwner);
    static const class TClassInfo& ClassInfo();

    int PageCount() const;
    // Index outside 0..PageCount-1: EListError.
    TPage* Page(int index) const;
    // A new last page, owned by the notebook.
    TPage* AddPage(const std::string& caption);
    void InsertPage(int index, const std::string& caption);
    void DeletePage(int index);

    // The page shown, -1 for none.
    int GetPageIndex() const { return FPageIndex; }
    void SetPageIndex(int value);

private:
    int FPageIndex = -1;
};
