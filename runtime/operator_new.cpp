// The global operator new and delete of a program where the C++ runtime has no
// exceptions (WebAssembly): there the library's operator new could only abort
// when memory runs out, so this one ends the program with the report of it, as
// a std::bad_alloc that nothing caught does elsewhere. Part of the process
// entry, which owns how a program ends.
#include "unhandled_error_report.h"

#include <cstdlib>
#include <new>

void* operator new(std::size_t size)
{
    void* const memory = std::malloc(size > 0 ? size : 1);
    if (memory == nullptr) {
        EndByUnhandledError({.kind = UnhandledErrorKind::OutOfMemory});
    }
    return memory;
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t /*size*/) noexcept
{
    std::free(memory);
}
