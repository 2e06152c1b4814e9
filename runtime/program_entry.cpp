// The process entry of both programs. Arguments are ignored but for the program file's name, which reports show.
#include "program_entry.h"
#include "console.h"
#include "unhandled_error_report.h"

#include <cstdlib>
#include <exception>

namespace {

void RunProgram()
{
    ProgramMain();
    FlushHeldOutputOrRaise();
}

}  // namespace

int main(int argc, char* argv[])
{
    StartedAs = argc > 0 ? argv[0] : nullptr;
#if defined(__cpp_exceptions)
    try {
        RunProgram();
    } catch (...) {
        return ReportUnhandledError(UnhandledErrorOf(std::current_exception()), StartedAs);
    }
#else
    // An error ends the program where it is raised.
    RunProgram();
#endif
    return EXIT_SUCCESS;
}
