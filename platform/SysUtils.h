#pragma once
// Number conversions of the runtime.

#include <cstdint>
#include <string>

// A decimal integer, blanks around it allowed, "+" or "-" in front; anything else (an empty
// text included) raises EConvertError. Values outside 32 bits are refused too.
std::int32_t StrToInt(const std::string& text);
std::string IntToStr(std::int64_t value);
