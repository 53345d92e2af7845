#pragma once
// Reading a designed form as its resource lays it out.

#include "TControl.h"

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

// A form as designed, before the first show scales it to the font. It stays for the rest
// of the run: its translation callback stays registered with it.
template <class T> T* FreshForm(const std::string& resourceName)
{
    auto* form = new T(nullptr);
    form->LoadAndCreate(resourceName);
    return form;
}
