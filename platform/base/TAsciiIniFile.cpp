#include "TAsciiIniFile.h"

#include "Exception.h"
#include "SafeFileWrite.h"
#include "ScopeExit.h"
#include "TStringList.h"
#include "TextLineReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Names, keys and values are short strings.
constexpr size_t MaxTextLength = TAsciiIniFile::ShortLineLength;
// Sections and entries are numbered in 32 bits, and each takes two bytes of the file at
// least: a larger file is refused as one that cannot be read.
constexpr size_t MaxFileSize = std::numeric_limits<std::uint32_t>::max();
constexpr char CtrlZ = '\x1A';
// A section of at most this many entries is searched in order; a larger one gets a table of
// its keys at its first search.
constexpr std::uint32_t UnindexedEntries = 16;

std::string Short(const std::string& text)
{
    return text.size() > MaxTextLength ? text.substr(0, MaxTextLength) : text;
}

std::uint64_t LoadWord(const char* bytes, size_t length)
{
    std::uint64_t word = 0;
    if (length >= 8)
        std::memcpy(&word, bytes, 8);
    else
        for (size_t i = 0; i < length; ++i)
            word |= std::uint64_t(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return word;
}

// Eight bytes at once with their ASCII capitals made small; every other byte stays.
std::uint64_t FoldedWord(std::uint64_t word)
{
    constexpr std::uint64_t Ones = 0x0101010101010101u;
    constexpr std::uint64_t High = 0x8080808080808080u;
    const std::uint64_t low = word & ~High;
    const std::uint64_t atLeastA = low + Ones * (0x80 - 'A');
    const std::uint64_t pastZ = low + Ones * (0x80 - 'Z' - 1);
    const std::uint64_t capitals = atLeastA & ~pastZ & ~word & High;
    return word | (capitals >> 2);
}

// The hash of a name as the comparison of names sees it.
std::uint32_t FoldedHash(std::string_view name)
{
    constexpr std::uint64_t Multiplier = 0x9E3779B97F4A7C15u;
    std::uint64_t hash = name.size() * Multiplier;
    for (size_t i = 0; i < name.size(); i += 8)
    {
        hash = (hash ^ FoldedWord(LoadWord(name.data() + i, name.size() - i))) * Multiplier;
        hash ^= hash >> 29;
    }
    // Names that differ in one digit must land far apart: the table probes its neighbours.
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDu;
    hash ^= hash >> 33;
    return static_cast<std::uint32_t>(hash);
}

bool SameFoldedName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    if (std::memcmp(a.data(), b.data(), a.size()) == 0)
        return true;
    for (size_t i = 0; i < a.size(); i += 8)
        if (FoldedWord(LoadWord(a.data() + i, a.size() - i)) !=
            FoldedWord(LoadWord(b.data() + i, b.size() - i)))
            return false;
    return true;
}

// Sorts hash << 32 | index values by their hash, keeping the order of equal hashes. One
// pass deals them out by the hash's top byte; each bucket is then small enough to sort by
// its other three bytes in the cache (a pass for each, low byte first): a long index goes
// through memory twice instead of four times.
void SortByHash(std::vector<std::uint64_t>& values)
{
    const size_t count = values.size();
    const auto spare = std::make_unique_for_overwrite<std::uint64_t[]>(count);
    size_t bucketEnds[256] = {};
    for (const std::uint64_t value : values)
        ++bucketEnds[value >> 56];
    size_t places[256];
    size_t sum = 0;
    for (size_t b = 0; b < 256; ++b)
    {
        places[b] = sum;
        sum = bucketEnds[b] += sum;
    }
    for (const std::uint64_t value : values)
        spare[places[value >> 56]++] = value;

    size_t begin = 0;
    for (const size_t end : bucketEnds)
    {
        // Three passes: spare to values, back, and to values again.
        std::uint64_t* from = spare.get() + begin;
        std::uint64_t* to = values.data() + begin;
        const size_t length = end - begin;
        begin = end;
        size_t starts[3][256] = {};
        for (size_t i = 0; i < length; ++i)
            for (int pass = 0; pass < 3; ++pass)
                ++starts[pass][(from[i] >> (32 + 8 * pass)) & 0xFF];
        for (int pass = 0; pass < 3; ++pass)
        {
            size_t start = 0;
            for (size_t& place : starts[pass])
                start += std::exchange(place, start);
            const int shift = 32 + 8 * pass;
            for (size_t i = 0; i < length; ++i)
                to[starts[pass][(from[i] >> shift) & 0xFF]++] = from[i];
            std::swap(from, to);
        }
    }
}

