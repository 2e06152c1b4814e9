#include "child_process.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

enum class Platform { Linux, Windows };

struct Program {
    const char* name;
    const char* path;
    const char* expectedOutput;
    Platform platform = Platform::Linux;
    std::vector<std::string> runner{};  // runs the program, which is then its first argument after the runner's own
    const char* skipReason = "";        // why this machine cannot run it
};

void PrintTo(const Program& program, std::ostream* out)
{
    *out << program.name;
}

}  // namespace

#include "platform_programs.h"

namespace {

// The programs of every platform, for the tables of cases that all of them go through.
std::vector<Program> EveryPlatformsPrograms()
{
    std::vector<Program> programs(std::begin(NativePrograms), std::end(NativePrograms));
    programs.insert(programs.end(), std::begin(OtherPlatformsPrograms), std::end(OtherPlatformsPrograms));
    return programs;
}

std::vector<Program> ProgramsFor(Platform platform)
{
    std::vector<Program> programs = EveryPlatformsPrograms();
    std::erase_if(programs, [platform](const Program& program) { return program.platform != platform; });
    return programs;
}

const Program& ProgramNamed(std::span<const Program> programs, std::string_view name)
{
    const auto program = std::find_if(programs.begin(), programs.end(),
                                      [name](const Program& candidate) { return candidate.name == name; });
    if (program == programs.end()) {
        throw std::runtime_error("no program " + std::string(name));
    }
    return *program;
}

class WindowsEnvironment : public testing::Environment {
    void SetUp() override
    {
        ::setenv("WINEPREFIX", WinePrefix, 1);
        ::setenv("WINEDEBUG", "-all", 1);
        ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);  // no offer to install .NET or a browser
    }
};

const testing::Environment* const Wine = testing::AddGlobalTestEnvironment(new WindowsEnvironment);

// A test of a program over a table of cases, skipped where the program cannot run here.
template <typename Case>
class ProgramTest : public testing::TestWithParam<std::tuple<Program, Case>> {
protected:
    void SetUp() override
    {
        const char* const skipReason = std::get<0>(this->GetParam()).skipReason;
        if (*skipReason != '\0') {
            GTEST_SKIP() << skipReason;
        }
    }
};

template <typename Case>
std::string CaseName(const testing::TestParamInfo<std::tuple<Program, Case>>& testCase)
{
    return std::string(std::get<0>(testCase.param).name) + "_" + std::get<1>(testCase.param).name;
}

std::string ProgramName(const testing::TestParamInfo<Program>& testCase)
{
    return testCase.param.name;
}

ChildRun RunOf(const Program& program, const std::vector<std::string>& arguments)
{
    if (program.runner.empty()) {
        return {.program = program.path, .arguments = arguments};
    }
    std::vector<std::string> runnerArguments(program.runner.begin() + 1, program.runner.end());
    runnerArguments.emplace_back(program.path);
    runnerArguments.insert(runnerArguments.end(), arguments.begin(), arguments.end());
    return {.program = program.runner.front(), .arguments = runnerArguments};
}

// How long a stream in non-blocking mode keeps the child waiting: its input
// comes, or its output is read, only after this.
constexpr auto LateBy = std::chrono::milliseconds(300);

void SetNonBlocking(int descriptor)
{
    ASSERT_EQ(::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK), 0);
}

bool IsNonBlocking(int descriptor)
{
    return (::fcntl(descriptor, F_GETFL) & O_NONBLOCK) != 0;
}

// Feeds a pipe from a thread of its own, so that input of any size can be given
// while the child reads it: after the delay, first a run of 'x' as long as
// asked, made up as it goes so that the test's own memory stays small, then the
// text. Closes the pipe at the end unless told to keep it open.
class InputFeeder {
public:
    InputFeeder(std::size_t runLength, std::string text, bool keepOpen, std::chrono::milliseconds delay)
        : pipe_(MakePipe())
    {
        // A child that stops reading early makes the writer fail, not the test process die.
        std::signal(SIGPIPE, SIG_IGN);
        writer_ = std::thread([this, runLength, text = std::move(text), keepOpen, delay] {
            std::this_thread::sleep_for(delay);
            const std::string block(std::size_t{64} * 1024, 'x');
            for (std::size_t left = runLength; left > 0;) {
                const std::size_t count = std::min(left, block.size());
                if (!WriteAll(std::string_view(block).substr(0, count))) {
                    return;
                }
                left -= count;
            }
            delivered_ = WriteAll(text);
            if (delivered_ && !keepOpen) {
                pipe_.writeEnd.Close();
            }
        });
    }
    ~InputFeeder() { Finish(); }
    InputFeeder(const InputFeeder&) = delete;
    InputFeeder& operator=(const InputFeeder&) = delete;

