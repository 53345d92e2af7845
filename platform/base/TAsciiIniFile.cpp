#include "TAsciiIniFile.h"

#include "Exception.h"
#include "SafeFileWrite.h"
#include "ScopeExit.h"
#include "TStringList.h"
#include "TextLineReader.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Names, keys and values are short strings.
constexpr size_t MaxTextLength = TAsciiIniFile::ShortLineLength;
constexpr char CtrlZ = '\x1A';

std::string Short(const std::string& text)
{
    return text.size() > MaxTextLength ? text.substr(0, MaxTextLength) : text;
}

// Names as the comparison of names sees them: ASCII letters in lower case.
std::string Folded(std::string name)
{
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

std::string TrimBlanks(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::string();
    return std::string(text.substr(first, text.find_last_not_of(' ') + 1 - first));
}

// A line end or Ctrl-Z inside a name or value would change the file's structure when it is
// read again, so they go out as blanks.
std::string ForOneLine(const std::string& text)
{
    std::string result = text;
    std::replace_if(
        result.begin(), result.end(),
        [](char c) { return c == '\r' || c == '\n' || c == CtrlZ; }, ' ');
    return result;
}
} // namespace

TAsciiIniFile::TAsciiIniFile(const std::string& fileName, size_t lineLimit) : TIniFile(fileName)
{
    Load(lineLimit);
}

TAsciiIniFile::~TAsciiIniFile() noexcept(false) {}

