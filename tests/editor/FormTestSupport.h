#pragma once
// Reading a designed form as its resource lays it out.

#include "TControl.h"

#include <memory>
#include <ostream>
#include <string>

// A control's place and size, from its parent's lower-left corner.
struct TGeometry
{
    int Left;
    int Bottom;
    int Width;
    int Height;
    friend bool operator==(const TGeometry&, const TGeometry&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const TGeometry& g)
{
    return out << g.Left << ", " << g.Bottom << ", " << g.Width << ", " << g.Height;
}

inline TGeometry GeometryOf(const TControl* control)
{
    return {control->GetLeft(), control->GetBottom(), control->GetWidth(), control->GetHeight()};
}

// A form as designed, before the first show scales it to the font. It goes at the end of
// the test, and its translation callback with it, so that no later test meets it.
template <class T> std::unique_ptr<T> FreshForm(const std::string& resourceName)
{
    auto form = std::make_unique<T>(nullptr);
    form->LoadAndCreate(resourceName);
    return form;
}
