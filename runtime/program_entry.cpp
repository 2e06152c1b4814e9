#include "program_entry.h"
#include "closeout.h"
#include "console.h"

#include <cstdlib>
#include <exception>

// Arguments are ignored but for the program file's name, which error reports show.
int main(int argc, char* argv[])
{
    const char* startedAs = argc > 0 ? argv[0] : nullptr;
    try {
        ProgramMain();
        FlushHeldOutput();
        return EXIT_SUCCESS;
    } catch (...) {
        return ReportUnhandledError(std::current_exception(), startedAs);
    }
}
