#pragma once
// An etched line or frame, lowered into the form or raised from it.

#include "TControl.h"

enum class TBevelShape
{
    Box,
    Frame,
    TopLine,
    BottomLine,
    LeftLine,
    RightLine,
    Spacer
};

enum class TBevelStyle
{
    Lowered,
    Raised
};

class TBevel : public TControl
{
public:
    explicit TBevel(TComponent* AOwner);
    static const class TClassInfo& ClassInfo();

    TBevelShape GetShape() const { return FShape; }
    void SetShape(TBevelShape value);
    TBevelStyle GetStyle() const { return FStyle; }
    void SetStyle(TBevelStyle value);

private:
    TBevelShape FShape = TBevelShape::Box;
    TBevelStyle FStyle = TBevelStyle::Lowered;
};
