// What the programs meet only on Windows, run under Wine: pipes in
// non-blocking mode, and the stream layer's own checks.
#include "child_streams.h"
#include "error_texts.h"
#include "in_out_error_report.h"
#include "test_files.h"
#include "tested_programs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <string>
#include <string_view>

namespace {

// A Windows parent that hands a program an anonymous pipe in non-blocking mode
// (PIPE_NOWAIT) and keeps it waiting for a second, run under Wine.
struct NonBlockingPipeCase {
    const char* name;
    const char* parentCase;  // what the parent does, see non_blocking_pipe_parent.cpp
    int status = 0;
    int reportedCode = 0;  // of the report on standard error; none where the run succeeds
    const char* reportedMessage = nullptr;
};

void PrintTo(const NonBlockingPipeCase& pipeCase, std::ostream* out)
{
    *out << pipeCase.name;
}

const NonBlockingPipeCase NonBlockingPipeCases[] = {
    {.name = "InputLineComesLate", .parentCase = "input-line-late"},
    {.name = "InputWriterClosesWithoutLine", .parentCase = "input-ends-late"},
    {.name = "OutputReadLate", .parentCase = "output-read-late"},
    {.name = "OutputPolledLate", .parentCase = "output-polled-late"},
    {.name = "OutputWithoutReader",
     .parentCase = "output-no-reader",
     .status = 1,
     .reportedCode = WindowsErrorCode::NoData,
     .reportedMessage = ErrorText::BrokenPipe},
};

class WindowsNonBlockingPipe : public ProgramTest<NonBlockingPipeCase> {};

TEST_P(WindowsNonBlockingPipe, IsWaitedForWithoutSpinning)
{
    const auto& [program, pipeCase] = GetParam();
    InputFeeder feeder({.text = "\n"});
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
        const std::string report = InOutErrorReportAt(program, Statement::FinalRead) +
                                   InOutErrorReportEnd(pipeCase.reportedCode, pipeCase.reportedMessage);
        EXPECT_NE(outcome.error.find(report), std::string::npos) << outcome.error;
        return;
    }
    constexpr std::string_view CpuTimeLabel = "wait_cpu_ms=";
    const std::size_t figure = outcome.error.find(CpuTimeLabel);
    ASSERT_NE(figure, std::string::npos) << outcome.error;
    const auto cpuTime = std::chrono::milliseconds(std::stol(outcome.error.substr(figure + CpuTimeLabel.size())));
    EXPECT_LT(cpuTime, std::chrono::milliseconds(200)) << "the program spun while it waited for a second";
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowsNonBlockingPipe,
                         testing::Combine(testing::ValuesIn(ProgramsFor(Platform::Windows)),
                                          testing::ValuesIn(NonBlockingPipeCases)),
                         ParamName<WindowsNonBlockingPipe::ParamType>);

// What Wine cannot be made to show through the programs is checked inside a
// Windows program: the message of each Windows error code, the end of a piped
// input, and the separators of the program's name.
TEST(WindowsStreamLayer, PassesItsChecksOnWindows)
{
    const Program& streamLayerTest = ProgramNamed(WindowsTestPrograms, "stream_layer_test");
    if (*streamLayerTest.skipReason != '\0') {
        return SkipTest(streamLayerTest.skipReason);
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