    int ReadEnd() const { return pipe_.readEnd.Get(); }

    // Called once the child has ended. Closes this process's read end, so that a
    // writer facing a child that stopped reading fails instead of blocking, and
    // tells whether all input went into the pipe.
    bool Finish()
    {
        pipe_.readEnd.Close();
        if (writer_.joinable()) {
            writer_.join();
        }
        return delivered_;
    }

private:
    bool WriteAll(std::string_view rest)
    {
        while (!rest.empty()) {
            const ssize_t written = ::write(pipe_.writeEnd.Get(), rest.data(), rest.size());
            if (written <= 0) {
                return false;
            }
            rest.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }

    Pipe pipe_;
    bool delivered_ = false;
    std::thread writer_;
};

// Standard output for the child: a pipe of the smallest size in non-blocking
// mode, which a thread starts reading only after a while, so that the child's
// writes find it full.
class LateReader {
public:
    LateReader() : pipe_(MakePipe())
    {
        ::fcntl(pipe_.writeEnd.Get(), F_SETPIPE_SZ, 4096);
        SetNonBlocking(pipe_.writeEnd.Get());
        reader_ = std::thread([this] {
            std::this_thread::sleep_for(LateBy);
            // Reads until the child has ended and the pipe is empty, since a
            // process the child started may keep the pipe open.
            for (bool childEnded = false; !childEnded;) {
                childEnded = childEnded_;
                pollfd request{pipe_.readEnd.Get(), POLLIN, 0};
                while (::poll(&request, 1, 10) == 1 && Drain()) {}
            }
        });
    }
    ~LateReader() { Finish(); }
    LateReader(const LateReader&) = delete;
    LateReader& operator=(const LateReader&) = delete;

    int WriteEnd() const { return pipe_.writeEnd.Get(); }

    // Called once the child has ended: returns all it wrote.
    std::string Finish()
    {
        childEnded_ = true;
        if (reader_.joinable()) {
            reader_.join();
        }
        return text_;
    }

private:
    bool Drain()
    {
        char block[4096];
        const ssize_t count = ::read(pipe_.readEnd.Get(), block, sizeof block);
        if (count > 0) {
            text_.append(block, static_cast<std::size_t>(count));
        }
        return count > 0;
    }

