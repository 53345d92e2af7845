#pragma once
// A text INI file held whole in memory: loaded when the object is made, written back by
// UpdateFile when anything was written or deleted.
//
// Format: lines end at CR LF, LF or CR, only their first 255 bytes count, and Ctrl-Z ends
// the file. "[" starts a section header, "#", "%" and ";" a comment; any other non-empty
// line is an entry "key=value" (both trimmed of blanks). Entries before the first header
// belong to the section with the empty name; a header naming an earlier section continues
// it. Nothing is sorted and duplicate keys are kept. Written lines end with CR LF.

#include "TIniFile.h"

#include <string>
#include <string_view>
#include <unordered_map>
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
    struct TEntry
    {
        std::string Key;
        std::string Value;
    };
    struct TSection
    {
        std::string Name;
        std::vector<TEntry> Entries;
        // The first entry of each folded key, made when a key is first looked up and
        // dropped when an entry goes.
        mutable std::unordered_map<std::string, size_t> Keys;
        mutable bool Indexed = false;
    };

    void Load(size_t lineLimit);
    void AddLine(std::string_view line, int& section);
    // The index of the section, or -1. Remembers it as the current section.
    int FindSection(const std::string& name) const;
    int FindOrAddSection(const std::string& name);
    static int FindEntry(const TSection& section, const std::string& key);
    static void AddEntry(TSection& section, TEntry entry);

    std::vector<TSection> FSections;
    // The section of each folded name.
    std::unordered_map<std::string, int> FSectionIndex;
    mutable int FCurrentSection = -1;
    bool FModified = false;
    // Why an existing file could not be read (an errno value), or 0.
    int FReadError = 0;
};
