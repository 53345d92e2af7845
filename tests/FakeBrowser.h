#pragma once
// A fake web browser for the launcher's tests: a shell script that writes down how it was
// started, and the reading of what it wrote.

#include "TestSupport.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// Records into $FAKE_BROWSER_LOG, then, when $FAKE_BROWSER_WAIT names a FIFO, waits until
// somebody writes to it. The shell's descriptors are listed by a child, so that the
// listing opens none of the shell's own; the shell keeps a copy of its standard output
// while the listing's output is redirected.
inline const char* const FakeBrowserScript = R"SH(#!/bin/sh
PATH=/usr/bin:/bin
stdout=$(readlink /proc/$$/fd/1)
ls -l /proc/$$/fd >"$FAKE_BROWSER_LOG.fds"
stat=$(cat /proc/$$/stat)
stat=${stat##*) }
set -- "$0" "$@"
program=$1
shift
{
    printf 'program=%s\n' "$program"
    printf 'argc=%s\n' "$#"
    for a in "$@"; do printf 'arg=%s\n' "$a"; done
    printf 'cwd=%s\n' "$(pwd -P)"
    printf 'pid=%s\n' "$$"
    echo "$stat" | {
        read state ppid pgrp session rest
        printf 'ppid=%s\npgrp=%s\nsession=%s\n' "$ppid" "$pgrp" "$session"
    }
    sed -n 's/.* \([0-9]*\) -> \(.*\)/fd=\1 \2/p' "$FAKE_BROWSER_LOG.fds"
    grep '^SigBlk\|^SigIgn' /proc/$$/status | tr -d '\t' | sed 's/:/=/'
    printf 'mark=%s\n' "$FAKE_BROWSER_MARK"
    printf 'stdout=%s\n' "$stdout"
} >"$FAKE_BROWSER_LOG.part"
mv "$FAKE_BROWSER_LOG.part" "$FAKE_BROWSER_LOG"
if [ -n "$FAKE_BROWSER_WAIT" ]; then cat "$FAKE_BROWSER_WAIT" >/dev/null; fi
)SH";

// What the fake wrote down: each "key=value" line; arguments and descriptors in order.
struct TBrowserRun
{
    std::map<std::string, std::string> Values;
    std::vector<std::string> Arguments;
    // "number target".
    std::vector<std::string> Descriptors;
};

// Waits (a few seconds at most) for the fake's record.
inline std::optional<TBrowserRun> ReadRun(const std::string& log)
{
    for (int i = 0; i < 1000 && access(log.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (access(log.c_str(), F_OK) != 0)
        return std::nullopt;
    TBrowserRun run;
    const std::string text = ReadFileBytes(log);
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
        {
            const std::string key = line.substr(0, equals);
            if (key == "arg")
                run.Arguments.push_back(line.substr(equals + 1));
            else if (key == "fd")
                run.Descriptors.push_back(line.substr(equals + 1));
            else
                run.Values[key] = line.substr(equals + 1);
        }
        start = end + 1;
    }
    return run;
}
