// The process entry of both programs. Arguments are ignored but for the program file's name, which reports show.
#include "program_entry.h"
#include "console.h"
#include "unhandled_error_report.h"

#include <cstdlib>
#include <exception>

int main(int argc, char* argv[])
{
    const char* startedAs = argc > 0 ? argv[0] : nullptr;
    try {
        ProgramMain();
        FlushHeldOutputOrRaise();
        return EXIT_SUCCESS;
    } catch (...) {
        return ReportUnhandledError(std::current_exception(), startedAs);
    }
}
