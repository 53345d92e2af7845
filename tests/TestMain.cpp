// The one test main: no test sees the real user's files or display.

#include "Runtime.h"
#include "TApplication.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const std::string home = MakeTemporaryDirectory("qe-test-home-");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    std::filesystem::create_directories(home + "/.config");
    std::filesystem::create_directories(home + "/.runtime");
    std::filesystem::permissions(home + "/.runtime", std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (home + "/.runtime").c_str(), 1);
    if (chdir(home.c_str()) != 0)
        return 2;
    for (const char* name : {"USER_INI", "LANG", "OSDIR", "ULSPATH", "HELP", "BOOKSHELF",
                             "KIP_OVERRIDE_FONT_NAME", "KIP_OVERRIDE_FONT_SIZE"})
        unsetenv(name);

    RuntimeStartup(argc, argv);
    int result = 0;
    {
        TApplication application;
        result = RUN_ALL_TESTS();
    }
    RuntimeShutdown();

    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
