// The browser launcher with a fake browser: a script that writes down how it was started
// (its arguments, directory, parent, session, descriptors, signals and environment).

#include "FakeBrowser.h"
#include "KIPDialogs.h"
#include "KIPMessageForm.h"
#include "RunInChild.h"
#include "RunProgramUnit.h"
#include "TButton.h"
#include "TestSupport.h"
#include "WebBrowserUnit.h"

#include "Exception.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// The message box shown while body runs, answered with OK; empty when none came.
std::string BoxTextDuring(const std::function<void()>& body)
{
    // The timer fires only while an event loop runs, so it gets its turn when body opens a modal
    // box and blocks in it. A body that opens none returns without a single tick, and text stays
    // empty.
    std::string text;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll,
                     [&text]
                     {
                         TForm* form = ActiveModalForm();
                         if (!form)
                             return;
                         // A modal form that is not a message box is closed unread. Left open, it
                         // would keep body from returning and hang the test.
                         auto* box = dynamic_cast<TMessageForm*>(form);
                         if (!box)
                         {
                             form->Close();
                             return;
                         }
                         // Caption and text are read before the click, since OK ends the box. The
                         // result looks like "[Error] Not a valid URL: --help"; a null message
                         // adds nothing, and a second box would replace the first one's text.
                         text = "[" + box->GetCaption() + "] " +
                                (box->MessageText ? box->MessageText : "");
                         box->OKButton->Click();
                     });
    poll.start(2);
    body();
    return text;
}

void WriteExecutable(const std::string& name, const std::string& text, mode_t mode = 0755)
{
    WriteFileBytes(name, text);
    // chmod sets the mode exactly, whatever the umask is and whether or not the file was there
    // before.
    chmod(name.c_str(), mode);
}

std::string CurrentDirectory()
{
    char buffer[PATH_MAX];
    // A failing getcwd gives an empty string instead of an error.
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}
} // namespace

// Each test gets a fresh directory tree, a profile location inside it and an environment that
// points the fake browser at its log. Tests write the profile first, then launch, then read the
// log to learn what was started.
class WebBrowser : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        // Runs once per suite, ahead of its first test, because launches that fail show a message
        // box.
        KIPMessageFormInitialization();
        KIPDialogsInitialization();
    }

    void SetUp() override
    {
        // The directories must exist before the files below are written into them. "empty" stays
        // without files, so it can stand in PATH as an absolute entry where no program is found.
        for (const char* directory : {"config", "bin", "browsers", "work", "here", "empty"})
            mkdir(Root.File(directory).c_str(), 0755);
        WriteExecutable(Root.File("browsers/fake"), FakeBrowserScript);
        WriteExecutable(Root.File("bin/fake-browser"), FakeBrowserScript);
        // Written without an execute bit, so starting it fails with EACCES. It also serves as a
        // path that exists but is not a directory, and as the file behind the leaked descriptor.
        WriteFileBytes(Root.File("plain.txt"), "not a program\n");
    }

    // The profile's two values; nullopt leaves the key out.
    void Profile(const std::optional<std::string>& browser,
                 const std::optional<std::string>& directory)
    {
        // The section header is written even when both keys are left out. An empty string differs
        // from nullopt: it writes "DefaultBrowserExe=" with nothing after it.
        std::string text = "[WPURLDEFAULTSETTINGS]\r\n";
        if (browser)
            text += "DefaultBrowserExe=" + *browser + "\r\n";
        if (directory)
            text += "DefaultWorkingDir=" + *directory + "\r\n";
        WriteFileBytes(Root.File("config/user-profile.ini"), text);
    }

    // The same path that FAKE_BROWSER_LOG holds. No setup step creates the file, so its absence
    // after a launch shows that no browser ran.
    std::string Log() const { return Root.File("browser.log"); }

    // Must stay the first member: the initializers below call Root.File, and members are built in
    // declaration order and destroyed in reverse.
    TTemporaryDirectory Root;
    TEnvironmentVariable Config{"XDG_CONFIG_HOME", Root.File("config")};
    TEnvironmentVariable LogVariable{"FAKE_BROWSER_LOG", Root.File("browser.log")};
    TEnvironmentVariable Mark{"FAKE_BROWSER_MARK", "inherited"};
    TEnvironmentVariable Wait{"FAKE_BROWSER_WAIT", std::nullopt};
    // Relative entries, the empty one too, mean the current directory: never searched.
    TEnvironmentVariable Path{"PATH", ":.:here:" + Root.File("empty")};
};

