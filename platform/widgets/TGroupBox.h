#pragma once
// A titled frame; controls may lie inside it.

#include "TControl.h"

#include <string>

class TGroupBox : public TControl
{
public:
    explicit TGroupBox(TComponent* AOwner);
    static const class TClassInfo& ClassInfo();

    const std::string& GetCaption() const { return FCaption; }
    void SetCaption(const std::string& value);

private:
    std::string FCaption;
};
