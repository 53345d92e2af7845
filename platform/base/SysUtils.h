#pragma once
// Number conversions and file-name parts of the runtime.

#include <cstdint>
#include <string>

// A decimal integer, blanks around it allowed, "+" or "-" in front; anything else (an empty
// text included) raises EConvertError. Values outside 32 bits are refused too.
std::int32_t StrToInt(const std::string& text);
std::string IntToStr(std::int64_t value);

// The directory part of a file name: up to and including its last "/"; empty without one.
inline std::string ExtractFilePath(const std::string& fileName)
{
    const size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

// The name after the directory part: all of it without a "/".
inline std::string ExtractFileName(const std::string& fileName)
{
    const size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}
