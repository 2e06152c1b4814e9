// Where a statement stands in the source: the position that a failed write or
// read carries into its report.
#pragma once

// As a default argument, Here() takes the position of the call that the
// argument is defaulted for.
struct CodePosition {
    const char* file;
    unsigned line;

    // Not std::source_location: under clang 14, the sanitizer build's compiler,
    // libc++ 14 has no <source_location>, and libstdc++ 12's declares nothing
    // without __builtin_source_location, which clang 14 lacks. The builtins used
    // here are in g++ and clang alike.
    static constexpr CodePosition Here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE())
    {
        return {file, line};
    }
};
