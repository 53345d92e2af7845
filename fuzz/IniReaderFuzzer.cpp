// Feeds arbitrary bytes to the settings-file reader, reads every value back in each way,
// checks that an object that indexed its headers first answers alike, and that what it
// writes reads back to the same file.

#include "TAsciiIniFile.h"
#include "TStringList.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
std::string Reload(TMemoryFile& file, const std::string& bytes)
{
    file.SetContent(bytes);
    const TAsciiIniFile ini(file.Name());
    return ini.FileText();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static TMemoryFile file("ini-fuzz");
    const std::string input(reinterpret_cast<const char*>(data), size);
    file.SetContent(input);

    TAsciiIniFile ini(file.Name());
    Check(!ini.Modified(), "loading leaves the object unmodified");

    TStringList sections;
    ini.ReadSections(sections);
    for (int s = 0; s < sections.Count(); ++s)
    {
        const std::string section = sections.Strings(s);
        Check(section.size() <= 255, "section names are short strings");
        TStringList keys;
        ini.ReadSection(section, keys);
        for (int k = 0; k < keys.Count(); ++k)
        {
            const std::string key = keys.Strings(k);
            const std::string value = ini.ReadString(section, key, "\x01");
            Check(key.size() + value.size() <= 255, "an entry came from one line");
            Check(value.empty() || (value.front() != ' ' && value.back() != ' '),
                  "values are trimmed");
            (void)ini.ReadInteger(section, key, 0);
            (void)ini.ReadBool(section, key, false);
        }
    }

    // An object whose headers were indexed before its first real lookup (by many lookups of
    // names not in the file) answers as the one that searched them in order.
    {
        const TAsciiIniFile indexed(file.Name());
        for (int i = 0; i < 40; ++i)
            (void)indexed.ReadString("\x02" + std::to_string(i), "k", "");
        for (int s = sections.Count() - 1; s >= 0; --s)
        {
            const std::string section = sections.Strings(s);
            TStringList keys;
            ini.ReadSection(section, keys);
            for (int k = 0; k < keys.Count(); ++k)
                Check(indexed.ReadString(section, keys.Strings(k), "\x01") ==
                          ini.ReadString(section, keys.Strings(k), "\x01"),
                      "indexed and searched headers give the same values");
        }
        Check(indexed.FileText() == ini.FileText(), "indexed and searched headers save alike");
    }

    // Names, keys and values of an object read from a file written by the object come back
    // the same once the file has been through one save (a key that starts with a header
    // or comment character cannot survive the first one).
    const std::string once = Reload(file, ini.FileText());
    const std::string twice = Reload(file, once);
    Check(twice == once, "a saved file saves to the same bytes");

    ini.WriteString(sections.Count() ? sections.Strings(0) : "S", "Fuzz", input.substr(0, 40));
    ini.DeleteKey("S", "Fuzz");
    (void)ini.FileText();
    return 0;
}
