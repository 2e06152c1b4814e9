// Child processes for the tests, as child_process.h describes them: started by
// vfork and exec, watched for a hang, and reaped with their resource figures.
#include "child_process.h"

#include "test_files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr auto HangGuard = std::chrono::seconds(120);

std::vector<std::string> CommandWords(const ChildRun& run)
{
    std::vector<std::string> words{run.program};
    words.insert(words.end(), run.arguments.begin(), run.arguments.end());
    return words;
}

// The words as execv takes them: pointers into them, and a null pointer.
std::vector<char*> ArgumentVector(std::vector<std::string>& words)
{
    std::vector<char*> argv(words.size() + 1, nullptr);
    std::transform(words.begin(), words.end(), argv.begin(), [](std::string& word) { return word.data(); });
    return argv;
}

// In the child: gives it its standard streams, the default action for SIGPIPE
// and its preparation, then execs. Returns only when that fails, with errno.
int ExecChild(const ChildRun& run, int output, int error, const std::vector<char*>& argv)
{
    if (::dup2(run.input, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0 ||
        ::dup2(error, STDERR_FILENO) < 0) {
        return errno;
    }
    std::signal(SIGPIPE, SIG_DFL);
    if (run.prepareChild) {
        run.prepareChild();
    }
    ::execv(argv[0], argv.data());
    return errno;
}

}  // namespace

ChildOutcome RunChild(const ChildRun& run)
{
    Descriptor capturedOutput = CreateTemporaryFile();
    // Standard error is a pipe, so that a file size limit set for the child spares it.
    Pipe capturedError = MakePipe();
    std::vector<std::string> words = CommandWords(run);
    const std::vector<char*> argv = ArgumentVector(words);

    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("cannot fork");
    }
    if (child == 0) {
        ExecChild(run, run.output >= 0 ? run.output : capturedOutput.Get(),
                  run.error >= 0 ? run.error : capturedError.writeEnd.Get(), argv);
        ::_exit(126);
    }
    capturedError.writeEnd.Close();

    ChildOutcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + HangGuard;
    int waitStatus = 0;
    rusage usage{};
    while (::wait4(child, &waitStatus, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            outcome.timedOut = true;
            ::kill(child, SIGKILL);
            ::wait4(child, &waitStatus, 0, &usage);
            break;
        }
        Drain(capturedError.readEnd.Get(), outcome.error, 2);
    }
    // What the child wrote is all there now; a daemon it started may hold the
    // pipe open much longer, so nothing is waited for.
    while (Drain(capturedError.readEnd.Get(), outcome.error, 0)) {}
    outcome.exited = WIFEXITED(waitStatus);
    outcome.status = outcome.exited ? WEXITSTATUS(waitStatus) : WTERMSIG(waitStatus);
    outcome.peakMemoryKiB = usage.ru_maxrss;
    const auto microseconds = [](const timeval& time) {
        return std::chrono::seconds(time.tv_sec) + std::chrono::microseconds(time.tv_usec);
    };
    outcome.cpuTime = microseconds(usage.ru_utime) + microseconds(usage.ru_stime);
    ::lseek(capturedOutput.Get(), 0, SEEK_SET);
    outcome.output = ReadToEnd(capturedOutput.Get());
    return outcome;
}

pid_t StartChild(const ChildRun& run)
{
    std::vector<std::string> words = CommandWords(run);
    const std::vector<char*> argv = ArgumentVector(words);
    // The child writes here, in this process's memory, why it could not start.
    volatile int startError = 0;
    const pid_t child = ::vfork();
    if (child < 0) {
        throw std::runtime_error("cannot vfork");
    }
    if (child == 0) {
        startError = ExecChild(run, run.output, run.error, argv);
        ::_exit(127);
    }
    if (startError != 0) {
        ReapChild(child);
        throw std::runtime_error("cannot start " + run.program + ": " + std::strerror(startError));
    }
    return child;
}

int ReapChild(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error("cannot wait for the child");
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void ChangeRoot(const char* folder)
{
    if (::chroot(folder) != 0 && (::unshare(CLONE_NEWUSER) != 0 || ::chroot(folder) != 0)) {
        ::_exit(RootNotChanged);
    }
    if (::chdir("/") != 0) {
        ::_exit(RootNotChanged);
    }
}