std::string_view TrimBlanks(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::string_view();
    return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

// A line end or Ctrl-Z inside a name or value would change the file's structure when it is
// read again, so they go out as blanks. Text read from the file holds none.
void AppendForOneLine(std::string& out, std::string_view text)
{
    const size_t start = out.size();
    out.append(text);
    for (size_t i = start; i < out.size(); ++i)
        if (out[i] == '\r' || out[i] == '\n' || out[i] == CtrlZ)
            out[i] = ' ';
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

    {
        const TScopeExit closer([fd] { close(fd); });
        FBytes = ReadWholeFile(fd, FileName(), MaxFileSize);
        FText = FBytes.View();
    }
    Parse(lineLimit);
}

void TAsciiIniFile::Parse(size_t lineLimit)
{
    TTextLines lines(FText);
    // A header line is at most one section and any other line at most one entry: room for
    // that many spares the copies of growing, and takes no more than a file of either kind
    // needs. (Lines ended by a CR alone are not counted; their records grow the vectors.)
    size_t headers = !FText.empty() && FText[0] == '[' ? 1 : 0;
    size_t lineCount = 0;
    for (const char* at = FText.data(); (at = static_cast<const char*>(std::memchr(
                                             at, '\n', FText.data() + FText.size() - at)));)
    {
        ++lineCount;
        if (++at < FText.data() + FText.size() && *at == '[')
            ++headers;
    }
    FEntries.reserve(lineCount + 1 - headers);
    FSections.reserve(headers + 1);

    const char* base = FText.data();
    const auto spanOf = [base](std::string_view text)
    { return TSpan{static_cast<std::uint64_t>(text.data() - base), text.size()}; };
    int section = -1;
    std::string_view line;
    while (lines.Next(line))
    {
        if (line.empty())
            continue;
        line = line.substr(0, std::min(lineLimit, MaxSpanLength));
        switch (line[0])
        {
        case '[':
        {
            // Each header starts a section here; those of one name are joined at the end.
            const std::string_view name = line.substr(1, line.find(']', 1) - 1);
            FSections.push_back(TSection{spanOf(name)});
            section = static_cast<int>(FSections.size() - 1);
            continue;
        }
        case '#':
        case '%':
        case ';':
            continue;
        default:
            break;
        }
        const size_t equals = line.find('=');
        const std::string_view key = TrimBlanks(line.substr(0, equals));
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : TrimBlanks(line.substr(equals + 1));
        if (section < 0)
        {
            FSections.push_back(TSection{});
            section = 0;
        }
        // An empty key or value may lie anywhere: only its length counts.
        AddEntry(section, key.empty() ? TSpan{} : spanOf(key),
                 value.empty() ? TSpan{} : spanOf(value));
    }
    JoinAndIndexSections();
}

void TAsciiIniFile::JoinAndIndexSections()
{
    const size_t count = FSections.size();
    std::vector<std::uint64_t>& index = FSectionIndex;
    index.resize(count);
    for (size_t i = 0; i < count; ++i)
        index[i] = std::uint64_t(FoldedHash(Text(FSections[i].Name))) << 32 | i;
    SortByHash(index);

    // Within a run of one hash the sections stand in file order: each joins the first
    // earlier one of its name, so the entries stay in file order too.
    std::vector<char> joined;
    std::vector<std::uint32_t> kept;
    for (size_t run = 0; run < count;)
    {
        size_t end = run + 1;
        while (end < count && index[end] >> 32 == index[run] >> 32)
            ++end;
        kept.assign(1, static_cast<std::uint32_t>(index[run]));
        for (size_t j = run + 1; j < end; ++j)
        {
            const auto later = static_cast<std::uint32_t>(index[j]);
            const std::string_view name = Text(FSections[later].Name);
            const auto first = std::find_if(kept.begin(), kept.end(), [&](std::uint32_t k)
                                            { return SameFoldedName(Text(FSections[k].Name), name); });
            if (first == kept.end())
            {
                kept.push_back(later);
                continue;
            }
            if (joined.empty())
                joined.resize(count, 0);
            joined[later] = 1;
            TSection& target = FSections[*first];
            const TSection& source = FSections[later];
            if (source.First < 0)
                continue;
            if (target.Last >= 0)
                FEntries[static_cast<size_t>(target.Last)].Next = source.First;
            else
                target.First = source.First;
            target.Last = source.Last;
        }
        run = end;
    }
    FCurrentSection = -1;
    if (joined.empty())
        return;

    // The joined sections go; the others move up, keeping their order.
    std::vector<std::uint32_t> moved(count);
    size_t keptCount = 0;
    for (size_t i = 0; i < count; ++i)
    {
        moved[i] = static_cast<std::uint32_t>(keptCount);
        if (!joined[i])
            FSections[keptCount++] = FSections[i];
    }
    FSections.resize(keptCount);
    size_t out = 0;
    for (const std::uint64_t item : index)
    {
        const auto i = static_cast<std::uint32_t>(item);
        if (!joined[i])
            index[out++] = (item >> 32) << 32 | moved[i];
    }
    index.resize(out);
}

std::string_view TAsciiIniFile::Text(TSpan span) const
{
    const std::uint64_t at = span.At;
    if (at & WrittenBit)
        return std::string_view(FWritten.data() + (at & ~WrittenBit), span.Length);
    return std::string_view(FText.data() + at, span.Length);
}

TAsciiIniFile::TSpan TAsciiIniFile::Keep(const std::string& text)
{
    const TSpan span{FWritten.size() | WrittenBit, text.size()};
    FWritten += text;
    return span;
}

int TAsciiIniFile::FindSlot(const TNameTable& table, std::string_view name, std::uint32_t hash,
                            bool sectionNames) const
{
    const std::vector<TSlot>& slots = table.Slots;
    if (slots.empty())
        return -1;
    const size_t mask = slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask)
    {
        const TSlot& slot = slots[i];
        if (slot.Index < 0)
            return -1;
        if (slot.Hash != hash)
            continue;
        const TSpan candidate = sectionNames
                                    ? FSections[static_cast<size_t>(slot.Index)].Name
                                    : FEntries[static_cast<size_t>(slot.Index)].Key;
        if (SameFoldedName(Text(candidate), name))
            return slot.Index;
    }
}

