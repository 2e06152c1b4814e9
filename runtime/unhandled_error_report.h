// The report of an error nothing caught: what it names and its one German
// line. It stands on the OS layer alone and knows no console, so that every
// layer above can report through it.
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

// The one German line, ended by CR LF, that reports an error nothing caught:
// the error's class, the program file as started (argv[0], null where the OS
// gave none), for an I/O error the code position and the OS error, and a
// message. It is put together in the buffer, with no memory allocated, so that
// running out of memory can be reported too.
std::string_view UnhandledErrorReport(const UnhandledError& error, const char* startedAs,
                                      ReportBuffer& buffer) noexcept;

#if !defined(__cpp_exceptions)
// Where the C++ runtime has no exceptions (WebAssembly) an error ends the
// program where it is raised, by this, which the process entry defines, as
// each program defines its body: the report, then exit status 1, without
// unwinding the calls that are active: the OS takes back their memory with the
// process.
[[noreturn]] void EndByUnhandledError(const UnhandledError& error) noexcept;
#else
// The error that an exception nothing caught stands for.
UnhandledError UnhandledErrorOf(const std::exception_ptr& error) noexcept;

inline std::string_view UnhandledErrorReport(const std::exception_ptr& error, const char* startedAs,
                                             ReportBuffer& buffer) noexcept
{
    return UnhandledErrorReport(UnhandledErrorOf(error), startedAs, buffer);
}
#endif
