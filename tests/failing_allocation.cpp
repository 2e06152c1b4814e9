// Linked into a program built for tests in place of the global operator new:
// from the allocation that FAIL_ALLOCATION_FROM numbers (counted from 0) on,
// every allocation fails, as when no memory is left. Without it, none fails.
#include <cstdlib>
#include <new>

namespace {

long AllocationsBeforeFailure()
{
    const char* const from = std::getenv("FAIL_ALLOCATION_FROM");
    return from != nullptr ? std::atol(from) : -1;
}

}  // namespace

void* operator new(std::size_t size)
{
    static long allocationsLeft = AllocationsBeforeFailure();
    if (allocationsLeft == 0) {
        throw std::bad_alloc();
    }
    if (allocationsLeft > 0) {
        --allocationsLeft;
    }
    void* const memory = std::malloc(size > 0 ? size : 1);
    if (memory == nullptr) {
        throw std::bad_alloc();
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
