#pragma once
// Running a piece of a test in a child process: for limits that must not touch the test
// process, and for permission checks, which the root user would pass regardless.

#include <cerrno>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

enum class TChildUser
{
    Same,
    // Root becomes the user "nobody" (without supplementary groups) before the body runs.
    Unprivileged
};

// The child's exit code: the body's result, 125 when the user could not be changed, 126 when
// the body raised, 128 + n when signal n ended it.
inline int RunInChild(TChildUser user, const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid < 0)
        return 127;
    if (pid == 0)
    {
        if (user == TChildUser::Unprivileged && geteuid() == 0)
        {
            const passwd* nobody = getpwnam("nobody");
            if (!nobody || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
                setuid(nobody->pw_uid) != 0 || geteuid() == 0)
                _exit(125);
        }
        int code = 126;
        try
        {
            code = body();
        }
        catch (...)
        {
        }
        _exit(code);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return 127;
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
