// The editor's settings file qe.ini: where it lives, what a first run writes, how values read
// back, and the keys that every write removes.

#include "DocumentTestSupport.h"
#include "MainFormFixture.h"

#include "KIPUtility.h"
#include "RunInChild.h"
#include "TFont.h"
#include "TMenuItem.h"
#include "TScreen.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace
{
// Any failure of stat counts as absent, a path component that cannot be searched as much as a
// missing file. A directory at the path counts as present.
bool PathExistsForTest(const std::string& name)
{
    struct stat info;
    return stat(name.c_str(), &info) == 0;
}

// Joins the lines with CRLF, including one after the last, which is the form the settings file is
// compared in. An empty string gives a blank line. The text is copied, so a caller may pass
// c_str() of a temporary built in the same call.
std::string Lines(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text;
}
} // namespace

TEST(GetSettingsFilePath, TakesTheDirectoryOfUserIniElseTheConfigurationDirectory)
{
    struct TCase
    {
        const char* UserIni;
        std::string Expected;
    };
    // Everything up to and including the last slash of USER_INI is the directory:
    // "/etc/profiles/user.ini" gives "/etc/profiles/", and "relative/dir/" is taken whole. Without
    // a slash, as in "user.ini" or an empty value, there is no directory to take and the
    // configuration directory is used, just as when the variable is unset.
    for (const TCase& c : {TCase{nullptr, GetUserConfigDir() + "qe.ini"},
                           TCase{"/etc/profiles/user.ini", "/etc/profiles/qe.ini"},
                           TCase{"user.ini", GetUserConfigDir() + "qe.ini"},
                           TCase{"", GetUserConfigDir() + "qe.ini"},
                           TCase{"/user.ini", "/qe.ini"},
                           TCase{"relative/dir/", "relative/dir/qe.ini"}})
    {
        // A null entry means unset, which is a different case from the empty string. The object
        // lives for one pass of the loop, so it is gone before the next row sets its own value.
        TEnvironmentVariable userIni("USER_INI", c.UserIni ? std::optional<std::string>(c.UserIni)
                                                           : std::nullopt);
        EXPECT_EQ(GetSettingsFilePath("qe.ini"), c.Expected)
            << "USER_INI " << (c.UserIni ? c.UserIni : "unset");
    }
}

TEST(GetSettingsFilePath, TheConfigurationDirectoryFollowsXdgConfigHome)
{
    // A directory in USER_INI would win over the configuration directory, so it has to be unset
    // here.
    TEnvironmentVariable userIni("USER_INI", std::nullopt);
    const TEnvironmentVariable config("XDG_CONFIG_HOME", "/somewhere/config");
    EXPECT_EQ(GetSettingsFilePath("qe.ini"), "/somewhere/config/qe.ini");
}

class Settings : public MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        FSavedFont = Window().EditorFont;
        FSavedBounds = {Window().GetLeft(), Window().GetBottom(), Window().GetWidth(),
                        Window().GetHeight()};
        FUserIni =
            std::make_unique<TEnvironmentVariable>("USER_INI", Directory.Path() + "/user.ini");
    }

    void TearDown() override
    {
        // Back to the settings of a first start, in the window's own place and font.
        std::remove(IniName().c_str());
        rmdir(IniName().c_str());
        // Set by hand because the tests do not show that a read without the key turns it back on:
        // the first-run test never switches it off beforehand.
        Window().PrintHeader = true;
        // Must come after the file is removed and before FUserIni is dropped. Earlier it would
        // read the test's values back, and later it would look for qe.ini outside the temporary
        // directory.
        Window().ReadSettings();
        // The read above also sets the font, falling back to a default one, so the saved font and
        // placement go in after it.
        Window().EditorFont = FSavedFont;
        Window().SetWindowPos(FSavedBounds[0], FSavedBounds[1], FSavedBounds[2], FSavedBounds[3]);
        FUserIni.reset();
        MainFormFixture::TearDown();
        ReactivateMainWindow();
    }

    std::string IniName() const { return Directory.File("qe.ini"); }

    // A window placement and font that every machine writes the same.
    void KnownPlacementAndFont()
    {
        // These numbers reappear in the expected files as X=120, Y=90, Width=400 and Height=300,
        // and the font as Face=Courier and Size=10. Change them together.
        Window().SetWindowPos(120, 90, 400, 300);
        // Lets the window system act on the move before a caller writes the placement out.
        ProcessPendingEvents();
        Window().EditorFont = std::make_shared<TFont>("Courier", "Courier", 10, false, true);
    }

    TTemporaryDirectory Directory;

