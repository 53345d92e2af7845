#pragma once
// The window message record and the private message numbers.

#include <cstdint>

constexpr std::uint32_t WM_USER = 0x1000;
// The platform's own focus-redirection query: the answer names the control to focus.
constexpr std::uint32_t WM_FOCUSTARGET = WM_USER + 3;

struct TMessage
{
    std::uint32_t Msg = 0;
    std::uint32_t Param1 = 0;
    std::uint32_t Param2 = 0;
    std::intptr_t Result = 0;
    // Set by a handler: no default processing follows.
    bool Handled = false;

    std::uint16_t Param1Lo() const { return static_cast<std::uint16_t>(Param1 & 0xFFFF); }
    std::uint16_t Param1Hi() const { return static_cast<std::uint16_t>(Param1 >> 16); }
    std::uint16_t Param2Lo() const { return static_cast<std::uint16_t>(Param2 & 0xFFFF); }
    std::uint16_t Param2Hi() const { return static_cast<std::uint16_t>(Param2 >> 16); }
};
