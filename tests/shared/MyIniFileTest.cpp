/*
 * Checks how the INI class reads a fixture file, what bytes it saves and when it saves at all.
 * Changes are held in the object and reach the file when it is destroyed, so the tests put it in
 * an inner block and compare the file after that block ends. Files to be written live in temporary
 * directories, and the fixture is copied there first. Failures are covered too: a file that cannot
 * be written and a pass ended by an exception.
 */
#include "Exception.h"
#include "MyIniFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
// QE_SOURCE_DIR must be defined by the build as a string literal, so that the fixtures are found
// from any working directory.
const std::string DataDir = std::string(QE_SOURCE_DIR) + "/tests/shared/data/";

// The editor's writing pass, in its order: known keys written, retired keys deleted.
void WriteEditorSettings(TMyIniFile& ini)
{
    ini.WriteBool("General", "FindCaseSensitive", false);
    ini.WriteString("General", "FindText", "new text");
    ini.WriteString("General", "ReplaceText", "bye2");
    ini.WriteString("General", "LastDirectory", "/tmp/docs");
    ini.WriteBool("General", "WordWrap", true);
    ini.WriteBool("General", "ExitOnF3", true);
    ini.WriteBool("General", "PrintHeader", true);
    ini.WriteInteger("MainForm", "X", 10);
    ini.WriteInteger("MainForm", "Y", 20);
    ini.WriteInteger("MainForm", "Width", 640);
    ini.WriteInteger("MainForm", "Height", 480);
    ini.WriteBool("MainForm", "Maximised", false);
    ini.WriteString("Font", "Face", "DejaVu Sans Mono");
    ini.WriteInteger("Font", "Size", 11);
    ini.DeleteKey("Font", "Bold");
    // The top bit is set, so the value passes through the signed integer interface as -2147483640
    // and is cast back to unsigned when read.
    ini.WriteInteger("Color", "Foreground", static_cast<std::int32_t>(0x80000008u));
    ini.WriteInteger("Color", "Background", 255);
    ini.WriteString("AutoSave", "Type", "Timed");
    ini.WriteInteger("AutoSave", "Minutes", 10);
    ini.WriteInteger("AutoSave", "Changes", 100);
    ini.WriteBool("AutoSave", "RequireManualSave", true);
    ini.WriteBool("General", "WarnLargeFiles", true);
    ini.DeleteKey("General", "ConfirmReplace");
    ini.DeleteKey("General", "FindFromTop");
    ini.DeleteKey("General", "ModalFindReplace");
}
} // namespace

// Section and key names match in any case, but blanks and tabs in them count: " Spaced" is found
// and "Spaced" is not. The empty section name reaches keys that stand before the first header, and
// a value runs from the first "=", so "a=b=c" stays whole.
TEST(TMyIniFile, FixtureReadsAsTheFormatSays)
{
    const TMyIniFile ini(DataDir + "settings.ini");
    EXPECT_EQ(ini.ReadString("", "Orphan", ""), "before any header");
    EXPECT_EQ(ini.ReadString("General", "FindText", ""), "hello world");
    EXPECT_EQ(ini.ReadString("GENERAL", "replacetext", ""), "bye");
    EXPECT_TRUE(ini.ReadBool("General", "WordWrap", false));
    EXPECT_FALSE(ini.ReadBool("General", "ExitOnF3", true));
    // Asked with both defaults, and each comes back, which shows that the file yields no usable
    // truth value for this key.
    EXPECT_TRUE(ini.ReadBool("General", "PrintHeader", true));
    EXPECT_FALSE(ini.ReadBool("General", "PrintHeader", false));
    EXPECT_EQ(ini.ReadString("General", "\tTabbed", ""), "\tvalue");
    EXPECT_EQ(ini.ReadString("General", "Equation", ""), "a=b=c");
    // The key exists without a value, so the result is an empty text and not the default "d".
    EXPECT_EQ(ini.ReadString("General", "JustAKey", "d"), "");
    EXPECT_EQ(ini.ReadInteger("MainForm", "X", 0), 31);
    EXPECT_EQ(ini.ReadInteger("MainForm", "Y", 0), -5);
    EXPECT_EQ(ini.ReadInteger("MainForm", "Width", 7), 7);
    EXPECT_EQ(ini.ReadInteger("MainForm", "Height", 7), 7);
    EXPECT_EQ(ini.ReadString(" Spaced", "k", ""), "1");
    EXPECT_EQ(ini.ReadString("Spaced", "k", "absent"), "absent");
    EXPECT_EQ(ini.ReadString("Font", "Face", ""), "System VIO");
    EXPECT_EQ(static_cast<std::uint32_t>(ini.ReadInteger("Color", "Foreground", 0)), 0x80000008u);
    EXPECT_EQ(ini.ReadString("Color", "Long", "").size(), 250u);
    EXPECT_EQ(ini.ReadString("Unknown", "Kept", ""), "\xC3\xA4 stays");
    EXPECT_EQ(ini.ReadString("AfterCtrlZ", "Lost", "absent"), "absent");
}

