#pragma once
// A text INI file held whole in memory: loaded when the object is made (a section's lines
// are read when it is first looked up), written back by UpdateFile when anything was written
// or deleted.
//
// Format: lines end at CR LF, LF or CR, only their first 255 bytes count, and Ctrl-Z ends
// the file. "[" starts a section header, "#", "%" and ";" a comment; any other non-empty
// line is an entry "key=value" (both trimmed of blanks). Entries before the first header
// belong to the section with the empty name; a header naming an earlier section continues
// it. Nothing is sorted and duplicate keys are kept. Written lines end with CR LF.

#include "TByteBlock.h"
#include "TIniFile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TAsciiIniFile : public TIniFile
{
public:
    // Loads fileName. An empty name, or a file that cannot be opened, gives an empty object;
    // a failure while reading an opened file raises EInOutError. A file that exists but
    // cannot be read (no permission, not a regular file) is never written by UpdateFile.
    // Lines are short strings: a longer one is cut at lineLimit bytes.
    static constexpr size_t ShortLineLength = 255;
    explicit TAsciiIniFile(const std::string& fileName, size_t lineLimit = ShortLineLength);
    ~TAsciiIniFile() noexcept(false) override;

    // The value of the first entry with the key; the default when section or key is absent.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const override;
    // Replaces the first entry's value, or appends an entry (and the section) when absent.
    // Always counts as a change, also when the value is the stored one.
    void WriteString(const std::string& section, const std::string& key,
                     const std::string& value) override;
    // Removes the first entry with the key; the section stays, also when it becomes empty.
    void DeleteKey(const std::string& section, const std::string& key) override;

    void ReadSections(TStrings& names) const override;
    void ReadSection(const std::string& section, TStrings& keys) const override;

    bool Modified() const { return FModified; }

    // When modified and named: writes every section ("[name]", an empty line, its entries,
    // an empty line) through a safe replacement of the file, then clears the modified flag.
    // Failures raise EInOutError and leave the file as it was; so does a file that existed
    // but could not be read.
    void UpdateFile();

    // The whole file as UpdateFile writes it.
    std::string FileText() const;

private:
    // A stretch of text: in the file's bytes, or (with WrittenBit set in At) in the bytes
    // written since the load. Aligned to four bytes, so that an entry takes twenty: a large
    // section has many of them.
#pragma pack(push, 4)
    struct TSpan
    {
        std::uint64_t At : 44 = 0;
        std::uint64_t Length : 20 = 0;
    };
    struct TEntry
    {
        TSpan Key;
        TSpan Value;
        // The section's next entry, as an index into FEntries; -1 ends the chain.
        std::int32_t Next = -1;
    };
#pragma pack(pop)
    // Headers are numbered in file order; a section made since the load has none.
    static constexpr std::uint32_t NoHeader = 0xFFFFFFFFu;
    struct TSection
    {
        TSpan Name;
        std::int32_t First = -1;
        std::int32_t Last = -1;
        // The first of the file's headers of this name.
        std::uint32_t Header = NoHeader;
    };
    // An open-addressing table of folded names: each slot holds a name's hash and the
    // index of what it names, or -1 when empty.
    struct TSlot
    {
        std::uint32_t Hash = 0;
        std::int32_t Index = -1;
    };
    struct TNameTable
    {
        std::vector<TSlot> Slots;
        size_t Used = 0;
    };

    static constexpr std::uint64_t WrittenBit = std::uint64_t(1) << 43;
    // The longest line whose text a span can hold.
    static constexpr size_t MaxSpanLength = (size_t(1) << 20) - 1;

    void Load();
    void FindHeaders();
    std::uint32_t HeaderOffset(std::uint32_t header) const { return FHeaders[header]; }
    // The name of the header that begins at the offset.
    std::string_view HeaderName(std::uint32_t offset) const;
    std::string_view NameOfHeader(std::uint32_t header) const;
    // The lines that belong to the header (whose name is given): those after it up to the
    // next one.
    std::string_view HeaderLines(std::uint32_t header, std::string_view name) const;
    // Calls entry(key, value) for each entry among the lines, in order.
    template <class TEntryCall> void ForEachEntry(std::string_view lines, TEntryCall&& entry) const;
    // The file's headers of the name, in file order.
    std::vector<std::uint32_t> HeadersNamed(std::string_view name, std::uint32_t hash) const;
    // Sorts the headers by name and links those of one name.
    void IndexHeaders() const;
    // Reads the entries of the headers (all of one name) into a section of their own.
    int ParseSection(const std::vector<std::uint32_t>& headers) const;
    std::string_view Text(TSpan span) const;
    TSpan Keep(const std::string& text);
    // The index of the section, or -1. Remembers it as the current section.
    int FindSection(std::string_view name) const;
    int AddSection(TSpan name, std::uint32_t header) const;
    int FindOrAddSection(const std::string& name);
    int FindEntry(int section, std::string_view key) const;
    void AddEntry(int section, TSpan key, TSpan value) const;
    void IndexKeys(int section) const;
    int FindSlot(const TNameTable& table, std::string_view name, std::uint32_t hash,
                 bool sectionNames) const;
    static void Insert(TNameTable& table, std::uint32_t hash, std::int32_t index);

    // The file's bytes as loaded, up to a Ctrl-Z; names, keys and values read from it are
    // spans of them.
    TByteBlock FBytes;
    std::string_view FText{""};
    size_t FLineLimit;
    // Where the file's sections begin, in file order: the offset of each header's "[", and
    // apart, so that a search reads no more than them, the hash of its folded name. Entries
    // before the first header count as a header of the empty name at offset 0
    // (FLeadingEntries). A section's lines are read only when it is first looked up or the
    // file is saved: a large file is loaded by this one pass.
    std::vector<std::uint32_t> FHeaders;
    std::vector<std::uint32_t> FHeaderHashes;
    bool FLeadingEntries = false;
    // Looked up by name, the headers are searched in order until lookups are many; then,
    // and for listing or saving all sections, they are indexed: hash << 32 | header number,
    // sorted. Sorting once reaches memory in order, where a table filled header by header
    // would wait for memory at every one.
    mutable std::vector<std::uint64_t> FHeaderIndex;
    mutable bool FHeadersIndexed = false;
    mutable unsigned FHeaderSearches = 0;
    // Made with the index when a name has several headers: the next header of each one's
    // name (NoHeader: none), and whether it continues an earlier one.
    mutable std::vector<std::uint32_t> FNextOfName;
    mutable std::vector<bool> FContinues;
    // The folded names looked up and not in the file.
    mutable std::unordered_set<std::string> FNotInFile;
    // Names, keys and values given since, one after the other.
    std::string FWritten;
    // The sections read so far and those made since, with their entries, found by their
    // names through FSectionTable.
    mutable std::vector<TSection> FSections;
    mutable std::vector<TEntry> FEntries;
    mutable TNameTable FSectionTable;
    // The first entry of each folded key of a large section, made when the section is
    // first searched and dropped when an entry of it goes.
    mutable std::unordered_map<int, TNameTable> FKeyTables;
    mutable int FCurrentSection = -1;
    bool FModified = false;
    // Why an existing file could not be read (an errno value), or 0.
    int FReadError = 0;
};
