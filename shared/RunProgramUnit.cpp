/*
 * Turns the outcome of a detached start into either an exception or a returned errno value.
 */
#include "RunProgramUnit.h"

#include "DetachedProcess.h"
#include "Exception.h"

int RunProgram(const std::string& ProgramName, const std::string& Parameters,
               const std::string& WorkingDirectory)
{
    // The braces make a one-element list, so "a b" stays a single argument.
    const TStartResult result = StartDetachedProcess(ProgramName, {Parameters}, WorkingDirectory);
    if (result.Failure == TStartFailure::WorkingDirectory)
        throw EInOutError::FromErrno("Cannot change to directory", WorkingDirectory,
                                     result.ErrorCode);
    return result.ErrorCode;
}

void RunProgramUnitInitialization() {}
