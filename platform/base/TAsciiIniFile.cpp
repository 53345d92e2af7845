#include "TAsciiIniFile.h"

#include "AsciiLetters.h"
#include "Exception.h"
#include "SafeFileWrite.h"
#include "ScopeExit.h"
#include "TStringList.h"
#include "TextLineReader.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// The file's headers are searched in order for this many names (a program reads a handful of
// sections); more lookups than that sort them once. A search reads eight bytes a header, a
// sort some ten times that.
constexpr unsigned UnindexedSearches = 16;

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

constexpr std::uint64_t Ones = 0x0101010101010101u;
constexpr std::uint64_t High = 0x8080808080808080u;

// The high bit of the first byte of the word that is c is set, and no bit below it.
std::uint64_t BytesAre(std::uint64_t word, char c)
{
    const std::uint64_t x = word ^ (Ones * static_cast<unsigned char>(c));
    return (x - Ones) & ~x & High;
}

// The hash of a name as the comparison of names sees it, taken eight bytes at a time (the
// last ones padded with zeros) and its length last, so that a header's name is hashed while
// its end is being looked for.
class TFoldedHash
{
public:
    void Add(std::uint64_t word)
    {
        FHash = (FHash ^ LowerCaseLetters(word)) * Multiplier;
        FHash ^= FHash >> 29;
    }
    std::uint32_t Value(size_t length) const
    {
        std::uint64_t hash = (FHash ^ length) * Multiplier;
        // Names that differ in one digit must land far apart: the table probes its neighbours.
        hash ^= hash >> 33;
        hash *= 0xFF51AFD7ED558CCDu;
        hash ^= hash >> 33;
        return static_cast<std::uint32_t>(hash);
    }

private:
    static constexpr std::uint64_t Multiplier = 0x9E3779B97F4A7C15u;
    std::uint64_t FHash = Multiplier;
};

std::uint32_t FoldedHash(std::string_view name)
{
    TFoldedHash hash;
    for (size_t i = 0; i < name.size(); i += 8)
        hash.Add(LoadWord(name.data() + i, name.size() - i));
    return hash.Value(name.size());
}

// The length of a header's name: the bytes up to a "]", a line end or room bytes, whichever
// comes first. Readable bytes (at least room) may be read.
size_t HeaderNameLength(const char* name, size_t room, size_t readable, TFoldedHash* hash)
{
    static_assert(std::endian::native == std::endian::little, "a word's first byte is its lowest");
#if defined(__SSE2__)
    // Most names are shorter than sixteen bytes: one look at sixteen finds their end.
    if (readable >= 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name));
        const auto ends = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(']')),
                                                        _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))),
                                           _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')))));
        const size_t length =
            std::min<size_t>(ends ? static_cast<size_t>(std::countr_zero(ends)) : 16, room);
        if (length < 16 || room == 16)
        {
            if (hash && length > 0)
            {
                const auto low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(bytes));
                hash->Add(length >= 8 ? low : low & ((std::uint64_t(1) << (8 * length)) - 1));
                if (length > 8)
                {
                    const auto high =
                        static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_srli_si128(bytes, 8)));
                    hash->Add(length == 16 ? high
                                           : high & ((std::uint64_t(1) << (8 * (length - 8))) - 1));
                }
            }
            return length;
        }
    }
#endif
    for (size_t length = 0;; length += 8)
    {
        const std::uint64_t word = LoadWord(name + length, readable - length);
        const std::uint64_t ends =
            BytesAre(word, ']') | BytesAre(word, '\r') | BytesAre(word, '\n');
        const size_t take = std::min<size_t>(
            ends ? static_cast<size_t>(std::countr_zero(ends)) / 8 : 8, room - length);
        if (take == 8)
        {
            if (hash)
                hash->Add(word);
            continue;
        }
        if (take > 0 && hash)
            hash->Add(word & ((std::uint64_t(1) << (8 * take)) - 1));
        return length + take;
    }
}

// The first "[" from `from` on that begins a line (lines end at CR or LF), or end.
const char* NextHeaderStart(const char* begin, const char* from, const char* end)
{
    for (; from < end; ++from)
    {
        from = static_cast<const char*>(std::memchr(from, '[', static_cast<size_t>(end - from)));
        if (!from)
            break;
        if (from == begin || from[-1] == '\n' || from[-1] == '\r')
            return from;
    }
    return end;
}