private:
    PFont FSavedFont;
    std::array<int, 4> FSavedBounds{};
    std::unique_ptr<TEnvironmentVariable> FUserIni;
};

TEST_F(Settings, AFirstRunReadsTheDefaultsAndWritesEveryKey)
{
    // These values differ from the defaults, so the checks below pass only if the read resets
    // them, not because they were already right.
    Window().WordWrap = false;
    Window().SetF3Exits(false);
    Window().WarnLargeFiles = false;
    Window().AutosaveType = AutosaveTimed;
    Window().FindText = "left over";
    // The home directory is the default for LastDirectory and ends up in the written file, so it
    // is fixed for the byte comparison.
    const TEnvironmentVariable home("HOME", "/home/qe-user");

    Window().ReadSettings();

    EXPECT_FALSE(Window().FindCaseSensitive);
    EXPECT_EQ(Window().FindText, "");
    EXPECT_EQ(Window().ReplaceText, "");
    EXPECT_EQ(Window().LastDirectory, "/home/qe-user") << "the user's home directory";
    EXPECT_TRUE(Window().WordWrap);
    EXPECT_TRUE(Window().F3Exits);
    EXPECT_TRUE(Window().OptionsF3ExitMI->GetChecked());
    EXPECT_FALSE(Window().OptionsF3FindAgainMI->GetChecked());
    EXPECT_TRUE(Window().PrintHeader);
    EXPECT_EQ(Window().TextColor, clWindowText);
    EXPECT_EQ(Window().BackgroundColor, clEntryField);
    EXPECT_EQ(Window().AutosaveType, AutosaveNone);
    EXPECT_EQ(Window().AutosaveMinutes, 10);
    EXPECT_EQ(Window().AutosaveChanges, 100);
    EXPECT_TRUE(Window().RequireManualSave);
    EXPECT_TRUE(Window().WarnLargeFiles);
    EXPECT_FALSE(PathExistsForTest(IniName())) << "reading writes nothing";

    KnownPlacementAndFont();
    Window().WriteSettings();

    // Compared byte for byte, so a new key, another order or a changed default needs
    // qe-default.ini changed as well.
    EXPECT_EQ(ReadFileBytes(IniName()),
              ReadFileBytes(std::string(QE_SOURCE_DIR) + "/tests/editor/data/qe-default.ini"));
}

TEST_F(Settings, ValuesReadBackAsWrittenAndTheWindowTakesItsPlacement)
{
    // There is no [Font] section, and "timed" is in lower case on purpose. Minutes=0 and
    // Changes=-5 show that a read does not clamp numbers.
    WriteFileBytes(IniName(), Lines({"[General]", "FindCaseSensitive=True", "FindText=  abc  ",
                                     "ReplaceText=xyz", "LastDirectory=/srv/texts/",
                                     "WordWrap=False", "ExitOnF3=False", "PrintHeader=False",
                                     "WarnLargeFiles=False", "[MainForm]", "X=50", "Y=60",
                                     "Width=500", "Height=350", "[Color]", "Foreground=255",
                                     "Background=-2147483621", "[AutoSave]", "Type=timed",
                                     "Minutes=0", "Changes=-5", "RequireManualSave=False"}));

    Window().ReadSettings();
    ProcessPendingEvents();

    EXPECT_TRUE(Window().FindCaseSensitive);
    EXPECT_EQ(Window().FindText, "abc") << "blanks around a value are gone";
    EXPECT_EQ(Window().ReplaceText, "xyz");
    EXPECT_EQ(Window().LastDirectory, "/srv/texts/");
    EXPECT_FALSE(Window().WordWrap);
    EXPECT_FALSE(Window().F3Exits);
    EXPECT_TRUE(Window().OptionsF3FindAgainMI->GetChecked());
    EXPECT_FALSE(Window().PrintHeader);
    EXPECT_FALSE(Window().WarnLargeFiles);
    EXPECT_EQ(Window().GetLeft(), 50);
    // Y is the window's bottom edge, not its top.
    EXPECT_EQ(Window().GetBottom(), 60);
    EXPECT_EQ(Window().GetWidth(), 500);
    EXPECT_EQ(Window().GetHeight(), 350);
    // The file holds colours as decimal numbers: 255 is 0x0000FF, so the lowest byte is blue.
    EXPECT_EQ(Window().TextColor, 0x0000FFu) << "pure blue";
    EXPECT_EQ(Window().BackgroundColor, clEntryField);
    EXPECT_EQ(Window().AutosaveType, AutosaveTimed);
    EXPECT_EQ(Window().AutosaveMinutes, 0) << "taken as read";
    EXPECT_EQ(Window().AutosaveChanges, -5) << "taken as read";
    EXPECT_FALSE(Window().RequireManualSave);
}