    Pipe pipe_;
    std::atomic<bool> childEnded_ = false;
    std::string text_;
    std::thread reader_;
};

constexpr std::size_t KiB = 1024;
constexpr std::size_t HugeLineLength = std::size_t{256} * 1024 * 1024;

// A standard stream that another process may have put in non-blocking mode,
// where it is a pipe that keeps the child waiting.
enum class NonBlocking { None, Input, Output };

// Standard input as a pipe, or as a file, which can give back what the program did not use.
enum class InputFrom { Pipe, File };

struct InputCase {
    const char* name;
    std::optional<std::string> input;  // none: end of input at once
    std::size_t leadingRun = 0;        // bytes of 'x' before the input
    std::vector<std::string> arguments{};
    bool keepOpen = false;
    NonBlocking nonBlocking = NonBlocking::None;
    InputFrom from = InputFrom::Pipe;
};

const InputCase InputCases[] = {
    {"EndOfInput", std::nullopt},
    {"EmptyLine", "\n"},
    {"LineOfText", "Weiter bitte\r\n"},
    {"TextWithoutLineEnd", "abc"},
    {"LineWhileInputStaysOpen", "\n", 0, {}, true},
    {"VeryLongLine", "\n", HugeLineLength},
    {"ArgumentsIgnored", "\n", 0, {"--help", "-v", "/tmp"}},
    {"NonBlockingOutputReadLate", "\n", 0, {}, false, NonBlocking::Output},
    {"NonBlockingInputLineComesLate", "\n", 0, {}, false, NonBlocking::Input},
    {"NonBlockingInputEndsLateWithoutLine", "", 0, {}, false, NonBlocking::Input},
    {"FileKeepsWhatFollowsTheLine", "\nzweite\n", 0, {}, false, NonBlocking::None, InputFrom::File},
    {"FileKeepsWhatFollowsALongLine", "\r\nRest", 100 * KiB, {}, false, NonBlocking::None, InputFrom::File},
    {"FileLineEndsItsBlock", "\nRest", 64 * KiB - 1, {}, false, NonBlocking::None, InputFrom::File},
    {"FileWithoutLineEnd", "abc", 0, {}, false, NonBlocking::None, InputFrom::File},
};

void PrintTo(const InputCase& inputCase, std::ostream* out)
{
    *out << inputCase.name;
}

class ProgramRun : public ProgramTest<InputCase> {};

struct InputRun {
    ChildOutcome outcome;
    bool inputDelivered;       // false when the child stopped reading before the line's end
    bool modeKept;             // false when a stream in non-blocking mode was left blocking
    std::string leftInFile{};  // what a file given as input still held for its next reader
};

InputRun RunWithInputFile(ChildRun run, const InputCase& inputCase)
{
    const Descriptor file = CreateTemporaryFile();
    const std::string content = std::string(inputCase.leadingRun, 'x') + *inputCase.input;
    if (::write(file.Get(), content.data(), content.size()) != static_cast<ssize_t>(content.size()) ||
        ::lseek(file.Get(), 0, SEEK_SET) != 0) {
        throw std::runtime_error("cannot write the input file");
    }
    run.input = file.Get();
    ChildOutcome outcome = RunChild(run);
    return {std::move(outcome), true, true, ReadToEnd(file.Get())};
}

InputRun RunWithInput(const Program& program, const InputCase& inputCase)
{
    ChildRun run = RunOf(program, inputCase.arguments);
    if (!inputCase.input) {
        const Descriptor empty = OpenPath("/dev/null", O_RDONLY);
        run.input = empty.Get();
        return {RunChild(run), true, true};
    }
    if (inputCase.from == InputFrom::File) {
        return RunWithInputFile(std::move(run), inputCase);
    }
    const bool lateInput = inputCase.nonBlocking == NonBlocking::Input;
    InputFeeder feeder(inputCase.leadingRun, *inputCase.input, inputCase.keepOpen,
                       lateInput ? LateBy : std::chrono::milliseconds(0));
    run.input = feeder.ReadEnd();
    if (lateInput) {
        SetNonBlocking(run.input);
    }
    std::optional<LateReader> lateReader;
    if (inputCase.nonBlocking == NonBlocking::Output) {
        run.output = lateReader.emplace().WriteEnd();
    }
    ChildOutcome outcome = RunChild(run);
    const bool modeKept =
        inputCase.nonBlocking == NonBlocking::None || IsNonBlocking(lateInput ? run.input : run.output);
    if (lateReader) {
        outcome.output = lateReader->Finish();
    }
    return {std::move(outcome), feeder.Finish(), modeKept};
}

TEST_P(ProgramRun, PrintsItsTextByteForByteAndEndsWithStatusZero)
{
    const auto& [program, inputCase] = GetParam();
    const auto [outcome, inputDelivered, modeKept, leftInFile] = RunWithInput(program, inputCase);
    EXPECT_TRUE(inputDelivered);
    EXPECT_TRUE(modeKept) << "the stream's non-blocking mode, which other processes share, was changed";
    if (inputCase.from == InputFrom::File) {
        const std::size_t lineEnd = inputCase.input->find('\n');
        EXPECT_EQ(leftInFile, lineEnd == std::string::npos ? "" : inputCase.input->substr(lineEnd + 1))
            << "the next reader of the file lost what followed the line";
    }
    // Under Wine the time counts Wine's start as well.
    if (inputCase.nonBlocking != NonBlocking::None && program.platform == Platform::Linux) {
        EXPECT_LT(outcome.cpuTime, LateBy / 3) << "the program spun while it waited";
    }
    ASSERT_FALSE(outcome.timedOut);
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output, ReadFile(program.expectedOutput));
    if (program.platform == Platform::Linux) {
        EXPECT_EQ(outcome.error, "") << "Wine may write notes of its own";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPlatform, ProgramRun,
                         testing::Combine(testing::ValuesIn(EveryPlatformsPrograms()),
                                          testing::ValuesIn(InputCases)),
                         CaseName<InputCase>);

class ProgramMemory : public testing::TestWithParam<Program> {};

// The peak counts what this test process had resident before exec as well, so
// only growth beyond that shows: enough to catch a program that keeps the line.
// The benchmark measures the program's own peak.
TEST_P(ProgramMemory, StaysFlatWhileDiscardingAHugeLine)
{
    const InputCase shortLine{"Short", "\n"};
    const InputCase hugeLine{"Huge", "\n", HugeLineLength};
    const ChildOutcome baseline = RunWithInput(GetParam(), shortLine).outcome;
    const ChildOutcome huge = RunWithInput(GetParam(), hugeLine).outcome;
    ASSERT_EQ(huge.status, 0);
    EXPECT_LT(huge.peakMemoryKiB - baseline.peakMemoryKiB, 4 * 1024);
}

INSTANTIATE_TEST_SUITE_P(Native, ProgramMemory, testing::ValuesIn(NativePrograms), ProgramName);

class ProgramStack : public testing::TestWithParam<Program> {};

// No large buffer lives on the stack, so a small stack limit does not end the
// program by a signal before it has printed anything.
TEST_P(ProgramStack, PrintsItsTextUnderA32KiBStackLimit)
{
    InputFeeder feeder(0, "\nRest", false, std::chrono::milliseconds(0));
    const ChildRun run{.program = GetParam().path, .input = feeder.ReadEnd(), .prepareChild = [] {
                           const rlimit limit{32 * KiB, 32 * KiB};
                           ::setrlimit(RLIMIT_STACK, &limit);
                       }};
    const ChildOutcome outcome = RunChild(run);
    ASSERT_FALSE(outcome.timedOut);
    EXPECT_TRUE(outcome.exited) << "ended by signal " << outcome.status;
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output, ReadFile(GetParam().expectedOutput));
    EXPECT_EQ(outcome.error, "");
}

