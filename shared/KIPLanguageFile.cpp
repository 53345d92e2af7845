// The translation file itself: reading, lookups, item lines and the rewrite. Kept apart from
// the callbacks and the component walker so that the reader builds without the component
// model (the fuzz target uses it that way).

#include "KIPLanguageUnit.h"

#include "AsciiLetters.h"
#include "Exception.h"
#include "KIPStringUtility.h"
#include "SafeFileWrite.h"
#include "ScopeExit.h"
#include "TStringList.h"
#include "TextLineReader.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <limits>
#include <new>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Lines are short strings.
constexpr size_t MaxLineLength = 255;
constexpr char CtrlZ = '\x1A';
const std::string NotFoundMarker = "***";

char UpperCaseLetter(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string AsciiUpperCase(std::string text)
{
    for (char& c : text)
        c = UpperCaseLetter(c);
    return text;
}

// The order of the item list (unsigned bytes, a text before a longer one that begins with
// it) between the upper-case forms of two names.
int CompareInUpperCase(std::string_view a, std::string_view b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
    {
        const auto x = static_cast<unsigned char>(UpperCaseLetter(a[i]));
        const auto y = static_cast<unsigned char>(UpperCaseLetter(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The bytes of a name that its sort key holds.
constexpr size_t KeyLength = 16;

// The sort key of a name: its first sixteen bytes in upper case (zero beyond its end), the
// first one highest, so that comparing keys compares as the list's order does, unsigned;
// next, the two bytes after them in the same way. end is the end of the bytes the name lies
// in, to read them eight at a time where it can.
void MakeKey(std::string_view name, const char* end, std::uint64_t (&key)[2], std::uint16_t& next)
{
    const auto byteAt = [name](size_t i)
    { return i < name.size() ? static_cast<unsigned char>(UpperCaseLetter(name[i])) : 0u; };
    next = static_cast<std::uint16_t>(byteAt(KeyLength) << 8 | byteAt(KeyLength + 1));
    unsigned char head[KeyLength] = {};
    const size_t length = std::min(KeyLength, name.size());
    if (end - name.data() >= static_cast<ptrdiff_t>(KeyLength))
    {
        std::memcpy(head, name.data(), KeyLength);
        std::memset(head + length, 0, KeyLength - length);
    }
    else
        std::memcpy(head, name.data(), length);
    for (int half = 0; half < 2; ++half)
    {
        std::uint64_t bytes;
        std::memcpy(&bytes, head + 8 * half, 8);
        if constexpr (std::endian::native == std::endian::little)
            bytes = __builtin_bswap64(bytes);
        key[half] = UpperCaseLetters(bytes);
    }
}

// How many line feeds the bytes hold: one more than that is room for every line.
size_t LineFeeds(std::string_view bytes)
{
    size_t count = 0;
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (const void* found = std::memchr(at, '\n', static_cast<size_t>(end - at)))
    {
        ++count;
        at = static_cast<const char*>(found) + 1;
    }
    return count;
}

enum : std::uint8_t
{
    NameDecoded = 1,
    TextDecoded = 2
};

// An item line on its way into the list: a sort key of the upper-case name's first bytes,
// where the name lies, and the item made of the line.
struct TRecord
{
    std::uint64_t Key[2];
    std::uint32_t NameAt;
    std::uint8_t NameLength;
    std::uint8_t Decoded;
    // The two bytes after the key's, in upper case, the first one high (zero beyond the
    // name's end): names alike in their first sixteen bytes are mostly told apart by them
    // without a look at the names themselves.
    std::uint16_t Next;
    // The item made of the line.
    TLanguageItem* Item;
};
// The sort moves them whole.
static_assert(sizeof(TRecord) <= 32);

unsigned KeyByte(const TRecord& record, int depth)
{
    return static_cast<unsigned>(record.Key[depth / 8] >> (56 - 8 * (depth % 8))) & 0xFF;
}

// Sorting the records: stably, by their keys' bytes from the first one, and by less where
// whole keys are alike. Each step deals the records out into the other array by the first
// byte in which the range's keys differ (found while the range itself was dealt out, so the
// bytes they share cost nothing more), and the buckets are then sorted back. Ranges soon
// fit the cache: a long file costs a few passes through memory where a merge sort costs
// twenty.
constexpr ptrdiff_t SmallRange = 32;

// The first byte in which keys differ, of the bits in which they differ from one of them.
int FirstDifferingByte(const std::uint64_t (&differ)[2])
{
    if (differ[0] != 0)
        return std::countl_zero(differ[0]) / 8;
    if (differ[1] != 0)
        return 8 + std::countl_zero(differ[1]) / 8;
    return -1;
}

// The first byte in which the keys of the range differ, or -1 when they are all alike.
int FirstDifferingByte(const TRecord* first, const TRecord* last)
{
    std::uint64_t differ[2] = {0, 0};
    for (const TRecord* record = first; record < last; ++record)
    {
        differ[0] |= record->Key[0] ^ first->Key[0];
        differ[1] |= record->Key[1] ^ first->Key[1];
    }
    return FirstDifferingByte(differ);
}

// Stable insertion: a record moves only past those it is strictly less than.
template <class TLess>
void InsertionSort(TRecord* first, TRecord* last, const TLess& less)
{
    if (first == last)
        return;
    for (TRecord* next = first + 1; next < last; ++next)
    {
        const TRecord record = *next;
        TRecord* place = next;
        for (; place > first && less(record, place[-1]); --place)
            *place = place[-1];
        *place = record;
    }
}

// Deals the records of [first, last) out into to by their byte at depth, in order within
// each byte; ends[b] is where byte b's bucket ends, and depths[b] the first byte in which
// its keys differ (-1: all alike), found on the way, so that a bucket needs no pass of its
// own for it. A depth is set for every bucket that is not empty.
void Deal(const TRecord* first, const TRecord* last, TRecord* to, int depth, size_t (&ends)[256],
          int (&depths)[256])
{
    size_t starts[256] = {};
    const TRecord* firstOf[256];
    std::uint64_t differ[256][2];
    for (const TRecord* record = first; record < last; ++record)
    {
        const unsigned b = KeyByte(*record, depth);
        if (starts[b]++ == 0)
        {
            firstOf[b] = record;
            differ[b][0] = differ[b][1] = 0;
        }
    }
    size_t sum = 0;
    for (size_t b = 0; b < 256; ++b)
    {
        sum += std::exchange(starts[b], sum);
        ends[b] = sum;
    }
    for (const TRecord* record = first; record < last; ++record)
    {
        const unsigned b = KeyByte(*record, depth);
        to[starts[b]++] = *record;
        differ[b][0] |= record->Key[0] ^ firstOf[b]->Key[0];
        differ[b][1] |= record->Key[1] ^ firstOf[b]->Key[1];
    }
    size_t start = 0;
    for (size_t b = 0; b < 256; ++b)
    {
        if (ends[b] != start)
            depths[b] = FirstDifferingByte(differ[b]);
        start = ends[b];
    }
}

// Sorts count records of from, into other when intoOther says so, else in place; the array
// that is not the result is left in any order. depth is the first byte in which their keys
// differ (-1: none).
template <class TLess>
void SortRecords(TRecord* from, TRecord* other, ptrdiff_t count, bool intoOther, int depth,
                 const TLess& less)
{
    if (count <= SmallRange || depth < 0)
    {
        TRecord* const records = intoOther ? std::copy(from, from + count, other) - count : from;
        if (count <= SmallRange)
            return InsertionSort(records, records + count, less);
        return std::stable_sort(records, records + count, less);
    }
    size_t ends[256];
    int depths[256];
    Deal(from, from + count, other, depth, ends, depths);
    // The buckets stand in other now: sorted where they stand, or back into from.
    size_t start = 0;
    for (size_t b = 0; b < 256; ++b)
    {
        if (ends[b] != start)
            SortRecords(other + start, from + start, static_cast<ptrdiff_t>(ends[b] - start),
                        !intoOther, depths[b], less);
        start = ends[b];
    }
}

bool FileExists(const std::string& fileName)
{
    struct stat info;
    return !fileName.empty() && stat(fileName.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

// The backup's name: the extension (from the last "." of the last path element) replaced,
// or ".bak" appended when there is none.
std::string BackupName(const std::string& fileName)
{
    const size_t slash = fileName.rfind('/');
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return fileName + ".bak";
    return fileName.substr(0, dot) + ".bak";
}

bool ReadFileBytes(const std::string& fileName, std::string& bytes)
{
    const int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    const TScopeExit closer([fd] { close(fd); });
    try
    {
        bytes.assign(ReadWholeFile(fd, fileName, SIZE_MAX).View());
    }
    catch (const EInOutError&)
    {
        return false;
    }
    return true;
}
} // namespace

TLanguageFile::TLanguageFile(const std::string& fileName) : FileName(fileName)
{
    Items.SetDuplicates(TDuplicates::dupAccept);
    // The reader hands the items over in the list's order (stable: repeated names keep the
    // file's order), so each goes to the end without a search.
    Items.SetSorted(true);
    ReadFile();
}

// The items go with their store.
TLanguageFile::~TLanguageFile() = default;

namespace
{
// Blocks of items after the first (a file whose lines end with CR alone has more lines
// than the room set aside for them).
constexpr size_t ItemBlockSize = 1 << 16;
} // namespace

TLanguageFile::TItemStore::~TItemStore()
{
    for (const TBlock& block : FBlocks)
    {
        // Named, the destructor is called directly rather than through the object's table.
        for (size_t i = 0; i < block.Count; ++i)
            block.Items[i].TLanguageItem::~TLanguageItem();
        std::allocator<TLanguageItem>().deallocate(block.Items, block.Capacity);
    }
}

void TLanguageFile::TItemStore::Reserve(size_t count)
{
    if (!FBlocks.empty() || count == 0)
        return;
    FBlocks.reserve(4);
    FBlocks.push_back({std::allocator<TLanguageItem>().allocate(count), 0, count});
}

TLanguageItem& TLanguageFile::TItemStore::Add(std::string value)
{
    if (FBlocks.empty() || FBlocks.back().Count == FBlocks.back().Capacity)
    {
        // Room first, so that the block cannot be lost to a failed push_back.
        if (FBlocks.size() == FBlocks.capacity())
            FBlocks.reserve(2 * FBlocks.size() + 1);
        FBlocks.push_back({std::allocator<TLanguageItem>().allocate(ItemBlockSize), 0, ItemBlockSize});
    }
    TBlock& block = FBlocks.back();
    TLanguageItem* const item = new (block.Items + block.Count) TLanguageItem(std::move(value));
    ++block.Count;
    return *item;
}

void TLanguageFile::ReadFile()
{
    if (!FileExists(FileName))
        return;
    // Non-blocking, so that a named pipe given as the name cannot hang the open.
    const int fd = open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw EInOutError::FromErrno("Cannot open file", FileName, errno);
    const TScopeExit closer([fd] { close(fd); });
    struct stat info;
    if (fstat(fd, &info) != 0)
        throw EInOutError::FromErrno("Cannot open file", FileName, errno);
    if (!S_ISREG(info.st_mode))
        throw EInOutError("Cannot open file " + FileName + ": not a regular file", EINVAL);
    // Others may read the file while it is read here, but a writer holding it locked keeps
    // it from being read half-written.
    if (flock(fd, LOCK_SH | LOCK_NB) != 0)
    {
        const int error = errno;
        if (error == EWOULDBLOCK)
            throw EInOutError("Cannot open file " + FileName + ": in use by another program",
                              error);
        throw EInOutError::FromErrno("Cannot open file", FileName, error);
    }

    // The items' records place their names and texts in 32 bits.
    const TByteBlock bytes = ReadWholeFile(fd, FileName, std::numeric_limits<std::uint32_t>::max());
    AddItems(bytes.View());
}

void TLanguageFile::AddItems(std::string_view bytes)
{
    // Each item line first becomes its item, in the order of the lines, and a small record:
    // a sort key of the name's first bytes, where the name lies (in the file's bytes or,
    // for a token with doubled quotes, in a block of decoded tokens) and the item. The
    // records are sorted, and only then does each become an entry of the list, in its
    // final place: a long file costs a scan, a sort of small records and one entry per line.
    std::string decoded;
    std::vector<TRecord> records;
    // Room for every line costs address space only, and spares the copies of growing.
    const size_t room = LineFeeds(bytes) + 1;
    records.reserve(room);
    FItemStore.Reserve(room);

    // The token that starts at or after at in the line, as GetNextQuotedValue reads it: its
    // place in bytes when it stands there unchanged, else (a doubled quote in it) its place
    // in decoded. at moves past it and the blanks after it.
    std::string token;
    const auto next = [&](std::string_view line, size_t& at, std::uint32_t& place,
                          std::uint8_t& length, std::uint8_t& flags, std::uint8_t flag)
    {
        while (at < line.size() && line[at] == ' ')
            ++at;
        size_t start = at;
        size_t end = at;
        if (at < line.size() && line[at] == '"')
        {
            start = ++at;
            const size_t quote = line.find('"', at);
            end = quote == std::string_view::npos ? line.size() : quote;
            at = quote == std::string_view::npos ? line.size() : quote + 1;
            if (at < line.size() && line[at] == '"')
            {
                int position = static_cast<int>(start);
                GetNextQuotedValue(line, position, token, '"');
                at = static_cast<size_t>(position - 1);
                place = static_cast<std::uint32_t>(decoded.size());
                length = static_cast<std::uint8_t>(token.size());
                decoded += token;
                flags |= flag;
                return;
            }
        }
        else
        {
            end = std::min(line.find(' ', at), line.size());
            at = end;
        }
        while (at < line.size() && line[at] == ' ')
            ++at;
        place = static_cast<std::uint32_t>(line.data() + start - bytes.data());
        length = static_cast<std::uint8_t>(end - start);
    };

    TTextLines lines(bytes);
    std::string_view line;
    while (lines.Next(line))
    {
        line = line.substr(0, ShortStringLength(line.substr(0, MaxLineLength + 3)));
        TRecord record{{0, 0}, 0, 0, 0, 0, nullptr};
        size_t at = 0;
        next(line, at, record.NameAt, record.NameLength, record.Decoded, NameDecoded);
        const std::string_view name =
            std::string_view(record.Decoded & NameDecoded ? decoded : bytes)
                .substr(record.NameAt, record.NameLength);
        if (name.empty() || name[0] == '#')
            continue;
        // Made before the text is read: a decoded text may move decoded.
        const char* const end =
            record.Decoded & NameDecoded ? decoded.data() + decoded.size() : bytes.end();
        MakeKey(name, end, record.Key, record.Next);
        std::uint32_t textAt = 0;
        std::uint8_t textLength = 0;
        next(line, at, textAt, textLength, record.Decoded, TextDecoded);
        // The item now, while its text is at hand: the items lie in the order of their lines.
        const std::string_view text =
            std::string_view(record.Decoded & TextDecoded ? decoded : bytes)
                .substr(textAt, textLength);
        record.Item = &FItemStore.Add(std::string(text));
        records.push_back(record);
    }

    const auto nameOf = [&](const TRecord& record)
    {
        return std::string_view(record.Decoded & NameDecoded ? decoded : bytes)
            .substr(record.NameAt, record.NameLength);
    };
    // Stable: repeated names keep the file's order.
    auto buffer = std::make_unique_for_overwrite<TRecord[]>(records.size());
    SortRecords(records.data(), buffer.get(), static_cast<ptrdiff_t>(records.size()), false,
                FirstDifferingByte(records.data(), records.data() + records.size()),
                [&nameOf](const TRecord& a, const TRecord& b)
                {
                    if (a.Key[0] != b.Key[0])
                        return a.Key[0] < b.Key[0];
                    if (a.Key[1] != b.Key[1])
                        return a.Key[1] < b.Key[1];
                    if (a.Next != b.Next)
                        return a.Next < b.Next;
                    // Alike in upper case up to there, as far as both go.
                    const size_t alike = std::min<size_t>(
                        {KeyLength + sizeof(TRecord::Next), a.NameLength, b.NameLength});
                    return CompareInUpperCase(nameOf(a).substr(alike), nameOf(b).substr(alike)) < 0;
                });
    buffer.reset();

    // Sorted, the records point anywhere in the file: asking for the names a few records
    // ahead keeps the memory busy while this one is copied. The list sees its entries come
    // in order and adds each at its end.
    constexpr size_t Ahead = 16;
    Items.SetCapacity(static_cast<int>(records.size()));
    char name[MaxLineLength + 1];
    for (size_t r = 0; r < records.size(); ++r)
    {
        if (r + Ahead < records.size())
        {
            // Both ends: a name may cross into the next line of the cache.
            const std::string_view ahead = nameOf(records[r + Ahead]);
            __builtin_prefetch(ahead.data());
            __builtin_prefetch(ahead.data() + ahead.size() - 1);
        }
        const TRecord& record = records[r];
        const std::string_view from = nameOf(record);
        size_t i = 0;
        for (; i + 8 <= from.size(); i += 8)
        {
            std::uint64_t eight;
            std::memcpy(&eight, from.data() + i, 8);
            eight = UpperCaseLetters(eight);
            std::memcpy(name + i, &eight, 8);
        }
        for (; i < from.size(); ++i)
            name[i] = UpperCaseLetter(from[i]);
        [[maybe_unused]] const int index = Items.AddObject(name, from.size(), record.Item);
        // In order, each entry goes to the end (else the list would search for its place).
        assert(index == Items.Count() - 1);
    }
}

void TLanguageFile::LoadString(bool apply, std::string& target, const std::string& itemName,
                               const std::string& defaultText)
{
    std::string text = LookupString(itemName, defaultText);
    if (apply)
        target = std::move(text);
}

std::string TLanguageFile::LookupString(const std::string& itemName, const std::string& defaultText)
{
    const std::string name = Prefix + itemName;
    int index = 0;
    if (Items.Find(AsciiUpperCase(name), index))
    {
        std::string text;
        TakeItemValue(index, text);
        if (Writing)
            WriteItemLine(name, text, std::string());
        return text;
    }
    if (Writing)
        WriteItemLine(name, defaultText, NotFoundMarker);
    return defaultText;
}

void TLanguageFile::TakeItemValue(int index, std::string& text)
{
    auto* item = static_cast<TLanguageItem*>(Items.Objects(index));
    text = item->Value;
    item->Used = true;
}

void TLanguageFile::WriteItemLine(const std::string& name, const std::string& text,
                                  const std::string& marker)
{
    if (!FOutputOpen)
        throw EInOutError("File not open for writing: " + FileName, EBADF);
    OutputFile += FormatItemLine(name, text, marker);
    OutputFile += "\r\n";
}

void TLanguageFile::StartRewrite()
{
    const std::string backupName = BackupName(FileName);
    // A file whose own name is its backup's ("de.bak") would be deleted as its old backup.
    const bool ownBackup = backupName == FileName;
    if (!ownBackup && FileExists(backupName) && unlink(backupName.c_str()) != 0)
        throw Exception("Unable to delete backup language file: " + backupName);
    if (!ownBackup && FileExists(FileName))
    {
        std::string bytes;
        bool copied = ReadFileBytes(FileName, bytes);
        if (copied)
        {
            try
            {
                WriteFileSafely(backupName, bytes);
            }
            catch (const EInOutError&)
            {
                copied = false;
            }
        }
        if (!copied)
            throw Exception("Unable to copy to backup language file: " + backupName);
    }

    // The lines collect in memory and replace the file in one safe write at the end, so a
    // failure on the way leaves the file as it was. Whether it can be written at all is
    // known now, as when the file is opened for writing here.
    const int fd = open(FileName.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        throw EInOutError::FromErrno("Cannot create file", FileName, errno);
    close(fd);

    OutputFile.clear();
    FOutputOpen = true;
    Writing = true;
}

void TLanguageFile::FinishRewrite()
{
    if (!FOutputOpen)
        throw EInOutError("File not open for writing: " + FileName, EBADF);
    bool listStarted = false;
    for (int i = 0; i < Items.Count(); ++i)
    {
        const auto* item = static_cast<const TLanguageItem*>(Items.Objects(i));
        if (item->Used)
            continue;
        if (!listStarted)
        {
            OutputFile += "# *** The following items are no longer needed.\r\n";
            OutputFile += "# You can delete them after checking they are of no use.\r\n";
            listStarted = true;
        }
        WriteItemLine("# " + Items.Strings(i), item->Value, std::string());
    }
    Writing = false;
    FOutputOpen = false;
    const std::string bytes = std::move(OutputFile);
    OutputFile.clear();
    WriteFileSafely(FileName, bytes);
}

std::string FormatItemLine(const std::string& name, const std::string& text,
                           const std::string& marker)
{
    std::string line = name + " \"" + DoubleCharOccurrences(text, '"') + "\" " + marker;
    // A line end or Ctrl-Z inside would break the file into other lines when it is read.
    for (char& c : line)
        if (c == '\r' || c == '\n' || c == CtrlZ)
            c = ' ';
    CutToShortString(line);
    return line;
}

void LoadLanguageString(TLanguageFile* language, bool apply, std::string& target,
                        const std::string& itemName, const std::string& defaultText)
{
    if (language)
        language->LoadString(apply, target, itemName, defaultText);
    else if (apply)
        target = defaultText;
}
