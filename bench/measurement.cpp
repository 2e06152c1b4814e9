// The bench's child runs: started with a fixed address layout, timed from spawn
// to reaped exit, and their peak memory read while they still wait for input.
#include "measurement.h"

#include "test_files.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/personality.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Every child runs with a fixed address layout, where the system allows it, so
// that its peak memory and instructions are the same from run to run.
void FixAddressLayout()
{
    ::personality(ADDR_NO_RANDOMIZE);
}

void FailUnlessSucceeded(const std::string& program, int status)
{
    if (status != 0) {
        throw std::runtime_error(program + " ended with status " + std::to_string(status));
    }
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool HasEnded(pid_t child)
{
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

// Waits until the child has taken all that is in its pipe and sleeps in a read of
// its standard input, so that its peak memory covers every byte fed so far.
void WaitUntilWaitingForInput(pid_t child, int feedEnd)
{
    const std::string syscallFile = "/proc/" + std::to_string(child) + "/syscall";
    const std::string readingStandardInput = std::to_string(SYS_read) + " 0x0 ";
    for (;;) {
        int bytesInPipe = 0;
        if (::ioctl(feedEnd, FIONREAD, &bytesInPipe) != 0) {
            throw std::runtime_error("cannot see how much the pipe holds");
        }
        if (bytesInPipe == 0 && ReadFile(syscallFile).starts_with(readingStandardInput)) {
            return;
        }
        if (HasEnded(child)) {
            throw std::runtime_error("the child ended before its input line did");
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

// Read while the child is alive: wait4's ru_maxrss would also count what this
// process had resident before the child's exec.
long PeakMemoryKiB(pid_t child)
{
    std::istringstream status(ReadFile("/proc/" + std::to_string(child) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) {
            return std::stol(line.substr(std::strlen("VmHWM:")));
        }
    }
    throw std::runtime_error("no VmHWM in /proc/" + std::to_string(child) + "/status");
}

TimedRun LineRun(const std::string& program, std::size_t lineLength)
{
    Pipe input = MakePipe();
    const Descriptor null = OpenPath("/dev/null", O_WRONLY);
    const auto start = Clock::now();
    const pid_t child = StartChild({.program = program,
                                    .input = input.readEnd.Get(),
                                    .output = null.Get(),
                                    .error = STDERR_FILENO,
                                    .prepareChild = FixAddressLayout});
    input.readEnd.Close();
    TimedRun run;
    if (!WriteRun(input.writeEnd.Get(), 'x', lineLength)) {
        throw std::runtime_error(program + " stopped reading its input line");
    }
    WaitUntilWaitingForInput(child, input.writeEnd.Get());
    run.peakKiB = PeakMemoryKiB(child);
    if (!WriteWhole(input.writeEnd.Get(), "\n")) {
        throw std::runtime_error(program + " stopped reading before its line's end");
    }
    input.writeEnd.Close();
    FailUnlessSucceeded(program, ReapChild(child));
    run.seconds = SecondsSince(start);
    return run;
}

}  // namespace

std::optional<std::string> FindOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream directories(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string directory; std::getline(directories, directory, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(directory) / name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    return std::nullopt;
}

ChildOutcome RunToSuccess(ChildRun run)
{
    const Descriptor null = OpenPath("/dev/null", O_RDONLY);
    if (run.input < 0) {
        run.input = null.Get();
    }
    run.prepareChild = FixAddressLayout;
    ChildOutcome outcome = RunChild(run);
    if (outcome.timedOut) {
        throw std::runtime_error(run.program + " did not end");
    }
    FailUnlessSucceeded(run.program, outcome.exited ? outcome.status : 128 + outcome.status);
    return outcome;
}

double StartupSeconds(const std::string& program, const std::vector<std::string>& arguments)
{
    const Descriptor input = OpenPath("/dev/null", O_RDONLY);
    const Descriptor output = OpenPath("/dev/null", O_WRONLY);
    const auto start = Clock::now();
    const pid_t child = StartChild({.program = program,
                                    .arguments = arguments,
                                    .input = input.Get(),
                                    .output = output.Get(),
                                    .error = STDERR_FILENO,
                                    .prepareChild = FixAddressLayout});
    FailUnlessSucceeded(program, ReapChild(child));
    return SecondsSince(start);
}

TimedRun BestLineRun(const std::string& program, std::size_t lineLength, int runs)
{
    TimedRun best{.peakKiB = 0, .seconds = std::numeric_limits<double>::infinity()};
    for (int count = 0; count < runs; ++count) {
        const TimedRun run = LineRun(program, lineLength);
        best.peakKiB = std::max(best.peakKiB, run.peakKiB);
        best.seconds = std::min(best.seconds, run.seconds);
    }
    return best;
}