// A write stores the editor's own spelling, not the text that was read: "CHANGES" comes back as
// "Changes", and the unknown "Never" is replaced by "None".
TEST_F(Settings, AutosaveTypeIsReadWithoutCaseAndAnythingElseIsNone)
{
    for (const auto& [text, type, written] :
         {std::tuple<const char*, std::int32_t, const char*>{"CHANGES", AutosaveChangesType,
                                                              "Type=Changes"},
          {"Timed", AutosaveTimed, "Type=Timed"},
          {"Never", AutosaveNone, "Type=None"}})
    {
        WriteFileBytes(IniName(), Lines({"[AutoSave]", (std::string("Type=") + text).c_str()}));
        Window().ReadSettings();
        EXPECT_EQ(Window().AutosaveType, type) << text;
        Window().WriteSettings();
        // The line end is part of the search, so a longer value that merely starts the same way
        // does not match.
        EXPECT_NE(ReadFileBytes(IniName()).find(std::string(written) + "\r\n"), std::string::npos)
            << text;
    }
}

TEST_F(Settings, AFaceTheScreenLacksGivesTheDefaultFontAtItsOwnSize)
{
    // The stored size goes with the missing face: 31 is dropped and not applied to the default
    // font.
    WriteFileBytes(IniName(), Lines({"[Font]", "Face=No Such Face Anywhere", "Size=31"}));
    Window().ReadSettings();
    const PFont defaultFont = Screen->DefaultFont();
    ASSERT_TRUE(Window().EditorFont);
    EXPECT_EQ(Window().EditorFont->GetFaceName(), defaultFont->GetFaceName());
    EXPECT_EQ(Window().EditorFont->GetPointSize(), defaultFont->GetPointSize());
    // Compares the pointers, not the fonts. A shared object would let a change to the editor's
    // font reach the screen's default.
    EXPECT_NE(Window().EditorFont, defaultFont) << "a copy the window may change";

    // The write stores the font in use, so the face that was not found is lost from the file.
    Window().WriteSettings();
    const std::string written = ReadFileBytes(IniName());
    EXPECT_NE(written.find("Face=" + defaultFont->GetFaceName() + "\r\n"), std::string::npos);
    EXPECT_NE(written.find("Size=" + std::to_string(defaultFont->GetPointSize()) + "\r\n"),
              std::string::npos);
}

TEST_F(Settings, AFaceTheScreenHasIsTakenAtTheStoredSize)
{
    // Takes a face from the screen's own list, so no particular font has to be installed. The list
    // must not be empty.
    const PFont some = Screen->Fonts().front();
    WriteFileBytes(IniName(),
                   Lines({"[Font]", ("Face=" + some->GetFaceName()).c_str(), "Size=17"}));
    Window().ReadSettings();
    EXPECT_EQ(Window().EditorFont->GetFaceName(), some->GetFaceName());
    EXPECT_EQ(Window().EditorFont->GetPointSize(), 17);
}

