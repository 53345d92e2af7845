// The main window's settings in qe.ini: read once when the window is first shown, written
// once when it closes.

#include "MainFormUnit.h"

#include "KIPFileUtility.h"
#include "KIPFormUtility.h"
#include "KIPStringUtility.h"
#include "KIPUtility.h"
#include "MyIniFile.h"
#include "SysUtils.h"
#include "TScreen.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace
{
// Carries the main window's options between its fields and the sections of qe.ini.
// GetSettingsFilePath picks the directory for both directions, and ReadSettings and WriteSettings
// must agree on section names, key names and value forms. The helper pairs for colours and
// autosave types convert each way and have to stay inverse to each other. Errors in either
// direction are swallowed, so neither start-up nor closing is stopped by a bad file.
const char* const GeneralSection = "General";
const char* const FontSection = "Font";
const char* const ColorSection = "Color";
const char* const AutoSaveSection = "AutoSave";

// Case does not matter, and unknown or empty text counts as no autosave.
std::int32_t AutosaveTypeFromText(const std::string& text)
{
    if (StrEqualIgnoringCase(text, "Timed"))
        return AutosaveTimed;
    if (StrEqualIgnoringCase(text, "Changes"))
        return AutosaveChangesType;
    return AutosaveNone;
}

// The texts must be ones AutosaveTypeFromText knows, or the choice is lost at the next start. A
// value outside the known types is written as "None".
std::string AutosaveTypeText(std::int32_t type)
{
    switch (type)
    {
    case AutosaveTimed:
        return "Timed";
    case AutosaveChangesType:
        return "Changes";
    default:
        return "None";
    }
}

// Colours are stored as signed 32-bit numbers: system colours come out negative.
std::int32_t ColorToInteger(TColor color)
{
    // Going through the unsigned type keeps all 32 bits: 0xFF000001 is stored as -16777215, and
    // IntegerToColor turns it back.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(color));
}

TColor IntegerToColor(std::int32_t value)
{
    return static_cast<TColor>(static_cast<std::uint32_t>(value));
}

// Where the Open dialog starts before any file was opened: where a user's files are.
std::string DefaultLastDirectory()
{
    const std::string home = HomeDirectory();
    return home.empty() ? GetBootDriveRoot() : home;
}
} // namespace

std::string GetSettingsFilePath(const std::string& FileName)
{
    // Only the directory of USER_INI is used: "/home/u/cfg/user.ini" leads to qe.ini in
    // /home/u/cfg. If the variable is unset or has no directory part, the user's configuration
    // directory is taken.
    const char* userIni = std::getenv("USER_INI");
    std::string directory = userIni ? ExtractFilePath(userIni) : std::string();
    if (directory.empty())
        directory = GetUserConfigDir();
    return AddTrailingSlash(directory) + FileName;
}

