// The process entry of both programs, and how a program ends: its body's
// return, or the report of an error nothing caught. Arguments are ignored but
// for the program file's name, which reports show.
#include "program_entry.h"
#include "console.h"
#include "system_io.h"
#include "unhandled_error_report.h"

#include <cstdlib>
#include <exception>

namespace {

// The program file as it was started, argv[0], null where the OS gave none.
const char* StartedAs = nullptr;

void RunProgram()
{
    ProgramMain();
    FlushHeldOutputOrRaise();
}

// Writes the output still held, then the report on standard output, or on
// standard error when standard output cannot take it, so that the failure is
// never silent. Returns exit status 1.
int ReportUnhandledError(const UnhandledError& error) noexcept
{
    ReportBuffer buffer;
    const std::string_view report = UnhandledErrorReport(error, StartedAs, buffer);
    // Without exceptions this runs inside the call that failed, which never
    // returns: the held output is whole there, since a line is held only once
    // its room is (WriteLine), and std::string changes nothing before its
    // allocation has succeeded.
    if (TryFlushHeldOutput() != 0 || WriteAll(StandardOutput, report) != 0) {
        WriteAll(StandardError, report);
    }
    return EXIT_FAILURE;
}

}  // namespace

#if !defined(__cpp_exceptions)
void EndByUnhandledError(const UnhandledError& error) noexcept
{
    std::exit(ReportUnhandledError(error));
}
#endif

int main(int argc, char* argv[])
{
    StartedAs = argc > 0 ? argv[0] : nullptr;
#if defined(__cpp_exceptions)
    try {
        RunProgram();
    } catch (...) {
        return ReportUnhandledError(UnhandledErrorOf(std::current_exception()));
    }
#else
    // An error ends the program where it is raised (EndByUnhandledError).
    RunProgram();
#endif
    return EXIT_SUCCESS;
}
