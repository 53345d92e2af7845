// The one test main of the libraries with windows: no test sees the real user's files or
// display.

#include "Runtime.h"
#include "TApplication.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const TTestHome home;
    if (!home.Entered())
        return 2;

    RuntimeStartup(argc, argv);
    int result = 0;
    {
        TApplication application;
        result = RUN_ALL_TESTS();
    }
    RuntimeShutdown();
    return result;
}
