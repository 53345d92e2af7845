#pragma once
// Starting a program that lives on its own: not the caller's child, in a session of its own,
// and told nothing of the caller but its environment, standard output and standard error.

#include <string>
#include <vector>

enum class TStartFailure
{
    None,
    // The system could not make a new process.
    Fork,
    // The working directory could not be entered; nothing was started.
    WorkingDirectory,
    // The program could not be executed.
    Execute
};

struct TStartResult
{
    TStartFailure Failure = TStartFailure::None;
    // The errno value of the failure; 0 when it started.
    int ErrorCode = 0;
};

// Executes program (a full name, never looked up and never through a shell) with argv =
// program, then arguments, in a detached process: an intermediate child starts it and is
// reaped at once, so it outlives the caller and leaves no zombie. It runs in its own session
// with the caller's environment, standard input from /dev/null, no descriptor of the caller
// but standard output and error, default signal handling and an empty signal mask; an
// empty workingDirectory keeps the caller's. Returns once the program runs or has failed to
// start; never waits for it.
TStartResult StartDetachedProcess(const std::string& program,
                                  const std::vector<std::string>& arguments,
                                  const std::string& workingDirectory);
