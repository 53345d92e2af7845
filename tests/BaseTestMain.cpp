// The test main of the toolkit-free base: no window system, and no test sees the real user's
// files.

#include "TestSupport.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    const TTestHome home;
    if (!home.Entered())
        return 2;
    return RUN_ALL_TESTS();
}
