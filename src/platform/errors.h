#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// A failure raised by a step of a handler. It ends the handler; the handler
// guard shows its text in the error box and the program goes on.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text that is not an integer: "'%s' is not a valid integer value".
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Creating a file failed; ErrorCode is the run-time library's number
// for the cause (2, 3, 4, 5, 100, 101, 106 or the system's own).
class EInOutError : public Exception {
public:
    EInOutError(std::string message, int errorCode)
        : Exception(std::move(message)), ErrorCode(errorCode) {}
    int ErrorCode;
};

// A profile-file write failed: "Unable to write to %s".
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

// The error box's text: a full stop is appended to a non-empty message whose
// last character has a greater code than '.'.
std::string WithFullStop(std::string_view message);

}  // namespace platform