INSTANTIATE_TEST_SUITE_P(Native, ProgramStack, testing::ValuesIn(NativePrograms), ProgramName);

// A program built with an operator new that fails from the given allocation on.
struct OutOfMemoryCase {
    const char* program;
    const char* name;
    int allocationsBeforeFailure;
    bool printsFirst;  // whether lines are held when memory runs out
};

void PrintTo(const OutOfMemoryCase& memoryCase, std::ostream* out)
{
    *out << memoryCase.program << "_" << memoryCase.name;
}

const OutOfMemoryCase OutOfMemoryCases[] = {
    {"kantweg", "AtTheFirstAllocation", 0, false},
    {"kantweg", "AfterSomeRoutes", 100, true},
    {"kantweg", "AfterMostRoutes", 1000, true},
    // The first visit line is short enough to be held without an allocation.
    {"senkweg", "AtTheFirstAllocation", 0, true},
    {"senkweg", "AfterSomeVisits", 2, true},
};

class ProgramWithoutMemory : public testing::TestWithParam<OutOfMemoryCase> {};

// The report is put together without memory: the output held so far, then the
// report, and status 1, not an abort with nothing said.
TEST_P(ProgramWithoutMemory, WritesItsOutputThenReportsOutOfMemory)
{
    const OutOfMemoryCase& memoryCase = GetParam();
    const Program& program = ProgramNamed(WithoutMemoryPrograms, memoryCase.program);
    ::setenv("FAIL_ALLOCATION_FROM", std::to_string(memoryCase.allocationsBeforeFailure).c_str(), 1);
    InputFeeder feeder(0, "\n", false, std::chrono::milliseconds(0));
    const ChildOutcome outcome = RunChild({.program = program.path, .input = feeder.ReadEnd()});
    ::unsetenv("FAIL_ALLOCATION_FROM");

    ASSERT_FALSE(outcome.timedOut);
    EXPECT_TRUE(outcome.exited) << "ended by signal " << outcome.status;
    EXPECT_EQ(outcome.status, 1);
    const std::string report = "Laufzeitfehler: Ausnahme EOutOfMemory in " +
                               std::filesystem::path(program.path).filename().string() +
                               ": zu wenig Arbeitsspeicher\r\n";
    ASSERT_TRUE(outcome.output.ends_with(report)) << outcome.output;
    const std::string printed = outcome.output.substr(0, outcome.output.size() - report.size());
    EXPECT_TRUE(ReadFile(program.expectedOutput).starts_with(printed)) << printed;
    EXPECT_TRUE(printed.empty() || printed.ends_with("\r\n")) << "a line was cut";
    EXPECT_EQ(!printed.empty(), memoryCase.printsFirst) << printed;
    EXPECT_EQ(outcome.error, "");
}