void TAsciiIniFile::Insert(TNameTable& table, std::uint32_t hash, std::int32_t index)
{
    std::vector<TSlot>& slots = table.Slots;
    // Kept at most half full, so that a search ends soon at an empty slot.
    if ((table.Used + 1) * 2 > slots.size())
    {
        std::vector<TSlot> grown(slots.empty() ? 16 : slots.size() * 2);
        const size_t mask = grown.size() - 1;
        for (const TSlot& slot : slots)
        {
            if (slot.Index < 0)
                continue;
            size_t i = slot.Hash & mask;
            while (grown[i].Index >= 0)
                i = (i + 1) & mask;
            grown[i] = slot;
        }
        slots.swap(grown);
    }
    const size_t mask = slots.size() - 1;
    size_t i = hash & mask;
    while (slots[i].Index >= 0)
        i = (i + 1) & mask;
    slots[i] = TSlot{hash, index};
    ++table.Used;
}

int TAsciiIniFile::FindLoadedSection(std::string_view name, std::uint32_t hash) const
{
    const std::uint64_t first = std::uint64_t(hash) << 32;
    for (auto i = std::lower_bound(FSectionIndex.begin(), FSectionIndex.end(), first);
         i != FSectionIndex.end() && *i >> 32 == hash; ++i)
    {
        const auto section = static_cast<std::uint32_t>(*i);
        if (SameFoldedName(Text(FSections[section].Name), name))
            return static_cast<int>(section);
    }
    return -1;
}

