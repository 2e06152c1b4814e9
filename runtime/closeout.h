#pragma once

#include <exception>
#include <string>

// The one German line, ended by CR LF, that reports an error nothing caught:
// the error's class, the program file as started, for an I/O error the code
// position and the OS error, and a message.
std::string UnhandledErrorReport(const std::exception_ptr& error, const char* startedAs);

// Ends the program after an error nothing caught: writes the output still held,
// then the report on standard output, or on standard error when standard output
// cannot take it, so that the failure is never silent. Returns exit status 1.
int ReportUnhandledError(const std::exception_ptr& error, const char* startedAs) noexcept;
