#pragma once
// The platform's exceptions: every error the platform raises carries a message; the
// input/output kind also carries the system's error code.

#include <stdexcept>
#include <string>

class Exception : public std::exception
{
public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}
    const std::string& Message() const { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    std::string FMessage;
};

// A file or directory operation failed. ErrorCode is the errno value (0 when unknown).
class EInOutError : public Exception
{
public:
    EInOutError(std::string message, int errorCode)
        : Exception(std::move(message)), FErrorCode(errorCode)
    {
    }
    int ErrorCode() const { return FErrorCode; }

    // "<what> <name>: <system text>" for errno value errorCode.
    static EInOutError FromErrno(const std::string& what, const std::string& name, int errorCode);

private:
    int FErrorCode;
};

// A text could not be converted to a number.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// An index outside 0..Count-1 of a list or collection.
class EListError : public Exception
{
public:
    using Exception::Exception;
};

// The system's text for an errno value ("No such file or directory").
std::string SystemErrorText(int errorCode);
