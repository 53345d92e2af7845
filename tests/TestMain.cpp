// The one test main of the libraries with windows: no test sees the real user's files or
// display.

#include "Runtime.h"
#include "TApplication.h"
#include "TestSupport.h"

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
QtMessageHandler ToolkitMessages = nullptr;

// The offscreen platform has no stacking order, pointer grabs or size hints, and says so at each
// call the program makes; every other message of the toolkit passes.
void PassAllButOffscreenNotices(QtMsgType type, const QMessageLogContext& context,
                                const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
        return;
    ToolkitMessages(type, context, message);
}
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const TTestHome home;
    if (!home.Entered())
        return 2;

    ToolkitMessages = qInstallMessageHandler(PassAllButOffscreenNotices);
    RuntimeStartup(argc, argv);
    int result = 0;
    {
        TApplication application;
        result = RUN_ALL_TESTS();
    }
    RuntimeShutdown();
    return result;
}
