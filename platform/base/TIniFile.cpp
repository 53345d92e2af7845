/*
 * Converts INI values between text and integers or booleans, and compares names without case.
 * Reads and writes go through the virtual ReadString and WriteString of a derived class, so the
 * conversions here touch no file themselves. The readers hand ReadString an empty default and
 * decide from the returned text whether the caller's own default applies. Letter folding works on
 * single bytes and does not depend on the locale.
 */
#include "TIniFile.h"

#include <cstdint>

namespace
{
char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

TIniFile::TIniFile(const std::string& fileName) : FFileName(fileName) {}

TIniFile::~TIniFile() noexcept(false) {}

bool TIniFile::SameName(const std::string& a, const std::string& b)
{
    // Equal sizes are needed before the loop, which uses one index for both texts.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

bool TIniFile::ValueToInteger(const std::string& value, std::int32_t& result)
{
    // Only spaces are trimmed; a tab stays in and then fails the digit check.
    size_t first = value.find_first_not_of(' ');
    if (first == std::string::npos)
        return false;
    const size_t end = value.find_last_not_of(' ') + 1;

    if (value[first] == '$')
    {
        // Hexadecimal gives the 32 bits as they are, so $80000008 is a negative number.
        ++first;
        if (first == end)
            return false;
        // The limit is checked after each digit, so number is at most 0xFFFFFFFF before the next
        // multiplication and cannot overflow 64 bits.
        std::uint64_t number = 0;
        for (size_t i = first; i < end; ++i)
        {
            const int digit = HexDigitValue(value[i]);
            if (digit < 0)
                return false;
            number = number * 16 + static_cast<std::uint64_t>(digit);
            if (number > 0xFFFFFFFFu)
                return false;
        }
        result = static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
        return true;
    }

    bool negative = false;
    if (value[first] == '-' || value[first] == '+')
    {
        negative = value[first] == '-';
        ++first;
    }
    // A sign with no digit after it is not a number.
    if (first == end)
        return false;
    // The negative side reaches one further: "-2147483648" is accepted, while "2147483648" is
    // refused.
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t number = 0;
    for (size_t i = first; i < end; ++i)
    {
        if (value[i] < '0' || value[i] > '9')
            return false;
        number = number * 10 + static_cast<std::uint64_t>(value[i] - '0');
        if (number > limit)
            return false;
    }
    // Negated in 64 bits, because 2147483648 has no positive counterpart in 32 bits.
    result = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(number))
                      : static_cast<std::int32_t>(number);
    return true;
}

std::int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key,
                                   std::int32_t defaultValue) const
{
    std::int32_t result = 0;
    return ValueToInteger(ReadString(section, key, std::string()), result) ? result
                                                                            : defaultValue;
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key,
                            std::int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key,
                        bool defaultValue) const
{
    // The text is compared as it comes, without the trimming integers get: "TRUE" matches, but "
    // True" gives the default.
    const std::string value = ReadString(section, key, std::string());
    if (SameName(value, FTrueString))
        return true;
    if (SameName(value, FFalseString))
        return false;
    return defaultValue;
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value)
{
    WriteString(section, key, value ? FTrueString : FFalseString);
}