// Sections and keys that the pass does not touch, such as "Kept", must survive it. The second pass
// starts from the saved file and must reproduce it exactly, so repeated saving does not let the
// file grow or drift.
TEST(TMyIniFile, WritingPassSavesTheExpectedBytesAndReadsBack)
{
    TTemporaryDirectory dir;
    const std::string file = dir.File("qe.ini");
    WriteFileBytes(file, ReadFileBytes(DataDir + "settings.ini"));
    {
        TMyIniFile ini(file);
        WriteEditorSettings(ini);
    }
    const std::string saved = ReadFileBytes(file);
    EXPECT_EQ(saved, ReadFileBytes(DataDir + "settings-saved.ini"));

    {
        const TMyIniFile again(file);
        EXPECT_EQ(again.ReadString("General", "FindText", ""), "new text");
        EXPECT_EQ(again.ReadString("General", "ConfirmReplace", "gone"), "gone");
        EXPECT_EQ(again.ReadString("Font", "Bold", "gone"), "gone");
        EXPECT_EQ(static_cast<std::uint32_t>(again.ReadInteger("Color", "Foreground", 0)),
                  0x80000008u);
        EXPECT_EQ(again.ReadString("AutoSave", "Type", ""), "Timed");
        EXPECT_EQ(again.ReadString("Unknown", "Kept", ""), "\xC3\xA4 stays");
    }

    // A second pass over its own output changes no byte.
    {
        TMyIniFile ini(file);
        WriteEditorSettings(ini);
    }
    EXPECT_EQ(ReadFileBytes(file), saved);
}

// Neither reading nor deleting a key that does not exist may alter the file. Comparing bytes is
// strict enough to notice a needless save, since saving also renews line ends and blank lines.
TEST(TMyIniFile, ReadingPassLeavesTheFileUntouched)
{
    TTemporaryDirectory dir;
    const std::string file = dir.File("qe.ini");
    const std::string original = ReadFileBytes(DataDir + "settings.ini");
    WriteFileBytes(file, original);
    {
        TMyIniFile ini(file);
        EXPECT_TRUE(ini.ReadBool("General", "WordWrap", false));
        ini.DeleteKey("General", "NoSuchKey");
    }
    EXPECT_EQ(ReadFileBytes(file), original);
}

// A missing file is no error: reads give their defaults and the first write creates it. The saved
// layout is the header, a blank line, the keys and another blank line, all ending in CR LF.
TEST(TMyIniFile, FirstWritingPassCreatesTheFile)
{
    TTemporaryDirectory dir;
    const std::string file = dir.File("qe.ini");
    {
        TMyIniFile ini(file);
        EXPECT_EQ(ini.ReadString("General", "FindText", "default"), "default");
        ini.WriteBool("General", "WordWrap", true);
    }
    EXPECT_EQ(ReadFileBytes(file), "[General]\r\n\r\nWordWrap=True\r\n\r\n");
}

// The error comes out of the destructor at the end of the try block, because the directory
// "missing" does not exist. The destructor must therefore be allowed to throw; otherwise the
// program would terminate.
TEST(TMyIniFile, DestroyRaisesInOutErrorWhenTheFileCannotBeWritten)
{
    TTemporaryDirectory dir;
    // Without this flag the test would also pass if nothing were thrown.
    bool raised = false;
    try
    {
        TMyIniFile ini(dir.File("missing/qe.ini"));
        ini.WriteString("General", "FindText", "x");
    }
    catch (const EInOutError& e)
    {
        raised = true;
        EXPECT_EQ(e.ErrorCode(), ENOENT);
    }
    EXPECT_TRUE(raised);
}

// While an exception unwinds the stack the destructor must not save, or a half-finished set of
// values would replace the old file. An error thrown from it at that moment would also end the
// program.
TEST(TMyIniFile, PassCutShortByAnExceptionLeavesTheFileAsItWas)
{
    TTemporaryDirectory dir;
    const std::string file = dir.File("qe.ini");
    WriteFileBytes(file, "[General]\nFindText=old\n");
    EXPECT_THROW(
        {
            TMyIniFile ini(file);
            ini.WriteString("General", "FindText", "half-written");
            throw Exception("the pass failed");
        },
        Exception);
    EXPECT_EQ(ReadFileBytes(file), "[General]\nFindText=old\n");

    // An object made while another exception is being handled still saves.
    try
    {
        throw Exception("handled");
    }
    catch (const Exception&)
    {
        // Here the earlier exception is already caught and nothing is unwinding, so the object
        // ends normally and must save. A check for just any active exception would lose this
        // write.
        TMyIniFile ini(file);
        ini.WriteString("General", "FindText", "new");
    }
    EXPECT_EQ(ReadFileBytes(file), "[General]\r\n\r\nFindText=new\r\n\r\n");
}

// The caller owns the object from CreateMe. Deleting it through TIniFile saves only because the
// destructor is virtual.
TEST(TMyIniFile, DestroyingThroughTheBaseClassSaves)
{
    TTemporaryDirectory dir;
    const std::string file = dir.File("qe.ini");
    TIniFile* ini = TMyIniFile::CreateMe(file);
    ini->WriteInteger("Font", "Size", 12);
    delete ini;
    EXPECT_EQ(ReadFileBytes(file), "[Font]\r\n\r\nSize=12\r\n\r\n");
}