enum class TXdgOpen
{
    OnPath,
    OnlyInCurrentDirectory,
    Absent
};

// One launch: the profile, where a program named xdg-open stands, and the URL.
struct TLaunchCase
{
    // Becomes part of the gtest name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* Name;
    // "<root>" stands for the test's directory; nullptr leaves the key out.
    const char* Browser;
    const char* WorkingDirectory;
    TXdgOpen XdgOpen;
    // Passed to LaunchURL as it stands; "<root>" is not replaced here.
    const char* URL;
    // Started: the program and its directory (both with "<root>"). Otherwise the box's
    // text, or the input/output error's message.
    const char* Program;
    const char* Directory;
    // Without the "[Error] " caption, which the test puts in front before comparing.
    const char* Box;
    const char* InOutError;
};

// gtest finds this by argument lookup and uses it to show a failing parameter by name; otherwise
// it would dump the struct's bytes.
void PrintTo(const TLaunchCase& c, std::ostream* out)
{
    *out << c.Name;
}

class WebBrowserLaunch : public WebBrowser, public ::testing::WithParamInterface<TLaunchCase>
{
  protected:
    std::string Rooted(const char* text) const
    {
        // A null text becomes an empty string, so a null expectation compares equal to "nothing
        // came".
        std::string result = text ? text : "";
        // Replaces every "<root>", six characters each, searching from the start again each time.
        // With the root /tmp/t, "<root>/bin" becomes "/tmp/t/bin". The loop ends because the root
        // path does not itself contain the marker.
        for (std::size_t at; (at = result.find("<root>")) != std::string::npos;)
            result.replace(at, 6, Root.Path());
        return result;
    }
};

TEST_P(WebBrowserLaunch, StartsTheBrowserOrSaysWhyNot)
{
    const TLaunchCase& c = GetParam();
    Profile(c.Browser ? std::optional(Rooted(c.Browser)) : std::nullopt,
            c.WorkingDirectory ? std::optional(Rooted(c.WorkingDirectory)) : std::nullopt);
    // The fallback is looked for under the name xdg-open; the real one is never reached:
    // the test's PATH holds no system directory (the fake sets its own).
    std::optional<TEnvironmentVariable> path;
    if (c.XdgOpen == TXdgOpen::OnPath)
    {
        // With bin on PATH the bare name fake-browser is found as well, which one row of the table
        // relies on.
        WriteExecutable(Root.File("bin/xdg-open"), FakeBrowserScript);
        path.emplace("PATH", ":.:" + Root.File("bin"));
    }
    else
    {
        // This directory becomes the current one below, so the empty and "." entries of PATH would
        // lead to the script if they were searched.
        WriteExecutable(Root.File("here/xdg-open"), FakeBrowserScript);
        path.emplace("PATH", ":.:here:" + Root.File("empty"));
    }
    // Both cases outside PATH share the branch above; this one then takes the script away again.
    if (c.XdgOpen == TXdgOpen::Absent)
        unlink(Root.File("here/xdg-open").c_str());

    TCurrentDirectory here(Root.File("here"));
    // Taken after the change of directory and through getcwd, so both sides of the later
    // comparison are resolved the same way, symbolic links included.
    const std::string before = CurrentDirectory();
    std::string inOutError;
    const std::string box = BoxTextDuring(
        [&]
        {
            // Caught inside the body, so BoxTextDuring still returns and the box can be checked
            // together with the error.
            try
            {
                LaunchURL(c.URL);
            }
            catch (const EInOutError& error)
            {
                inOutError = error.Message();
            }
        });
    EXPECT_EQ(CurrentDirectory(), before) << "the editor's directory stays";

    if (c.Program)
    {
        EXPECT_EQ(box, "");
        EXPECT_EQ(inOutError, "");
        const std::optional<TBrowserRun> run = ReadRun(Log());
        ASSERT_TRUE(run) << "the browser did not start";
        EXPECT_EQ(run->Values.at("program"), Rooted(c.Program));
        EXPECT_EQ(run->Arguments, std::vector<std::string>{c.URL}) << "the URL as one argument";
        EXPECT_EQ(run->Values.at("cwd"), Rooted(c.Directory));
        return;
    }
    // Rows that expect an input/output error leave Box null, and then no box may have appeared
    // either.
    EXPECT_EQ(box, c.Box ? "[Error] " + Rooted(c.Box) : "");
    EXPECT_EQ(inOutError, Rooted(c.InOutError));
    EXPECT_NE(access(Log().c_str(), F_OK), 0) << "nothing was started";
}

