// Prints figures on how kantweg and senkweg use the system: their write calls,
// their peak memory and speed while discarding a 1 GiB input line, and their
// start-up instructions and wall time beside a C program that only writes the
// same bytes.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/personality.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t HugeLineLength = std::size_t{1} << 30;
constexpr std::size_t FeedBlockSize = std::size_t{64} * 1024;
constexpr int LineRuns = 3;
constexpr int StartupRuns = 500;
constexpr double StartupTimeFactorLimit = 1.10;
constexpr double MiB = 1024.0 * 1024.0;

struct Subject {
    const char* name;
    std::string path;
    const char* referencePath;  // the C program writing the same bytes
    long writeCallLimit = 0;
    long instructionLimit = 0;              // start-up goal: at most this many instructions, when not 0,
    double referenceInstructionFactor = 0;  // else at most this many times the reference's
};

// A child to run: without a piped line its standard input is /dev/null.
struct Run {
    std::vector<std::string> command;
    int output;
    int error;
    std::optional<std::size_t> pipedLineLength{};  // else a pipe gives this many 'x', then "\n"
};

struct Outcome {
    long peakKiB = 0;    // VmHWM before the "\n" came; piped runs only
    double seconds = 0;  // from spawn to reaped exit
};

[[noreturn]] void FailOn(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

int OpenFile(const char* path, int flags)
{
    const int descriptor = ::open(path, flags | O_CLOEXEC);
    if (descriptor < 0) {
        FailOn(path);
    }
    return descriptor;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        FailOn("cannot read " + path);
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A created, empty file for a child to write to; the caller removes it.
std::string CreateTemporaryFile()
{
    const char* directory = std::getenv("TMPDIR");
    std::string path = std::string(directory != nullptr ? directory : "/tmp") + "/console_bench.XXXXXX";
    const int descriptor = ::mkostemp(path.data(), O_CLOEXEC);
    if (descriptor < 0) {
        FailOn("cannot create " + path);
    }
    ::close(descriptor);
    return path;
}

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

int Reap(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            FailOn("waitpid");
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// vfork: until it execs, the child runs in the bench's memory, so that starting it
// costs no copy of the bench and the start-up figures are the program's own. The
// child makes only system calls; why it could not start comes back through that
// memory, to be thrown here.
pid_t Spawn(std::vector<std::string> command, int input, int output, int error)
{
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    std::transform(command.begin(), command.end(), std::back_inserter(argv),
                   [](std::string& word) { return word.data(); });
    argv.push_back(nullptr);
    volatile int startError = 0;
    const pid_t child = ::vfork();
    if (child < 0) {
        FailOn("vfork");
    }
    if (child == 0) {
        if (::dup2(input, STDIN_FILENO) >= 0 && ::dup2(output, STDOUT_FILENO) >= 0 &&
            ::dup2(error, STDERR_FILENO) >= 0) {
            std::signal(SIGPIPE, SIG_DFL);
            // A fixed address layout, where the system allows it, keeps the peak memory the same from run to run.
            ::personality(ADDR_NO_RANDOMIZE);
            ::execv(argv[0], argv.data());
        }
        startError = errno;
        ::_exit(127);
    }
    if (startError != 0) {
        Reap(child);
        errno = startError;
        FailOn("cannot start " + command.front());
    }
    return child;
}

bool HasEnded(pid_t child)
{
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

void WriteAll(int descriptor, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            FailOn("feeding the child its input");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void FeedRunOfX(int descriptor, std::size_t length)
{
    const std::string block(FeedBlockSize, 'x');
    for (std::size_t left = length; left > 0;) {
        const std::size_t count = std::min(left, block.size());
        WriteAll(descriptor, std::string_view(block).substr(0, count));
        left -= count;
    }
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
            FailOn("FIONREAD");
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

// Runs the child to its end; fails unless it ends with status 0. The peak memory
// is read while the child is still alive: wait4's ru_maxrss would also count what
// the bench had resident before the child's exec.
Outcome Measure(const Run& run)
{
    int pipeEnds[2] = {-1, -1};
    if (run.pipedLineLength && ::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        FailOn("pipe");
    }
    const int input = run.pipedLineLength ? pipeEnds[0] : OpenFile("/dev/null", O_RDONLY);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = Spawn(run.command, input, run.output, run.error);
    ::close(input);
    Outcome outcome;
    if (run.pipedLineLength) {
        FeedRunOfX(pipeEnds[1], *run.pipedLineLength);
        WaitUntilWaitingForInput(child, pipeEnds[1]);
        outcome.peakKiB = PeakMemoryKiB(child);
        WriteAll(pipeEnds[1], "\n");
        ::close(pipeEnds[1]);
    }
    const int status = Reap(child);
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) {
        throw std::runtime_error(run.command.front() + " ended with status " + std::to_string(status));
    }
    return outcome;
}

long CountWriteCalls(const std::string& strace, const std::string& program)
{
    const std::string log = CreateTemporaryFile();
    const std::string output = CreateTemporaryFile();
    const int outputFile = OpenFile(output.c_str(), O_WRONLY);
    Measure({{strace, "-f", "-qq", "-e", "trace=write", "-o", log, program}, outputFile, STDERR_FILENO});
    ::close(outputFile);
    std::istringstream calls(ReadFile(log));
    long count = 0;
    for (std::string line; std::getline(calls, line);) {
        count += line.find("write(1,") != std::string::npos ? 1 : 0;
    }
    ::unlink(log.c_str());
    ::unlink(output.c_str());
    return count;
}

long CountStartupInstructions(const std::string& valgrind, const std::string& program, int null)
{
    const std::string report = CreateTemporaryFile();
    const int reportFile = OpenFile(report.c_str(), O_WRONLY);
    Measure({{valgrind, "--tool=callgrind", "--callgrind-out-file=/dev/null", program}, null, reportFile});
    ::close(reportFile);
    const std::string text = ReadFile(report);
    ::unlink(report.c_str());
    const std::string marker = "Collected : ";
    const std::size_t at = text.find(marker);
    if (at == std::string::npos) {
        throw std::runtime_error("valgrind printed no instruction count for " + program);
    }
    return std::stol(text.substr(at + marker.size()));
}

// The program fed a line LineRuns times: the highest peak and the shortest time count.
Outcome LineOutcome(const std::string& program, std::size_t lineLength, int null)
{
    Outcome kept{0, std::numeric_limits<double>::infinity()};
    for (int run = 0; run < LineRuns; ++run) {
        const Outcome outcome = Measure({{program}, null, STDERR_FILENO, lineLength});
        kept.peakKiB = std::max(kept.peakKiB, outcome.peakKiB);
        kept.seconds = std::min(kept.seconds, outcome.seconds);
    }
    return kept;
}

double MiBPerSecond(const Outcome& outcome)
{
    return static_cast<double>(HugeLineLength + 1) / MiB / outcome.seconds;
}

std::string Fixed(double value, int digits)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

void PrintRow(const std::string& figure, const std::string& value, const std::string& goal = "", bool met = false)
{
    std::printf("  %-40s %16s", figure.c_str(), value.c_str());
    if (!goal.empty()) {
        std::printf("   %-30s %s", goal.c_str(), met ? "met" : "NOT MET");
    }
    std::printf("\n");
}

void PrintWriteCalls(const Subject& subject, const std::optional<std::string>& strace)
{
    const char* figure = "write calls, standard output a file";
    if (!strace) {
        PrintRow(figure, "skipped: strace not found");
        return;
    }
    const long calls = CountWriteCalls(*strace, subject.path);
    PrintRow(figure, std::to_string(calls), "goal at most " + std::to_string(subject.writeCallLimit),
             calls <= subject.writeCallLimit);
}

void PrintMemoryAndSpeed(const Subject& subject, const Outcome& cat, int null)
{
    const long baselineKiB = LineOutcome(subject.path, 0, null).peakKiB;
    const Outcome huge = LineOutcome(subject.path, HugeLineLength, null);
    const long addedKiB = huge.peakKiB - baselineKiB;
    const double speedRatio = MiBPerSecond(huge) / MiBPerSecond(cat);
    PrintRow(R"(peak memory, input "\n")", std::to_string(baselineKiB) + " KiB");
    PrintRow("peak memory, input a 1 GiB line", std::to_string(huge.peakKiB) + " KiB");
    PrintRow("peak memory the long line adds", std::to_string(addedKiB) + " KiB", "goal at most 1024 KiB",
             addedKiB <= 1024);
    PrintRow("discard speed, 1 GiB line", Fixed(MiBPerSecond(huge), 0) + " MiB/s");
    PrintRow("discard speed against cat", Fixed(speedRatio, 2), "goal at least 0.50", speedRatio >= 0.5);
}

void PrintStartupInstructions(const Subject& subject, const std::optional<std::string>& valgrind, int null)
{
    if (!valgrind) {
        PrintRow("start-up instructions", "skipped: valgrind not found");
        return;
    }
    const long instructions = CountStartupInstructions(*valgrind, subject.path, null);
    const long reference = CountStartupInstructions(*valgrind, subject.referencePath, null);
    const double factor = static_cast<double>(instructions) / static_cast<double>(reference);
    const bool fixedGoal = subject.instructionLimit > 0;
    const std::string goal =
        "goal at most " + (fixedGoal ? std::to_string(subject.instructionLimit)
                                     : Fixed(subject.referenceInstructionFactor, 2) + " x reference");
    const bool met =
        fixedGoal ? instructions <= subject.instructionLimit : factor <= subject.referenceInstructionFactor;
    PrintRow("start-up instructions", std::to_string(instructions), goal, met);
    PrintRow("C reference writing the same bytes", std::to_string(reference));
    PrintRow("instructions against the reference", Fixed(factor, 2) + " x");
}

// The program and its reference start in turn, so that a change in the
// machine's pace falls on both alike; the best time of each counts.
void PrintStartupTime(const Subject& subject, int null)
{
    const auto wallTime = [null](const std::string& program) {
        return Measure({{program}, null, STDERR_FILENO}).seconds;
    };
    double programBest = std::numeric_limits<double>::infinity();
    double referenceBest = programBest;
    for (int run = 0; run < StartupRuns; ++run) {
        programBest = std::min(programBest, wallTime(subject.path));
        referenceBest = std::min(referenceBest, wallTime(subject.referencePath));
    }
    const double factor = programBest / referenceBest;
    PrintRow("start-up wall time", Fixed(programBest * 1e6, 0) + " us");
    PrintRow("C reference wall time", Fixed(referenceBest * 1e6, 0) + " us");
    PrintRow("wall time against the reference", Fixed(factor, 2) + " x",
             "goal at most " + Fixed(StartupTimeFactorLimit, 2), factor <= StartupTimeFactorLimit);
}

void RunBench(const std::vector<Subject>& subjects)
{
    const std::optional<std::string> strace = FindOnPath("strace");
    const std::optional<std::string> valgrind = FindOnPath("valgrind");
    const std::optional<std::string> cat = FindOnPath("cat");
    if (!cat) {
        throw std::runtime_error("cat not found; it sets the pace for the discard speed");
    }
    const int null = OpenFile("/dev/null", O_WRONLY);
    const Outcome catOutcome = LineOutcome(*cat, HugeLineLength, null);
    std::printf("Best of %d runs for each piped input, of %d for each start-up time; cat > /dev/null discards the "
                "1 GiB line at %s MiB/s.\n",
                LineRuns, StartupRuns, Fixed(MiBPerSecond(catOutcome), 0).c_str());
    for (const Subject& subject : subjects) {
        std::printf("\n%s (%s)\n", subject.name, subject.path.c_str());
        std::fflush(stdout);
        PrintWriteCalls(subject, strace);
        PrintMemoryAndSpeed(subject, catOutcome, null);
        PrintStartupInstructions(subject, valgrind, null);
        PrintStartupTime(subject, null);
    }
    ::close(null);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 1 && argc != 3) {
        std::fprintf(stderr, "usage: %s [KANTWEG SENKWEG]\n", argv[0]);
        return EXIT_FAILURE;
    }
    const std::vector<Subject> subjects = {
        {.name = "kantweg",
         .path = argc == 3 ? argv[1] : KANTWEG_PATH,
         .referencePath = KANTWEG_REFERENCE_PATH,
         .writeCallLimit = 2,
         .instructionLimit = 620'000},
        {.name = "senkweg",
         .path = argc == 3 ? argv[2] : SENKWEG_PATH,
         .referencePath = SENKWEG_REFERENCE_PATH,
         .writeCallLimit = 1,
         .referenceInstructionFactor = 1.15},
    };
    // A child that stops reading must make feeding it fail, not end the bench.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        RunBench(subjects);
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "console_bench: measurement failed: %s\n", error.what());
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
