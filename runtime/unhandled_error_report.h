// The report of an error nothing caught, and the end of the program it makes.
#pragma once

#include "code_position.h"

#include <array>
#include <cstddef>
#include <exception>
#include <string_view>

// Room for the longest report: the names it shows are cut to a sane length.
inline constexpr std::size_t ReportCapacity = 512;
using ReportBuffer = std::array<char, ReportCapacity>;

// What ended the program: EInOutError, with the OS error code and the failed
// statement's position; running out of memory; or any other error.
enum class UnhandledErrorKind { InOut, OutOfMemory, Other };

struct UnhandledError {
    UnhandledErrorKind kind;
    int errorCode = 0;
    CodePosition where{};
};

// The program file as it was started, argv[0], which reports show; set by the
// process entry, null where the OS gave none.
extern const char* StartedAs;

// The one German line, ended by CR LF, that reports an error nothing caught:
// the error's class, the program file as started, for an I/O error the code
// position and the OS error, and a message. It is put together in the buffer,
// with no memory allocated, so that running out of memory can be reported too.
std::string_view UnhandledErrorReport(const UnhandledError& error, const char* startedAs,
                                      ReportBuffer& buffer) noexcept;

// Ends the program after an error nothing caught: writes the output still held,
// then the report on standard output, or on standard error when standard output
// cannot take it, so that the failure is never silent. Returns exit status 1.
int ReportUnhandledError(const UnhandledError& error, const char* startedAs) noexcept;

// Ends the process as an error nothing caught ends it: the report, as above,
// and exit status 1. Where the C++ runtime has no exceptions (WebAssembly) the
// error ends the program so where it is raised, without unwinding the calls
// that are active: the OS takes back their memory with the process.
[[noreturn]] void EndByUnhandledError(const UnhandledError& error) noexcept;

// Raises std::bad_alloc, or, without exceptions, ends the program with the
// report of running out of memory.
[[noreturn]] void RaiseOutOfMemory();

#if defined(__cpp_exceptions)
// The error that an exception nothing caught stands for.
UnhandledError UnhandledErrorOf(const std::exception_ptr& error) noexcept;

inline std::string_view UnhandledErrorReport(const std::exception_ptr& error, const char* startedAs,
                                             ReportBuffer& buffer) noexcept
{
    return UnhandledErrorReport(UnhandledErrorOf(error), startedAs, buffer);
}
#endif
