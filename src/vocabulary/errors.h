#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vocabulary {

// A failure raised by a step of a handler. It ends the handler; the handler
// guard shows its text in the error box and the program goes on.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text that is not an integer: "'%s' is not a valid integer value".
class NotAnIntegerError : public Exception {
public:
    using Exception::Exception;
};

// Creating a file failed; code is the run-time library's number
// for the cause (2, 3, 4, 5, 100, 101, 106 or the system's own).
class FileError : public Exception {
public:
    FileError(std::string message, int errorCode) : Exception(std::move(message)), code(errorCode) {}
    int code;
};

// A profile-file write failed: "Unable to write to %s".
class IniWriteError : public Exception {
public:
    using Exception::Exception;
};

// The error box's text: a full stop is appended to a non-empty message whose
// last character has a greater code than '.'.
std::string withFullStop(std::string_view message);

}  // namespace vocabulary
