// Where a statement stands in the source: the position that a failed write or
// read carries into its report.
#pragma once

// As a default argument, Here() takes the position of the call that the
// argument is defaulted for.
struct CodePosition {
    const char* file;
    unsigned line;

    static constexpr CodePosition Here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE())
    {
        return {file, line};
    }
};