TEST_F(Settings, AWriteRemovesTheRetiredKeysAndKeepsEverythingElseInPlace)
{
    // Four of these keys are retired: ConfirmReplace, FindFromTop, ModalFindReplace and Bold. Own,
    // Custom and Extra are unknown to the editor and must survive.
    WriteFileBytes(IniName(), Lines({"[Mine]", "Own=1", "[General]", "ConfirmReplace=True",
                                     "WordWrap=True", "Custom=kept", "FindFromTop=True",
                                     "ModalFindReplace=False", "[Font]", "Bold=True",
                                     "Face=Courier", "Size=10", "Extra=2"}));
    const TEnvironmentVariable home("HOME", "/home/qe-user");
    Window().ReadSettings();
    KnownPlacementAndFont();
    Window().WriteSettings();

    // Existing sections and keys keep their order, so WordWrap stays ahead of Custom. Missing keys
    // go at the end of their section, and missing sections at the end of the file. Blank lines are
    // set around each header even though the input had none. The system colours appear as signed
    // 32-bit decimals: -2147483640 is 0x80000008.
    EXPECT_EQ(ReadFileBytes(IniName()),
              Lines({"[Mine]", "", "Own=1", "", "[General]", "", "WordWrap=True", "Custom=kept",
                     "FindCaseSensitive=False", "FindText=", "ReplaceText=",
                     "LastDirectory=/home/qe-user", "ExitOnF3=True", "PrintHeader=True", "WarnLargeFiles=True", "", "[Font]",
                     "", "Face=Courier", "Size=10", "Extra=2", "", "[MainForm]", "", "X=120",
                     "Y=90", "Width=400", "Height=300", "Maximised=False", "", "[Color]", "",
                     "Foreground=-2147483640", "Background=-2147483621", "", "[AutoSave]", "",
                     "Type=None", "Minutes=10", "Changes=100", "RequireManualSave=True", ""}));
}

TEST_F(Settings, AnUnreadableFileGivesTheDefaultsAndAnUnwritableOneIsNoError)
{
    // A directory at this path exists but can be neither read as a settings file nor overwritten
    // by one, and this holds for root too.
    ASSERT_EQ(mkdir(IniName().c_str(), 0755), 0) << "a directory where the file should be";
    Window().FindText = "left over";
    Window().WordWrap = false;
    Window().ReadSettings();
    EXPECT_EQ(Window().FindText, "");
    EXPECT_TRUE(Window().WordWrap);
    EXPECT_TRUE(Window().WarnLargeFiles);
    Window().WriteSettings();
    struct stat info;
    ASSERT_EQ(stat(IniName().c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << "left as it was";
}

TEST_F(Settings, AFileThatExistsButCannotBeReadIsNotReplacedAtTheClose)
{
    // Root is needed to give the file away and to switch user, and root itself could read the file
    // whatever its mode.
    const passwd* nobody = getpwnam("nobody");
    if (geteuid() != 0 || !nobody)
        GTEST_SKIP() << "needs root to run the editor as an unprivileged user";
    // The user's own qe.ini, which the user may write but not read, in a directory the user
    // may write: a new file could be renamed over it.
    ASSERT_EQ(chmod(Directory.Path().c_str(), 0777), 0);
    // WordWrap=False is the opposite of the default, so the child can tell from it whether the
    // file was read.
    const std::string old = Lines({"[Mine]", "", "Own=1", "", "[General]", "", "WordWrap=False"});
    WriteFileBytes(IniName(), old);
    ASSERT_EQ(chown(IniName().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(chmod(IniName().c_str(), 0200), 0);

    ReadyForFork();
    // The child works on its own copy of the window, so neither its read nor its write touches the
    // settings in this process. Its return value comes back as the result.
    const int result = RunInChild(TChildUser::Unprivileged,
                                  [&]
                                  {
                                      // Ends a child that hangs after a minute, so the test run
                                      // does not wait for ever.
                                      alarm(60);
                                      Window().ReadSettings();
                                      if (!Window().WordWrap)
                                          return 2;
                                      Window().WriteSettings();
                                      return 0;
                                  });

    ASSERT_EQ(result, 0) << "2: the settings were read after all";
    struct stat info;
    ASSERT_EQ(stat(IniName().c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions. A new file renamed into place
    // would be likely to show a different mode.
    EXPECT_EQ(info.st_mode & 07777, 0200u);
    EXPECT_EQ(ReadFileBytes(IniName()), old) << "the user's sections are all still there";
}

TEST_F(Settings, TheConfigurationDirectoryIsMadeWhenMissing)
{
    // Overrides the fixture's USER_INI, which would otherwise decide the directory. It is
    // destroyed at the end of the test body, before TearDown runs.
    TEnvironmentVariable userIni("USER_INI", std::nullopt);
    // Neither "new" nor "config" exists yet, so the write has to make both levels.
    const std::string config = Directory.Path() + "/new/config";
    const TEnvironmentVariable configHome("XDG_CONFIG_HOME", config);
    Window().WriteSettings();
    EXPECT_FALSE(ReadFileBytes(config + "/qe.ini").empty());
}