// Calls found(at) for every "[" from `from` on that begins a line (lines end at CR or LF), in
// order. On most files nearly every line is a header or nearly none is: sixteen bytes are
// looked at in one step either way.
template <class TFound>
void ForEachHeaderStart(const char* begin, const char* from, const char* end, TFound&& found)
{
    if (from == begin && from < end)
    {
        if (*from == '[')
            found(from);
        ++from;
    }
#if defined(__SSE2__)
    const __m128i bracket = _mm_set1_epi8('[');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    for (; end - from >= 16; from += 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from - 1));
        auto starts = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
            _mm_cmpeq_epi8(bytes, bracket), _mm_or_si128(_mm_cmpeq_epi8(before, lineFeed),
                                                         _mm_cmpeq_epi8(before, carriageReturn)))));
        for (; starts; starts &= starts - 1)
            found(from + std::countr_zero(starts));
    }
#endif
    for (; (from = NextHeaderStart(begin, from, end)) < end; ++from)
        found(from);
}

bool SameFoldedName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // An empty name may have no bytes to point at.
    if (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0)
        return true;
    for (size_t i = 0; i < a.size(); i += 8)
        if (LowerCaseLetters(LoadWord(a.data() + i, a.size() - i)) !=
            LowerCaseLetters(LoadWord(b.data() + i, b.size() - i)))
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

std::string FoldedName(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}
} // namespace

TAsciiIniFile::TAsciiIniFile(const std::string& fileName, size_t lineLimit)
    : TIniFile(fileName), FLineLimit(std::min(lineLimit, MaxSpanLength))
{
    Load();
}

TAsciiIniFile::~TAsciiIniFile() noexcept(false) {}

void TAsciiIniFile::Load()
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
    }
    FText = FBytes.View();
    if (const void* end = std::memchr(FText.data(), CtrlZ, FText.size()))
        FText = FText.substr(0, static_cast<size_t>(static_cast<const char*>(end) - FText.data()));
    FindHeaders();
}

void TAsciiIniFile::FindHeaders()
{
    if (FLineLimit == 0)
        return;
    const char* const begin = FText.data();
    const char* const end = begin + FText.size();
    // Entries before the first header make a section only when there are any.
    const char* const first = NextHeaderStart(begin, begin, end);
    TTextLines leading(std::string_view(begin, static_cast<size_t>(first - begin)));
    for (std::string_view line; !FLeadingEntries && leading.Next(line);)
        FLeadingEntries = !line.empty() && line[0] != '#' && line[0] != '%' && line[0] != ';';

    // A header takes two bytes at least; most take many more, and a file of short ones only
    // grows the vector a few times.
    FHeaderHashes.reserve(FText.size() / 16 + 1);
    FHeaders.reserve(FText.size() / 16 + 1);
    if (FLeadingEntries)
    {
        FHeaderHashes.push_back(FoldedHash({}));
        FHeaders.push_back(0);
    }
    const size_t nameRoom = FLineLimit - 1;
    ForEachHeaderStart(begin, first, end, [&](const char* at)
    {
        // The name runs to the "]", the line's end or the length a line may have.
        const size_t readable = static_cast<size_t>(end - at) - 1;
        TFoldedHash hash;
        const size_t length =
            HeaderNameLength(at + 1, std::min(nameRoom, readable), readable, &hash);
        FHeaderHashes.push_back(hash.Value(length));
        FHeaders.push_back(static_cast<std::uint32_t>(at - begin));
    });
}

std::string_view TAsciiIniFile::HeaderName(std::uint32_t offset) const
{
    const char* const name = FText.data() + offset + 1;
    const size_t readable = FText.size() - offset - 1;
    return std::string_view(
        name, HeaderNameLength(name, std::min(FLineLimit - 1, readable), readable, nullptr));
}

std::string_view TAsciiIniFile::NameOfHeader(std::uint32_t header) const
{
    return FLeadingEntries && header == 0 ? std::string_view() : HeaderName(HeaderOffset(header));
}

std::string_view TAsciiIniFile::HeaderLines(std::uint32_t header, std::string_view name) const
{
    const size_t size = FText.size();
    size_t begin = 0;
    if (!FLeadingEntries || header != 0)
    {
        // The line goes on at least to the name's end.
        begin = static_cast<size_t>(name.data() + name.size() - FText.data());
        while (begin < size && FText[begin] != '\r' && FText[begin] != '\n')
            ++begin;
        // CR LF is one line end.
        if (begin < size)
            begin += FText[begin] == '\r' && begin + 1 < size && FText[begin + 1] == '\n' ? 2 : 1;
    }
    const size_t end = header + 1 < FHeaders.size() ? HeaderOffset(header + 1) : size;
    return FText.substr(begin, end - begin);
}

