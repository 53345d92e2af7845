#pragma once
// The INI-file base class: values by section and key, with the conversions every INI file
// shares. Section and key names are compared without regard to case (ASCII letters).

#include <cstdint>
#include <string>

class TStrings;

class TIniFile
{
public:
    explicit TIniFile(const std::string& fileName);
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;
    // A derived class may write its file when it goes, and report a failure by raising.
    virtual ~TIniFile() noexcept(false);

    const std::string& FileName() const { return FFileName; }

    virtual std::string ReadString(const std::string& section, const std::string& key,
                                   const std::string& defaultValue) const = 0;
    virtual void WriteString(const std::string& section, const std::string& key,
                             const std::string& value) = 0;
    virtual void DeleteKey(const std::string& section, const std::string& key) = 0;

    // Decimal with an optional sign, or "$" and hexadecimal digits, blanks around allowed;
    // anything else (an empty value too) gives the default.
    virtual std::int32_t ReadInteger(const std::string& section, const std::string& key,
                                     std::int32_t defaultValue) const;
    virtual void WriteInteger(const std::string& section, const std::string& key,
                              std::int32_t value);
    // The true and false texts in any case of their letters; anything else gives the default.
    virtual bool ReadBool(const std::string& section, const std::string& key,
                          bool defaultValue) const;
    virtual void WriteBool(const std::string& section, const std::string& key, bool value);

    // The names of all sections, and the keys of one section, in file order.
    virtual void ReadSections(TStrings& names) const = 0;
    virtual void ReadSection(const std::string& section, TStrings& keys) const = 0;

    const std::string& TrueString() const { return FTrueString; }
    const std::string& FalseString() const { return FFalseString; }

    // The platform's comparison of section and key names: ASCII letters without case,
    // every other byte exactly.
    static bool SameName(const std::string& a, const std::string& b);
    // The number an INI value stands for, by the rules of ReadInteger.
    static bool ValueToInteger(const std::string& value, std::int32_t& result);

private:
    std::string FFileName;
    std::string FTrueString = "True";
    std::string FFalseString = "False";
};
