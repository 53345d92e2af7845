#pragma once
// A row of tabs, one per entry of Tabs.

#include "TControl.h"

#include <memory>

class TStrings;
struct TTabSetImpl;

class TTabSet : public TControl
{
public:
    explicit TTabSet(TComponent* AOwner);
    ~TTabSet() override;
    static const class TClassInfo& ClassInfo();

    TStrings& Tabs();
    // The selected tab, -1 for none.
    int GetTabIndex() const;
    void SetTabIndex(int value);

    // The user selected another tab.
    TNotifyEvent OnChange;

private:
    std::unique_ptr<TTabSetImpl> FTabImpl;
};