template <class TEntryCall>
void TAsciiIniFile::ForEachEntry(std::string_view lines, TEntryCall&& entry) const
{
    TTextLines reader(lines);
    std::string_view line;
    while (reader.Next(line))
    {
        // No line here begins with "[": each such line is a header and ends the lines.
        line = line.substr(0, FLineLimit);
        if (line.empty() || line[0] == '#' || line[0] == '%' || line[0] == ';')
            continue;
        const size_t equals = line.find('=');
        entry(TrimBlanks(line.substr(0, equals)), equals == std::string_view::npos
                                                      ? std::string_view()
                                                      : TrimBlanks(line.substr(equals + 1)));
    }
}

std::vector<std::uint32_t> TAsciiIniFile::HeadersNamed(std::string_view name,
                                                       std::uint32_t hash) const
{
    std::vector<std::uint32_t> found;
    if (FHeadersIndexed)
    {
        const std::uint64_t first = std::uint64_t(hash) << 32;
        for (auto i = std::lower_bound(FHeaderIndex.begin(), FHeaderIndex.end(), first);
             i != FHeaderIndex.end() && *i >> 32 == hash; ++i)
        {
            const auto header = static_cast<std::uint32_t>(*i);
            if (SameFoldedName(NameOfHeader(header), name))
                found.push_back(header);
        }
        return found;
    }
    const std::uint32_t* const hashes = FHeaderHashes.data();
    const size_t count = FHeaderHashes.size();
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi32(static_cast<int>(hash));
#endif
    for (size_t i = 0; i < count;)
    {
#if defined(__SSE2__)
        // Four hashes a step to the next that may be the name's: a large file's names are
        // searched at the speed of memory.
        while (i + 4 <= count &&
               !_mm_movemask_epi8(_mm_cmpeq_epi32(
                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(hashes + i)), wanted)))
            i += 4;
#endif
        for (const size_t stop = std::min(count, i + 4); i < stop; ++i)
            if (hashes[i] == hash &&
                SameFoldedName(NameOfHeader(static_cast<std::uint32_t>(i)), name))
                found.push_back(static_cast<std::uint32_t>(i));
    }
    return found;
}

void TAsciiIniFile::IndexHeaders() const
{
    if (FHeadersIndexed)
        return;
    FHeadersIndexed = true;
    const size_t count = FHeaders.size();
    std::vector<std::uint64_t>& index = FHeaderIndex;
    index.resize(count);
    for (size_t i = 0; i < count; ++i)
        index[i] = std::uint64_t(FHeaderHashes[i]) << 32 | i;
    SortByHash(index);

    // Within a run of one hash the headers stand in file order: each continues the first
    // earlier one of its name, so the entries stay in file order too.
    struct TName
    {
        std::uint32_t First;
        std::uint32_t Last;
    };
    std::vector<TName> names;
    for (size_t run = 0; run < count;)
    {
        size_t end = run + 1;
        while (end < count && index[end] >> 32 == index[run] >> 32)
            ++end;
        names.assign(1, TName{static_cast<std::uint32_t>(index[run]),
                              static_cast<std::uint32_t>(index[run])});
        for (size_t j = run + 1; j < end; ++j)
        {
            const auto later = static_cast<std::uint32_t>(index[j]);
            const std::string_view name = NameOfHeader(later);
            const auto earlier = std::find_if(
                names.begin(), names.end(),
                [&](const TName& n) { return SameFoldedName(NameOfHeader(n.First), name); });
            if (earlier == names.end())
            {
                names.push_back(TName{later, later});
                continue;
            }
            if (FNextOfName.empty())
            {
                FNextOfName.assign(count, NoHeader);
                FContinues.assign(count, false);
            }
            FNextOfName[earlier->Last] = later;
            FContinues[later] = true;
            earlier->Last = later;
        }
        run = end;
    }
}