INSTANTIATE_TEST_SUITE_P(Native, ProgramWithoutMemory, testing::ValuesIn(OutOfMemoryCases),
                         [](const testing::TestParamInfo<OutOfMemoryCase>& testCase) {
                             return std::string(testCase.param.program) + "_" + testCase.param.name;
                         });

#ifdef STATIC_PROGRAMS
// The exit status of a child that was not allowed to change its root.
constexpr int RootNotChanged = 124;

// Makes the folder the child's root: at once where it may, as root, else in a
// user namespace of its own, where it may as well.
void ChangeRoot(const char* folder)
{
    if (::chroot(folder) != 0 && (::unshare(CLONE_NEWUSER) != 0 || ::chroot(folder) != 0)) {
        ::_exit(RootNotChanged);
    }
    if (::chdir("/") != 0) {
        ::_exit(RootNotChanged);
    }
}

class ProgramInEmptyRoot : public testing::TestWithParam<Program> {};

// A release program needs nothing but the kernel, or, for another processor,
// the kernel and qemu's static build: no loader, library or file.
TEST_P(ProgramInEmptyRoot, PrintsItsTextWithNothingElseThere)
{
    const Program& program = GetParam();
    if (*program.skipReason != '\0') {
        GTEST_SKIP() << program.skipReason;
    }
    const TemporaryFolder root;
    const auto copyToRoot = [&root](const std::string& path) {
        const std::filesystem::path file = std::filesystem::path(path).filename();
        std::filesystem::copy_file(path, root.Path() / file);
        return (std::filesystem::path("/") / file).string();
    };
    const std::string pathInRoot = copyToRoot(program.path);
    Program inRoot = program;
    inRoot.path = pathInRoot.c_str();
    if (!inRoot.runner.empty()) {
        inRoot.runner.front() = copyToRoot(program.runner.front());
    }
    InputFeeder feeder(0, "\n", false, std::chrono::milliseconds(0));
    const std::string rootPath = root.Path().string();
    ChildRun run = RunOf(inRoot, {});
    run.input = feeder.ReadEnd();
    run.prepareChild = [&rootPath] { ChangeRoot(rootPath.c_str()); };
    const ChildOutcome outcome = RunChild(run);
    if (outcome.exited && outcome.status == RootNotChanged) {
        GTEST_SKIP() << "neither chroot nor a user namespace is allowed here";
    }
    EXPECT_TRUE(feeder.Finish());
    ASSERT_FALSE(outcome.timedOut);
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output, ReadFile(program.expectedOutput));
    EXPECT_EQ(outcome.error, "");
}

INSTANTIATE_TEST_SUITE_P(EveryLinuxPlatform, ProgramInEmptyRoot, testing::ValuesIn(ProgramsFor(Platform::Linux)),
                         ProgramName);
#endif

// The standard streams of a fault case, and what must hold them open while the child runs.
struct FaultStreams {
    Descriptor input;
    Descriptor output{};  // none where the test captures standard output
    Descriptor keptOpen{};
};

