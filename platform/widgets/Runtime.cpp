/*
 * Sets up and ends the process-wide state that controls rely on: the Qt application, the screen
 * and the font lookup, along with a copy of the command line. Shutdown takes these down in reverse
 * order; it does not run the exit procedures, which wait for their own call.
 */
#include "Runtime.h"

#include "ClassRegistry.h"
#include "TScreen.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

#include <memory>

namespace
{
std::unique_ptr<QApplication> TheQtApplication;
std::vector<std::string> Parameters;
std::vector<TExitProc> ExitProcs;
} // namespace

void RuntimeStartup(int& argc, char** argv)
{
    if (!TheQtApplication)
    {
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
        TheQtApplication = std::make_unique<QApplication>(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    if (!Screen)
        Screen = new TScreen();
    SetResourceFontLookup([](const std::string& face, int points) -> PFont {
        return Screen ? Screen->GetFontFromPointSize(face, points) : nullptr;
    });
    // Read after Qt has taken its own options out of argv, so those do not appear here.
    Parameters.clear();
    for (int i = 0; i < argc; ++i)
        Parameters.emplace_back(argv[i]);
}

void RuntimeShutdown()
{
    SetResourceFontLookup(nullptr);
    delete Screen;
    Screen = nullptr;
    TheQtApplication.reset();
}

int ParamCount()
{
    return Parameters.empty() ? 0 : static_cast<int>(Parameters.size()) - 1;
}

std::string ParamStr(int index)
{
    if (index < 0 || index >= static_cast<int>(Parameters.size()))
        return std::string();
    return Parameters[index];
}

void AddExitProc(TExitProc proc)
{
    ExitProcs.push_back(proc);
}

void RunExitProcs()
{
    while (!ExitProcs.empty())
    {
        TExitProc proc = ExitProcs.back();
        // Taken off before it runs, so a procedure may add another, which then runs next.
        ExitProcs.pop_back();
        proc();
    }
}

void ReportStartupError(const std::string& text)
{
    std::fprintf(stderr, "qe: %s\n", text.c_str());
    if (TheQtApplication)
        QMessageBox::critical(nullptr, QStringLiteral("Error"), QString::fromStdString(text));
}