int TAsciiIniFile::FindSection(std::string_view name) const
{
    if (FCurrentSection >= 0 &&
        SameFoldedName(Text(FSections[static_cast<size_t>(FCurrentSection)].Name), name))
        return FCurrentSection;
    const std::uint32_t hash = FoldedHash(name);
    int found = FindLoadedSection(name, hash);
    if (found < 0)
        found = FindSlot(FAddedSections, name, hash, true);
    if (found >= 0)
        FCurrentSection = found;
    return found;
}

int TAsciiIniFile::AddSection(TSpan name)
{
    const auto index = static_cast<std::int32_t>(FSections.size());
    FSections.push_back(TSection{name});
    Insert(FAddedSections, FoldedHash(Text(name)), index);
    FCurrentSection = index;
    return index;
}

int TAsciiIniFile::FindOrAddSection(const std::string& name)
{
    const int found = FindSection(name);
    return found >= 0 ? found : AddSection(Keep(name));
}

void TAsciiIniFile::IndexKeys(int section) const
{
    TNameTable& keys = FKeyTables[section];
    keys = TNameTable();
    for (std::int32_t e = FSections[static_cast<size_t>(section)].First; e >= 0;
         e = FEntries[static_cast<size_t>(e)].Next)
    {
        // Only the first of several entries with one key is found.
        const std::string_view key = Text(FEntries[static_cast<size_t>(e)].Key);
        const std::uint32_t hash = FoldedHash(key);
        if (FindSlot(keys, key, hash, false) < 0)
            Insert(keys, hash, e);
    }
}

int TAsciiIniFile::FindEntry(int section, std::string_view key) const
{
    if (!FKeyTables.empty())
    {
        const auto keys = FKeyTables.find(section);
        if (keys != FKeyTables.end())
            return FindSlot(keys->second, key, FoldedHash(key), false);
    }
    // A section found longer than a few entries gets its table.
    std::uint32_t walked = 0;
    for (std::int32_t e = FSections[static_cast<size_t>(section)].First; e >= 0;
         e = FEntries[static_cast<size_t>(e)].Next)
    {
        if (++walked > UnindexedEntries)
        {
            IndexKeys(section);
            return FindSlot(FKeyTables.find(section)->second, key, FoldedHash(key), false);
        }
        if (SameFoldedName(Text(FEntries[static_cast<size_t>(e)].Key), key))
            return e;
    }
    return -1;
}

void TAsciiIniFile::AddEntry(int section, TSpan key, TSpan value)
{
    TSection& target = FSections[static_cast<size_t>(section)];
    const auto index = static_cast<std::int32_t>(FEntries.size());
    FEntries.push_back(TEntry{key, value, -1});
    if (target.Last >= 0)
        FEntries[static_cast<size_t>(target.Last)].Next = index;
    else
        target.First = index;
    target.Last = index;
    const auto keys = FKeyTables.find(section);
    if (keys != FKeyTables.end())
    {
        const std::string_view name = Text(key);
        const std::uint32_t hash = FoldedHash(name);
        if (FindSlot(keys->second, name, hash, false) < 0)
            Insert(keys->second, hash, index);
    }
}

