// How a report of an I/O error ends, as the tests expect it, on every OS: the
// Windows test programs include it too.
#pragma once

#include <string>

// The end of the report of an I/O error after the position of the statement
// that failed: the error's code and message, and CR LF.
inline std::string InOutErrorReportEnd(int errorCode, const char* message)
{
    return ": E/A-Fehler " + std::to_string(errorCode) + ", " + message + "\r\n";
}
