/*
 * Joins a tab row and a stack of pages under one string list, so that entry, tab and page share an
 * index. Edits to the list pass through TTabbedNotebookImpl to both children, the page first and
 * then the tab. A tab picked by the user switches the page through the tab set's OnChange.
 * Selecting a tab from code fires no such event, so SetPageIndex sets both sides itself.
 */
#include "TTabbedNotebook.h"

#include "ClassRegistry.h"
#include "TItemStrings.h"
#include "TNoteBook.h"
#include "TTabSet.h"

struct TTabbedNotebookImpl : TItemStrings::TView
{
    explicit TTabbedNotebookImpl(TTabbedNotebook& owner) : Owner(owner), Pages(*this) {}

    void ItemInserted(int index, const std::string& text) override
    {
        Owner.FNoteBook->InsertPage(index, text);
        Owner.FTabSet->Tabs().Insert(index, text);
        if (Owner.FTabSet->GetTabIndex() < 0)
            Owner.FTabSet->SetTabIndex(0);
    }
    void ItemDeleted(int index) override
    {
        Owner.FNoteBook->DeletePage(index);
        Owner.FTabSet->Tabs().Delete(index);
        // The tab set deletes silently, so whichever tab it moves to would not reach the notebook;
        // the page the notebook settled on decides instead.
        Owner.FTabSet->SetTabIndex(Owner.FNoteBook->GetPageIndex());
    }
    void ItemChanged(int index, const std::string& text) override
    {
        Owner.FNoteBook->Page(index)->SetCaption(text);
        Owner.FTabSet->Tabs().SetString(index, text);
    }
    void ItemsCleared() override
    {
        // Deleting from the end leaves the indexes of the remaining pages alone.
        while (Owner.FNoteBook->PageCount() > 0)
            Owner.FNoteBook->DeletePage(Owner.FNoteBook->PageCount() - 1);
        Owner.FTabSet->Tabs().Clear();
    }

    TTabbedNotebook& Owner;
    TItemStrings Pages;
};

// The implementation object only stores a reference to its owner, so it can be made before the two
// children exist. Its callbacks use both, so Pages must not be edited until the body has created
// them.
TTabbedNotebook::TTabbedNotebook(TComponent* AOwner)
    : TControl(AOwner), FBookImpl(std::make_unique<TTabbedNotebookImpl>(*this))
{
    SetAcceptsChildren(true);
    SetWindowPos(0, 0, 300, 250);
    FTabSet = new TTabSet(this);
    FTabSet->SetInternalPart(true);
    FTabSet->SetHeight(FTabHeight);
    FTabSet->SetAlign(TAlign::Top);
    FTabSet->SetParent(this);
    FNoteBook = new TNoteBook(this);
    FNoteBook->SetInternalPart(true);
    FNoteBook->SetAlign(TAlign::Client);
    FNoteBook->SetParent(this);
    // Attached last, since the handler needs both children.
    FTabSet->OnChange = [this](TObject*) { FNoteBook->SetPageIndex(FTabSet->GetTabIndex()); };
}

TTabbedNotebook::~TTabbedNotebook()
{
    // The handler captures this object; without it, a tab change during the rest of the
    // destruction cannot reach the notebook through it.
    FTabSet->OnChange = nullptr;
}

TStrings& TTabbedNotebook::Pages()
{
    return FBookImpl->Pages;
}

int TTabbedNotebook::PageCount() const
{
    return FNoteBook->PageCount();
}

TPage* TTabbedNotebook::Page(int index) const
{
    return FNoteBook->Page(index);
}

int TTabbedNotebook::GetPageIndex() const
{
    return FNoteBook->GetPageIndex();
}

void TTabbedNotebook::SetPageIndex(int value)
{
    FNoteBook->SetPageIndex(value);
    FTabSet->SetTabIndex(value);
}

void TTabbedNotebook::SetTabHeight(int value)
{
    // A negative height counts as 0. The children are then placed again, because the notebook is
    // aligned to the area beside the tabs.
    FTabHeight = std::max(0, value);
    FTabSet->SetHeight(FTabHeight);
    PlaceChildren();
}

const TClassInfo& TTabbedNotebook::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TTabbedNotebook>("TTabbedNotebook", &TControl::ClassInfo())
            .CustomProperty(
                "Pages",
                [](TComponent* c, const TResourceValue& v, TResourceContext&)
                { StringsFromResource(static_cast<TTabbedNotebook*>(c)->Pages(), v); },
                [](TComponent* c) -> std::optional<TResourceValue>
                { return StringsToResource(static_cast<TTabbedNotebook*>(c)->Pages()); })
            .Property("PageIndex", &TTabbedNotebook::GetPageIndex, &TTabbedNotebook::SetPageIndex)
            .Property("TabHeight", &TTabbedNotebook::GetTabHeight, &TTabbedNotebook::SetTabHeight);
    return info;
}
