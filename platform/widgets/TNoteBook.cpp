/*
 * Shows one of several pages by making it visible and hiding the others. No separate page list is
 * kept: a page's index is its place among the TPage controls in the notebook's child list, so the
 * order of the children is the order of the pages. FPageIndex holds the selected index, and
 * SetPageIndex brings the pages' visibility into line with it.
 */
#include "TNoteBook.h"

#include "ClassRegistry.h"

#include <vector>

TPage::TPage(TComponent* AOwner) : TControl(AOwner)
{
    SetAcceptsChildren(true);
    SetAlign(TAlign::Client);
}

const TClassInfo& TPage::ClassInfo()
{
    static const TClassInfo info = TClassInfo::Describe<TPage>("TPage", &TControl::ClassInfo())
                                       .Property("Caption", &TPage::GetCaption, &TPage::SetCaption);
    return info;
}

TNoteBook::TNoteBook(TComponent* AOwner) : TControl(AOwner)
{
    SetAcceptsChildren(true);
    SetWindowPos(0, 0, 150, 150);
}

int TNoteBook::PageCount() const
{
    int count = 0;
    for (int i = 0; i < ControlCount(); ++i)
        if (dynamic_cast<TPage*>(Controls(i)))
            ++count;
    return count;
}

TPage* TNoteBook::Page(int index) const
{
    int seen = 0;
    // Other controls are skipped: with children page, button, page, index 1 is the third child. A
    // negative index matches nothing and ends in the exception.
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* page = dynamic_cast<TPage*>(Controls(i)))
            if (seen++ == index)
                return page;
    throw EListError("Page index out of bounds (" + std::to_string(index) + ")");
}

TPage* TNoteBook::AddPage(const std::string& caption)
{
    auto* page = new TPage(this);
    page->SetCaption(caption);
    // Decided before the page is attached, so the count excludes it and only the first page starts
    // visible.
    page->SetVisible(PageCount() == 0);
    page->SetParent(this);
    if (FPageIndex < 0)
        FPageIndex = 0;
    return page;
}

void TNoteBook::InsertPage(int index, const std::string& caption)
{
    const int count = PageCount();
    if (index < 0 || index > count)
        throw EListError("Page index out of bounds (" + std::to_string(index) + ")");
    // Pages keep the order of the notebook's controls: the ones after the new page are
    // put back after it.
    std::vector<TPage*> after;
    for (int i = index; i < count; ++i)
        after.push_back(Page(i));
    // Inserting at 1 among three pages detaches pages 1 and 2, adds the new page as 1, and
    // reattaches them as 2 and 3.
    for (TPage* page : after)
        page->SetParent(nullptr);
    AddPage(caption);
    for (TPage* page : after)
        page->SetParent(this);
    // AddPage makes the new page visible when all others were detached, so visibility is set again
    // for all pages.
    SetPageIndex(FPageIndex < 0 ? 0 : FPageIndex);
}

void TNoteBook::DeletePage(int index)
{
    delete Page(index);
    const int count = PageCount();
    // Deleting the last of three pages while it is shown gives min(2, 1), so page 1 is shown next.
    SetPageIndex(count == 0 ? -1 : std::min(FPageIndex, count - 1));
}

void TNoteBook::SetPageIndex(int value)
{
    const int count = PageCount();
    if (value < -1 || value >= count)
        throw EListError("Page index out of bounds (" + std::to_string(value) + ")");
    FPageIndex = value;
    for (int i = 0; i < count; ++i)
        Page(i)->SetVisible(i == value);
}

const TClassInfo& TNoteBook::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TNoteBook>("TNoteBook", &TControl::ClassInfo())
            .Property("PageIndex", &TNoteBook::GetPageIndex, &TNoteBook::SetPageIndex);
    return info;
}
