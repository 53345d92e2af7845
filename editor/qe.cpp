// The main program: start the runtime, make the designed forms known and register them for
// automatic creation, initialise the units, then create and run the application.

#include "EditorStartup.h"
#include "Runtime.h"
#include "TApplication.h"

#include <exception>

// The build-level signature, kept in the executable.
[[gnu::used]] static const char BuildLevelSignature[] = "@#Tesselwick:1.9.8#@Text Editor";

int main(int argc, char** argv)
{
    RuntimeStartup(argc, argv);
    try
    {
        RegisterEditorForms();
        InitializeEditorUnits();
        auto* application = new TApplication();
        application->CreateMainForm();
        application->Run();
        delete application;
    }
    catch (const std::exception& error)
    {
        ReportStartupError(error.what());
        RunExitProcs();
        RuntimeShutdown();
        return 1;
    }
    RunExitProcs();
    RuntimeShutdown();
    return 0;
}