enum class ReportOn { Output, Error };

// The error codes Windows gives for the faults.
constexpr int WindowsInvalidHandle = 6;       // ERROR_INVALID_HANDLE
constexpr int WindowsInvalidFunction = 1;     // ERROR_INVALID_FUNCTION, reading a directory
constexpr int WindowsDiskFull = 112;          // ERROR_DISK_FULL
constexpr int WindowsPipeNotConnected = 233;  // ERROR_PIPE_NOT_CONNECTED
constexpr int NotCausedOnWindows = 0;

// The statement whose check sees a fault: the final read, which first writes
// the output held, or the first output line, where a terminal gets it at once.
enum class Statement { FinalRead, FirstLine };

struct FaultCase {
    const char* name;
    FaultStreams (*streams)();
    void (*prepareChild)();
    int errorCode;
    int windowsErrorCode;  // where Wine gives a code that Windows gives too
    const char* message;
    ReportOn reportOn;
    Statement failsAt = Statement::FinalRead;
};

// Where the statements stand in each program's source, found there, so that a
// report is checked for the exact position of the statement that failed.
struct StatementPlace {
    const char* program;
    Statement statement;
    const char* file;
    const char* text;
};

const StatementPlace StatementPlaces[] = {
    {"kantweg", Statement::FinalRead, "kantweg/kantweg.cpp", "DiscardInputLine();"},
    {"kantweg", Statement::FirstLine, "kantweg/route_search.cpp", "WriteLine({next});"},
    {"senkweg", Statement::FinalRead, "senkweg/senkweg.cpp", "DiscardInputLine();"},
    {"senkweg", Statement::FirstLine, "senkweg/depth_first_visit.cpp", "WriteLine({\"Besuche: \""},
};

