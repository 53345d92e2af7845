#pragma once
// The runtime: started first thing in the process, before any form or control exists.

#include <string>
#include <vector>

// Starts the window system connection. argc/argv may be changed (toolkit options removed).
void RuntimeStartup(int& argc, char** argv);
// Ends it; every form must be gone by then.
void RuntimeShutdown();

// Shows an error that escaped the program's start in a message box (and on stderr).
void ReportStartupError(const std::string& text);

// The program's parameters 1..n as the runtime split them.
int ParamCount();
std::string ParamStr(int index);

// Runs the exit procedures, newest first. Called once when the program ends.
using TExitProc = void (*)();
void AddExitProc(TExitProc proc);
void RunExitProcs();
