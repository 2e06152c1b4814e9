#include "child_process.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/resource.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace {

struct Program {
    const char* name;
    const char* path;
    const char* expectedOutput;
    const char* launcher = nullptr;  // runs the program, which is then its first argument
};

void PrintTo(const Program& program, std::ostream* out)
{
    *out << program.name;
}

const Program NativePrograms[] = {
    {"kantweg", KANTWEG_PATH, EXPECTED_DIR "/kantweg.out"},
    {"senkweg", SENKWEG_PATH, EXPECTED_DIR "/senkweg.out"},
};

ChildRun RunOf(const Program& program, const std::vector<std::string>& arguments)
{
    if (program.launcher == nullptr) {
        return {.program = program.path, .arguments = arguments};
    }
    std::vector<std::string> launched{program.path};
    launched.insert(launched.end(), arguments.begin(), arguments.end());
    return {.program = program.launcher, .arguments = launched};
}

// Feeds a pipe from a thread of its own, so that input of any size can be given
// while the child reads it: first a run of 'x' as long as asked, made up as it
// goes so that the test's own memory stays small, then the text. Closes the
// pipe at the end unless told to keep it open.
class InputFeeder {
public:
    InputFeeder(std::size_t runLength, std::string text, bool keepOpen) : pipe_(MakePipe())
    {
        // A child that stops reading early makes the writer fail, not the test process die.
        std::signal(SIGPIPE, SIG_IGN);
        writer_ = std::thread([this, runLength, text = std::move(text), keepOpen] {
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

constexpr std::size_t HugeLineLength = std::size_t{256} * 1024 * 1024;

struct InputCase {
    const char* name;
    std::optional<std::string> input;  // none: end of input at once
    std::size_t leadingRun = 0;        // bytes of 'x' before the input
    std::vector<std::string> arguments{};
    bool keepOpen = false;
};

const InputCase InputCases[] = {
    {"EndOfInput", std::nullopt},
    {"EmptyLine", "\n"},
    {"LineOfText", "Weiter bitte\r\n"},
    {"TextWithoutLineEnd", "abc"},
    {"LineWhileInputStaysOpen", "\n", 0, {}, true},
    {"VeryLongLine", "\n", HugeLineLength},
    {"ArgumentsIgnored", "\n", 0, {"--help", "-v", "/tmp"}},
};

void PrintTo(const InputCase& inputCase, std::ostream* out)
{
    *out << inputCase.name;
}

std::string RunName(const testing::TestParamInfo<std::tuple<Program, InputCase>>& testCase)
{
    return std::string(std::get<0>(testCase.param).name) + "_" + std::get<1>(testCase.param).name;
}

class ProgramRun : public testing::TestWithParam<std::tuple<Program, InputCase>> {};

struct InputRun {
    ChildOutcome outcome;
    bool inputDelivered;  // false when the child stopped reading before the line's end
};

InputRun RunWithInput(const Program& program, const InputCase& inputCase)
{
    ChildRun run = RunOf(program, inputCase.arguments);
    if (!inputCase.input) {
        const Descriptor empty = OpenPath("/dev/null", O_RDONLY);
        run.input = empty.Get();
        return {RunChild(run), true};
    }
    InputFeeder feeder(inputCase.leadingRun, *inputCase.input, inputCase.keepOpen);
    run.input = feeder.ReadEnd();
    ChildOutcome outcome = RunChild(run);
    return {std::move(outcome), feeder.Finish()};
}

TEST_P(ProgramRun, PrintsItsTextByteForByteAndEndsWithStatusZero)
{
    const auto& [program, inputCase] = GetParam();
    const auto [outcome, inputDelivered] = RunWithInput(program, inputCase);
    EXPECT_TRUE(inputDelivered);
    ASSERT_FALSE(outcome.timedOut);
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output, ReadFile(program.expectedOutput));
    if (program.launcher == nullptr) {
        EXPECT_EQ(outcome.error, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Native, ProgramRun,
                         testing::Combine(testing::ValuesIn(NativePrograms), testing::ValuesIn(InputCases)),
                         RunName);

#ifdef WINE_PATH
// The Windows builds of the programs, run by Wine in a throw-away prefix of the build tree.
const Program WindowsPrograms[] = {
    {"kantweg_exe", KANTWEG_EXE_PATH, EXPECTED_DIR "/kantweg.out", WINE_PATH},
    {"senkweg_exe", SENKWEG_EXE_PATH, EXPECTED_DIR "/senkweg.out", WINE_PATH},
};

class WindowsEnvironment : public testing::Environment {
    void SetUp() override
    {
        ::setenv("WINEPREFIX", WINE_PREFIX, 1);
        ::setenv("WINEDEBUG", "-all", 1);
        ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);  // no offer to install .NET or a browser
    }
};

const testing::Environment* const Wine = testing::AddGlobalTestEnvironment(new WindowsEnvironment);

INSTANTIATE_TEST_SUITE_P(Windows, ProgramRun,
                         testing::Combine(testing::ValuesIn(WindowsPrograms), testing::ValuesIn(InputCases)),
                         RunName);
#endif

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

INSTANTIATE_TEST_SUITE_P(Native, ProgramMemory, testing::ValuesIn(NativePrograms),
                         [](const testing::TestParamInfo<Program>& testCase) { return testCase.param.name; });

// The standard streams of a fault case, and what must hold them open while the child runs.
struct FaultStreams {
    Descriptor input;
    Descriptor output{};  // none where the test captures standard output
    Descriptor keptOpen{};
};

enum class ReportOn { Output, Error };

struct FaultCase {
    const char* name;
    FaultStreams (*streams)();
    void (*prepareChild)();
    int errorCode;
    ReportOn reportOn;
};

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

const FaultCase FaultCases[] = {
    {"OutputDeviceFull", [] { return SilentInputAnd(OpenPath("/dev/full", O_WRONLY)); }, nullptr, ENOSPC,
     ReportOn::Error},
    {"OutputPipeWithoutReader", [] { return SilentInputAnd(std::move(MakePipe().writeEnd)); }, nullptr, EPIPE,
     ReportOn::Error},
    {"OutputNotWritable", [] { return SilentInputAnd(OpenPath("/dev/null", O_RDONLY)); }, nullptr, EBADF,
     ReportOn::Error},
    {"OutputOverFileSizeLimit", [] { return SilentInputAnd(CreateTemporaryFile()); }, LimitFileSize, EFBIG,
     ReportOn::Error},
    {"InputIsDirectory", [] { return FaultStreams{OpenPath("/", O_RDONLY | O_DIRECTORY)}; }, nullptr, EISDIR,
     ReportOn::Output},
    {"InputNotReadable", [] { return FaultStreams{OpenPath("/dev/null", O_WRONLY)}; }, nullptr, EBADF,
     ReportOn::Output},
};

class ProgramFault : public testing::TestWithParam<std::tuple<Program, FaultCase>> {};

TEST_P(ProgramFault, EndsAtOnceWithAReportAndStatusOne)
{
    const auto& [program, fault] = GetParam();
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
    const std::string report = fault.reportOn == ReportOn::Output ? outcome.output : outcome.error;
    const std::string reportStart =
        std::string("Laufzeitfehler: Ausnahme EInOutError in ") + program.name + " bei " + program.name + ".cpp:";
    const std::size_t reportAt = report.find(reportStart);
    ASSERT_NE(reportAt, std::string::npos) << report;
    EXPECT_NE(report.find(": E/A-Fehler " + std::to_string(fault.errorCode) + ", ", reportAt), std::string::npos)
        << report;
    EXPECT_EQ(report.find("\r\n", reportAt), report.size() - 2) << "one line, ended by CR LF";
    if (fault.reportOn == ReportOn::Output) {
        EXPECT_EQ(report.substr(0, reportAt), ReadFile(program.expectedOutput)) << "all output, then the report";
        EXPECT_EQ(outcome.error, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Native, ProgramFault,
                         testing::Combine(testing::ValuesIn(NativePrograms), testing::ValuesIn(FaultCases)),
                         [](const testing::TestParamInfo<std::tuple<Program, FaultCase>>& testCase) {
                             return std::string(std::get<0>(testCase.param).name) + "_" +
                                    std::get<1>(testCase.param).name;
                         });

}  // namespace