// The position a report shows for the program's statement: file name and line.
std::string PositionOf(const std::string& program, Statement statement)
{
    const auto* const place =
        std::find_if(std::begin(StatementPlaces), std::end(StatementPlaces), [&](const StatementPlace& candidate) {
            return candidate.program == program && candidate.statement == statement;
        });
    if (place == std::end(StatementPlaces)) {
        throw std::runtime_error("no statement place for " + program);
    }
    const std::string source = ReadFile(std::string(SourceDir) + "/" + place->file);
    const std::size_t at = source.find(place->text);
    if (at == std::string::npos) {
        throw std::runtime_error(std::string("statement not found in ") + place->file);
    }
    const auto line = std::count(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
    return std::filesystem::path(place->file).filename().string() + ":" + std::to_string(line);
}

// A terminal as input, with nothing typed, and as output opened for reading
// only: the output is a terminal, but a write to it fails.
FaultStreams ReadOnlyTerminalOutput()
{
    Pipe terminal = MakeTerminal();
    Descriptor readOnly =
        OpenPath(("/proc/self/fd/" + std::to_string(terminal.writeEnd.Get())).c_str(), O_RDONLY | O_NOCTTY);
    return {std::move(terminal.writeEnd), std::move(readOnly), std::move(terminal.readEnd)};
}

void CloseStandardInput()
{
    ::close(STDIN_FILENO);
}

void CloseStandardOutput()
{
    ::close(STDOUT_FILENO);
}

// Standard input that stays open with nothing to read, so that a program that
// waited for it would hang, and the given standard output.
FaultStreams SilentInputAnd(Descriptor output)
{
    Pipe silent = MakePipe();
    return {std::move(silent.readEnd), std::move(output), std::move(silent.writeEnd)};
}

void LimitFileSize()
{
    const rlimit limit{50, 50};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

void PrintTo(const FaultCase& fault, std::ostream* out)
{
    *out << fault.name;
}

const char* const NotOpenForAccess = "Datei nicht geoeffnet oder nicht fuer diesen Zugriff geoeffnet";

// Wine's own server dies of the file size limit, so that case is not run under
// Wine; nor is a closed standard input, which Wine reads as a directory (1), and
// a terminal's streams, which Wine takes over.
const FaultCase FaultCases[] = {
    {"OutputDeviceFull", [] { return SilentInputAnd(OpenPath("/dev/full", O_WRONLY)); }, nullptr, ENOSPC,
     WindowsDiskFull, "kein Speicherplatz mehr auf dem Geraet", ReportOn::Error},
    {"OutputPipeWithoutReader", [] { return SilentInputAnd(std::move(MakePipe().writeEnd)); }, nullptr, EPIPE,
     WindowsPipeNotConnected, "Pipe ohne Leser, die Gegenseite ist geschlossen", ReportOn::Error},
    {"OutputNotWritable", [] { return SilentInputAnd(OpenPath("/dev/null", O_RDONLY)); }, nullptr, EBADF,
     WindowsInvalidHandle, NotOpenForAccess, ReportOn::Error},
    {"OutputOverFileSizeLimit", [] { return SilentInputAnd(CreateTemporaryFile()); }, LimitFileSize, EFBIG,
     NotCausedOnWindows, "die Datei ueberschreitet die zulaessige Groesse", ReportOn::Error},
    {"InputIsDirectory", [] { return FaultStreams{OpenPath("/", O_RDONLY | O_DIRECTORY)}; }, nullptr, EISDIR,
     WindowsInvalidFunction, "die Datei ist ein Verzeichnis", ReportOn::Output},
    {"InputNotReadable", [] { return FaultStreams{OpenPath("/dev/null", O_WRONLY)}; }, nullptr, EBADF,
     WindowsInvalidHandle, NotOpenForAccess, ReportOn::Output},
    {"InputClosed", [] { return FaultStreams{OpenPath("/dev/null", O_RDONLY)}; }, CloseStandardInput, EBADF,
     NotCausedOnWindows, NotOpenForAccess, ReportOn::Output},
    {"OutputClosed", [] { return SilentInputAnd(Descriptor()); }, CloseStandardOutput, EBADF, WindowsInvalidHandle,
     NotOpenForAccess, ReportOn::Error},
    {"OutputTerminalNotWritable", ReadOnlyTerminalOutput, nullptr, EBADF, NotCausedOnWindows, NotOpenForAccess,
     ReportOn::Error, Statement::FirstLine},
};

class ProgramFault : public ProgramTest<FaultCase> {};

TEST_P(ProgramFault, EndsAtOnceWithAReportAndStatusOne)
{
    const auto& [program, fault] = GetParam();
    const bool windows = program.platform == Platform::Windows;
    if (windows && fault.windowsErrorCode == NotCausedOnWindows) {
        GTEST_SKIP() << "this fault cannot be caused under Wine";
    }
    const FaultStreams streams = fault.streams();
    ChildRun run = RunOf(program, {});
    run.input = streams.input.Get();
    run.output = streams.output.Get();
    if (fault.prepareChild != nullptr) {
        run.prepareChild = fault.prepareChild;
    }
    const ChildOutcome outcome = RunChild(run);

    ASSERT_FALSE(outcome.timedOut) << "the program waited for input it does not need";
    EXPECT_TRUE(outcome.exited) << "ended by signal " << outcome.status;
    EXPECT_EQ(outcome.status, 1);
    const std::filesystem::path file(program.path);
    const std::string report = fault.reportOn == ReportOn::Output ? outcome.output : outcome.error;
    const std::string expectedReport = "Laufzeitfehler: Ausnahme EInOutError in " + file.filename().string() +
                                       " bei " + PositionOf(file.stem().string(), fault.failsAt) + ":";
    const std::size_t reportAt = report.find(expectedReport);
    ASSERT_NE(reportAt, std::string::npos) << "output: " << outcome.output << "\nerror: " << outcome.error;
    const int errorCode = windows ? fault.windowsErrorCode : fault.errorCode;
    EXPECT_EQ(report.find(": E/A-Fehler " + std::to_string(errorCode) + ", " + fault.message + "\r\n", reportAt),
              reportAt + expectedReport.size() - 1)
        << report;
    EXPECT_EQ(report.find("\r\n", reportAt), report.size() - 2) << "one line, ended by CR LF";
    if (fault.reportOn == ReportOn::Output) {
        EXPECT_EQ(report.substr(0, reportAt), ReadFile(program.expectedOutput)) << "all output, then the report";
        if (!windows) {
            EXPECT_EQ(outcome.error, "") << "Wine may write notes of its own";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPlatform, ProgramFault,
                         testing::Combine(testing::ValuesIn(EveryPlatformsPrograms()),
                                          testing::ValuesIn(FaultCases)),
                         CaseName<FaultCase>);

// A Windows parent that hands a program an anonymous pipe in non-blocking mode
// (PIPE_NOWAIT) and keeps it waiting for a second, run under Wine.
struct NonBlockingPipeCase {
    const char* name;
    const char* parentCase;  // what the parent does, see non_blocking_pipe_parent.cpp
    int status;
    const char* reportedMessage;  // on standard error; none where the run succeeds
};

void PrintTo(const NonBlockingPipeCase& pipeCase, std::ostream* out)
{
    *out << pipeCase.name;
}

const NonBlockingPipeCase NonBlockingPipeCases[] = {
    {"InputLineComesLate", "input-line-late", 0, nullptr},
    {"InputWriterClosesWithoutLine", "input-ends-late", 0, nullptr},
    {"OutputReadLate", "output-read-late", 0, nullptr},
    {"OutputWithoutReader", "output-no-reader", 1,
     ": E/A-Fehler 232, Pipe ohne Leser, die Gegenseite ist geschlossen\r\n"},
};

class WindowsNonBlockingPipe : public ProgramTest<NonBlockingPipeCase> {};

TEST_P(WindowsNonBlockingPipe, IsWaitedForWithoutSpinning)
{
    const auto& [program, pipeCase] = GetParam();
    InputFeeder feeder(0, "\n", false, std::chrono::milliseconds(0));
    // Wine's drive Z: is the root of the file system.
    ChildRun run = RunOf(ProgramNamed(WindowsTestPrograms, "non_blocking_pipe_parent"),
                         {pipeCase.parentCase, std::string("Z:") + program.path});
    run.input = feeder.ReadEnd();
    const ChildOutcome outcome = RunChild(run);

    ASSERT_FALSE(outcome.timedOut);
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, pipeCase.status) << outcome.error;
    EXPECT_EQ(outcome.output, pipeCase.status == 0 ? ReadFile(program.expectedOutput) : "");
    if (pipeCase.reportedMessage != nullptr) {
        const std::string report =
            "Laufzeitfehler: Ausnahme EInOutError in " + std::filesystem::path(program.path).filename().string() +
            " bei " + PositionOf(std::filesystem::path(program.path).stem().string(), Statement::FinalRead) +
            pipeCase.reportedMessage;
        EXPECT_NE(outcome.error.find(report), std::string::npos) << outcome.error;
        return;
    }
    const std::size_t figure = outcome.error.find("wait_cpu_ms=");
    ASSERT_NE(figure, std::string::npos) << outcome.error;
    const auto cpuTime = std::chrono::milliseconds(std::stol(outcome.error.substr(figure + 12)));
    EXPECT_LT(cpuTime, std::chrono::milliseconds(200)) << "the program spun while it waited for a second";
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowsNonBlockingPipe,
                         testing::Combine(testing::ValuesIn(ProgramsFor(Platform::Windows)),
                                          testing::ValuesIn(NonBlockingPipeCases)),
                         CaseName<NonBlockingPipeCase>);

// What Wine cannot be made to show through the programs is checked inside a
// Windows program: the message of each Windows error code, the end of a piped
// input, and the separators of the program's name.
TEST(WindowsStreamLayer, PassesItsChecksOnWindows)
{
    const Program& streamLayerTest = ProgramNamed(WindowsTestPrograms, "stream_layer_test");
    if (*streamLayerTest.skipReason != '\0') {
        GTEST_SKIP() << streamLayerTest.skipReason;
    }
    const Descriptor empty = OpenPath("/dev/null", O_RDONLY);
    ChildRun run = RunOf(streamLayerTest, {});
    run.input = empty.Get();
    const ChildOutcome outcome = RunChild(run);
    ASSERT_FALSE(outcome.timedOut);
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find(" checks, 0 failed"), std::string::npos) << outcome.output << outcome.error;
}

}  // namespace
