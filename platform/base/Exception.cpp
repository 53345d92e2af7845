#include "Exception.h"

#include <cstring>

std::string SystemErrorText(int errorCode)
{
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not live in buffer.
    const char* text = strerror_r(errorCode, buffer, sizeof buffer);
    return text ? std::string(text) : std::string("Unknown error ") + std::to_string(errorCode);
}

EInOutError EInOutError::FromErrno(const std::string& what, const std::string& name, int errorCode)
{
    return EInOutError(what + " " + name + ": " + SystemErrorText(errorCode), errorCode);
}