// Each row fills Program with Directory, or Box, or InOutError, and leaves the rest null. Without
// a working directory in the profile, the program's own directory is expected. Several failing
// rows keep xdg-open on PATH to show that a configured browser that fails is not replaced by the
// fallback, and the bad URL rows name a browser that works, so the URL alone can cause the
// refusal.
INSTANTIATE_TEST_SUITE_P(
    Table, WebBrowserLaunch,
    ::testing::Values(
        TLaunchCase{"NoProfileXdgOpenOnPath", nullptr, nullptr, TXdgOpen::OnPath,
                    "http://example.org/a b", "<root>/bin/xdg-open", "<root>/bin", nullptr,
                    nullptr},
        TLaunchCase{"NoProfileXdgOpenOnlyInTheCurrentDirectory", nullptr, nullptr,
                    TXdgOpen::OnlyInCurrentDirectory, "http://example.org", nullptr, nullptr,
                    "You don't have a default browser configured.", nullptr},
        TLaunchCase{"NoProfileNoXdgOpen", nullptr, nullptr, TXdgOpen::Absent, "http://example.org",
                    nullptr, nullptr, "You don't have a default browser configured.", nullptr},
        TLaunchCase{"EmptyProfileValuesXdgOpenOnPath", "", "", TXdgOpen::OnPath,
                    "mailto:someone@example.org", "<root>/bin/xdg-open", "<root>/bin", nullptr,
                    nullptr},
        TLaunchCase{"ProfileFullNameWorksInItsOwnDirectory", "<root>/browsers/fake", nullptr,
                    TXdgOpen::OnPath, "http://example.org", "<root>/browsers/fake",
                    "<root>/browsers", nullptr, nullptr},
        TLaunchCase{"ProfileWorkingDirectoryWithATrailingSlash", "<root>/browsers/fake",
                    "<root>/work/", TXdgOpen::Absent, "http://example.org", "<root>/browsers/fake",
                    "<root>/work", nullptr, nullptr},
        TLaunchCase{"ProfileBareNameFoundOnPath", "fake-browser", nullptr, TXdgOpen::OnPath,
                    "http://example.org", "<root>/bin/fake-browser", "<root>/bin", nullptr,
                    nullptr},
        TLaunchCase{"ProfileBareNameOnlyInTheCurrentDirectory", "xdg-open", nullptr,
                    TXdgOpen::OnlyInCurrentDirectory, "http://example.org", nullptr, nullptr,
                    "Browser program doesn't exist: xdg-open", nullptr},
        TLaunchCase{"ProfileRelativeNameCountsAsMissing", "./xdg-open", nullptr,
                    TXdgOpen::OnlyInCurrentDirectory, "http://example.org", nullptr, nullptr,
                    "Browser program doesn't exist: ./xdg-open", nullptr},
        TLaunchCase{"ProfileNamesNoFile", "<root>/browsers/gone", nullptr, TXdgOpen::OnPath,
                    "http://example.org", nullptr, nullptr,
                    "Browser program doesn't exist: <root>/browsers/gone", nullptr},
        TLaunchCase{"ProfileNamesADirectory", "<root>/browsers", nullptr, TXdgOpen::OnPath,
                    "http://example.org", nullptr, nullptr,
                    "Browser program cannot be started: <root>/browsers: Permission denied",
                    nullptr},
        TLaunchCase{"ProfileNamesAFileThatIsNoProgram", "<root>/plain.txt", nullptr,
                    TXdgOpen::OnPath, "http://example.org", nullptr, nullptr,
                    "Browser program cannot be started: <root>/plain.txt: Permission denied",
                    nullptr},
        TLaunchCase{"WorkingDirectoryMissing", "<root>/browsers/fake", "<root>/missing",
                    TXdgOpen::OnPath, "http://example.org", nullptr, nullptr, nullptr,
                    "Cannot change to directory <root>/missing: No such file or directory"},
        TLaunchCase{"WorkingDirectoryIsAFile", "<root>/browsers/fake", "<root>/plain.txt",
                    TXdgOpen::OnPath, "http://example.org", nullptr, nullptr, nullptr,
                    "Cannot change to directory <root>/plain.txt: Not a directory"},
        TLaunchCase{"EmptyURL", "<root>/browsers/fake", nullptr, TXdgOpen::OnPath, "", nullptr,
                    nullptr, "Not a valid URL: ", nullptr},
        TLaunchCase{"URLThatLooksLikeAnOption", "<root>/browsers/fake", nullptr, TXdgOpen::OnPath,
                    "--help", nullptr, nullptr, "Not a valid URL: --help", nullptr},
        TLaunchCase{"URLWithAControlCharacter", "<root>/browsers/fake", nullptr, TXdgOpen::OnPath,
                    "http://example.org/\x1b[2J", nullptr, nullptr,
                    "Not a valid URL: http://example.org/\x1b[2J", nullptr}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(WebBrowser, TheBrowserRunsOnItsOwnWithNothingOfTheEditorButOutputAndEnvironment)
{
    Profile(Root.File("browsers/fake"), std::nullopt);
    // A descriptor a careless library left open across exec, a blocked and an ignored
    // signal: none of them may reach the browser.
    const int leaked = open(Root.File("plain.txt").c_str(), O_RDONLY);
    // Descriptors 0 to 2 are the standard ones; the leak must lie above them to be covered by the
    // descriptor check below.
    ASSERT_GE(leaked, 3);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigset_t oldMask;
    // A blocked mask survives both fork and exec, so the browser would inherit it unless the
    // launcher clears it.
    pthread_sigmask(SIG_BLOCK, &blocked, &oldMask);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction oldAction = {};
    // An ignored signal stays ignored across exec, while a caught one falls back to its default;
    // hence SIG_IGN and not a handler.
    sigaction(SIGUSR2, &ignore, &oldAction);

    const std::string box = BoxTextDuring([] { LaunchURL("http://example.org"); });

    // Signal state and descriptor are put back before the first assertion on the result, since a
    // failing ASSERT leaves the test at once.
    sigaction(SIGUSR2, &oldAction, nullptr);
    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    close(leaked);
    EXPECT_EQ(box, "");
    const std::optional<TBrowserRun> run = ReadRun(Log());
    ASSERT_TRUE(run);
    const auto& v = run->Values;
    EXPECT_NE(v.at("ppid"), std::to_string(getpid())) << "not the editor's child";
    // A process whose session id equals its own pid leads that session, and is therefore detached
    // from the caller's terminal.
    EXPECT_EQ(v.at("session"), v.at("pid")) << "a session of its own";
    EXPECT_EQ(v.at("pgrp"), v.at("pid")) << "a process group of its own";
    EXPECT_NE(v.at("pgrp"), std::to_string(getpgrp()));
    // A hexadecimal mask with one bit per signal, signal n at bit n-1. Where SIGUSR1 is 10,
    // letting it through would show 0000000000000200.
    EXPECT_EQ(v.at("SigBlk"), "0000000000000000");
    EXPECT_EQ(v.at("SigIgn"), "0000000000000000");
    EXPECT_EQ(v.at("mark"), "inherited") << "the editor's environment";
    // Standard input is /dev/null; above standard error only the shell's own script and its
    // copy of standard output.
    bool input = false;
    for (const std::string& descriptor : run->Descriptors)
    {
        // Each entry is a number, a blank and the target, such as "0 /dev/null". Splitting at the
        // first blank keeps a target with blanks in it whole.
        const std::size_t blank = descriptor.find(' ');
        const int fd = std::stoi(descriptor.substr(0, blank));
        const std::string target = descriptor.substr(blank + 1);
        if (fd == 0)
            input = target == "/dev/null";
        // The leaked descriptor would turn up here with plain.txt as its target and fail the
        // comparison.
        if (fd > 2 && target != v.at("stdout"))
        {
            EXPECT_EQ(target, Root.File("browsers/fake")) << "descriptor " << fd << " reached it";
        }
    }
    EXPECT_TRUE(input) << ::testing::PrintToString(run->Descriptors);
    // The intermediate child has been reaped, and the browser is not ours to reap.
    int status = 0;
    // -1 with ECHILD means that no child is left at all. A running child would give 0, and one
    // that ended without being reaped would give its pid.
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(WebBrowser, LaunchReturnsWhileTheBrowserRunsAndItOutlivesTheCaller)
{
    const std::string fifo = Root.File("wait.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Set before the launch, because the browser gets its environment through the child.
    TEnvironmentVariable wait("FAKE_BROWSER_WAIT", fifo);
    Profile(Root.File("browsers/fake"), std::nullopt);

    // The caller is a child of the test: its LaunchURL comes back while the browser waits
    // on the FIFO, and the caller ends at once.
    const int code = RunInChild(TChildUser::Same,
                                []
                                {
                                    LaunchURL("http://x");
                                    return 0;
                                });
    ASSERT_EQ(code, 0);
    const std::optional<TBrowserRun> run = ReadRun(Log());
    ASSERT_TRUE(run);
    const pid_t pid = std::stoi(run->Values.at("pid"));
    // Signal 0 delivers nothing and just asks whether the process exists.
    EXPECT_EQ(kill(pid, 0), 0) << "alive after its caller has ended, waiting on the FIFO";

    // Let it go: open the FIFO for writing once its reader is there.
    int writer = -1;
    // A non-blocking open for writing fails with ENXIO until a reader has the FIFO open, so it is
    // tried up to 1000 times, 5 ms apart, about five seconds. A blocking open would hang for good
    // if the browser were gone.
    for (int i = 0; i < 1000 && writer < 0; ++i)
    {
        writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(writer, 0);
    // Nothing is written: closing the last writer gives the reader end of file, which ends its
    // wait.
    close(writer);
}

TEST_F(WebBrowser, RunProgramAnswersWhyAProgramCouldNotBeStarted)
{
    // The result is an errno value, with 0 for a program that was started, so failures of exec
    // reach the caller as plain numbers.
    EXPECT_EQ(RunProgram(Root.File("missing"), "x"), ENOENT);
    EXPECT_EQ(RunProgram(Root.File("plain.txt"), "x"), EACCES);
    EXPECT_EQ(RunProgram(Root.File("browsers/fake"), "x"), 0);
    EXPECT_TRUE(ReadRun(Log())) << "started";
    // A bad working directory is reported by an exception and not by the result. The program is
    // the one that has just started, so the directory is the sole cause.
    EXPECT_THROW(RunProgram(Root.File("browsers/fake"), "x", Root.File("missing")), EInOutError);
}
