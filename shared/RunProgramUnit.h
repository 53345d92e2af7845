#pragma once
// Starting a program on its own, with a parameter text, as the user's desktop starts one.

#include <string>

// Executes ProgramName (a full name) with Parameters as its one argument, detached from the
// editor (see StartDetachedProcess), in WorkingDirectory when one is given; the editor's
// own current directory never changes. A working directory that cannot be entered raises
// EInOutError and nothing is started. Answers 0 once the program runs, else the errno value
// of why it could not be started.
int RunProgram(const std::string& ProgramName, const std::string& Parameters,
               const std::string& WorkingDirectory = std::string());

// Nothing to set up; kept so that every unit has its initialisation.
void RunProgramUnitInitialization();
