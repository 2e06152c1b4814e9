// This process's own standard output taken over for a test of the console
// runtime: sent to another file, or collected for the test to compare.
#pragma once

#include "test_files.h"

#include <string>

// While it lives, standard output of this process goes to the given file
// descriptor, and the console runtime is started afresh on it.
class RedirectedOutput {
public:
    explicit RedirectedOutput(int target);
    ~RedirectedOutput();
    RedirectedOutput(const RedirectedOutput&) = delete;
    RedirectedOutput& operator=(const RedirectedOutput&) = delete;

private:
    Descriptor saved_;
};

// Collects what the console runtime writes to standard output, in a temporary file.
class CapturedOutput {
public:
    CapturedOutput() : redirection_(file_.Get()) {}

    // Flushes the runtime's held output and returns everything written since the last call.
    std::string Take();

private:
    Descriptor file_ = CreateTemporaryFile();
    RedirectedOutput redirection_;
};