void TMainForm::ReadSettings()
{
    // Every setting starts at its default, so that whatever an error leaves unread keeps it.
    FindCaseSensitive = false;
    FindText.clear();
    ReplaceText.clear();
    LastDirectory = DefaultLastDirectory();
    WordWrap = true;
    SetF3Exits(true);
    TextColor = clWindowText;
    BackgroundColor = clEntryField;
    AutosaveType = AutosaveNone;
    AutosaveMinutes = 10;
    AutosaveChanges = 100;
    RequireManualSave = true;
    WarnLargeFiles = true;

    try
    {
        TMyIniFile ini(GetSettingsFilePath("qe.ini"));

        FindCaseSensitive = ini.ReadBool(GeneralSection, "FindCaseSensitive", false);
        FindText = ini.ReadString(GeneralSection, "FindText", "");
        ReplaceText = ini.ReadString(GeneralSection, "ReplaceText", "");
        LastDirectory = ini.ReadString(GeneralSection, "LastDirectory", DefaultLastDirectory());
        WordWrap = ini.ReadBool(GeneralSection, "WordWrap", true);
        SetF3Exits(ini.ReadBool(GeneralSection, "ExitOnF3", true));
        // The fallback is the field's present value, which MainFormOnCreate set to true; this
        // option is not among the defaults assigned above.
        PrintHeader = ini.ReadBool(GeneralSection, "PrintHeader", PrintHeader);

        LoadFormPlacement(this, &ini);

        // MainFormOnShow chooses EditorFont before calling here, so a missing Face or Size key
        // falls back to that font's own value.
        const PFont fallback = EditorFont ? EditorFont : Screen->DefaultFont();
        const std::string face = ini.ReadString(FontSection, "Face", fallback->GetFaceName());
        const std::int32_t size = ini.ReadInteger(FontSection, "Size", fallback->GetPointSize());
        // A face and size the screen cannot supply lead to the default font, so EditorFont does
        // not end up null here.
        if (PFont font = Screen->GetFontFromPointSize(face, size))
            EditorFont = font->Copy();
        else
            EditorFont = Screen->DefaultFont()->Copy();

        TextColor = IntegerToColor(
            ini.ReadInteger(ColorSection, "Foreground", ColorToInteger(clWindowText)));
        BackgroundColor = IntegerToColor(
            ini.ReadInteger(ColorSection, "Background", ColorToInteger(clEntryField)));

        AutosaveType = AutosaveTypeFromText(ini.ReadString(AutoSaveSection, "Type", "None"));
        AutosaveMinutes = ini.ReadInteger(AutoSaveSection, "Minutes", 10);
        AutosaveChanges = ini.ReadInteger(AutoSaveSection, "Changes", 100);
        RequireManualSave = ini.ReadBool(AutoSaveSection, "RequireManualSave", true);

        // An exception in an earlier read skips all reads after it; values already read stay, and
        // the rest keep their defaults.
        WarnLargeFiles = ini.ReadBool(GeneralSection, "WarnLargeFiles", true);
    }
    catch (...)
    {
        // Settings that cannot be read are not reported: the defaults stand.
    }
}

void TMainForm::WriteSettings()
{
    try
    {
        // The directory is created only if the path is the per-user one; a directory named by
        // USER_INI is left as it is. A failure to create it is ignored here, and the attempt to
        // write goes ahead.
        const std::string fileName = GetSettingsFilePath("qe.ini");
        // The per-user configuration directory may not exist yet on a new account.
        if (fileName == GetUserConfigDir() + "qe.ini")
        {
            std::error_code ignored;
            std::filesystem::create_directories(GetUserConfigDir(), ignored);
        }

        TMyIniFile ini(fileName);

        ini.WriteBool(GeneralSection, "FindCaseSensitive", FindCaseSensitive);
        ini.WriteString(GeneralSection, "FindText", FindText);
        ini.WriteString(GeneralSection, "ReplaceText", ReplaceText);
        ini.WriteString(GeneralSection, "LastDirectory", LastDirectory);
        ini.WriteBool(GeneralSection, "WordWrap", WordWrap);
        ini.WriteBool(GeneralSection, "ExitOnF3", F3Exits);
        ini.WriteBool(GeneralSection, "PrintHeader", PrintHeader);

        SaveFormPlacement(this, &ini);

        // With no editor font yet, the default font's face and size are stored.
        const PFont font = EditorFont ? EditorFont : Screen->DefaultFont();
        ini.WriteString(FontSection, "Face", font->GetFaceName());
        ini.WriteInteger(FontSection, "Size", font->GetPointSize());
        // ReadSettings does not use this key, nor the three deleted at the end, so they are
        // cleared out of existing files.
        ini.DeleteKey(FontSection, "Bold");

        ini.WriteInteger(ColorSection, "Foreground", ColorToInteger(TextColor));
        ini.WriteInteger(ColorSection, "Background", ColorToInteger(BackgroundColor));

        ini.WriteString(AutoSaveSection, "Type", AutosaveTypeText(AutosaveType));
        ini.WriteInteger(AutoSaveSection, "Minutes", AutosaveMinutes);
        ini.WriteInteger(AutoSaveSection, "Changes", AutosaveChanges);
        ini.WriteBool(AutoSaveSection, "RequireManualSave", RequireManualSave);

        ini.WriteBool(GeneralSection, "WarnLargeFiles", WarnLargeFiles);

        ini.DeleteKey(GeneralSection, "ConfirmReplace");
        ini.DeleteKey(GeneralSection, "FindFromTop");
        ini.DeleteKey(GeneralSection, "ModalFindReplace");
    }
    catch (...)
    {
        // Settings that cannot be written are not reported; the close goes on.
    }
}
