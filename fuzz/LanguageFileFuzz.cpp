// Feeds arbitrary bytes to the translation-file reader, looks every item up again, and checks
// that the item lines written for what was read read back to the same items.

#include "KIPLanguageUnit.h"
#include "TStringList.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
std::string Value(const TLanguageFile& language, int index)
{
    return static_cast<const TLanguageItem*>(language.Items.Objects(index))->Value;
}

std::string LowerCase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static TMemoryFile file("lng-fuzz");
    file.SetContent(std::string(reinterpret_cast<const char*>(data), size));

    TLanguageFile language(file.Name());
    const TStringList& items = language.Items;
    for (int i = 0; i < items.Count(); ++i)
    {
        const std::string name = items.Strings(i);
        Check(!name.empty() && name[0] != '#', "comments make no items");
        Check(name.size() <= 255 && Value(language, i).size() <= 255,
              "items come from short lines");
        for (char c : name)
            Check(c < 'a' || c > 'z', "names are stored in upper case");
        if (i > 0)
            Check(TStringList::CompareStrings(items.Strings(i - 1), name) <= 0, "items are sorted");
        Check(language.LookupString(LowerCase(name), "\x01") ==
                  Value(language, items.IndexOf(name)),
              "a lookup in other case finds the first item of the name");
    }

    // Names that the writer puts down as they are (no blank, no leading quote) come back
    // with their texts, as long as the line is not cut.
    std::string written;
    std::vector<std::pair<std::string, std::string>> expected;
    for (int i = 0; i < items.Count(); ++i)
    {
        const std::string name = items.Strings(i);
        if (name.find(' ') != std::string::npos || name[0] == '"')
            continue;
        const std::string text = Value(language, i);
        const std::string line = FormatItemLine(name, text, "");
        Check(line.size() <= 255, "item lines are short strings");
        size_t fullLength = name.size() + 4 + text.size();
        for (char c : text)
            fullLength += c == '"' ? 1 : 0;
        if (fullLength > 255)
            continue;
        Check(line.size() == fullLength, "a line that fits is not cut");
        written += line + "\r\n";
        expected.emplace_back(name, text);
    }
    file.SetContent(written);
    const TLanguageFile reread(file.Name());
    Check(reread.Items.Count() == static_cast<int>(expected.size()),
          "every written line is an item");
    for (int i = 0; i < reread.Items.Count(); ++i)
        Check(reread.Items.Strings(i) == expected[static_cast<size_t>(i)].first &&
                  Value(reread, i) == expected[static_cast<size_t>(i)].second,
              "written items read back unchanged");
    return 0;
}
