// The redirection of this process's standard output that redirected_output.h describes.
#include "redirected_output.h"

#include "console.h"

#include <cstdio>
#include <stdexcept>
#include <unistd.h>

// saved_ keeps a duplicate of the old standard output for the destructor to restore.
RedirectedOutput::RedirectedOutput(int target) : saved_(::dup(STDOUT_FILENO))
{
    std::fflush(stdout);
    ::dup2(target, STDOUT_FILENO);
    StartConsole();
}

RedirectedOutput::~RedirectedOutput()
{
    // Held output must reach the target before standard output switches back.
    TryFlushHeldOutput();
    ::dup2(saved_.Get(), STDOUT_FILENO);
    StartConsole();
}

std::string CapturedOutput::Take()
{
    FlushHeldOutputOrRaise();
    ::lseek(file_.Get(), 0, SEEK_SET);
    std::string written = ReadToEnd(file_.Get());
    // Standard output shares this offset through dup2, so emptying and rewinding leaves the next
    // Take only later writes.
    if (::ftruncate(file_.Get(), 0) != 0) {
        throw std::runtime_error("cannot empty the temporary file");
    }
    ::lseek(file_.Get(), 0, SEEK_SET);
    return written;
}