std::string TAsciiIniFile::ReadString(const std::string& section, const std::string& key,
                                      const std::string& defaultValue) const
{
    const int s = FindSection(Short(section));
    if (s < 0)
        return Short(defaultValue);
    const int e = FindEntry(s, Short(key));
    if (e < 0)
        return Short(defaultValue);
    return std::string(Text(FEntries[static_cast<size_t>(e)].Value));
}

void TAsciiIniFile::WriteString(const std::string& section, const std::string& key,
                                const std::string& value)
{
    FModified = true;
    const int s = FindOrAddSection(Short(section));
    const int e = FindEntry(s, Short(key));
    if (e >= 0)
        FEntries[static_cast<size_t>(e)].Value = Keep(Short(value));
    else
    {
        const TSpan keySpan = Keep(Short(key));
        AddEntry(s, keySpan, Keep(Short(value)));
    }
}

void TAsciiIniFile::DeleteKey(const std::string& section, const std::string& key)
{
    const int s = FindSection(Short(section));
    if (s < 0)
        return;
    const int e = FindEntry(s, Short(key));
    if (e < 0)
        return;
    // The chain runs one way: the entry before is found from the start, as the search
    // for the entry did.
    TSection& target = FSections[static_cast<size_t>(s)];
    std::int32_t previous = -1;
    for (std::int32_t p = target.First; p != e; p = FEntries[static_cast<size_t>(p)].Next)
        previous = p;
    const std::int32_t next = FEntries[static_cast<size_t>(e)].Next;
    if (previous >= 0)
        FEntries[static_cast<size_t>(previous)].Next = next;
    else
        target.First = next;
    if (next < 0)
        target.Last = previous;
    // A later entry with the same key is now the first: the table is made again when needed.
    FKeyTables.erase(s);
    FModified = true;
}

void TAsciiIniFile::ReadSections(TStrings& names) const
{
    names.BeginUpdate();
    names.Clear();
    for (const TSection& section : FSections)
        names.Add(std::string(Text(section.Name)));
    names.EndUpdate();
}

void TAsciiIniFile::ReadSection(const std::string& section, TStrings& keys) const
{
    keys.BeginUpdate();
    keys.Clear();
    const int s = FindSection(Short(section));
    if (s >= 0)
        for (std::int32_t e = FSections[static_cast<size_t>(s)].First; e >= 0;
             e = FEntries[static_cast<size_t>(e)].Next)
            keys.Add(std::string(Text(FEntries[static_cast<size_t>(e)].Key)));
    keys.EndUpdate();
}

std::string TAsciiIniFile::FileText() const
{
    std::string text;
    text.reserve(FText.size() + FWritten.size() + FSections.size() * 8 + FEntries.size() * 3);
    const auto append = [&](TSpan span)
    {
        if (span.At & WrittenBit)
            AppendForOneLine(text, Text(span));
        else
            text.append(Text(span));
    };
    for (size_t i = 0; i < FSections.size(); ++i)
    {
        const TSection& section = FSections[i];
        // The empty name goes without a header only in first place: anywhere else its
        // entries would join the section above when the file is read again.
        if (section.Name.Length > 0 || i > 0)
        {
            text += '[';
            append(section.Name);
            text += "]\r\n\r\n";
        }
        for (std::int32_t e = section.First; e >= 0; e = FEntries[static_cast<size_t>(e)].Next)
        {
            const TEntry& entry = FEntries[static_cast<size_t>(e)];
            // A key that begins like a header or a comment (read from a line that began
            // with a blank) would turn its line into one; reading drops the blank again.
            const std::string_view key = Text(entry.Key);
            const char first = key.empty() ? '\0' : key[0];
            if (first == '[' || first == '#' || first == '%' || first == ';')
                text += ' ';
            append(entry.Key);
            text += '=';
            append(entry.Value);
            text += "\r\n";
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
