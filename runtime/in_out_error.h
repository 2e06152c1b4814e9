// The error that the console layer raises for a failed write or read.
#pragma once

#include "code_position.h"

#include <exception>

// Raised when the check after an output line or the final read sees a failed
// write or read. Carries the OS error code and the statement's code position.
class EInOutError : public std::exception {
public:
    EInOutError(int errorCode, CodePosition where) noexcept;

    int ErrorCode() const noexcept { return errorCode_; }
    CodePosition Where() const noexcept { return where_; }

    // The German message for the error code, in plain ASCII.
    const char* what() const noexcept override;

private:
    int errorCode_;
    CodePosition where_;
};

// Raises EInOutError for the error code at the statement's position; where the
// C++ runtime has no exceptions, ends the program there with the report an
// EInOutError that nothing caught gets (EndByUnhandledError).
[[noreturn]] void RaiseInOutError(int errorCode, CodePosition where);
