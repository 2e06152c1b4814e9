// The report of an error nothing caught, and the end of the program it makes.
#pragma once

#include <array>
#include <cstddef>
#include <exception>
#include <string_view>

// Room for the longest report: the names it shows are cut to a sane length.
inline constexpr std::size_t ReportCapacity = 512;
using ReportBuffer = std::array<char, ReportCapacity>;

// The one German line, ended by CR LF, that reports an error nothing caught:
// the error's class, the program file as started, for an I/O error the code
// position and the OS error, and a message. It is put together in the buffer,
// with no memory allocated, so that running out of memory can be reported too.
std::string_view UnhandledErrorReport(const std::exception_ptr& error, const char* startedAs,
                                      ReportBuffer& buffer) noexcept;

// Ends the program after an error nothing caught: writes the output still held,
// then the report on standard output, or on standard error when standard output
// cannot take it, so that the failure is never silent. Returns exit status 1.
int ReportUnhandledError(const std::exception_ptr& error, const char* startedAs) noexcept;
