// The header's mouse: clicks, size drags with the inverted line, the size pointer.

#include "HeaderTestSupport.h"

#include <gtest/gtest.h>

namespace
{
TEST(HeaderMouse, Probe)
{
    THeaderFixture f;
    std::vector<std::string> raw;
    f.Header->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y)
    { raw.push_back("down " + std::to_string(x) + "," + std::to_string(y)); };
    f.Header->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int x, int y)
    { raw.push_back("up " + std::to_string(x) + "," + std::to_string(y)); };
    MouseDoubleClick(f.Header, 50, 15);
    for (auto& r : raw) printf("%s\n", r.c_str());
    for (auto& r : f.Events) printf("%s\n", r.c_str());
}
} // namespace