int TAsciiIniFile::ParseSection(const std::vector<std::uint32_t>& headers) const
{
    const char* base = FText.data();
    const auto spanOf = [base](std::string_view text)
    {
        // An empty text may lie anywhere: only its length counts.
        return text.empty() ? TSpan{}
                            : TSpan{static_cast<std::uint64_t>(text.data() - base), text.size()};
    };
    const int section = AddSection(spanOf(NameOfHeader(headers.front())), headers.front());
    for (const std::uint32_t header : headers)
        ForEachEntry(HeaderLines(header, NameOfHeader(header)),
                     [&](std::string_view key, std::string_view value)
                     { AddEntry(section, spanOf(key), spanOf(value)); });
    return section;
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

int TAsciiIniFile::FindSection(std::string_view name) const
{
    if (FCurrentSection >= 0 &&
        SameFoldedName(Text(FSections[static_cast<size_t>(FCurrentSection)].Name), name))
        return FCurrentSection;
    const std::uint32_t hash = FoldedHash(name);
    int found = FindSlot(FSectionTable, name, hash, true);
    if (found < 0 && !FHeaders.empty())
    {
        // Not read yet: its lines are read now, or the name is remembered as not in the file.
        std::string folded = FoldedName(name);
        if (FNotInFile.count(folded) == 0)
        {
            if (++FHeaderSearches > UnindexedSearches)
                IndexHeaders();
            const std::vector<std::uint32_t> headers = HeadersNamed(name, hash);
            if (headers.empty())
                FNotInFile.insert(std::move(folded));
            else
                found = ParseSection(headers);
        }
    }
    if (found >= 0)
        FCurrentSection = found;
    return found;
}

int TAsciiIniFile::AddSection(TSpan name, std::uint32_t header) const
{
    const auto index = static_cast<std::int32_t>(FSections.size());
    FSections.push_back(TSection{name, -1, -1, header});
    Insert(FSectionTable, FoldedHash(Text(name)), index);
    FCurrentSection = index;
    return index;
}

int TAsciiIniFile::FindOrAddSection(const std::string& name)
{
    const int found = FindSection(name);
    return found >= 0 ? found : AddSection(Keep(name), NoHeader);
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

void TAsciiIniFile::AddEntry(int section, TSpan key, TSpan value) const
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
    IndexHeaders();
    for (std::uint32_t header = 0; header < FHeaders.size(); ++header)
        if (FContinues.empty() || !FContinues[header])
            names.Add(std::string(NameOfHeader(header)));
    for (const TSection& section : FSections)
        if (section.Header == NoHeader)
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
    IndexHeaders();
    std::string text;
    text.reserve(FText.size() + FText.size() / 8 + FHeaders.size() * 4 + FWritten.size() * 2 +
                 FSections.size() * 8);
    // Only what was written since the load can hold line ends.
    const auto append = [&](std::string_view part, bool written)
    {
        if (written)
            AppendForOneLine(text, part);
        else
            text.append(part);
    };
    bool first = true;
    const auto header = [&](std::string_view name, bool written)
    {
        // The empty name goes without a header only in first place: anywhere else its
        // entries would join the section above when the file is read again.
        if (!name.empty() || !first)
        {
            text += '[';
            append(name, written);
            text += "]\r\n\r\n";
        }
        first = false;
    };
    const auto entry =
        [&](std::string_view key, bool keyWritten, std::string_view value, bool valueWritten)
    {
        // A key that begins like a header or a comment (read from a line that began
        // with a blank) would turn its line into one; reading drops the blank again.
        const char start = key.empty() ? '\0' : key[0];
        if (start == '[' || start == '#' || start == '%' || start == ';')
            text += ' ';
        append(key, keyWritten);
        text += '=';
        append(value, valueWritten);
        text += "\r\n";
    };
    const auto parsed = [&](const TSection& section)
    {
        header(Text(section.Name), section.Name.At & WrittenBit);
        for (std::int32_t e = section.First; e >= 0; e = FEntries[static_cast<size_t>(e)].Next)
        {
            const TEntry& item = FEntries[static_cast<size_t>(e)];
            entry(Text(item.Key), item.Key.At & WrittenBit, Text(item.Value),
                  item.Value.At & WrittenBit);
        }
        text += "\r\n";
    };

    // The file's sections in their places, those read so far as they stand now, the others
    // from their lines; then the sections made since.
    std::vector<std::pair<std::uint32_t, size_t>> read;
    for (size_t s = 0; s < FSections.size(); ++s)
        if (FSections[s].Header != NoHeader)
            read.emplace_back(FSections[s].Header, s);
    std::sort(read.begin(), read.end());
    auto next = read.begin();
    for (std::uint32_t h = 0; h < FHeaders.size(); ++h)
    {
        if (!FContinues.empty() && FContinues[h])
            continue;
        if (next != read.end() && next->first == h)
        {
            parsed(FSections[(next++)->second]);
            continue;
        }
        const std::string_view name = NameOfHeader(h);
        header(name, false);
        for (std::uint32_t m = h; m != NoHeader;
             m = FNextOfName.empty() ? NoHeader : FNextOfName[m])
            if (const std::string_view lines = HeaderLines(m, m == h ? name : NameOfHeader(m));
                !lines.empty())
                ForEachEntry(lines, [&](std::string_view key, std::string_view value)
                             { entry(key, false, value, false); });
        text += "\r\n";
    }
    for (const TSection& section : FSections)
        if (section.Header == NoHeader)
            parsed(section);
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
