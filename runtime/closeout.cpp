/*
 * Turns an exception nothing caught into one plain ASCII report line and writes it out.
 * UnhandledErrorReport rethrows the exception to choose the wording by its class and names the
 * program by its file name alone. ReportUnhandledError writes the held output first, then the
 * report.
 */
#include "closeout.h"

#include "console.h"
#include "decimal.h"
#include "in_out_error.h"
#include "system_io.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string_view>

namespace {

// A file's name without its directories, with anything but printable ASCII
// shown as '?', since the report is plain ASCII whatever the program was started as.
std::string ShownFileName(std::string_view path)
{
    // Both '/' and '\\' count as separators, so "C:\\bin\\kantweg.exe" shows as "kantweg.exe".
    const std::size_t lastSeparator = path.find_last_of("/\\");
    if (lastSeparator != std::string_view::npos) {
        path.remove_prefix(lastSeparator + 1);
    }
    // A null or empty start name, or one ending in a separator, leaves no name to show.
    if (path.empty()) {
        return "(unbekannt)";
    }
    std::string shown(path);
    std::replace_if(
        shown.begin(), shown.end(), [](char character) { return character < ' ' || character > '~'; }, '?');
    return shown;
}

}  // namespace

std::string UnhandledErrorReport(const std::exception_ptr& error, const char* startedAs)
{
    const std::string program = ShownFileName(startedAs != nullptr ? startedAs : "");
    try {
        // Rethrowing lets the catch clauses choose the report by the error's class.
        std::rethrow_exception(error);
    } catch (const EInOutError& inOutError) {
        const CodePosition where = inOutError.Where();
        return "Laufzeitfehler: Ausnahme EInOutError in " + program + " bei " + ShownFileName(where.file) + ":" +
               DecimalText(where.line) + ": E/A-Fehler " + DecimalText(inOutError.ErrorCode()) + ", " +
               inOutError.what() + "\r\n";
    } catch (const std::bad_alloc&) {
        return "Laufzeitfehler: Ausnahme EOutOfMemory in " + program + ": zu wenig Arbeitsspeicher\r\n";
    } catch (...) {
        return "Laufzeitfehler: Ausnahme Exception in " + program + ": unbekannter Fehler\r\n";
    }
}

int ReportUnhandledError(const std::exception_ptr& error, const char* startedAs) noexcept
{
    const std::string report = UnhandledErrorReport(error, startedAs);
    // If either write gives a nonzero result, the report goes to standard error instead. A failed
    // held-output write skips the standard output attempt entirely.
    if (WriteHeldOutput() != 0 || WriteAll(StandardOutput, report) != 0) {
        WriteAll(StandardError, report);
    }
    return EXIT_FAILURE;
}
