#pragma once
// A titled frame holding one radio button per entry of Items; exactly one (or none) is
// ticked.

#include "TControl.h"

#include <memory>
#include <string>

class TStrings;
struct TRadioGroupImpl;

class TRadioGroup : public TControl
{
public:
    explicit TRadioGroup(TComponent* AOwner);
    ~TRadioGroup() override;
    static const class TClassInfo& ClassInfo();

    const std::string& GetCaption() const { return FCaption; }
    void SetCaption(const std::string& value);

    TStrings& Items();
    // The ticked entry, -1 for none.
    int GetItemIndex() const;
    void SetItemIndex(int value);

private:
    friend struct TRadioGroupImpl;
    std::string FCaption;
    std::unique_ptr<TRadioGroupImpl> FGroupImpl;
};