void TAsciiIniFile::Load(size_t lineLimit)
{
    if (FileName().empty())
        return;
    // Only a regular file holds settings. Anything else is looked at before it is opened
    // (opening a device can have effects of its own) and refused as unreadable.
    struct stat info;
    if (stat(FileName().c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    {
        FReadError = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return;
    }
    // Non-blocking, so that a named pipe put at the name meanwhile cannot hang the open; and
    // a terminal never becomes the program's own.
    const int fd = open(FileName().c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
    {
        // Only a missing file may be made anew; one that exists but cannot be read holds
        // sections that a write would lose.
        if (errno != ENOENT)
            FReadError = errno;
        return;
    }
    if (fstat(fd, &info) != 0)
        FReadError = errno;
    else if (!S_ISREG(info.st_mode))
        FReadError = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    if (FReadError != 0)
    {
        close(fd);
        return;
    }

    const TScopeExit closer([fd] { close(fd); });
    TTextLineReader reader(fd, FileName());
    int section = -1;
    std::string line;
    while (reader.ReadLine(line, lineLimit))
        AddLine(line, section);
}

void TAsciiIniFile::AddLine(std::string_view line, int& section)
{
    if (line.empty())
        return;
    switch (line[0])
    {
    case '[':
        section = FindOrAddSection(std::string(line.substr(1, line.find(']', 1) - 1)));
        return;
    case '#':
    case '%':
    case ';':
        return;
    default:
        break;
    }
    const size_t equals = line.find('=');
    TEntry entry;
    entry.Key = TrimBlanks(line.substr(0, equals));
    if (equals != std::string_view::npos)
        entry.Value = TrimBlanks(line.substr(equals + 1));
    if (section < 0)
        section = FindOrAddSection(std::string());
    AddEntry(FSections[static_cast<size_t>(section)], std::move(entry));
}

int TAsciiIniFile::FindSection(const std::string& name) const
{
    if (FCurrentSection >= 0 &&
        SameName(FSections[static_cast<size_t>(FCurrentSection)].Name, name))
        return FCurrentSection;
    const auto found = FSectionIndex.find(Folded(name));
    if (found == FSectionIndex.end())
        return -1;
    FCurrentSection = found->second;
    return FCurrentSection;
}

int TAsciiIniFile::FindOrAddSection(const std::string& name)
{
    if (FCurrentSection >= 0 &&
        SameName(FSections[static_cast<size_t>(FCurrentSection)].Name, name))
        return FCurrentSection;
    const auto [found, added] =
        FSectionIndex.try_emplace(Folded(name), static_cast<int>(FSections.size()));
    if (added)
        FSections.push_back(TSection{name, {}, {}, false});
    FCurrentSection = found->second;
    return FCurrentSection;
}

int TAsciiIniFile::FindEntry(const TSection& section, const std::string& key)
{
    if (!section.Indexed)
    {
        section.Keys.clear();
        // emplace keeps the first of several entries with one key: that is the one found.
        for (size_t i = 0; i < section.Entries.size(); ++i)
            section.Keys.emplace(Folded(section.Entries[i].Key), i);
        section.Indexed = true;
    }
    const auto found = section.Keys.find(Folded(key));
    return found == section.Keys.end() ? -1 : static_cast<int>(found->second);
}

void TAsciiIniFile::AddEntry(TSection& section, TEntry entry)
{
    if (section.Indexed)
        section.Keys.emplace(Folded(entry.Key), section.Entries.size());
    section.Entries.push_back(std::move(entry));
}

std::string TAsciiIniFile::ReadString(const std::string& section, const std::string& key,
                                      const std::string& defaultValue) const
{
    const int s = FindSection(Short(section));
    if (s < 0)
        return Short(defaultValue);
    const TSection& found = FSections[static_cast<size_t>(s)];
    const int e = FindEntry(found, Short(key));
    if (e < 0)
        return Short(defaultValue);
    return found.Entries[static_cast<size_t>(e)].Value;
}

void TAsciiIniFile::WriteString(const std::string& section, const std::string& key,
                                const std::string& value)
{
    FModified = true;
    TSection& target = FSections[static_cast<size_t>(FindOrAddSection(Short(section)))];
    const int e = FindEntry(target, Short(key));
    if (e >= 0)
        target.Entries[static_cast<size_t>(e)].Value = Short(value);
    else
        AddEntry(target, TEntry{Short(key), Short(value)});
}

void TAsciiIniFile::DeleteKey(const std::string& section, const std::string& key)
{
    const int s = FindSection(Short(section));
    if (s < 0)
        return;
    TSection& target = FSections[static_cast<size_t>(s)];
    const int e = FindEntry(target, Short(key));
    if (e < 0)
        return;
    target.Entries.erase(target.Entries.begin() + e);
    target.Indexed = false;
    FModified = true;
}

void TAsciiIniFile::ReadSections(TStrings& names) const
{
    names.BeginUpdate();
    names.Clear();
    for (const TSection& section : FSections)
        names.Add(section.Name);
    names.EndUpdate();
}

void TAsciiIniFile::ReadSection(const std::string& section, TStrings& keys) const
{
    keys.BeginUpdate();
    keys.Clear();
    const int s = FindSection(Short(section));
    if (s >= 0)
        for (const TEntry& entry : FSections[static_cast<size_t>(s)].Entries)
            keys.Add(entry.Key);
    keys.EndUpdate();
}

std::string TAsciiIniFile::FileText() const
{
    std::string text;
    for (size_t i = 0; i < FSections.size(); ++i)
    {
        const TSection& section = FSections[i];
        // The empty name goes without a header only in first place: anywhere else its
        // entries would join the section above when the file is read again.
        if (!section.Name.empty() || i > 0)
            text += "[" + ForOneLine(section.Name) + "]\r\n\r\n";
        for (const TEntry& entry : section.Entries)
        {
            // A key that begins like a header or a comment (read from a line that began
            // with a blank) would turn its line into one; reading drops the blank again.
            const char first = entry.Key.empty() ? '\0' : entry.Key[0];
            const bool blank = first == '[' || first == '#' || first == '%' || first == ';';
            text +=
                (blank ? " " : "") + ForOneLine(entry.Key) + "=" + ForOneLine(entry.Value) + "\r\n";
        }
        text += "\r\n";
    }
    return text;
}

void TAsciiIniFile::UpdateFile()
{
    if (!FModified || FileName().empty())
        return;
    if (FReadError != 0)
        throw EInOutError::FromErrno("Error reading file", FileName(), FReadError);
    WriteFileSafely(FileName(), FileText());
    FModified = false;
}
