/*
 * Mirrors a string list as tabs in a QTabBar and reports a change of tab through OnChange. List
 * edits arrive as view callbacks and are applied at the same index, so list and bar positions
 * agree. Insertions, removals and SetTabIndex run with the bar's signals blocked, which leaves
 * OnChange to the user's own selection.
 */
#include "TTabSet.h"

#include "ClassRegistry.h"
#include "QtBridge.h"
#include "TApplication.h"
#include "TItemStrings.h"

#include <QSignalBlocker>
#include <QTabBar>

struct TTabSetImpl : TItemStrings::TView
{
    explicit TTabSetImpl(QTabBar* bar) : Tabs(*this), Bar(bar) {}

    void ItemInserted(int index, const std::string& text) override
    {
        // Qt selects the first tab put into an empty bar and signals it; blocked, filling the list
        // does not fire OnChange.
        const QSignalBlocker blocker(Bar);
        Bar->insertTab(index, ToQtMnemonic(text));
    }
    void ItemDeleted(int index) override
    {
        const QSignalBlocker blocker(Bar);
        Bar->removeTab(index);
    }
    void ItemChanged(int index, const std::string& text) override
    {
        Bar->setTabText(index, ToQtMnemonic(text));
    }
    void ItemsCleared() override
    {
        const QSignalBlocker blocker(Bar);
        // Taken from the end, so no remaining tab changes its index.
        while (Bar->count() > 0)
            Bar->removeTab(Bar->count() - 1);
    }

    TItemStrings Tabs;
    QTabBar* Bar;
};

TTabSet::TTabSet(TComponent* AOwner) : TControl(AOwner, new QTabBar())
{
    auto* bar = static_cast<QTabBar*>(Widget());
    bar->setExpanding(false);
    FTabImpl = std::make_unique<TTabSetImpl>(bar);
    SetWindowPos(0, 0, 185, 21);
    QObject::connect(bar, &QTabBar::currentChanged, bar,
                     [this](int)
                     {
                         // Looked up when the signal comes, so the handler can be assigned or
                         // cleared at any time after construction.
                         if (!OnChange)
                             return;
                         if (Application)
                             Application->SafeCall([this] { OnChange(this); });
                         else
                             OnChange(this);
                     });
}

// TTabSetImpl is complete only here, as its unique_ptr needs for deletion.
TTabSet::~TTabSet() = default;

TStrings& TTabSet::Tabs()
{
    return FTabImpl->Tabs;
}

int TTabSet::GetTabIndex() const
{
    return FTabImpl->Bar->currentIndex();
}

void TTabSet::SetTabIndex(int value)
{
    const QSignalBlocker blocker(FTabImpl->Bar);
    // Qt ignores an index without a tab, -1 included: the selection then stays as it was.
    FTabImpl->Bar->setCurrentIndex(value);
}

const TClassInfo& TTabSet::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TTabSet>("TTabSet", &TControl::ClassInfo())
            .CustomProperty(
                "Tabs",
                [](TComponent* c, const TResourceValue& v, TResourceContext&)
                { StringsFromResource(static_cast<TTabSet*>(c)->Tabs(), v); },
                [](TComponent* c) -> std::optional<TResourceValue>
                { return StringsToResource(static_cast<TTabSet*>(c)->Tabs()); })
            .Property("TabIndex", &TTabSet::GetTabIndex, &TTabSet::SetTabIndex)
            .Event("OnChange", &TTabSet::OnChange);
    return info;
}
